#pragma once

#include "platform/actions/ActionInterval.h"

namespace engine
{

// Turns the target to an angle (degrees, positive clockwise) the shortest way: the start angle is reduced
// modulo 360 keeping its sign, and the difference is wrapped into [-180, 180], so the end value may differ
// from the asked angle by 360. The uniform form turns the rotation, the two-angle form the two rotation skews.
class RotateTo : public ActionInterval
{
public:
    // Autoreleased.
    static RotateTo* create(float duration, float degrees);
    static RotateTo* create(float duration, float degreesX, float degreesY);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    RotateTo* clone() const override;

private:
    RotateTo(float duration, float degreesX, float degreesY, bool isSkew)
        : ActionInterval(duration), m_endX(degreesX), m_endY(degreesY), m_isSkew(isSkew)
    {
    }

    float m_endX;
    float m_endY;
    bool m_isSkew;
    float m_startX = 0.0f;
    float m_startY = 0.0f;
    float m_diffX = 0.0f;
    float m_diffY = 0.0f;
};

} // namespace engine

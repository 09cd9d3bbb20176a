#pragma once

#include "platform/actions/ActionInterval.h"

namespace engine
{

// Turns the target by an angle (degrees, positive clockwise) from its angle at start. The uniform form turns
// the rotation, the two-angle form the two rotation skews.
class RotateBy : public ActionInterval
{
public:
    // Autoreleased.
    static RotateBy* create(float duration, float degrees);
    static RotateBy* create(float duration, float degreesX, float degreesY);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

private:
    RotateBy(float duration, float degreesX, float degreesY, bool isSkew)
        : ActionInterval(duration), m_deltaX(degreesX), m_deltaY(degreesY), m_isSkew(isSkew)
    {
    }

    float m_deltaX;
    float m_deltaY;
    bool m_isSkew;
    float m_startX = 0.0f;
    float m_startY = 0.0f;
};

} // namespace engine

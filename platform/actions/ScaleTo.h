#pragma once

#include "platform/actions/ActionInterval.h"

namespace engine
{

// Scales the target to the given x and y scales (negative mirrors).
class ScaleTo : public ActionInterval
{
public:
    // Autoreleased; the uniform form scales both axes.
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    ScaleTo* clone() const override;

protected:
    ScaleTo(float duration, float scaleX, float scaleY) : ActionInterval(duration), m_endX(scaleX), m_endY(scaleY) {}

    float m_startX = 1.0f;
    float m_startY = 1.0f;
    float m_endX;
    float m_endY;
};

// Multiplies the target's scales by the given factors, taken at start.
class ScaleBy : public ScaleTo
{
public:
    // Autoreleased.
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);

    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    // The inverse factors; null (with a log line) when a factor is 0.
    ScaleBy* reverse() const override;

private:
    ScaleBy(float duration, float factorX, float factorY)
        : ScaleTo(duration, factorX, factorY), m_factorX(factorX), m_factorY(factorY)
    {
    }

    float m_factorX;
    float m_factorY;
};

} // namespace engine

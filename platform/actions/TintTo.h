#pragma once

#include "platform/actions/ActionInterval.h"
#include "platform/base/Color.h"

namespace engine
{

// Changes the target's colour from its value at start to the given one.
class TintTo : public ActionInterval
{
public:
    // Autoreleased.
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    TintTo* clone() const override;

private:
    TintTo(float duration, const Color3B& color) : ActionInterval(duration), m_endColor(color) {}

    Color3B m_startColor;
    Color3B m_endColor;
};

} // namespace engine

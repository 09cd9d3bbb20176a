#pragma once

#include "platform/actions/ActionInterval.h"

#include <cstdint>

namespace engine
{

// Changes the target's opacity from its value at start to the given one (0 to 255).
class FadeTo : public ActionInterval
{
public:
    // Autoreleased.
    static FadeTo* create(float duration, uint8_t opacity);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    FadeTo* clone() const override;

protected:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), m_endOpacity(opacity) {}

    uint8_t m_startOpacity = 255;
    uint8_t m_endOpacity;
};

// Fades the target to opacity 255.
class FadeIn : public FadeTo
{
public:
    // Autoreleased.
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    // A FadeOut.
    FadeTo* reverse() const override;

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// Fades the target to opacity 0.
class FadeOut : public FadeTo
{
public:
    // Autoreleased.
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    // A FadeIn.
    FadeTo* reverse() const override;

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

} // namespace engine

#pragma once

#include "platform/base/Color.h"
#include "platform/timeline/Keyframe.h"

namespace engine
{

// Keyframe of a node's colour (red, green and blue; opacity has its own keyframe kind), tweened toward the
// next colour keyframe.
class ColorFrame : public Keyframe
{
public:
    // Autoreleased; white.
    static ColorFrame* create();

    void setColor(const Color3B& color) { m_color = color; }
    const Color3B& getColor() const { return m_color; }

    void onEnter(Keyframe* nextFrame, int currentFrameIndex) override;
    ColorFrame* clone() const override;

protected:
    ColorFrame() = default;
    void onApply(float easedProgress) override;

private:
    Color3B m_color;
    // The next colour keyframe's colour, taken on entering; this one's when there is none.
    Color3B m_nextColor;
};

} // namespace engine

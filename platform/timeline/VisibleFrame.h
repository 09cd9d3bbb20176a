#pragma once

#include "platform/timeline/Keyframe.h"

namespace engine
{

// Keyframe that shows or hides a node on entering; never tweened.
class VisibleFrame : public Keyframe
{
public:
    // Autoreleased; visible.
    static VisibleFrame* create();

    void setVisible(bool visible) { m_isVisible = visible; }
    bool isVisible() const { return m_isVisible; }

    void onEnter(Keyframe* nextFrame, int currentFrameIndex) override;
    VisibleFrame* clone() const override;

protected:
    VisibleFrame() = default;

private:
    bool m_isVisible = true;
};

} // namespace engine

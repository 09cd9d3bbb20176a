#pragma once

#include "platform/timeline/InnerActionFrame.h"

// Keyframe of a 2.x layout that plays the timeline of the nested layout standing at its node. Entering it,
// when a play steps exactly onto its index, stops the nested layout's running animations and runs a fresh
// clone of its timeline there (tagged VKActionTimeline::kActionTag): held at the single frame, or the whole
// timeline ("-- ALL --"), the nested range of the animation name, or else the keyframe's own start and end,
// cut so that it ends no later than the outer timeline. Nothing for a node that is not a layout with a
// timeline, and nothing while a timeline is only shown (not playing). Main thread only.
class VKInnerActionFrame : public engine::InnerActionFrame
{
public:
    // Autoreleased; looping, entering by the name of the whole timeline.
    static VKInnerActionFrame* create();

    void onEnter(engine::Keyframe* nextFrame, int currentFrameIndex) override;
    VKInnerActionFrame* clone() const override;

protected:
    VKInnerActionFrame() = default;
};

/*
 * Entering this keyframe restarts the nested layout's animation on a fresh clone of its timeline,
 * leaving the layout's own copy untouched. The type and name then decide whether the clone holds
 * one frame or plays a range, and that range is cut to the frames the outer timeline has left.
 */
#include "framework/layout/VKInnerActionFrame.h"

#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "platform/timeline/NodeTimeline.h"

#include <algorithm>

VKInnerActionFrame* VKInnerActionFrame::create()
{
    return engine::autoreleaseIfInitialised(new VKInnerActionFrame(), true);
}

void VKInnerActionFrame::onEnter(engine::Keyframe* /*nextFrame*/, int currentFrameIndex)
{
    // The cast gives null for a plain node, and a layout without animations returns no timeline;
    // both are skipped.
    auto* layer = dynamic_cast<VKLayerJson*>(getNode());
    engine::NodeTimeline* timeline = getTimeline();
    engine::ActionTimeline* outer = timeline ? timeline->getActionTimeline() : nullptr;
    if (!layer || !layer->getActionTimeline() || !outer || !outer->isPlaying()
        || currentFrameIndex != getFrameIndex())
        return;

    // Replays of the outer timeline would otherwise stack clones on the nested layout.
    layer->stopAllAnimation();
    VKActionTimeline* inner = layer->getActionTimeline()->clone();
    inner->setTag(VKActionTimeline::kActionTag);
    layer->runAction(inner);
    if (getInnerActionType() == InnerActionType::SingleFrame)
    {
        inner->gotoFrameAndPause(getSingleFrameIndex());
        return;
    }
    // The keyframe's own range is used only when the name is neither the whole timeline nor a
    // known range.
    int start = getStartFrameIndex();
    int end = getEndFrameIndex();
    if (getAnimationName() == kAllAnimationName)
    {
        start = 0;
        end = inner->getDuration();
    }
    else if (const engine::ActionTimeline::AnimationInfo* info = inner->getAnimationInfo(getAnimationName()))
    {
        start = info->startIndex;
        end = info->endIndex;
    }
    // With an outer duration of 100 and this keyframe at 60, 40 frames are left, so a nested range
    // of 10 to 90 becomes 10 to 50.
    end = std::min(end, start + (outer->getDuration() - getFrameIndex()));
    // Keeps the range from running backwards, for example when the keyframe lies beyond the outer
    // duration.
    end = std::max(end, start);
    inner->gotoFrameAndPlay(start, end, getInnerActionType() == InnerActionType::LoopAction);
}

VKInnerActionFrame* VKInnerActionFrame::clone() const
{
    auto* copy = new VKInnerActionFrame();
    copy->copyInnerActionProperties(*this);
    return engine::autoreleaseIfInitialised(copy, true);
}

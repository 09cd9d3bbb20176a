/*
 * Turns the "Timelines" items of a 2.x layout into typed keyframes and gives the resulting action
 * its layout-specific behaviour. readTimeline picks a reader by property name, lets it build the
 * keyframe, then adds the index, tween and easing that the kinds share. When the action starts,
 * bindTimelines attaches the timelines to nodes by action tag, or all of them to the animation
 * target. Edits that look at a timeline's node find one only after such a binding. Trimming and
 * position edits change the keyframes in place, so they belong on a clone if the source timeline
 * is to be played again unchanged.
 */
#include "framework/layout/VKActionTimeline.h"

#include "framework/nodes/VKBase.h"
#include "framework/layout/VKInnerActionFrame.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonValues.h"
#include "platform/files/FileUtils.h"
#include "platform/json/JsonItem.h"
#include "platform/scene/Node.h"
#include "platform/timeline/AlphaFrame.h"
#include "platform/timeline/AnchorPointFrame.h"
#include "platform/timeline/ColorFrame.h"
#include "platform/timeline/EventFrame.h"
#include "platform/timeline/NodeTimeline.h"
#include "platform/timeline/PositionFrame.h"
#include "platform/timeline/RotationSkewFrame.h"
#include "platform/timeline/ScaleFrame.h"
#include "platform/timeline/TextureFrame.h"
#include "platform/timeline/VisibleFrame.h"
#include "platform/timeline/ZOrderFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

using VKLayerJsonValues::readColor;
using VKLayerJsonValues::readCutVec2;

namespace
{

// Float comparisons of a stopped play's time, which the engine sets to end x interval exactly.
constexpr float kTimeEpsilon = 1e-5f;

// Like the other readers below, creates one typed keyframe and sets only the values special to its
// kind; readCommonFrameProperties adds the rest. An item without "Value" shows the node.
engine::Keyframe* readVisibleFrame(const engine::JsonItem* item)
{
    engine::VisibleFrame* frame = engine::VisibleFrame::create();
    frame->setVisible(VKLayerJson::Json_getBool(item, "Value", true));
    return frame;
}

engine::Keyframe* readPositionFrame(const engine::JsonItem* item)
{
    engine::PositionFrame* frame = engine::PositionFrame::create();
    frame->setPosition(engine::Vec2(VKLayerJsonValues::readCutFloat(item, "X", 0.0f),
        VKLayerJsonValues::readCutFloat(item, "Y", 0.0f)));
    return frame;
}

// A missing axis falls back to 1 rather than 0, so an incomplete item leaves the node at its
// natural size instead of collapsing it.
engine::Keyframe* readScaleFrame(const engine::JsonItem* item)
{
    engine::ScaleFrame* frame = engine::ScaleFrame::create();
    frame->setScaleX(VKLayerJsonValues::readCutFloat(item, "X", 1.0f));
    frame->setScaleY(VKLayerJsonValues::readCutFloat(item, "Y", 1.0f));
    return frame;
}

engine::Keyframe* readRotationSkewFrame(const engine::JsonItem* item)
{
    engine::RotationSkewFrame* frame = engine::RotationSkewFrame::create();
    frame->setSkewX(VKLayerJsonValues::readCutFloat(item, "X", 0.0f));
    frame->setSkewY(VKLayerJsonValues::readCutFloat(item, "Y", 0.0f));
    return frame;
}

engine::Keyframe* readColorFrame(const engine::JsonItem* item)
{
    engine::ColorFrame* frame = engine::ColorFrame::create();
    frame->setColor(readColor(item, "Color"));
    return frame;
}

engine::Keyframe* readEventFrame(const engine::JsonItem* item)
{
    engine::EventFrame* frame = engine::EventFrame::create();
    frame->setEvent(item->getString("Value", ""));
    return frame;
}

engine::Keyframe* readTextureFrame(const engine::JsonItem* item)
{
    engine::TextureFrame* frame = engine::TextureFrame::create();
    // Without a "TextureFile" item the keyframe keeps the texture name it was created with.
    if (const engine::JsonItem* file = item->find("TextureFile"))
    {
        // Only a "Normal" file has its path resolved to a full path here; for other types the
        // "Plist" string is passed on unchanged.
        if (std::strcmp(file->getString("Type", ""), "Normal") == 0)
            frame->setTextureName(engine::FileUtils::getInstance().fullPathForFilename(file->getString("Path", "")));
        else
            frame->setTextureName(file->getString("Plist", ""));
    }
    return frame;
}

engine::Keyframe* readAlphaFrame(const engine::JsonItem* item)
{
    engine::AlphaFrame* frame = engine::AlphaFrame::create();
    // Clamped before the cast, because a bare cast to eight bits would wrap: 300 would become 44
    // instead of 255, and -1 would become 255 instead of 0.
    frame->setAlpha(static_cast<uint8_t>(std::clamp(item->getInt("Value", 255), 0, 255)));
    return frame;
}

engine::Keyframe* readAnchorPointFrame(const engine::JsonItem* item)
{
    engine::AnchorPointFrame* frame = engine::AnchorPointFrame::create();
    frame->setAnchorPoint(engine::Vec2(VKLayerJsonValues::readCutFloat(item, "X", 0.0f),
        VKLayerJsonValues::readCutFloat(item, "Y", 0.0f)));
    return frame;
}

engine::Keyframe* readZOrderFrame(const engine::JsonItem* item)
{
    engine::ZOrderFrame* frame = engine::ZOrderFrame::create();
    frame->setZOrder(item->getInt("Value", 0));
    return frame;
}

// A missing or unknown "InnerActionType" falls back to SingleFrame, which holds one frame instead
// of playing. A missing animation name selects the whole nested timeline;
// VKInnerActionFrame::onEnter reads the name only for the two playing types.
engine::Keyframe* readInnerActionFrame(const engine::JsonItem* item)
{
    VKInnerActionFrame* frame = VKInnerActionFrame::create();
    const std::string type = item->getString("InnerActionType", "");
    if (type == "LoopAction")
        frame->setInnerActionType(engine::InnerActionFrame::InnerActionType::LoopAction);
    else if (type == "NoLoopAction")
        frame->setInnerActionType(engine::InnerActionFrame::InnerActionType::NoLoopAction);
    else
        frame->setInnerActionType(engine::InnerActionFrame::InnerActionType::SingleFrame);
    frame->setSingleFrameIndex(item->getInt("SingleFrameIndex", 0));
    frame->setEnterWithName(true);
    // The editor's key is spelt this way.
    frame->setAnimationName(
        item->getString("CurrentAniamtionName", engine::InnerActionFrame::kAllAnimationName));
    return frame;
}

using FrameReader = engine::Keyframe* (*)(const engine::JsonItem*);

struct PropertyReader
{
    const char* property;
    FrameReader reader;
};

// Maps the "Property" string of a timeline item to the reader of its keyframes. The match is exact
// and case-sensitive; supporting another property takes a reader and an entry here.
constexpr PropertyReader kPropertyReaders[] = {
    {"VisibleForFrame", readVisibleFrame},
    {"Position", readPositionFrame},
    {"Scale", readScaleFrame},
    {"RotationSkew", readRotationSkewFrame},
    {"CColor", readColorFrame},
    {"FrameEvent", readEventFrame},
    {"FileData", readTextureFrame},
    {"Alpha", readAlphaFrame},
    {"AnchorPoint", readAnchorPointFrame},
    {"ZOrder", readZOrderFrame},
    {"ActionValue", readInnerActionFrame},
};

// Keeps the points in file order. A null list is allowed and gives an empty vector, which is what
// an easing without points ends up with.
std::vector<engine::Vec2> readEasingPoints(const engine::JsonItem* points)
{
    std::vector<engine::Vec2> result;
    for (int i = 0; points && i < points->getChildCount(); ++i)
    {
        const engine::JsonItem* point = points->getChild(i);
        result.emplace_back(point->getFloat("X", 0.0f), point->getFloat("Y", 0.0f));
    }
    return result;
}

// Fills in what the typed readers leave out, so it has to run on every keyframe they return. A
// keyframe without "FrameIndex" lands on frame 0, and one without "Tween" is tweened.
void readCommonFrameProperties(const engine::JsonItem* item, engine::Keyframe* frame)
{
    frame->setFrameIndex(item->getInt("FrameIndex", 0));
    frame->setTween(VKLayerJson::Json_getBool(item, "Tween", true));
    const engine::JsonItem* easing = item->find("EasingData");
    // Without easing data the tween type and points stay as created, even if the item carries
    // "Points" of its own.
    if (!easing)
        return;
    frame->setTweenType(easing->getInt("Type", 0));
    // Beside "EasingData" in our layouts; inside it where the editor writes them.
    const engine::JsonItem* points = item->find("Points");
    if (!points)
        points = easing->find("Points");
    frame->setEasingPoints(readEasingPoints(points));
}

void visitDescendants(engine::Node* node, const std::function<void(engine::Node*)>& function)
{
    // A copy, so a function that reorders children cannot invalidate the walk.
    const std::vector<engine::Node*> children = node->getChildren();
    for (engine::Node* child : children)
    {
        // The child is handed over before its own children. A nested layout stops the descent
        // because its inner nodes belong to its own timeline, and their tags could coincide with
        // tags of this one.
        function(child);
        if (!dynamic_cast<VKLayerJson*>(child))
            visitDescendants(child, function);
    }
}

bool hasTimelineFor(const engine::ActionTimeline& action, int tag)
{
    for (const engine::NodeTimeline* timeline : action.getTimelines())
    {
        if (timeline->getActionTag() == tag)
            return true;
    }
    return false;
}

// Calls edit with each position keyframe and its index among the position keyframes alone,
// skipping other kinds. Returning false from edit ends the walk over this timeline only; the
// callers then go on to the next timeline.
template <typename Edit>
void forEachPositionFrame(const engine::NodeTimeline* timeline, Edit edit)
{
    int index = 0;
    for (engine::Keyframe* frame : timeline->getFrames())
    {
        if (auto* position = dynamic_cast<engine::PositionFrame*>(frame))
        {
            if (!edit(position, index))
                return;
            ++index;
        }
    }
}

} // namespace

VKActionTimeline* VKActionTimeline::create()
{
    return engine::autoreleaseIfInitialised(new VKActionTimeline(), true);
}

int VKActionTimeline::getNodeAnimationActionTag(const engine::Node* node)
{
    if (!node)
        return 0;
    // The cast is needed because convertToVKBase takes a non-const node; the node is only read
    // here.
    if (const VKBase* base = VKBase::convertToVKBase(const_cast<engine::Node*>(node)))
        return base->getAnimationActionTag();
    return engine::ActionTimeline::getNodeActionTag(node);
}

void VKActionTimeline::foreachNodeDescendant(engine::Node* node, const std::function<void(engine::Node*)>& function)
{
    if (node && function)
        visitDescendants(node, function);
}

engine::NodeTimeline* VKActionTimeline::readTimeline(const engine::JsonItem* item)
{
    engine::NodeTimeline* timeline = engine::NodeTimeline::create();
    timeline->setActionTag(item->getInt("ActionTag", 0));
    const std::string property = item->getString("Property", "");
    // Stays null for a property that is not in the table, and the loop below then reads no
    // keyframes.
    FrameReader reader = nullptr;
    for (const PropertyReader& entry : kPropertyReaders)
    {
        if (property == entry.property)
            reader = entry.reader;
    }
    const engine::JsonItem* frames = item->find("Frames");
    for (int i = 0; reader && frames && i < frames->getChildCount(); ++i)
    {
        const engine::JsonItem* frameItem = frames->getChild(i);
        engine::Keyframe* frame = reader(frameItem);
        // The common properties are set before addFrame, so the timeline receives a keyframe that
        // already has its index.
        readCommonFrameProperties(frameItem, frame);
        timeline->addFrame(frame);
    }
    return timeline;
}

void VKActionTimeline::gotoFrame(engine::Node* node, int /*frame*/)
{
    // Starting first binds the timelines to this tree, or to the animation target if one is set,
    // so frame 0 is applied there and not to nodes of an earlier start.
    startWithTarget(node);
    gotoFrameAndPause(0);
}

void VKActionTimeline::stopAllNodeAction(engine::Node* node)
{
    // Weak pointers, so that a node freed while an earlier one is being stopped reads as null and
    // is skipped.
    std::vector<engine::WeakPtr<engine::Node>> animated;
    foreachNodeDescendant(node, [&](engine::Node* child) {
        const int tag = getNodeAnimationActionTag(child);
        // Tag 0 counts as no tag. A node whose tag has no timeline here keeps its actions, even if
        // something else is animating it.
        if (tag != 0 && hasTimelineFor(*this, tag))
            animated.emplace_back(child);
    });
    // Stopped after the walk: a stopped action may release nodes of the tree.
    for (const engine::WeakPtr<engine::Node>& child : animated)
    {
        if (engine::Node* alive = child.get())
            alive->stopAllActions();
    }
}

// Frames are counted at 60 per second and divided by the speed: a range from 10 to 70 is 60
// frames, which is 1 second at speed 1 and 0.5 seconds at speed 2.
float VKActionTimeline::getAnimationDuration(const char* name) const
{
    int frames = getDuration();
    if (name && *name)
    {
        const AnimationInfo* info = getAnimationInfo(name);
        frames = info ? info->endIndex - info->startIndex : 0;
    }
    // A stopped timeline (speed 0, set from code) takes its frames at speed 1 rather than dividing by zero.
    const float speed = getTimeSpeed() > 0.0f ? getTimeSpeed() : 1.0f;
    return static_cast<float>(frames) / (60.0f * speed);
}

void VKActionTimeline::removeOtherAnimationTimeline(const char* name, bool trimFrames)
{
    const AnimationInfo* info = name ? getAnimationInfo(name) : nullptr;
    if (!info)
        return;
    const int start = info->startIndex;
    const int end = info->endIndex;
    // A copy, because removeTimeline changes the action's own list during the loop.
    const std::vector<engine::NodeTimeline*> timelines = getTimelines();
    for (engine::NodeTimeline* timeline : timelines)
    {
        const std::vector<engine::Keyframe*>& frames = timeline->getFrames();
        if (frames.empty())
            continue;
        // Relies on the keyframes being in index order, so the first and last bound the rest. For
        // a range of 20 to 40, keyframes at 0 and 10 drop the timeline, while keyframes at 0 and
        // 50 keep it although neither lies inside; trimming would then leave it empty.
        if (frames.front()->getFrameIndex() > end || frames.back()->getFrameIndex() < start)
        {
            removeTimeline(timeline);
            continue;
        }
        if (!trimFrames)
            continue;
        // Copied for the same reason as the timelines: removeFrame shrinks the list that frames
        // refers to.
        const std::vector<engine::Keyframe*> copy = frames;
        for (engine::Keyframe* frame : copy)
        {
            // Both ends of the range are kept, so a keyframe exactly on the start or end index
            // survives.
            if (frame->getFrameIndex() < start || frame->getFrameIndex() > end)
                timeline->removeFrame(frame);
        }
    }
}

// The offset is added to the stored positions, so calls accumulate: two calls with (10, 0) move
// every position keyframe by 20.
void VKActionTimeline::setPositionFrameOffset(const engine::Vec2& offset)
{
    for (const engine::NodeTimeline* timeline : getTimelines())
    {
        forEachPositionFrame(timeline, [&](engine::PositionFrame* frame, int) {
            frame->setPosition(frame->getPosition() + offset);
            return true;
        });
    }
}

void VKActionTimeline::setPositionFrameOffset(const std::string& nodeName, const engine::Vec2& offset)
{
    for (const engine::NodeTimeline* timeline : getTimelines())
    {
        // Null until a start has bound the timeline, or when no node carried its tag; such
        // timelines are left as they are.
        const engine::Node* node = timeline->getNode();
        if (!node || node->getName() != nodeName)
            continue;
        forEachPositionFrame(timeline, [&](engine::PositionFrame* frame, int) {
            frame->setPosition(frame->getPosition() + offset);
            return true;
        });
    }
}

// Shifts keyframes authored around the origin to where the node stands now. Since this is an
// offset too, a second call on the same timeline adds the position again.
void VKActionTimeline::setPositionFrameRelative(engine::Node* node)
{
    if (node)
        setPositionFrameOffset(node->getPosition());
}

void VKActionTimeline::setFirstKeyframePosition()
{
    for (const engine::NodeTimeline* timeline : getTimelines())
    {
        const engine::Node* node = timeline->getNode();
        if (!node)
            continue;
        forEachPositionFrame(timeline, [&](engine::PositionFrame* frame, int) {
            frame->setPosition(node->getPosition());
            // Returning false ends the walk after the first position keyframe, so the later ones
            // keep their authored positions.
            return false;
        });
    }
}

// Has to walk the whole list to find the last position keyframe of each timeline. A timeline
// without any is skipped, and one with a single position keyframe has that one moved.
void VKActionTimeline::setLastKeyframePosition(const engine::Vec2& position)
{
    for (const engine::NodeTimeline* timeline : getTimelines())
    {
        engine::PositionFrame* last = nullptr;
        forEachPositionFrame(timeline, [&](engine::PositionFrame* frame, int) {
            last = frame;
            return true;
        });
        if (last)
            last->setPosition(position);
    }
}

// With position keyframes at frames 0, 15 and 30, index 1 means the one at frame 15. An index that
// a timeline does not reach, or a negative one, changes nothing there.
void VKActionTimeline::setKeyframePosition(int index, const engine::Vec2& position)
{
    for (const engine::NodeTimeline* timeline : getTimelines())
    {
        forEachPositionFrame(timeline, [&](engine::PositionFrame* frame, int frameIndex) {
            if (frameIndex != index)
                return true;
            frame->setPosition(position);
            return false;
        });
    }
}

// Both conditions matter: a play paused at frame 30 of 60 is not done, and a loop is not done
// while it keeps playing. The epsilon absorbs rounding when the end time is compared.
bool VKActionTimeline::isDone() const
{
    return !isPlaying() && getTime() + kTimeEpsilon >= static_cast<float>(getEndFrame()) * kFrameInterval;
}

VKActionTimeline* VKActionTimeline::clone() const
{
    auto* copy = new VKActionTimeline();
    copyInto(copy);
    return engine::autoreleaseIfInitialised(copy, true);
}

void VKActionTimeline::bindTimelines(engine::Node* target)
{
    // Bindings of an earlier start are cleared first; otherwise a timeline whose tag is not found
    // this time would go on animating its old node.
    for (engine::NodeTimeline* timeline : getTimelines())
        timeline->setNode(nullptr);
    // The target replaces tag matching entirely. It is held weakly, so once it is gone binding
    // falls back to tags.
    if (engine::Node* animationTarget = m_animationTarget.get())
    {
        for (engine::NodeTimeline* timeline : getTimelines())
            timeline->setNode(animationTarget);
        return;
    }
    foreachNodeDescendant(target, [this](engine::Node* child) {
        const int tag = getNodeAnimationActionTag(child);
        if (tag != 0)
            bindTimelinesToNode(tag, child);
    });
}

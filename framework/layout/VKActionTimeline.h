#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"
#include "platform/timeline/ActionTimeline.h"

#include <functional>
#include <string>

namespace engine
{
class JsonItem;
class Node;
class NodeTimeline;
} // namespace engine

// The timeline action of a 2.x layout. It binds its timelines to framework nodes by their animation action
// tag (plain nodes by the tag in their user-data word) without entering nested layouts, or all to one
// animation target; it is done once a play without loop has stopped at its end frame, so the action manager
// removes it then. A layout keeps one and runs clones of it, each tagged kActionTag. Main thread only.
class VKActionTimeline : public engine::ActionTimeline
{
public:
    // Carried by every timeline a layout runs.
    static constexpr int kActionTag = 32019;

    // Autoreleased.
    static VKActionTimeline* create();

    // The animation action tag of a framework node, else the tag in a plain node's user-data word; 0 for null.
    static int getNodeAnimationActionTag(const engine::Node* node);
    // Every descendant of node, depth first, parents before children; a nested layout is visited itself but
    // not entered. The function must not change the tree.
    static void foreachNodeDescendant(engine::Node* node, const std::function<void(engine::Node*)>& function);

    // Reads one item of a 2.x layout's "Timelines": its "ActionTag", "Property" and "Frames". A property the
    // reader does not know gives a timeline without keyframes. Autoreleased; never null.
    static engine::NodeTimeline* readTimeline(const engine::JsonItem* item);

    // Binds (as a start on node would) and shows frame 0, paused. The integer has no effect.
    void gotoFrame(engine::Node* node, int frame);
    // Watched, not kept. Set: every timeline animates the target at the next start, whatever its tag.
    void setAnimationTarget(engine::Node* target) { m_animationTarget = target; }
    engine::Node* getAnimationTarget() const { return m_animationTarget.get(); }
    // Stops all actions of every descendant of node whose action tag has timelines here.
    void stopAllNodeAction(engine::Node* node);
    // Seconds of the named range at this time speed, or of the whole duration for a null or empty name; 0 for
    // a name that is not a range.
    float getAnimationDuration(const char* name) const;
    // On a clone, for a name that is a range [start, end]: drops every timeline whose keyframes all lie
    // outside the range (timelines without keyframes stay); with trimFrames also the keyframes outside it.
    // Nothing for other names.
    void removeOtherAnimationTimeline(const char* name, bool trimFrames);

    // --- Position keyframe edits, on every timeline; they show the next time a keyframe is entered.
    void setPositionFrameOffset(const engine::Vec2& offset);
    // Only the timelines bound (by the last start) to a node of that engine name.
    void setPositionFrameOffset(const std::string& nodeName, const engine::Vec2& offset);
    // Adds the node's current position.
    void setPositionFrameRelative(engine::Node* node);
    // The first position keyframe whose timeline has a node takes that node's current position.
    void setFirstKeyframePosition();
    void setLastKeyframePosition(const engine::Vec2& position);
    // index counts the position keyframes of each timeline, from 0.
    void setKeyframePosition(int index, const engine::Vec2& position);

    // --- Action. Done when not playing and its time has reached the end frame.
    bool isDone() const override;
    // Autoreleased: duration, time speed, ranges and cloned timelines; not the target, tag or callbacks.
    VKActionTimeline* clone() const override;

protected:
    VKActionTimeline() = default;
    void bindTimelines(engine::Node* target) override;

private:
    engine::WeakPtr<engine::Node> m_animationTarget;
};

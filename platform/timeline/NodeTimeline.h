#pragma once

#include "platform/base/Ref.h"

#include <vector>

namespace engine
{

class ActionTimeline;
class Keyframe;
class Node;

// One animated property of one node: keyframes sorted by frame index, and the node they animate, found by
// action tag when the timeline action starts. Retained by the timeline action it is added to; retains its
// keyframes. Main thread only.
class NodeTimeline : public Ref
{
public:
    // Autoreleased.
    static NodeTimeline* create();

    // Set the tag before adding the timeline to a timeline action, which keeps its timelines in tag order.
    void setActionTag(int tag) { m_actionTag = tag; }
    int getActionTag() const { return m_actionTag; }
    // Weak: the timeline does nothing while the node is unset or gone.
    void setNode(Node* node);
    Node* getNode() const { return m_node.get(); }
    // The owning timeline action, or null.
    ActionTimeline* getActionTimeline() const { return m_actionTimeline; }

    // Retains the keyframe and places it after every keyframe of the same or a lower index. A null keyframe
    // or one already in a timeline is refused with a log line.
    void addFrame(Keyframe* frame);
    // Releases the keyframe; a keyframe not in this timeline is ignored.
    void removeFrame(Keyframe* frame);
    // In frame index order.
    const std::vector<Keyframe*>& getFrames() const { return m_frames; }

    // Shows the frame: the last keyframe at or before it is entered (even when it was already the current
    // one) and applied. Before the first keyframe the node is left as it is.
    void gotoFrame(int frameIndex);
    // As gotoFrame, but the keyframe is entered only when it differs from the current one; a keyframe passed
    // over within one step is never entered.
    void stepToFrame(int frameIndex);

    // Autoreleased: same tag, keyframes cloned, no node, in no timeline action.
    NodeTimeline* clone() const;

private:
    friend class ActionTimeline;

    NodeTimeline() = default;
    ~NodeTimeline() override;

    int m_actionTag = 0;
    WeakPtr<Node> m_node;
    std::vector<Keyframe*> m_frames;
    // Borrowed from m_frames; null until a keyframe is entered and after any goto.
    Keyframe* m_currentFrame = nullptr;
    // Set by the timeline action while the timeline is in it.
    ActionTimeline* m_actionTimeline = nullptr;
};

} // namespace engine

/*
 * Keeps one property's keyframes in index order and, for a requested frame, finds the keyframe in
 * force, enters it if it is new and applies the progress toward its successor. A goto takes the
 * same path after forgetting the current keyframe, which forces a fresh entry. Changing the node,
 * removing the current keyframe or stepping before the first one forgets it too.
 */
#include "platform/timeline/NodeTimeline.h"

#include "platform/log/Log.h"
#include "platform/scene/Node.h"
#include "platform/timeline/Keyframe.h"

#include <algorithm>

namespace engine
{

NodeTimeline* NodeTimeline::create()
{
    return autoreleaseIfInitialised(new NodeTimeline(), true);
}

NodeTimeline::~NodeTimeline()
{
    for (Keyframe* frame : m_frames)
    {
        // A keyframe retained elsewhere outlives the timeline, so its back pointer is cleared
        // first.
        frame->m_timeline = nullptr;
        frame->release();
    }
}

void NodeTimeline::setNode(Node* node)
{
    m_node = node;
    m_currentFrame = nullptr;
}

void NodeTimeline::addFrame(Keyframe* frame)
{
    if (!frame || frame->m_timeline)
    {
        ENGINE_LOG("NodeTimeline::addFrame: refused %s keyframe", frame ? "a taken" : "a null");
        return;
    }
    auto later = std::upper_bound(m_frames.begin(), m_frames.end(), frame->getFrameIndex(),
                                  [](int index, const Keyframe* other) { return index < other->getFrameIndex(); });
    frame->retain();
    frame->m_timeline = this;
    m_frames.insert(later, frame);
}

void NodeTimeline::removeFrame(Keyframe* frame)
{
    auto found = std::find(m_frames.begin(), m_frames.end(), frame);
    if (found == m_frames.end())
        return;
    m_frames.erase(found);
    if (m_currentFrame == frame)
        m_currentFrame = nullptr;
    frame->m_timeline = nullptr;
    frame->release();
}

void NodeTimeline::gotoFrame(int frameIndex)
{
    m_currentFrame = nullptr;
    stepToFrame(frameIndex);
}

void NodeTimeline::stepToFrame(int frameIndex)
{
    if (!m_node)
        return;
    // With keyframes at 0, 10 and 20, frame 14 finds 20 as the successor and 10 as the keyframe in
    // force; progress is 4 / 10 = 0.4.
    auto after = std::upper_bound(m_frames.begin(), m_frames.end(), frameIndex,
                                  [](int index, const Keyframe* other) { return index < other->getFrameIndex(); });
    if (after == m_frames.begin())
    {
        m_currentFrame = nullptr;
        return;
    }
    Keyframe* frame = *(after - 1);
    Keyframe* next = after != m_frames.end() ? *after : nullptr;
    // The enter hook may edit this timeline or release the whole timeline action.
    RefGuard keepTimeline(this);
    RefGuard keepFrame(frame);
    RefGuard keepNext(next);
    if (frame != m_currentFrame)
    {
        // Recorded before the hook runs, so a nested step within the same span does not enter this
        // keyframe again.
        m_currentFrame = frame;
        frame->onEnter(next, frameIndex);
        // The hook moved the play, removed the keyframe or lost the node; applying now would
        // overwrite that result.
        if (m_currentFrame != frame || frame->m_timeline != this || !m_node)
            return;
    }
    float progress = 0.0f;
    if (next && next->getFrameIndex() > frame->getFrameIndex())
        progress = static_cast<float>(frameIndex - frame->getFrameIndex()) /
                   static_cast<float>(next->getFrameIndex() - frame->getFrameIndex());
    frame->apply(progress);
}

NodeTimeline* NodeTimeline::clone() const
{
    NodeTimeline* copy = create();
    copy->m_actionTag = m_actionTag;
    for (const Keyframe* frame : m_frames)
        copy->addFrame(frame->clone());
    return copy;
}

} // namespace engine

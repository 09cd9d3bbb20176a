/*
 * Drives a list of keyframe timelines from one clock: a goto or play sets the range, step advances
 * the time and hands the resulting frame to the timelines, and pause, resume and stop change the
 * same play state. Timelines reach their nodes by action tag, and adding one does not bind it, so
 * it has to be in the list before a bind. Keyframe hooks can re-enter these methods; m_playId
 * changes with the play state, which tells the interrupted method to leave the new play alone.
 */
#include "platform/timeline/ActionTimeline.h"

#include "platform/log/Log.h"
#include "platform/scene/Node.h"
#include "platform/timeline/EventFrame.h"
#include "platform/timeline/NodeTimeline.h"

#include <algorithm>
#include <cstdint>

// Stepping. The time is kept in double seconds and the frame is floor(time / interval + epsilon), so that
// n steps of a float 1/60 s land on frame n rather than on n - 1 by rounding. A pass ends in two steps: the
// one that shows the end frame calls back, and the next one stops or loops. Splitting it so lets the last
// frame be shown for a whole step and lets the callback replay the timeline without that replay being
// undone by the stop. Every state change is made before a callback runs, and nothing is touched after it.
namespace engine
{

namespace
{

constexpr double kFrameEpsilon = 1e-4;

// Uses the same interval that step divides by, so the frame comes back out of the time: frame 90
// gives about 1.5 s.
double frameTime(int frameIndex)
{
    return static_cast<double>(frameIndex) * static_cast<double>(ActionTimeline::kFrameInterval);
}

void bindDescendants(ActionTimeline& action, Node* node)
{
    for (Node* child : node->getChildren())
    {
        // A child with tag 0 is not bound, but its own children are still visited.
        const int tag = ActionTimeline::getNodeActionTag(child);
        if (tag != 0)
            action.bindTimelinesToNode(tag, child);
        bindDescendants(action, child);
    }
}

} // namespace

ActionTimeline* ActionTimeline::create()
{
    return autoreleaseIfInitialised(new ActionTimeline(), true);
}

ActionTimeline::~ActionTimeline()
{
    for (NodeTimeline* timeline : m_timelines)
    {
        // A timeline retained elsewhere outlives this action, so its back pointer must not be left
        // dangling. Once cleared, addTimeline of another action accepts it.
        timeline->m_actionTimeline = nullptr;
        timeline->release();
    }
}

void ActionTimeline::setNodeActionTag(Node* node, int actionTag)
{
    // The tag is stored in the pointer value itself, with nothing allocated, and replaces any
    // other user data the node had.
    if (node)
        node->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(actionTag)));
}

int ActionTimeline::getNodeActionTag(const Node* node)
{
    return node ? static_cast<int>(reinterpret_cast<intptr_t>(node->getUserData())) : 0;
}

void ActionTimeline::setDuration(int frames)
{
    if (frames < 0)
    {
        ENGINE_LOG("ActionTimeline::setDuration: refused %d frames", frames);
        return;
    }
    m_duration = frames;
}

void ActionTimeline::setTimeSpeed(float speed)
{
    // The negated test also refuses NaN, for which a plain speed < 0 would be false.
    if (!(speed >= 0.0f))
    {
        ENGINE_LOG("ActionTimeline::setTimeSpeed: refused %f", speed);
        return;
    }
    m_timeSpeed = speed;
}

bool ActionTimeline::addAnimationInfo(const AnimationInfo& info)
{
    if (info.startIndex < 0 || info.endIndex < info.startIndex)
    {
        ENGINE_LOG("ActionTimeline::addAnimationInfo: %s has a bad range %d..%d", info.name.c_str(), info.startIndex,
                   info.endIndex);
        return false;
    }
    if (isAnimationInfoExists(info.name))
    {
        ENGINE_LOG("ActionTimeline::addAnimationInfo: %s exists already", info.name.c_str());
        return false;
    }
    m_animationInfos.push_back(info);
    return true;
}

bool ActionTimeline::isAnimationInfoExists(const std::string& name) const
{
    return getAnimationInfo(name) != nullptr;
}

const ActionTimeline::AnimationInfo* ActionTimeline::getAnimationInfo(const std::string& name) const
{
    for (const AnimationInfo& info : m_animationInfos)
    {
        if (info.name == name)
            return &info;
    }
    return nullptr;
}

void ActionTimeline::addTimeline(NodeTimeline* timeline)
{
    if (!timeline || timeline->m_actionTimeline)
    {
        ENGINE_LOG("ActionTimeline::addTimeline: refused %s timeline", timeline ? "a taken" : "a null");
        return;
    }
    // Finds the place after equal tags: with 1, 3, 3, 5 a new 3 goes in before the 5. The binary
    // search in bindTimelinesToNode relies on this order.
    auto later = std::upper_bound(m_timelines.begin(), m_timelines.end(), timeline->getActionTag(),
                                  [](int tag, const NodeTimeline* other) { return tag < other->getActionTag(); });
    timeline->retain();
    timeline->m_actionTimeline = this;
    m_timelines.insert(later, timeline);
}

void ActionTimeline::removeTimeline(NodeTimeline* timeline)
{
    auto found = std::find(m_timelines.begin(), m_timelines.end(), timeline);
    if (found == m_timelines.end())
        return;
    m_timelines.erase(found);
    // Cleared before the release, which may free the timeline.
    timeline->m_actionTimeline = nullptr;
    timeline->release();
}

int ActionTimeline::bindTimelinesToNode(int actionTag, Node* node)
{
    // Jumps to the first timeline with this tag. Equal tags stand together, so the loop ends at
    // the first different one, and a tag without timelines gives 0.
    auto first = std::lower_bound(m_timelines.begin(), m_timelines.end(), actionTag,
                                  [](const NodeTimeline* timeline, int tag) { return timeline->getActionTag() < tag; });
    int count = 0;
    for (auto it = first; it != m_timelines.end() && (*it)->getActionTag() == actionTag; ++it, ++count)
        (*it)->setNode(node);
    return count;
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop)
{
    // The duration serves as the end frame, so a start beyond it is refused by the full overload.
    gotoFrameAndPlay(startIndex, m_duration, startIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop)
{
    gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop)
{
    if (startIndex < 0 || endIndex < startIndex || currentFrameIndex < startIndex || currentFrameIndex > endIndex)
    {
        ENGINE_LOG("ActionTimeline::gotoFrameAndPlay: refused %d..%d at %d", startIndex, endIndex, currentFrameIndex);
        return;
    }
    // The range and flags are set before showFrame, because its hooks may start another play,
    // which must not be overwritten here.
    m_startFrame = startIndex;
    m_endFrame = endIndex;
    m_isLooping = loop;
    m_isPlaying = true;
    showFrame(currentFrameIndex);
}

void ActionTimeline::gotoFrameAndPause(int frameIndex)
{
    if (frameIndex < 0)
    {
        ENGINE_LOG("ActionTimeline::gotoFrameAndPause: refused %d", frameIndex);
        return;
    }
    // showFrame also clears m_isPaused, so a later resume does nothing until a new play has been
    // paused.
    m_isPlaying = false;
    showFrame(frameIndex);
}

void ActionTimeline::play(const std::string& name, bool loop)
{
    const AnimationInfo* info = getAnimationInfo(name);
    if (info)
    {
        gotoFrameAndPlay(info->startIndex, info->endIndex, info->startIndex, loop);
        return;
    }
    ENGINE_LOG("ActionTimeline::play: %s is not an animation", name.c_str());
    // The range shrinks to the current frame, so stopAtEnd in the next step leaves the picture as
    // it is. The time snaps to the start of that frame.
    m_startFrame = m_currentFrame;
    m_endFrame = m_currentFrame;
    m_time = frameTime(m_currentFrame);
    m_isLooping = false;
    m_isPlaying = true;
    m_isPaused = false;
    m_hasReachedEnd = false;
    m_isEmptyPlay = true;
    ++m_playId;
}

void ActionTimeline::pause()
{
    if (!m_isPlaying)
        return;
    // m_hasReachedEnd is kept, so a play held on its end frame still stops or loops at the first
    // step after resume.
    m_isPlaying = false;
    m_isPaused = true;
    ++m_playId;
}

void ActionTimeline::resume()
{
    if (!m_isPaused)
        return;
    m_isPaused = false;
    m_isPlaying = true;
    ++m_playId;
}

void ActionTimeline::emitFrameEvent(EventFrame* frame)
{
    if (!m_frameEventCallback)
        return;
    // A copy: the callback may replace itself.
    FrameEventCallback callback = m_frameEventCallback;
    callback(frame);
}

void ActionTimeline::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    bindTimelines(target);
}

void ActionTimeline::bindTimelines(Node* target)
{
    // Without this, a timeline whose tag is absent under the new target would stay bound to a node
    // of the old one.
    for (NodeTimeline* timeline : m_timelines)
        timeline->setNode(nullptr);
    if (target)
        bindDescendants(*this, target);
}

void ActionTimeline::step(float dt)
{
    if (!m_isPlaying)
        return;
    // Keeps this action alive until step returns, even if a callback gives up the last other
    // reference.
    RefGuard keep(this);
    if (m_isEmptyPlay)
    {
        stopAtEnd();
        callLastFrame();
        return;
    }
    if (m_hasReachedEnd)
    {
        if (!m_isLooping)
        {
            stopAtEnd();
            return;
        }
        // The restart uses up the whole step: dt is not added and any time beyond the end is
        // dropped, so a pass begins exactly on its start frame.
        if (!showFrame(m_startFrame) || m_startFrame < m_endFrame)
            return;
        // A one-frame loop ends each pass on the frame it starts on.
        m_hasReachedEnd = true;
        callLastFrame();
        return;
    }
    m_time += static_cast<double>(dt) * static_cast<double>(m_timeSpeed);
    const double frames = m_time / static_cast<double>(kFrameInterval) + kFrameEpsilon;
    // With an end frame of 10, a time of 10.4 frames shows 10 and is not past the end, while 12 is
    // past it and is clamped to 10. Comparing as doubles first keeps a huge time away from the int
    // cast.
    const bool isPastEnd = frames >= static_cast<double>(m_endFrame) + 1.0;
    m_currentFrame = isPastEnd ? m_endFrame : static_cast<int>(frames);
    // False means a hook changed the play during the loop, so neither the end handling nor the
    // callback belongs to this step any more.
    if (!stepTimelines(m_currentFrame) || m_currentFrame < m_endFrame)
        return;
    // A loop that jumps past its end still waits for the next step to restart, so its end frame is
    // shown too.
    if (isPastEnd && !m_isLooping)
        stopAtEnd();
    else
        m_hasReachedEnd = true;
    callLastFrame();
}

ActionTimeline* ActionTimeline::clone() const
{
    ActionTimeline* copy = create();
    copyInto(copy);
    return copy;
}

void ActionTimeline::copyInto(ActionTimeline* copy) const
{
    copy->m_duration = m_duration;
    copy->m_timeSpeed = m_timeSpeed;
    copy->m_animationInfos = m_animationInfos;
    // Going through addTimeline makes the copy retain each clone and become its owner in the back
    // pointer.
    for (const NodeTimeline* timeline : m_timelines)
        copy->addTimeline(timeline->clone());
}

bool ActionTimeline::showFrame(int frameIndex)
{
    m_currentFrame = frameIndex;
    m_time = frameTime(frameIndex);
    m_isPaused = false;
    m_hasReachedEnd = false;
    m_isEmptyPlay = false;
    // Takes a new id and remembers it. A hook that starts, pauses or stops a play changes
    // m_playId, which ends the loop before the remaining timelines are moved to an outdated frame.
    const unsigned int playId = ++m_playId;
    // Indexed: an enter hook may add or remove timelines.
    for (size_t i = 0; i < m_timelines.size() && playId == m_playId; ++i)
    {
        NodeTimeline* timeline = m_timelines[i];
        // A hook may remove this very timeline from the list, and that release could be the last.
        RefGuard keep(timeline);
        timeline->gotoFrame(frameIndex);
    }
    return playId == m_playId;
}

bool ActionTimeline::stepTimelines(int frameIndex)
{
    // Reads the id without raising it, since stepping on is not a new play.
    const unsigned int playId = m_playId;
    for (size_t i = 0; i < m_timelines.size() && playId == m_playId; ++i)
    {
        NodeTimeline* timeline = m_timelines[i];
        RefGuard keep(timeline);
        timeline->stepToFrame(frameIndex);
    }
    return playId == m_playId;
}

void ActionTimeline::stopAtEnd()
{
    m_isPlaying = false;
    m_isPaused = false;
    m_hasReachedEnd = false;
    m_isEmptyPlay = false;
    // Drops any overshoot: a play that ran to 12.3 frames in a range ending at 10 rests at exactly
    // 10.
    m_currentFrame = m_endFrame;
    m_time = frameTime(m_endFrame);
    ++m_playId;
}

void ActionTimeline::callLastFrame()
{
    if (!m_lastFrameCallback)
        return;
    // Runs from a local copy, since clearing the member from inside the callback would otherwise
    // destroy the function being run.
    LastFrameCallback callback = m_lastFrameCallback;
    callback();
}

} // namespace engine

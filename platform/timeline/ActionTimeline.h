#pragma once

#include "platform/actions/Action.h"

#include <functional>
#include <string>
#include <vector>

namespace engine
{

class EventFrame;
class NodeTimeline;

// A layout editor's animation as one action: timelines of keyframes, a duration in frames, named frame
// ranges, and a play state stepped by the action manager at 1/60 s per frame times the time speed.
// Run it on a node (runAction) to bind its timelines to that node's descendants by action tag, then play.
// Retains its timelines. The action is never done on its own: a finished play stays until it is stopped
// (a subclass may override isDone). Main thread only.
class ActionTimeline : public Action
{
public:
    // Seconds per frame at time speed 1.
    static constexpr float kFrameInterval = 1.0f / 60.0f;

    // A named frame range; both ends are played.
    struct AnimationInfo
    {
        std::string name;
        int startIndex = 0;
        int endIndex = 0;
    };

    using LastFrameCallback = std::function<void()>;
    // The event keyframe is borrowed for the call.
    using FrameEventCallback = std::function<void(EventFrame*)>;

    // Autoreleased.
    static ActionTimeline* create();

    // A plain node carries its action tag in its user-data word; 0 means not animated. Tags may be negative.
    static void setNodeActionTag(Node* node, int actionTag);
    static int getNodeActionTag(const Node* node);

    // --- Settings.
    // Frames; negative values are refused with a log line.
    void setDuration(int frames);
    int getDuration() const { return m_duration; }
    // Multiplies the time of every step; 0 freezes the play. Negative values are refused with a log line.
    void setTimeSpeed(float speed);
    float getTimeSpeed() const { return m_timeSpeed; }

    // --- Named ranges. Names are matched exactly.
    // False, with a log line, for a name already present (the first is kept) or a range with a negative
    // start or an end before its start.
    bool addAnimationInfo(const AnimationInfo& info);
    bool isAnimationInfoExists(const std::string& name) const;
    // Null when absent; valid until the next addAnimationInfo.
    const AnimationInfo* getAnimationInfo(const std::string& name) const;
    // In the order added.
    const std::vector<AnimationInfo>& getAnimationInfos() const { return m_animationInfos; }

    // --- Timelines, in ascending action tag (equal tags in the order added).
    // Retains it; a null timeline or one already in a timeline action is refused with a log line.
    void addTimeline(NodeTimeline* timeline);
    // Releases it; one not in this action is ignored.
    void removeTimeline(NodeTimeline* timeline);
    const std::vector<NodeTimeline*>& getTimelines() const { return m_timelines; }
    // Every timeline with the tag animates the node from now on; answers how many there are.
    int bindTimelinesToNode(int actionTag, Node* node);

    // --- Playing. Frame indexes count from 0; a play shows its start frame at once, then each step adds
    // dt x time speed to the time and shows frame floor(time / kFrameInterval). The step that reaches the
    // end frame calls the last-frame callback, once per pass, also when it jumps past the end. The step
    // after that stops a play without loop (not playing, time = end x kFrameInterval exactly) or starts a
    // looping one again at its start frame; a step that jumps past the end stops a play without loop at once.
    // Refused with a log line, changing nothing: a negative start, an end before the start, a current frame
    // outside [start, end].
    void gotoFrameAndPlay(int startIndex, bool loop);
    void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
    // Shows the frame and stops playing; the range is kept. A negative frame is refused with a log line.
    void gotoFrameAndPause(int frameIndex);
    // Plays the named range. A name that is not a range logs a line and plays nothing: the next step ends
    // the play where it stands and calls the last-frame callback, so callers waiting for it are not stuck.
    void play(const std::string& name, bool loop);
    // Holds a running play where it is; resume continues it. Both do nothing when there is nothing to hold
    // or continue.
    void pause();
    void resume();
    bool isPlaying() const { return m_isPlaying; }
    bool isLooping() const { return m_isLooping; }
    int getStartFrame() const { return m_startFrame; }
    int getEndFrame() const { return m_endFrame; }
    int getCurrentFrame() const { return m_currentFrame; }
    // Seconds of timeline time (already scaled by the time speed) from frame 0.
    float getTime() const { return static_cast<float>(m_time); }

    // --- Callbacks. Both run inside the step; they may stop or release this action, remove its target,
    // play again or replace the callbacks. Not copied by clone.
    void setLastFrameCallFunc(LastFrameCallback callback) { m_lastFrameCallback = std::move(callback); }
    void clearLastFrameCallFunc() { m_lastFrameCallback = nullptr; }
    void setFrameEventCallFunc(FrameEventCallback callback) { m_frameEventCallback = std::move(callback); }
    void clearFrameEventCallFunc() { m_frameEventCallback = nullptr; }
    // Called by event keyframes on entering; nothing without a callback.
    void emitFrameEvent(EventFrame* frame);

    // --- Action.
    // The plain start, then bindTimelines(target).
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    // Autoreleased: same duration, time speed and ranges, every timeline cloned with its keyframes; not the
    // target, the bindings, the play state, the tag or the callbacks.
    ActionTimeline* clone() const override;

protected:
    ActionTimeline() = default;
    ~ActionTimeline() override;

    // Unbinds every timeline, then binds the target's descendants (depth first, parents before children;
    // not the target itself) whose action tag is not 0; when nodes share a tag the last visited wins.
    virtual void bindTimelines(Node* target);
    // Fills a new instance of a subclass as clone does.
    void copyInto(ActionTimeline* copy) const;

private:
    // Both answer false when a keyframe's hook changed the play, which the caller must then leave alone.
    bool showFrame(int frameIndex);
    bool stepTimelines(int frameIndex);
    void stopAtEnd();
    void callLastFrame();

    int m_duration = 0;
    float m_timeSpeed = 1.0f;
    std::vector<AnimationInfo> m_animationInfos;
    std::vector<NodeTimeline*> m_timelines;

    // Double, so that n steps of kFrameInterval land on frame n.
    double m_time = 0.0;
    int m_startFrame = 0;
    int m_endFrame = 0;
    int m_currentFrame = 0;
    bool m_isLooping = false;
    bool m_isPlaying = false;
    bool m_isPaused = false;
    // The current pass has shown its end frame and called back.
    bool m_hasReachedEnd = false;
    // A play of a missing range: the next step only ends it.
    bool m_isEmptyPlay = false;
    // Changes at every goto, play, pause and stop, so a step notices what its callbacks did.
    unsigned int m_playId = 0;

    LastFrameCallback m_lastFrameCallback;
    FrameEventCallback m_frameEventCallback;
};

} // namespace engine

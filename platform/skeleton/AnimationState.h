#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine
{

class Animation;
class Skeleton;
struct Event;

// One animation on a track: what plays, how far it is, and how it mixes in. Owned by the animation
// state. Once the entry leaves its track (replaced, cleared or finished) it is freed at the end of the
// update running then, or of the next one; hold a pointer across frames only while getCurrent() answers it.
class TrackEntry
{
public:
    int getTrackIndex() const { return m_trackIndex; }
    const Animation& getAnimation() const { return *m_animation; }
    bool isLoop() const { return m_isLoop; }
    void setLoop(bool isLoop) { m_isLoop = isLoop; }

    // Seconds played, growing past the duration for loops (not wrapped).
    float getTime() const { return static_cast<float>(m_time); }
    double getExactTime() const { return m_time; }
    // Seeks: the next update goes on from here; events and loops between are not fired. A non-looping
    // entry seeked to its end completes on the next update.
    void setTime(float seconds);
    float getDuration() const;
    // True once the time has reached the duration.
    bool isComplete() const;
    float getTimeScale() const { return m_timeScale; }
    void setTimeScale(float timeScale) { m_timeScale = timeScale; }
    // Seconds of the previous entry's time after which this queued entry starts.
    float getDelay() const { return m_delay; }
    // Seconds over which this entry cross-fades from the one it replaced (0: no cross-fade).
    float getMixDuration() const { return m_mixDuration; }
    float getMixTime() const { return m_mixTime; }
    // Completions fired so far; held at INT_MAX (with one log line) when a tiny duration makes more.
    int getLoopCount() const { return m_loopCount; }

private:
    friend class AnimationState;
    TrackEntry(int trackIndex, const Animation& animation, bool isLoop)
        : m_trackIndex(trackIndex), m_animation(&animation), m_isLoop(isLoop)
    {
    }

    int m_trackIndex;
    const Animation* m_animation;
    bool m_isLoop;
    // Doubles: one huge step (thousands of loops) must still land on the right pose.
    double m_time = 0.0;
    double m_lastTime = 0.0;
    float m_timeScale = 1.0f;
    float m_delay = 0.0f;
    float m_mixDuration = 0.0f;
    float m_mixTime = 0.0f;
    int m_loopCount = 0;
    // Not yet advanced: its first update fires the events from time 0 on.
    bool m_isFresh = true;
    bool m_hasCompleted = false;
    bool m_isLoopCountHeld = false;
    std::unique_ptr<TrackEntry> m_previous;
    std::unique_ptr<TrackEntry> m_next;
};

// Plays animations on numbered tracks (0 up, grown on demand) over one skeleton (borrowed: it must
// outlive the state). Lower tracks apply first, so higher ones override what they key.
// Callbacks (listeners and the hook) may call any method here, on any track including their own, and
// change time scales; after each callback the state re-reads the track and drops the replaced entry.
// Clearing a track never resets bones or slots: the last pose is held. One thread at a time (the node's);
// the skeleton data under it may be shared across threads.
class AnimationState
{
public:
    enum class EventType
    {
        Start,
        End,
        Complete,
        Event,
    };
    using TrackListener = std::function<void(int trackIndex)>;
    using CompleteListener = std::function<void(int trackIndex, int loopCount)>;
    using EventListener = std::function<void(int trackIndex, const Event& event)>;
    // Runs after the listener of the same happening; `event` is null except for Event.
    using Hook = std::function<void(int trackIndex, EventType type, const Event* event, int loopCount)>;

    explicit AnimationState(Skeleton& skeleton);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Cross-fade seconds from one animation to another (default 0). False and a log line when either
    // name is unknown.
    bool setMix(const std::string& from, const std::string& to, float duration);
    float getMix(const Animation* from, const Animation* to) const;

    // Replaces the track's entry and its queue: end fires for the old entry, then start for the new
    // one, both inside this call. With a mix set for (old, new) the old one keeps playing under the new
    // one and fades out linearly over the mix. Null and a log line for an unknown name or a negative
    // track.
    TrackEntry* setAnimation(int trackIndex, const std::string& name, bool isLoop);
    TrackEntry* setAnimation(int trackIndex, const Animation& animation, bool isLoop);
    // Queues after the track's last entry; on an empty track it starts at once (as setAnimation).
    // A delay <= 0 becomes delay + the previous entry's duration - mix(previous, new). The entry starts
    // when the previous entry's time reaches the delay (after a looping entry: after its first loop),
    // on the first update once that time has passed. Null and a log line as for setAnimation.
    TrackEntry* addAnimation(int trackIndex, const std::string& name, bool isLoop, float delay);
    // End fires for the current entry; queued entries go silently. The pose stays.
    void clearTrack(int trackIndex);
    void clearTracks();

    // Null for an empty track or one not below getTrackCount().
    TrackEntry* getCurrent(int trackIndex) const;
    int getTrackCount() const { return static_cast<int>(m_tracks.size()); }

    // Multiplies every update's delta; 0 stops, negative runs backwards (then no events fire).
    float getTimeScale() const { return m_timeScale; }
    void setTimeScale(float timeScale) { m_timeScale = timeScale; }

    // Advances every entry by delta x state time scale x entry time scale (seconds), fires events,
    // completions and queued starts, applies the pose of every track and updates world transforms.
    // Per track: events crossed since the last update (wrapping for loops; one pass however many loops
    // a step covers), then complete (looping: each update in which a loop wraps, with the whole loops
    // done; otherwise once, when the time reaches the duration, the next update then clears the track
    // unless something is queued), then the queued entry's start. A delta of 0 just applies the pose.
    void update(float delta);

    void setStartListener(TrackListener listener) { m_startListener = std::move(listener); }
    void setEndListener(TrackListener listener) { m_endListener = std::move(listener); }
    void setCompleteListener(CompleteListener listener) { m_completeListener = std::move(listener); }
    void setEventListener(EventListener listener) { m_eventListener = std::move(listener); }
    void setHook(Hook hook) { m_hook = std::move(hook); }

private:
    // Null and a log line for an unknown name or a negative track.
    std::unique_ptr<TrackEntry> makeEntry(int trackIndex, const std::string& name, bool isLoop, const char* caller);
    void setCurrent(int trackIndex, std::unique_ptr<TrackEntry> entry);
    void updateTrack(int trackIndex, float delta);
    // False when a callback replaced or cleared the track's entry: stop processing it.
    bool fireTimeEvents(int trackIndex, TrackEntry& entry, float delta);
    bool fireEventsBetween(int trackIndex, TrackEntry& entry, double from, double to);
    bool isCurrent(int trackIndex, const TrackEntry* entry) const;
    void fire(int trackIndex, EventType type, const Event* event, int loopCount);
    void retire(std::unique_ptr<TrackEntry> entry);
    void applyPose();

    Skeleton* m_skeleton;
    std::vector<std::unique_ptr<TrackEntry>> m_tracks;
    // Entries that left their track; freed at the end of the outermost update.
    std::vector<std::unique_ptr<TrackEntry>> m_retired;
    std::map<std::pair<const Animation*, const Animation*>, float> m_mixes;
    float m_timeScale = 1.0f;
    int m_updateDepth = 0;
    TrackListener m_startListener;
    TrackListener m_endListener;
    CompleteListener m_completeListener;
    EventListener m_eventListener;
    Hook m_hook;
};

} // namespace engine

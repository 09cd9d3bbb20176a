// Track processing. An update walks the tracks in order; for each it advances the entry (and the one it
// fades from), fires the events and the completion its time crossed, then starts queued entries. Every
// callback may replace or clear any track, so after each one the track is read again and processing of
// the old entry stops. Entries that leave a track are parked and freed only when the outermost update
// ends, so pointers held by callers and by the loop stay valid. The pose is applied once, after every
// callback of the update ran, from whatever the tracks hold then.
#include "platform/skeleton/AnimationState.h"

#include "platform/log/Log.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/CheckedCast.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine
{

namespace
{

// Bounds the queued entries that one update may start on one track (zero-length entries chain).
constexpr int kMaxStartsPerUpdate = 16;

// Wrapped in double precision first: a float of a time thousands of loops long has lost the pose.
float localTime(const TrackEntry& entry)
{
    const double duration = entry.getDuration();
    double time = entry.getExactTime();
    if (entry.isLoop() && duration > 0.0)
    {
        time = std::fmod(time, duration);
        if (time < 0.0)
            time += duration;
    }
    return static_cast<float>(time);
}

} // namespace

void TrackEntry::setTime(float seconds)
{
    m_time = seconds;
    m_lastTime = seconds;
    m_isFresh = false;
    // A non-looping entry seeked to (or past) its end completes again on the next update.
    m_hasCompleted = false;
}

float TrackEntry::getDuration() const
{
    return m_animation->getDuration();
}

bool TrackEntry::isComplete() const
{
    return m_time >= static_cast<double>(m_animation->getDuration());
}

AnimationState::AnimationState(Skeleton& skeleton) : m_skeleton(&skeleton)
{
}

AnimationState::~AnimationState() = default;

bool AnimationState::setMix(const std::string& from, const std::string& to, float duration)
{
    const Animation* fromAnimation = m_skeleton->getData().findAnimation(from);
    const Animation* toAnimation = m_skeleton->getData().findAnimation(to);
    if (!fromAnimation || !toAnimation)
    {
        ENGINE_LOG("AnimationState::setMix: no animation %s", fromAnimation ? to.c_str() : from.c_str());
        return false;
    }
    m_mixes[std::make_pair(fromAnimation, toAnimation)] = duration;
    return true;
}

float AnimationState::getMix(const Animation* from, const Animation* to) const
{
    auto found = m_mixes.find(std::make_pair(from, to));
    return found == m_mixes.end() ? 0.0f : found->second;
}

std::unique_ptr<TrackEntry> AnimationState::makeEntry(int trackIndex, const std::string& name, bool isLoop,
                                                      const char* caller)
{
    const Animation* animation = m_skeleton->getData().findAnimation(name);
    if (!animation || trackIndex < 0)
    {
        ENGINE_LOG("AnimationState::%s: no animation %s or bad track %d", caller, name.c_str(), trackIndex);
        return nullptr;
    }
    return std::unique_ptr<TrackEntry>(new TrackEntry(trackIndex, *animation, isLoop));
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const std::string& name, bool isLoop)
{
    std::unique_ptr<TrackEntry> entry = makeEntry(trackIndex, name, isLoop, "setAnimation");
    if (!entry)
        return nullptr;
    TrackEntry* raw = entry.get();
    setCurrent(trackIndex, std::move(entry));
    return raw;
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const Animation& animation, bool isLoop)
{
    if (trackIndex < 0)
    {
        ENGINE_LOG("AnimationState::setAnimation: bad track %d", trackIndex);
        return nullptr;
    }
    std::unique_ptr<TrackEntry> entry(new TrackEntry(trackIndex, animation, isLoop));
    TrackEntry* raw = entry.get();
    setCurrent(trackIndex, std::move(entry));
    return raw;
}

TrackEntry* AnimationState::addAnimation(int trackIndex, const std::string& name, bool isLoop, float delay)
{
    std::unique_ptr<TrackEntry> entry = makeEntry(trackIndex, name, isLoop, "addAnimation");
    if (!entry)
        return nullptr;
    TrackEntry* raw = entry.get();
    TrackEntry* last = getCurrent(trackIndex);
    if (!last)
    {
        setCurrent(trackIndex, std::move(entry));
        return raw;
    }
    while (last->m_next)
        last = last->m_next.get();
    if (delay <= 0.0f)
    {
        delay += last->getDuration() - getMix(last->m_animation, raw->m_animation);
        delay = std::max(delay, 0.0f);
    }
    raw->m_delay = delay;
    last->m_next = std::move(entry);
    return raw;
}

void AnimationState::setCurrent(int trackIndex, std::unique_ptr<TrackEntry> entry)
{
    if (trackIndex >= getTrackCount())
        m_tracks.resize(static_cast<size_t>(trackIndex) + 1);
    TrackEntry* raw = entry.get();
    std::unique_ptr<TrackEntry> old = std::move(m_tracks[static_cast<size_t>(trackIndex)]);
    TrackEntry* oldRaw = old.get();
    if (old)
    {
        // The old entry's queue and its own fade-out go; it may stay on as the one this entry fades from.
        retire(std::move(old->m_next));
        retire(std::move(old->m_previous));
        const float mix = getMix(old->m_animation, raw->m_animation);
        if (mix > 0.0f)
        {
            raw->m_mixDuration = mix;
            raw->m_previous = std::move(old);
        }
        else
            retire(std::move(old));
    }
    m_tracks[static_cast<size_t>(trackIndex)] = std::move(entry);
    if (oldRaw)
        fire(trackIndex, EventType::End, nullptr, oldRaw->m_loopCount);
    if (isCurrent(trackIndex, raw))
        fire(trackIndex, EventType::Start, nullptr, 0);
}

void AnimationState::clearTrack(int trackIndex)
{
    if (trackIndex < 0 || trackIndex >= getTrackCount() || !m_tracks[static_cast<size_t>(trackIndex)])
        return;
    std::unique_ptr<TrackEntry> entry = std::move(m_tracks[static_cast<size_t>(trackIndex)]);
    const int loopCount = entry->m_loopCount;
    retire(std::move(entry));
    fire(trackIndex, EventType::End, nullptr, loopCount);
}

void AnimationState::clearTracks()
{
    for (int i = 0; i < getTrackCount(); ++i)
        clearTrack(i);
}

TrackEntry* AnimationState::getCurrent(int trackIndex) const
{
    if (trackIndex < 0 || trackIndex >= getTrackCount())
        return nullptr;
    return m_tracks[static_cast<size_t>(trackIndex)].get();
}

void AnimationState::update(float delta)
{
    ++m_updateDepth;
    const float scaled = delta * m_timeScale;
    // Tracks may be added by callbacks; read the count each round.
    for (int i = 0; i < getTrackCount(); ++i)
        updateTrack(i, scaled);
    applyPose();
    m_skeleton->updateWorldTransform();
    if (--m_updateDepth == 0)
        m_retired.clear();
}

void AnimationState::updateTrack(int trackIndex, float delta)
{
    TrackEntry* entry = getCurrent(trackIndex);
    if (!entry)
        return;
    if (entry->m_hasCompleted && !entry->m_isLoop && !entry->m_next)
    {
        clearTrack(trackIndex);
        return;
    }
    const float entryDelta = delta * entry->m_timeScale;
    entry->m_lastTime = entry->m_time;
    entry->m_time += entryDelta;
    if (TrackEntry* previous = entry->m_previous.get())
    {
        previous->m_time += delta * previous->m_timeScale;
        entry->m_mixTime += std::fabs(entryDelta);
    }
    if (!fireTimeEvents(trackIndex, *entry, entryDelta))
        return;
    for (int starts = 0; starts < kMaxStartsPerUpdate; ++starts)
    {
        TrackEntry* next = entry->m_next.get();
        if (!next || entry->m_time < static_cast<double>(next->m_delay))
            break;
        // The time the previous entry ran past the delay carries over (set before start, which may seek).
        const double overshoot = entry->m_time - next->m_delay;
        next->m_time = overshoot;
        setCurrent(trackIndex, std::move(entry->m_next));
        if (!isCurrent(trackIndex, next))
            return;
        entry = next;
        if (!fireTimeEvents(trackIndex, *entry, static_cast<float>(overshoot)))
            return;
    }
}

bool AnimationState::fireTimeEvents(int trackIndex, TrackEntry& entry, float delta)
{
    const bool isFresh = entry.m_isFresh;
    entry.m_isFresh = false;
    // Backwards or standing still: nothing is crossed (a fresh entry still fires its keys at time 0).
    if (delta < 0.0f || (delta == 0.0f && !isFresh))
        return true;
    const double duration = entry.getDuration();
    const double time = entry.m_time;
    // Exclusive lower bound; below 0 so a fresh entry fires keys at exactly 0.
    const double from = isFresh ? -1.0 : entry.m_lastTime;
    if (entry.m_isLoop && duration > 0.0)
    {
        const double loopsBefore = from < 0.0 ? 0.0 : std::floor(from / duration);
        const double loopsAfter = std::floor(time / duration);
        const double lastLocal = from < 0.0 ? -1.0 : from - loopsBefore * duration;
        const double local = time - loopsAfter * duration;
        if (loopsAfter > loopsBefore)
        {
            if (!fireEventsBetween(trackIndex, entry, lastLocal, duration))
                return false;
            if (!fireEventsBetween(trackIndex, entry, -1.0, local))
                return false;
            // An event callback may have seeked back before the wrap.
            const double loopsNow = std::floor(entry.m_time / duration);
            if (loopsNow <= loopsBefore)
                return true;
            // A tiny duration makes billions of loops: the count stops at INT_MAX (logged once per entry).
            entry.m_loopCount = clampToInt(loopsNow);
            if (entry.m_loopCount == INT_MAX && !entry.m_isLoopCountHeld)
            {
                entry.m_isLoopCountHeld = true;
                ENGINE_LOG("AnimationState: loop count of %s held at %d (duration %g s)",
                           entry.m_animation->getName().c_str(), INT_MAX, duration);
            }
            fire(trackIndex, EventType::Complete, nullptr, entry.m_loopCount);
            return isCurrent(trackIndex, &entry);
        }
        return fireEventsBetween(trackIndex, entry, lastLocal, local);
    }
    if (entry.m_hasCompleted)
        return true;
    if (!fireEventsBetween(trackIndex, entry, from, std::min(time, duration)))
        return false;
    // Read again: an event callback may have seeked.
    if (entry.m_time >= duration && !entry.m_hasCompleted)
    {
        entry.m_hasCompleted = true;
        entry.m_loopCount = 1;
        fire(trackIndex, EventType::Complete, nullptr, 1);
        return isCurrent(trackIndex, &entry);
    }
    return true;
}

bool AnimationState::fireEventsBetween(int trackIndex, TrackEntry& entry, double from, double to)
{
    for (const Timeline& timeline : entry.m_animation->getTimelines())
    {
        if (timeline.type != TimelineType::Event)
            continue;
        for (const Event& event : timeline.events)
        {
            if (event.time <= from || event.time > to)
                continue;
            fire(trackIndex, EventType::Event, &event, entry.m_loopCount);
            if (!isCurrent(trackIndex, &entry))
                return false;
        }
    }
    return true;
}

bool AnimationState::isCurrent(int trackIndex, const TrackEntry* entry) const
{
    return getCurrent(trackIndex) == entry;
}

void AnimationState::fire(int trackIndex, EventType type, const Event* event, int loopCount)
{
    switch (type)
    {
    case EventType::Start:
        if (m_startListener)
            m_startListener(trackIndex);
        break;
    case EventType::End:
        if (m_endListener)
            m_endListener(trackIndex);
        break;
    case EventType::Complete:
        if (m_completeListener)
            m_completeListener(trackIndex, loopCount);
        break;
    case EventType::Event:
        if (m_eventListener && event)
            m_eventListener(trackIndex, *event);
        break;
    }
    if (m_hook)
        m_hook(trackIndex, type, event, loopCount);
}

void AnimationState::retire(std::unique_ptr<TrackEntry> entry)
{
    if (entry)
        m_retired.push_back(std::move(entry));
}

void AnimationState::applyPose()
{
    for (auto& slot : m_tracks)
    {
        TrackEntry* entry = slot.get();
        if (!entry)
            continue;
        float alpha = 1.0f;
        if (entry->m_previous)
        {
            alpha = entry->m_mixDuration > 0.0f ? std::min(1.0f, entry->m_mixTime / entry->m_mixDuration) : 1.0f;
            if (alpha < 1.0f)
            {
                const TrackEntry& previous = *entry->m_previous;
                previous.m_animation->apply(*m_skeleton, localTime(previous), previous.m_isLoop, 1.0f);
            }
            else
                retire(std::move(entry->m_previous));
        }
        entry->m_animation->apply(*m_skeleton, localTime(*entry), entry->m_isLoop, alpha);
    }
}

} // namespace engine

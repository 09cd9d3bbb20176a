#pragma once

#include <climits>
#include <functional>
#include <string>

namespace engine
{

// Per-target updates and keyed timers, ticked once per frame by the director. Main thread only.
// Targets are plain addresses: the scheduler never retains them, so owners unschedule in their teardown.
// Tick order: actions, per-target updates (by ascending priority, then scheduling order), keyed timers
// (targets in order of their first schedule, a target's timers in scheduling order), then work posted to
// the main-thread queue. A timer scheduled during a tick first fires in a later tick. Callbacks may
// schedule and unschedule anything, themselves included; an unscheduled timer never fires again.
class Scheduler
{
public:
    static constexpr unsigned int kRepeatForever = UINT_MAX - 1;
    using Callback = std::function<void(float dt)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Same key on the same target replaces the timer (callback, interval, repeat, delay; counting restarts).
    // interval 0 = every tick (dt argument: the frame dt; otherwise the interval); repeat n = n+1 runs.
    // A new timer starts paused when its target is paused.
    void schedule(const Callback& callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const Callback& callback, void* target, float interval, bool paused, const std::string& key);
    void scheduleOnce(const Callback& callback, void* target, float delay, const std::string& key);
    void unschedule(const std::string& key, void* target);
    // Timers and the update of the target.
    void unscheduleAllForTarget(void* target);
    bool isScheduled(const std::string& key, void* target) const;

    // One update per target; a second call changes nothing.
    void scheduleUpdate(const Callback& update, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);

    // Paused targets' timers and update don't run; timers added later to a paused target start paused.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // One tick of dt seconds.
    void update(float dt);

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace engine

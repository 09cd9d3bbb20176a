#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>

namespace engine
{

class ActionManager;
class Node;

// Per-target updates and keyed timers, ticked once per frame by the director. Main thread only.
// Targets are plain addresses: the scheduler never retains them, so owners unschedule in their teardown.
// Tick order: actions, per-target updates (by ascending priority, then scheduling order), keyed timers
// (targets in order of their first schedule, a target's timers in scheduling order), then work posted to
// the main-thread queue. A timer or update scheduled during a tick first runs in a later tick. Callbacks may
// schedule and unschedule anything, themselves included; an unscheduled timer never fires again, not even
// later in the same tick.
class Scheduler
{
public:
    static constexpr unsigned int kRepeatForever = UINT_MAX - 1;
    using Callback = std::function<void(float dt)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Borrowed; ticked first in every update. The director sets it once; null detaches it.
    void setActionManager(ActionManager* actionManager) { m_actionManager = actionManager; }

    // Same key on the same target replaces the timer (callback, interval, repeat, delay; counting restarts);
    // the new one runs after the target's other timers. Times in seconds.
    // delay > 0: the first run comes once delay seconds of ticks have passed, then one every interval.
    // delay 0: the first run comes once interval seconds have passed (interval 0: the next tick).
    // interval 0 = once per tick. An overdue timer catches up with all its missed runs within one tick.
    // repeat n = n+1 runs; kRepeatForever never ends. A finished timer is unscheduled.
    // The dt argument is the time the run stands for: the delay for the delayed first run, otherwise the
    // interval, or the frame dt when the interval is 0.
    // paused applies when the target has no timer or update yet; otherwise the target keeps its own state,
    // so a timer added to a paused target starts paused. A null target or empty callback or key is refused
    // with a log line.
    void schedule(const Callback& callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const Callback& callback, void* target, float interval, bool paused, const std::string& key);
    // One run after delay seconds (delay 0: the next tick); dt argument: the delay, or the frame dt for 0.
    void scheduleOnce(const Callback& callback, void* target, float delay, const std::string& key);
    void unschedule(const std::string& key, void* target);
    // Timers and the update of the target.
    void unscheduleAllForTarget(void* target);
    bool isScheduled(const std::string& key, void* target) const;

    // One update per target, called every tick with the frame dt; a second call changes nothing.
    // paused applies as for schedule.
    void scheduleUpdate(const Callback& update, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);

    // Paused targets' timers and update don't run (their time does not pass). Pausing a target that has
    // nothing scheduled does nothing: what it schedules later runs unless scheduled paused.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // One tick of dt seconds. Calling it from inside a callback is refused with a log line.
    void update(float dt);

private:
    friend class Node;
    // A node's own calls: the entry is linked from the node, so these and the node's teardown need no lookup
    // by address (the address still finds it). A node calls unscheduleAllForNode on its linked scheduler
    // before it dies.
    void scheduleNode(const Callback& callback, Node* node, float interval, unsigned int repeat, float delay,
                      bool paused, const std::string& key);
    void scheduleNodeUpdate(const Callback& update, Node* node, int priority, bool paused);
    void unscheduleAllForNode(Node* node);
    void setNodePaused(Node* node, bool isPaused);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    ActionManager* m_actionManager = nullptr;
};

} // namespace engine

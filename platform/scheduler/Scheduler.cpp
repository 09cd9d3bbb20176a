#include "platform/scheduler/Scheduler.h"

#include "platform/actions/ActionManager.h"
#include "platform/base/MainThreadQueue.h"
#include "platform/base/SlotPool.h"
#include "platform/log/Log.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// Each target has one entry holding its pause flag, its timers in scheduling order and its update; the
// entries sit in a vector in order of creation, so a tick walks targets by first schedule and a target's
// timers FIFO. Nothing is freed while a tick runs: removal only marks a timer or update, the tick skips
// marked ones, and the sweep after the tick frees them. Outside a tick removal frees at once. Every timer
// and update remembers the tick it was scheduled in, which keeps anything scheduled during tick N out of
// tick N without copying the lists. Freed callbacks are destroyed only after the lists are consistent again,
// because destroying a captured object may call back into the scheduler.
//
// Removal outside a tick must not cost a search of every target: a freed target leaves an empty slot (each
// entry knows its slot) and a removed update stays in the sorted list, marked and without its callback. The
// update list is compacted once half of it is dead; the target list when a new target or a tick finds half
// of it empty (compacting on removal would touch every other entry). Removing n targets stays O(n) and the
// order intact. Entries and timers come from slot pools, so removal frees nothing to the allocator.
//
// Targets are found by address through an open-addressing table (no allocation per target, one probe in the
// common case). A node scheduling through its own calls is also linked to its entry, so the node's pause,
// cleanup and destruction reach the entry without hashing; a node with nothing scheduled costs nothing
// unless some entry in the table is not linked (made by address, or unlinked while a tick runs).
namespace engine
{

namespace
{

struct Timer
{
    Scheduler::Callback callback;
    std::string key;
    float interval = 0.0f;
    unsigned int repeat = 0;
    float delay = 0.0f;
    float elapsed = 0.0f;
    unsigned int runs = 0;
    bool isDelayPending = false;
    bool isRemoved = false;
    uint64_t firstTick = 0;
};

// Removed timers held until the lists are consistent again; one or two need no allocation.
struct DeadTimers
{
    static constexpr size_t kInline = 2;
    Pooled<Timer> first[kInline];
    size_t count = 0;
    std::vector<Pooled<Timer>> more;

    void add(Pooled<Timer> timer)
    {
        if (count < kInline)
            first[count++] = std::move(timer);
        else
            more.push_back(std::move(timer));
    }
};

struct TargetEntry;

struct UpdateEntry
{
    TargetEntry* owner = nullptr;
    Scheduler::Callback callback;
    int priority = 0;
    uint64_t order = 0;
    uint64_t firstTick = 0;
    bool isRemoved = false;
};

struct TargetEntry
{
    void* target = nullptr;
    // The node linked to this entry, or null.
    Node* node = nullptr;
    bool isPaused = false;
    std::vector<Pooled<Timer>, SingleSlotAllocator<Pooled<Timer>>> timers;
    // The live update, or null.
    UpdateEntry* update = nullptr;
    // Index in the scheduler's target list.
    size_t slot = 0;
};

bool runsBefore(const UpdateEntry* a, const UpdateEntry* b)
{
    return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
}

// Address to entry, linear probing with backward-shift erase; at most half full.
class AddressTable
{
public:
    size_t size() const { return m_count; }

    TargetEntry* find(const void* key) const
    {
        if (m_count == 0)
            return nullptr;
        for (size_t i = indexOf(key);; i = (i + 1) & m_mask)
        {
            if (m_slots[i].key == key)
                return m_slots[i].value;
            if (!m_slots[i].key)
                return nullptr;
        }
    }

    // The key must not be present.
    void insert(const void* key, TargetEntry* value)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        size_t i = indexOf(key);
        while (m_slots[i].key)
            i = (i + 1) & m_mask;
        m_slots[i] = {key, value};
        ++m_count;
    }

    void erase(const void* key)
    {
        if (m_count == 0)
            return;
        size_t i = indexOf(key);
        while (m_slots[i].key != key)
        {
            if (!m_slots[i].key)
                return;
            i = (i + 1) & m_mask;
        }
        // Pulls back every later slot of the run that may sit at or before the hole.
        for (size_t next = (i + 1) & m_mask; m_slots[next].key; next = (next + 1) & m_mask)
        {
            const size_t home = indexOf(m_slots[next].key);
            const bool stays = i <= next ? (i < home && home <= next) : (i < home || home <= next);
            if (!stays)
            {
                m_slots[i] = m_slots[next];
                i = next;
            }
        }
        m_slots[i] = {};
        --m_count;
    }

    void clear()
    {
        m_slots.clear();
        m_mask = 0;
        m_count = 0;
    }

private:
    struct Slot
    {
        const void* key = nullptr;
        TargetEntry* value = nullptr;
    };

    size_t indexOf(const void* key) const
    {
        uint64_t x = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return static_cast<size_t>(x) & m_mask;
    }

    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        m_mask = m_slots.size() - 1;
        m_count = 0;
        for (const Slot& slot : old)
        {
            if (slot.key)
                insert(slot.key, slot.value);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
};

} // namespace

struct Scheduler::Impl
{
    // First, so that they outlive every entry and timer.
    SlotPool<Timer> timerPool;
    SlotPool<TargetEntry> entryPool;
    // Null where a target was freed outside a tick, until the next compaction.
    std::vector<Pooled<TargetEntry>> targets;
    size_t emptyTargetSlots = 0;
    AddressTable byTarget;
    // Entries in byTarget without a linked node; while there are none, an unlinked node has no entry.
    size_t unlinkedCount = 0;
    Scheduler* owner = nullptr;
    // Sorted by (priority, order); updates added during a tick wait in addedUpdates until the sweep.
    std::vector<std::unique_ptr<UpdateEntry>> updates;
    size_t removedUpdateCount = 0;
    std::vector<std::unique_ptr<UpdateEntry>> addedUpdates;
    uint64_t tick = 0;
    uint64_t nextOrder = 0;
    bool isTicking = false;
    bool needsSweep = false;

    TargetEntry* find(void* target) const { return byTarget.find(target); }

    TargetEntry* findNode(Node* node)
    {
        if (node->m_scheduler == owner)
            return static_cast<TargetEntry*>(node->m_schedulerEntry);
        if (unlinkedCount == 0)
            return nullptr;
        TargetEntry* entry = byTarget.find(node);
        if (entry && !entry->node && !node->m_scheduler)
            link(entry, node);
        return entry;
    }

    void link(TargetEntry* entry, Node* node)
    {
        entry->node = node;
        node->m_scheduler = owner;
        node->m_schedulerEntry = entry;
        --unlinkedCount;
    }

    // The entry stays findable by address.
    void unlink(TargetEntry* entry)
    {
        if (!entry->node)
            return;
        entry->node->m_scheduler = nullptr;
        entry->node->m_schedulerEntry = nullptr;
        entry->node = nullptr;
        ++unlinkedCount;
    }

    void forget(TargetEntry* entry)
    {
        unlink(entry);
        byTarget.erase(entry->target);
        --unlinkedCount;
    }

    // node: the target as a node scheduling through its own calls, else null.
    TargetEntry* findOrCreate(void* target, bool paused, Node* node = nullptr)
    {
        if (TargetEntry* entry = node ? findNode(node) : find(target))
            return entry;
        compactTargetsIfHalfEmpty();
        Pooled<TargetEntry> entry = makePooled(entryPool);
        entry->target = target;
        entry->isPaused = paused;
        entry->slot = targets.size();
        TargetEntry* raw = entry.get();
        targets.push_back(std::move(entry));
        byTarget.insert(target, raw);
        ++unlinkedCount;
        if (node && !node->m_scheduler)
            link(raw, node);
        return raw;
    }

    Timer* findTimer(TargetEntry* entry, const std::string& key) const
    {
        for (auto& timer : entry->timers)
        {
            if (!timer->isRemoved && timer->key == key)
                return timer.get();
        }
        return nullptr;
    }

    void insertUpdate(std::unique_ptr<UpdateEntry> update)
    {
        auto at = std::upper_bound(updates.begin(), updates.end(), update.get(),
                                   [](const UpdateEntry* a, const std::unique_ptr<UpdateEntry>& b) {
                                       return runsBefore(a, b.get());
                                   });
        updates.insert(at, std::move(update));
    }

    // After marking timers of the entry or its update (removedUpdate) removed: frees them now, or after the tick.
    void afterRemoval(TargetEntry* entry, UpdateEntry* removedUpdate = nullptr)
    {
        if (isTicking)
        {
            needsSweep = true;
            return;
        }
        Pooled<TargetEntry> deadEntry;
        DeadTimers deadTimers;
        std::vector<std::unique_ptr<UpdateEntry>> deadUpdates;
        Callback deadCallback;
        takeRemovedTimers(entry, deadTimers);
        if (removedUpdate)
        {
            deadCallback.swap(removedUpdate->callback);
            removedUpdate->owner = nullptr;
            if (++removedUpdateCount * 2 > updates.size())
            {
                takeRemovedUpdates(updates, deadUpdates);
                removedUpdateCount = 0;
            }
        }
        if (entry->timers.empty() && !entry->update)
            deadEntry = takeEntry(entry);
    }

    // Keeps the order of the timers left.
    template <class Dead>
    static void takeRemovedTimers(TargetEntry* entry, Dead& dead)
    {
        auto& timers = entry->timers;
        size_t kept = 0;
        for (size_t i = 0; i < timers.size(); ++i)
        {
            if (timers[i]->isRemoved)
                addDead(dead, std::move(timers[i]));
            else if (kept++ != i)
                timers[kept - 1] = std::move(timers[i]);
        }
        timers.resize(kept);
    }

    static void addDead(DeadTimers& dead, Pooled<Timer> timer) { dead.add(std::move(timer)); }
    static void addDead(std::vector<Pooled<Timer>>& dead, Pooled<Timer> timer) { dead.push_back(std::move(timer)); }

    static void takeRemovedUpdates(std::vector<std::unique_ptr<UpdateEntry>>& list,
                                   std::vector<std::unique_ptr<UpdateEntry>>& dead)
    {
        auto kept = std::stable_partition(list.begin(), list.end(),
                                          [](const std::unique_ptr<UpdateEntry>& update) { return !update->isRemoved; });
        std::move(kept, list.end(), std::back_inserter(dead));
        list.erase(kept, list.end());
    }

    // Leaves an empty slot: compacting here would touch every other entry.
    Pooled<TargetEntry> takeEntry(TargetEntry* entry)
    {
        forget(entry);
        Pooled<TargetEntry> taken = std::move(targets[entry->slot]);
        ++emptyTargetSlots;
        return taken;
    }

    // Not while a tick walks the list.
    void compactTargetsIfHalfEmpty()
    {
        if (!isTicking && emptyTargetSlots * 2 > targets.size())
            compactTargets();
    }

    void compactTargets()
    {
        targets.erase(std::remove(targets.begin(), targets.end(), nullptr), targets.end());
        for (size_t i = 0; i < targets.size(); ++i)
            targets[i]->slot = i;
        emptyTargetSlots = 0;
    }

    void sweep()
    {
        if (!needsSweep && addedUpdates.empty())
            return;
        needsSweep = false;
        std::vector<Pooled<TargetEntry>> deadEntries;
        std::vector<Pooled<Timer>> deadTimers;
        std::vector<std::unique_ptr<UpdateEntry>> deadUpdates;
        takeRemovedUpdates(updates, deadUpdates);
        takeRemovedUpdates(addedUpdates, deadUpdates);
        removedUpdateCount = 0;
        for (auto& update : addedUpdates)
            insertUpdate(std::move(update));
        addedUpdates.clear();
        for (auto& entry : targets)
        {
            if (!entry)
                continue;
            takeRemovedTimers(entry.get(), deadTimers);
            if (entry->timers.empty() && !entry->update)
            {
                forget(entry.get());
                deadEntries.push_back(std::move(entry));
            }
        }
        compactTargets();
    }

    void addTimer(const Callback& callback, void* target, Node* node, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key)
    {
        if (!target || !callback || key.empty())
        {
            ENGINE_LOG("Scheduler::schedule: refused key '%s' (null target, empty callback or empty key)",
                       key.c_str());
            return;
        }
        TargetEntry* entry = findOrCreate(target, paused, node);
        Timer* replaced = findTimer(entry, key);
        if (replaced)
            replaced->isRemoved = true;
        Pooled<Timer> timer = makePooled(timerPool);
        timer->callback = callback;
        timer->key = key;
        timer->interval = std::max(0.0f, interval);
        timer->repeat = repeat;
        timer->delay = std::max(0.0f, delay);
        timer->isDelayPending = timer->delay > 0.0f;
        timer->firstTick = tick + 1;
        entry->timers.push_back(std::move(timer));
        if (replaced)
            afterRemoval(entry);
    }

    void addUpdate(const Callback& update, void* target, Node* node, int priority, bool paused)
    {
        if (!target || !update)
        {
            ENGINE_LOG("Scheduler::scheduleUpdate: refused (null target or empty callback)");
            return;
        }
        TargetEntry* entry = findOrCreate(target, paused, node);
        if (entry->update)
            return;
        auto added = std::make_unique<UpdateEntry>();
        added->owner = entry;
        added->callback = update;
        added->priority = priority;
        added->order = nextOrder++;
        added->firstTick = tick + 1;
        entry->update = added.get();
        if (isTicking)
            addedUpdates.push_back(std::move(added));
        else
            insertUpdate(std::move(added));
    }

    void removeAll(TargetEntry* entry)
    {
        for (auto& timer : entry->timers)
            timer->isRemoved = true;
        UpdateEntry* update = entry->update;
        if (update)
        {
            update->isRemoved = true;
            entry->update = nullptr;
        }
        afterRemoval(entry, update);
    }

    // Counts the run and calls the timer; false when the timer must not run again in this tick.
    bool fire(TargetEntry* entry, Timer* timer, float dt)
    {
        ++timer->runs;
        if (timer->repeat != kRepeatForever && timer->runs > timer->repeat)
            timer->isRemoved = true;
        const bool isLast = timer->isRemoved;
        timer->callback(dt);
        if (isLast)
            needsSweep = true;
        return !timer->isRemoved && !entry->isPaused;
    }

    void runTimer(TargetEntry* entry, Timer* timer, float dt)
    {
        timer->elapsed += dt;
        if (timer->isDelayPending)
        {
            if (timer->elapsed < timer->delay)
                return;
            timer->elapsed -= timer->delay;
            timer->isDelayPending = false;
            if (!fire(entry, timer, timer->delay) || timer->interval <= 0.0f)
                return;
        }
        if (timer->interval <= 0.0f)
        {
            timer->elapsed = 0.0f;
            fire(entry, timer, dt);
            return;
        }
        while (timer->elapsed >= timer->interval)
        {
            timer->elapsed -= timer->interval;
            if (!fire(entry, timer, timer->interval))
                return;
        }
    }
};

Scheduler::Scheduler() : m_impl(std::make_unique<Impl>())
{
    m_impl->owner = this;
}

Scheduler::~Scheduler()
{
    // Destroying a callback may call back into this scheduler, so the lists are emptied before anything dies.
    std::vector<Pooled<TargetEntry>> targets = std::move(m_impl->targets);
    std::vector<std::unique_ptr<UpdateEntry>> updates = std::move(m_impl->updates);
    std::vector<std::unique_ptr<UpdateEntry>> addedUpdates = std::move(m_impl->addedUpdates);
    m_impl->targets.clear();
    m_impl->updates.clear();
    m_impl->addedUpdates.clear();
    // Linked nodes are alive: a node leaves its linked scheduler before it dies.
    for (auto& entry : targets)
    {
        if (entry)
            m_impl->unlink(entry.get());
    }
    m_impl->byTarget.clear();
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key)
{
    m_impl->addTimer(callback, target, nullptr, interval, repeat, delay, paused, key);
}

void Scheduler::scheduleNode(const Callback& callback, Node* node, float interval, unsigned int repeat, float delay,
                             bool paused, const std::string& key)
{
    m_impl->addTimer(callback, node, node, interval, repeat, delay, paused, key);
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, bool paused, const std::string& key)
{
    schedule(callback, target, interval, kRepeatForever, 0.0f, paused, key);
}

void Scheduler::scheduleOnce(const Callback& callback, void* target, float delay, const std::string& key)
{
    schedule(callback, target, delay, 0, 0.0f, false, key);
}

void Scheduler::unschedule(const std::string& key, void* target)
{
    TargetEntry* entry = m_impl->find(target);
    if (!entry)
        return;
    Timer* timer = m_impl->findTimer(entry, key);
    if (!timer)
        return;
    timer->isRemoved = true;
    m_impl->afterRemoval(entry);
}

void Scheduler::unscheduleAllForTarget(void* target)
{
    if (TargetEntry* entry = m_impl->find(target))
        m_impl->removeAll(entry);
}

void Scheduler::unscheduleAllForNode(Node* node)
{
    TargetEntry* entry = m_impl->findNode(node);
    if (!entry)
        return;
    // Inside a tick the entry waits for the sweep; the node may die before that, so it lets go of it now.
    m_impl->unlink(entry);
    m_impl->removeAll(entry);
}

bool Scheduler::isScheduled(const std::string& key, void* target) const
{
    TargetEntry* entry = m_impl->find(target);
    return entry && m_impl->findTimer(entry, key);
}

void Scheduler::scheduleUpdate(const Callback& update, void* target, int priority, bool paused)
{
    m_impl->addUpdate(update, target, nullptr, priority, paused);
}

void Scheduler::scheduleNodeUpdate(const Callback& update, Node* node, int priority, bool paused)
{
    m_impl->addUpdate(update, node, node, priority, paused);
}

void Scheduler::unscheduleUpdate(void* target)
{
    TargetEntry* entry = m_impl->find(target);
    if (!entry || !entry->update)
        return;
    UpdateEntry* update = entry->update;
    update->isRemoved = true;
    entry->update = nullptr;
    m_impl->afterRemoval(entry, update);
}

void Scheduler::pauseTarget(void* target)
{
    if (TargetEntry* entry = m_impl->find(target))
        entry->isPaused = true;
}

void Scheduler::resumeTarget(void* target)
{
    if (TargetEntry* entry = m_impl->find(target))
        entry->isPaused = false;
}

void Scheduler::setNodePaused(Node* node, bool isPaused)
{
    if (TargetEntry* entry = m_impl->findNode(node))
        entry->isPaused = isPaused;
}

bool Scheduler::isTargetPaused(void* target) const
{
    TargetEntry* entry = m_impl->find(target);
    return entry && entry->isPaused;
}

void Scheduler::update(float dt)
{
    Impl& impl = *m_impl;
    if (impl.isTicking)
    {
        ENGINE_LOG("Scheduler::update: refused, already inside a tick");
        return;
    }
    impl.compactTargetsIfHalfEmpty();
    ++impl.tick;
    impl.isTicking = true;
    if (m_actionManager)
        m_actionManager->update(dt);

    // Updates added during this tick wait in addedUpdates, so this list does not grow under the loop.
    for (size_t i = 0; i < impl.updates.size(); ++i)
    {
        UpdateEntry* update = impl.updates[i].get();
        if (!update->isRemoved && !update->owner->isPaused && update->firstTick <= impl.tick)
            update->callback(dt);
    }

    // Entries and timers may be appended under these loops (never freed), so both index afresh each time.
    for (size_t i = 0; i < impl.targets.size(); ++i)
    {
        TargetEntry* entry = impl.targets[i].get();
        if (!entry)
            continue;
        for (size_t j = 0; j < entry->timers.size() && !entry->isPaused; ++j)
        {
            Timer* timer = entry->timers[j].get();
            if (!timer->isRemoved && timer->firstTick <= impl.tick)
                impl.runTimer(entry, timer, dt);
        }
    }

    impl.isTicking = false;
    impl.sweep();
    MainThreadQueue::getInstance().runPending();
}

} // namespace engine

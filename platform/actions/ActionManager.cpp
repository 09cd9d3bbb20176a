#include "platform/actions/ActionManager.h"

#include "platform/actions/Action.h"
#include "platform/base/SlotPool.h"
#include "platform/log/Log.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

// One entry per target holds its pause flag and its actions in the order they were run; the entries keep
// the order in which targets got their first action. While a tick runs nothing is released: a stopped or
// finished action is only marked, the loops skip marked ones, and the sweep after the tick releases them
// (and the targets left without actions). Outside a tick, removal releases at once. Every action remembers
// the tick it was added in, so actions added during tick N take their first step in tick N+1. Releases
// happen after the lists are consistent again, because releasing a target or an action's captured objects
// may call back into the manager.
//
// A target left without actions outside a tick leaves an empty slot in the entry list (each entry knows its
// slot). Removal never compacts (that would touch every remaining entry); the list is compacted when an
// addition or a tick finds half of it empty, so removing n targets one by one stays O(n) and touches only
// their own entries.
// A target's entry is found through a link on the node itself; only targets whose link another manager
// holds go into the address map, which keeps lookups off a large hash table.
namespace engine
{

namespace
{

struct Record
{
    Action* action = nullptr;
    uint64_t firstTick = 0;
    bool isRemoved = false;
};

struct Entry
{
    Node* target = nullptr;
    bool isPaused = false;
    std::vector<Record, SingleSlotAllocator<Record>> actions;
    // Index in the manager's entry list.
    size_t slot = 0;
};

// What a sweep releases once the lists are consistent again; a few need no allocation.
class ReleaseList
{
public:
    void add(Ref* object)
    {
        if (m_count < kInline)
            m_first[m_count++] = object;
        else
            m_more.push_back(object);
    }

    void releaseAll() const
    {
        for (size_t i = 0; i < m_count; ++i)
            m_first[i]->release();
        for (Ref* object : m_more)
            object->release();
    }

private:
    static constexpr size_t kInline = 4;
    Ref* m_first[kInline] = {};
    size_t m_count = 0;
    std::vector<Ref*> m_more;
};

} // namespace

struct ActionManager::Impl
{
    // First, so that it outlives every entry.
    SlotPool<Entry> entryPool;
    // Null where a target left outside a tick, until the next compaction.
    std::vector<Pooled<Entry>> entries;
    size_t emptySlots = 0;
    std::unordered_map<const Node*, Entry*> byTarget;
    uint64_t tick = 0;
    bool isTicking = false;
    bool needsSweep = false;

    Entry* find(const Node* target) const
    {
        if (!target)
            return nullptr;
        if (target->m_actionOwner == this)
            return static_cast<Entry*>(target->m_actionEntry);
        if (byTarget.empty())
            return nullptr;
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    // The node's own link when free, else the address map.
    void link(Entry* entry)
    {
        Node* target = entry->target;
        if (!target->m_actionOwner)
        {
            target->m_actionOwner = this;
            target->m_actionEntry = entry;
        }
        else
        {
            byTarget[target] = entry;
        }
    }

    void unlink(Entry* entry)
    {
        Node* target = entry->target;
        if (target->m_actionOwner == this)
        {
            target->m_actionOwner = nullptr;
            target->m_actionEntry = nullptr;
        }
        else
        {
            byTarget.erase(target);
        }
    }

    // Marks the record removed and stops its action; the release follows at once or after the tick.
    void remove(Entry* entry, size_t index)
    {
        Record& record = entry->actions[index];
        if (record.isRemoved)
            return;
        record.isRemoved = true;
        Action* action = record.action;
        needsSweep = true;
        action->stop();
        if (!isTicking)
            sweep(entry);
    }

    // Removes the first running action that matches, or all that do. Actions added meanwhile by a stop() stay.
    template <class Match>
    void removeWhere(Entry* entry, bool isAll, Match match)
    {
        const bool wasTicking = isTicking;
        isTicking = true;
        const size_t count = entry->actions.size();
        for (size_t i = 0; i < count; ++i)
        {
            if (!entry->actions[i].isRemoved && match(entry->actions[i].action))
            {
                remove(entry, i);
                if (!isAll)
                    break;
            }
        }
        isTicking = wasTicking;
        if (!wasTicking)
            sweep(entry);
    }

    static void takeRemoved(Entry& entry, ReleaseList& released)
    {
        auto& actions = entry.actions;
        for (const Record& record : actions)
        {
            if (record.isRemoved)
                released.add(record.action);
        }
        actions.erase(std::remove_if(actions.begin(), actions.end(),
                                     [](const Record& record) { return record.isRemoved; }),
                      actions.end());
    }

    // Frees the entry's slot when it has no actions left; answers the target to release.
    Ref* dropIfEmpty(Pooled<Entry>& entry)
    {
        if (!entry || !entry->actions.empty())
            return nullptr;
        Ref* target = entry->target;
        unlink(entry.get());
        entry.reset();
        ++emptySlots;
        return target;
    }

    void compactIfHalfEmpty()
    {
        if (!isTicking && emptySlots * 2 > entries.size())
            compact();
    }

    void compact()
    {
        entries.erase(std::remove(entries.begin(), entries.end(), nullptr), entries.end());
        for (size_t i = 0; i < entries.size(); ++i)
            entries[i]->slot = i;
        emptySlots = 0;
    }

    // Releases what is marked: of one entry, or of all when only is null.
    void sweep(Entry* only = nullptr)
    {
        if (!needsSweep)
            return;
        needsSweep = false;
        ReleaseList released;
        ReleaseList releasedTargets;
        if (only)
        {
            takeRemoved(*only, released);
            if (Ref* target = dropIfEmpty(entries[only->slot]))
                releasedTargets.add(target);
        }
        else
        {
            for (auto& entry : entries)
            {
                if (!entry)
                    continue;
                takeRemoved(*entry, released);
                if (Ref* target = dropIfEmpty(entry))
                    releasedTargets.add(target);
            }
            compact();
        }
        released.releaseAll();
        releasedTargets.releaseAll();
    }
};

ActionManager::ActionManager() : m_impl(std::make_unique<Impl>()) {}

ActionManager::~ActionManager()
{
    // Releasing a target may call back into this manager, so the lists are emptied first.
    std::vector<Pooled<Entry>> entries = std::move(m_impl->entries);
    m_impl->entries.clear();
    entries.erase(std::remove(entries.begin(), entries.end(), nullptr), entries.end());
    for (auto& entry : entries)
        m_impl->unlink(entry.get());
    m_impl->byTarget.clear();
    for (auto& entry : entries)
    {
        for (const Record& record : entry->actions)
        {
            if (!record.isRemoved)
                record.action->stop();
        }
    }
    for (auto& entry : entries)
    {
        for (const Record& record : entry->actions)
            record.action->release();
    }
    for (auto& entry : entries)
        entry->target->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target)
    {
        ENGINE_LOG("ActionManager::addAction: refused a null %s", action ? "target" : "action");
        return;
    }
    if (action->getTarget())
    {
        ENGINE_LOG("ActionManager::addAction: refused an action that is running already (tag %d)",
                   action->getTag());
        return;
    }
    Entry* entry = m_impl->find(target);
    if (!entry)
    {
        m_impl->compactIfHalfEmpty();
        Pooled<Entry> created = makePooled(m_impl->entryPool);
        created->target = target;
        created->isPaused = paused;
        created->slot = m_impl->entries.size();
        target->retain();
        entry = created.get();
        m_impl->entries.push_back(std::move(created));
        m_impl->link(entry);
    }
    action->retain();
    entry->actions.push_back(Record{action, m_impl->tick + 1, false});
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    if (Entry* entry = m_impl->find(target))
        m_impl->removeWhere(entry, true, [](const Action*) { return true; });
}

void ActionManager::removeAction(Action* action)
{
    if (!action)
        return;
    if (Entry* entry = m_impl->find(action->getOriginalTarget()))
        m_impl->removeWhere(entry, false, [action](const Action* running) { return running == action; });
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    if (Entry* entry = m_impl->find(target))
        m_impl->removeWhere(entry, false, [tag](const Action* running) { return running->getTag() == tag; });
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
    if (Entry* entry = m_impl->find(target))
        m_impl->removeWhere(entry, true, [tag](const Action* running) { return running->getTag() == tag; });
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    Entry* entry = m_impl->find(target);
    if (!entry)
        return nullptr;
    for (const Record& record : entry->actions)
    {
        if (!record.isRemoved && record.action->getTag() == tag)
            return record.action;
    }
    return nullptr;
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    Entry* entry = m_impl->find(target);
    if (!entry)
        return 0;
    return static_cast<int>(std::count_if(entry->actions.begin(), entry->actions.end(),
                                          [](const Record& record) { return !record.isRemoved; }));
}

void ActionManager::pauseTarget(Node* target)
{
    if (Entry* entry = m_impl->find(target))
        entry->isPaused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    if (Entry* entry = m_impl->find(target))
        entry->isPaused = false;
}

void ActionManager::update(float dt)
{
    Impl& impl = *m_impl;
    if (impl.isTicking)
    {
        ENGINE_LOG("ActionManager::update: refused, already inside a tick");
        return;
    }
    impl.compactIfHalfEmpty();
    impl.isTicking = true;
    ++impl.tick;
    // Entries and records may be appended under these loops (never removed), so both index afresh; entries
    // made during the tick only hold actions for the next one.
    const size_t entryCount = impl.entries.size();
    for (size_t i = 0; i < entryCount; ++i)
    {
        Entry* entry = impl.entries[i].get();
        if (!entry)
            continue;
        for (size_t j = 0; j < entry->actions.size() && !entry->isPaused; ++j)
        {
            if (entry->actions[j].isRemoved || entry->actions[j].firstTick > impl.tick)
                continue;
            Action* action = entry->actions[j].action;
            action->step(dt);
            if (!entry->actions[j].isRemoved && action->isDone())
                impl.remove(entry, j);
        }
    }
    impl.isTicking = false;
    impl.sweep();
}

} // namespace engine

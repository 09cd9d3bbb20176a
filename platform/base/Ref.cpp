/*
 * Reference counting for heap objects: blocks come from RefHeap, the count starts at 1, and the
 * release that takes it to 0 deletes the object. Destruction also clears a separately allocated
 * liveness flag, which stays as long as weak handles share it. While tracking is on, new Refs
 * enter a numbered table under one mutex, from which leak counts are taken.
 */
#include "platform/base/Ref.h"

#include "platform/base/AutoreleasePool.h"
#include "platform/base/MainThreadQueue.h"
#include "platform/base/RefHeap.h"
#include "platform/log/Log.h"

#include <cassert>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

namespace engine
{

namespace
{

std::atomic<bool> g_isTracking{false};
std::mutex g_trackedMutex;
unsigned long long g_nextSerial = 0;

// Each listed Ref with its number, in the order made.
std::unordered_map<const Ref*, unsigned long long>& trackedRefs()
{
    static std::unordered_map<const Ref*, unsigned long long> refs;
    return refs;
}

} // namespace

void* Ref::operator new(std::size_t size)
{
    return RefHeap::allocate(size);
}

void Ref::operator delete(void* block, std::size_t size) noexcept
{
    RefHeap::deallocate(block, size);
}

Ref::Ref()
{
    if (g_isTracking.load(std::memory_order_relaxed))
    {
        std::lock_guard<std::mutex> lock(g_trackedMutex);
        // Only the address is stored, because the derived type is not yet built here; its name is
        // read when counting.
        trackedRefs().emplace(this, g_nextSerial++);
    }
}

Ref::~Ref()
{
    if (g_isTracking.load(std::memory_order_relaxed))
    {
        std::lock_guard<std::mutex> lock(g_trackedMutex);
        // Does nothing for a Ref that was made while tracking was off.
        trackedRefs().erase(this);
    }
    if (m_liveness)
    {
        m_liveness->isAlive.store(false);
        // The object owns one share of the flag, so whichever goes last, the object or a weak
        // handle, frees it.
        if (m_liveness->count.fetch_sub(1) == 1)
            delete m_liveness;
    }
}

void Ref::retain()
{
    assert(getReferenceCount() > 0);
    // Relaxed order is enough: the caller already holds a reference, so nothing is published here.
    m_referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void Ref::release()
{
    // Acquire-release order makes writes by threads that released earlier visible to the one that
    // deletes. The old value is returned, so 1 means the last reference.
    const int before = m_referenceCount.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0);
    if (before == 1)
        delete this;
}

Ref* Ref::autorelease()
{
    // The pool belongs to the main thread; a worker's object is kept (leaked) rather than raced over.
    assert(MainThreadQueue::isMainThread());
    if (!MainThreadQueue::isMainThread())
    {
        ENGINE_LOG("%s: %s", __func__, "refused off the main thread");
        return this;
    }
    AutoreleasePool::getInstance().add(this);
    return this;
}

RefLiveness* Ref::liveness()
{
    if (!m_liveness)
        m_liveness = new RefLiveness();
    return m_liveness;
}

void Ref::setLiveTracking(bool isOn)
{
    std::lock_guard<std::mutex> lock(g_trackedMutex);
    g_isTracking.store(isOn);
    // The serial counter is not reset, so numbers are not reused when tracking is turned on again.
    if (!isOn)
        trackedRefs().clear();
}

std::map<std::string, int> Ref::liveCountsByKind()
{
    return liveCountsByKindMadeIn(0, ~0ULL);
}

unsigned long long Ref::nextLiveSerial()
{
    std::lock_guard<std::mutex> lock(g_trackedMutex);
    return g_nextSerial;
}

std::map<std::string, int> Ref::liveCountsByKindMadeIn(unsigned long long from, unsigned long long to)
{
    std::map<std::string, int> counts;
    std::lock_guard<std::mutex> lock(g_trackedMutex);
    for (const auto& tracked : trackedRefs())
    {
        // With nextLiveSerial read as 10 before a span and 13 after it, this counts numbers 10, 11
        // and 12. typeid looks into the object itself, which must therefore be fully built and not
        // yet in destruction.
        if (tracked.second >= from && tracked.second < to)
            ++counts[typeid(*tracked.first).name()];
    }
    return counts;
}

} // namespace engine

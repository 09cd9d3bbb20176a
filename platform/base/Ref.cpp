#include "platform/base/Ref.h"

#include "platform/base/AutoreleasePool.h"
#include "platform/base/MainThreadQueue.h"
#include "platform/log/Log.h"

#include <cassert>
#include <mutex>
#include <typeinfo>
#include <unordered_set>

namespace engine
{

namespace
{

std::atomic<bool> g_isTracking{false};
std::mutex g_trackedMutex;
std::unordered_set<const Ref*>& trackedRefs()
{
    static std::unordered_set<const Ref*> refs;
    return refs;
}

} // namespace

Ref::Ref()
{
    if (g_isTracking.load(std::memory_order_relaxed))
    {
        std::lock_guard<std::mutex> lock(g_trackedMutex);
        trackedRefs().insert(this);
    }
}

Ref::~Ref()
{
    if (g_isTracking.load(std::memory_order_relaxed))
    {
        std::lock_guard<std::mutex> lock(g_trackedMutex);
        trackedRefs().erase(this);
    }
    if (m_liveness)
    {
        m_liveness->isAlive.store(false);
        if (m_liveness->count.fetch_sub(1) == 1)
            delete m_liveness;
    }
}

void Ref::retain()
{
    assert(getReferenceCount() > 0);
    m_referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void Ref::release()
{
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
    if (!isOn)
        trackedRefs().clear();
}

std::map<std::string, int> Ref::liveCountsByKind()
{
    std::map<std::string, int> counts;
    std::lock_guard<std::mutex> lock(g_trackedMutex);
    for (const Ref* ref : trackedRefs())
        ++counts[typeid(*ref).name()];
    return counts;
}

} // namespace engine

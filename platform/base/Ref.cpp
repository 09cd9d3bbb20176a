#include "platform/base/Ref.h"

#include "platform/base/AutoreleasePool.h"
#include "platform/base/MainThreadQueue.h"
#include "platform/log/Log.h"

#include <cassert>

namespace engine
{

Ref::~Ref()
{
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

} // namespace engine

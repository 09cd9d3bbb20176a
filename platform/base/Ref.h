#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace engine
{

// Shared liveness flag behind weak handles; outlives the Ref it watches.
struct RefLiveness
{
    std::atomic<int> count{1};
    std::atomic<bool> isAlive{true};
};

// Base of every reference-counted engine and scene object.
// A new Ref has count 1, owned by whoever called new (normally a static create(), which autoreleases it).
// retain/release are safe on any thread for objects shared with workers; autorelease is main thread only.
// Not a virtual base: classes may also derive from third-party interfaces (contact listeners).
class Ref
{
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // Every Ref lives in the RefHeap; the size a delete passes is the dynamic type's (the destructor is
    // virtual).
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    void retain();
    // Deletes the object when the count reaches 0.
    void release();
    // Hands one reference to the current pool; it is released when the pool drains after the frame.
    // Main thread only: elsewhere it is refused with a log line and the reference stays with the caller.
    Ref* autorelease();
    int getReferenceCount() const { return m_referenceCount.load(std::memory_order_relaxed); }

    // The flag that weak handles hold; made on first use, main thread only.
    RefLiveness* liveness();

    // Off by default. While on, every Ref made is listed until it is deleted; turning it off forgets the list.
    // For leak checks in tests and tools; costs a lock per new and delete while on.
    static void setLiveTracking(bool isOn);
    // The listed Refs by their dynamic type name (compiler spelling). Main thread, while no worker is making
    // or deleting Refs; empty while tracking is off.
    static std::map<std::string, int> liveCountsByKind();
    // Each Ref listed gets the next number of one count; this is the number the next one gets.
    static unsigned long long nextLiveSerial();
    // As liveCountsByKind, of the listed Refs whose numbers are in [from, to) only: what was made in a span
    // and is still alive.
    static std::map<std::string, int> liveCountsByKindMadeIn(unsigned long long from, unsigned long long to);

protected:
    Ref();
    virtual ~Ref();

private:
    std::atomic<int> m_referenceCount{1};
    RefLiveness* m_liveness = nullptr;
};

// Ends a static create(): the object autoreleased when its initialisation succeeded, else released and null.
template <class T>
T* autoreleaseIfInitialised(T* object, bool isInitialised)
{
    if (!isInitialised)
    {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

// Points a retaining member at another object: the new one retained, the old one released.
template <class T>
void assignRetained(T*& member, T* object)
{
    if (object == member)
        return;
    if (object)
        object->retain();
    if (member)
        member->release();
    member = object;
}

// Weak handle: reads null once the object is destroyed. Copy and move on the main thread only.
template <class T>
class WeakPtr
{
public:
    WeakPtr() = default;
    WeakPtr(T* object) { reset(object); }
    WeakPtr(const WeakPtr& other) { assign(other.m_object, other.m_liveness); }
    // Moves hand the watch over without touching the shared count, so vectors of handles grow cheaply.
    WeakPtr(WeakPtr&& other) noexcept : m_object(other.m_object), m_liveness(other.m_liveness)
    {
        other.m_object = nullptr;
        other.m_liveness = nullptr;
    }
    WeakPtr& operator=(const WeakPtr& other)
    {
        if (this != &other)
        {
            RefLiveness* keep = other.m_liveness;
            if (keep)
                keep->count.fetch_add(1);
            drop();
            m_object = other.m_object;
            m_liveness = keep;
        }
        return *this;
    }
    WeakPtr& operator=(WeakPtr&& other) noexcept
    {
        if (this != &other)
        {
            drop();
            m_object = other.m_object;
            m_liveness = other.m_liveness;
            other.m_object = nullptr;
            other.m_liveness = nullptr;
        }
        return *this;
    }
    WeakPtr& operator=(T* object)
    {
        reset(object);
        return *this;
    }
    ~WeakPtr() { drop(); }

    void reset(T* object = nullptr)
    {
        drop();
        if (object)
        {
            m_object = object;
            m_liveness = static_cast<Ref*>(object)->liveness();
            m_liveness->count.fetch_add(1);
        }
    }
    T* get() const { return (m_liveness && m_liveness->isAlive.load()) ? m_object : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    void assign(T* object, RefLiveness* liveness)
    {
        m_object = object;
        m_liveness = liveness;
        if (m_liveness)
            m_liveness->count.fetch_add(1);
    }
    void drop()
    {
        if (m_liveness && m_liveness->count.fetch_sub(1) == 1)
            delete m_liveness;
        m_liveness = nullptr;
        m_object = nullptr;
    }

    T* m_object = nullptr;
    RefLiveness* m_liveness = nullptr;
};

// Keeps one reference for its lifetime; for a stack frame that must keep an object alive across a callback.
class RefGuard
{
public:
    explicit RefGuard(Ref* object) : m_object(object)
    {
        if (m_object)
            m_object->retain();
    }
    ~RefGuard()
    {
        if (m_object)
            m_object->release();
    }
    RefGuard(const RefGuard&) = delete;
    RefGuard& operator=(const RefGuard&) = delete;

private:
    Ref* m_object;
};

} // namespace engine

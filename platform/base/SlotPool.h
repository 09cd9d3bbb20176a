#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace engine
{

// Memory for objects of one type, carved from blocks of slots and reused through a free list. Blocks stay
// until the pool goes, so freeing many objects hands nothing back to the allocator (no per-object free, no
// allocator consolidation over thousands of small chunks), and objects made together sit together.
// Not thread safe; the pool must outlive every object taken from it.
template <class T>
class SlotPool
{
public:
    SlotPool() = default;
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    // Uninitialised memory for one T.
    void* take()
    {
        if (!m_free)
        {
            m_blocks.push_back(std::make_unique<Slot[]>(kBlockSlots));
            Slot* block = m_blocks.back().get();
            // Chained so that the block is handed out front to back.
            for (size_t i = kBlockSlots; i > 0; --i)
            {
                block[i - 1].next = m_free;
                m_free = &block[i - 1];
            }
        }
        Slot* slot = m_free;
        m_free = slot->next;
        return slot;
    }

    // Memory from take(), its object already destroyed.
    void give(void* memory)
    {
        Slot* slot = static_cast<Slot*>(memory);
        slot->next = m_free;
        m_free = slot;
    }

private:
    static constexpr size_t kBlockSlots = 256;
    union Slot
    {
        Slot* next;
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    std::vector<std::unique_ptr<Slot[]>> m_blocks;
    Slot* m_free = nullptr;
};

// Destroys the object and gives its slot back.
template <class T>
struct Recycle
{
    SlotPool<T>* pool = nullptr;
    void operator()(T* object) const
    {
        object->~T();
        pool->give(object);
    }
};

template <class T>
using Pooled = std::unique_ptr<T, Recycle<T>>;

// A value-initialised T in a slot of the pool.
template <class T>
Pooled<T> makePooled(SlotPool<T>& pool)
{
    return Pooled<T>(new (pool.take()) T(), Recycle<T>{&pool});
}

// A std::vector allocator that takes single-element buffers, the usual size of a small per-object list,
// from one never-destroyed pool per type and larger ones from the heap. Main thread only.
template <class T>
struct SingleSlotAllocator
{
    using value_type = T;

    SingleSlotAllocator() = default;
    template <class U>
    SingleSlotAllocator(const SingleSlotAllocator<U>&)
    {
    }

    T* allocate(size_t count)
    {
        if (count == 1)
            return static_cast<T*>(pool().take());
        return std::allocator<T>().allocate(count);
    }

    void deallocate(T* memory, size_t count)
    {
        if (count == 1)
            pool().give(memory);
        else
            std::allocator<T>().deallocate(memory, count);
    }

    static SlotPool<T>& pool()
    {
        // Never destroyed: lists may outlive static destruction.
        static SlotPool<T>* shared = new SlotPool<T>();
        return *shared;
    }

    template <class U>
    bool operator==(const SingleSlotAllocator<U>&) const
    {
        return true;
    }
    template <class U>
    bool operator!=(const SingleSlotAllocator<U>&) const
    {
        return false;
    }
};

} // namespace engine

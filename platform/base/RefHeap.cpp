#include "platform/base/RefHeap.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ENGINE_REF_HEAP_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ENGINE_REF_HEAP_BYPASS 1
#endif
#endif

namespace engine
{

#ifdef ENGINE_REF_HEAP_BYPASS

void* RefHeap::allocate(size_t size)
{
    return ::operator new(size);
}

void RefHeap::deallocate(void* block, size_t /*size*/) noexcept
{
    ::operator delete(block);
}

size_t RefHeap::reservedBytes()
{
    return 0;
}

#else

namespace
{

constexpr size_t kGranule = 16;
constexpr size_t kLine = 64;
constexpr size_t kClassCount = RefHeap::kLargestPooled / kGranule;
constexpr size_t kRegionBytes = size_t{2} << 20;

struct FreeBlock
{
    FreeBlock* next;
};

struct Heap
{
    // Held for a few instructions; contention comes from loader threads making objects now and then.
    std::mutex lock;
    FreeBlock* freeLists[kClassCount] = {};
    char* next = nullptr;
    char* end = nullptr;
    std::atomic<size_t> reserved{0};
};

// Never destroyed: objects may be released while statics are torn down.
Heap& heap()
{
    static Heap* instance = new Heap();
    return *instance;
}

// Blocks of a line or more start on a line and take whole lines, so an object's first lines (which walks over
// a tree read) are as few as can be; smaller ones take 16-byte steps and never straddle more than they must.
size_t roundedSize(size_t size)
{
    if (size >= kLine)
        return (size + kLine - 1) & ~(kLine - 1);
    return size == 0 ? kGranule : (size + kGranule - 1) & ~(kGranule - 1);
}

// The free list of blocks of a rounded size.
size_t classOf(size_t rounded)
{
    return rounded / kGranule - 1;
}

// A region aligned to its size, so that the system can back it with huge pages.
char* newRegion()
{
    void* mapped = mmap(nullptr, kRegionBytes * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kRegionBytes - 1) & ~(uintptr_t{kRegionBytes} - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const uintptr_t tail = start + kRegionBytes * 2 - (aligned + kRegionBytes);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + kRegionBytes), tail);
    auto* region = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(region, kRegionBytes, MADV_HUGEPAGE);
#endif
    return region;
}

} // namespace

void* RefHeap::allocate(size_t size)
{
    if (size > kLargestPooled)
        return ::operator new(size);
    const size_t rounded = roundedSize(size);
    const size_t sizeClass = classOf(rounded);
    Heap& state = heap();
    std::lock_guard<std::mutex> guard(state.lock);
    if (FreeBlock* block = state.freeLists[sizeClass])
    {
        state.freeLists[sizeClass] = block->next;
        return block;
    }
    // A line-sized block skips to the next line; the gap stays unused.
    const auto next = reinterpret_cast<uintptr_t>(state.next);
    uintptr_t at = rounded >= kLine ? (next + kLine - 1) & ~(uintptr_t{kLine} - 1) : next;
    if (!state.next || at + rounded > reinterpret_cast<uintptr_t>(state.end))
    {
        // The old region's tail is too small for this size; it stays unused.
        char* region = newRegion();
        state.end = region + kRegionBytes;
        state.reserved.fetch_add(kRegionBytes, std::memory_order_relaxed);
        at = reinterpret_cast<uintptr_t>(region);
    }
    state.next = reinterpret_cast<char*>(at + rounded);
    return reinterpret_cast<void*>(at);
}

void RefHeap::deallocate(void* block, size_t size) noexcept
{
    if (!block)
        return;
    if (size > kLargestPooled)
    {
        ::operator delete(block);
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    const size_t sizeClass = classOf(roundedSize(size));
    Heap& state = heap();
    std::lock_guard<std::mutex> guard(state.lock);
    freed->next = state.freeLists[sizeClass];
    state.freeLists[sizeClass] = freed;
}

size_t RefHeap::reservedBytes()
{
    return heap().reserved.load(std::memory_order_relaxed);
}

#endif

} // namespace engine

#pragma once

#include <cstddef>

namespace engine
{

// Memory for reference-counted objects (every Ref comes from here through its class operators).
// Sizes up to kLargestPooled are rounded to 16 bytes (from 64 bytes up, to whole 64-byte lines, and such
// blocks start on a line) and carved in allocation order from 2 MB regions that
// ask the system for huge pages; a freed block goes onto its size's free list and is reused by the next
// object of that size. Objects made together (a node and its listeners) therefore sit together, a large tree
// spans few pages, and tearing one down hands nothing back to the general allocator. Regions are kept for
// the program's life. Larger sizes, and every size in sanitizer builds (so they still see each object), use
// the global operator new. Safe on any thread.
class RefHeap
{
public:
    static constexpr size_t kLargestPooled = 2048;

    static void* allocate(size_t size);
    // size must be the one given to allocate (a class's sized operator delete passes it).
    static void deallocate(void* block, size_t size) noexcept;

    // Bytes of regions taken from the system so far; 0 in builds that bypass the heap.
    static size_t reservedBytes();
};

} // namespace engine

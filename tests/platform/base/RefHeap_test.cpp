#include "platform/base/Ref.h"
#include "platform/base/RefHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using namespace engine;

namespace
{

// Sanitizer builds hand every block to the global allocator, where placement rules do not apply.
bool heapIsPooled()
{
    void* probe = RefHeap::allocate(32);
    RefHeap::deallocate(probe, 32);
    return RefHeap::reservedBytes() > 0;
}

struct OtherBase
{
    virtual ~OtherBase() = default;
    int other = 7;
};

// Deleted through Ref*, its block must go back under its own size, not Ref's.
class Mixed : public Ref, public OtherBase
{
public:
    Mixed() { std::memset(payload, 0x5a, sizeof(payload)); }
    char payload[300];
};

} // namespace

// Blocks are as large as asked, distinct while held, and start on 16 bytes, or on a line from 64 bytes up.
TEST(RefHeap, BlocksAreWholeDistinctAndPlaced)
{
    const bool pooled = heapIsPooled();
    const size_t sizes[] = {1, 16, 17, 48, 63, 64, 65, 128, 200, 1192, RefHeap::kLargestPooled,
        RefHeap::kLargestPooled + 1, 10000};
    std::vector<std::pair<void*, size_t>> held;
    for (int round = 0; round < 50; ++round)
    {
        for (size_t size : sizes)
        {
            void* block = RefHeap::allocate(size);
            ASSERT_NE(nullptr, block);
            std::memset(block, round & 0xff, size);
            held.emplace_back(block, size);
            const auto address = reinterpret_cast<uintptr_t>(block);
            if (pooled && size <= RefHeap::kLargestPooled)
            {
                EXPECT_EQ(0u, address % (size >= 64 ? 64 : 16)) << "size " << size;
            }
        }
    }
    // No two blocks overlap (so none is handed out twice).
    std::vector<std::pair<uintptr_t, size_t>> ranges;
    for (const auto& [block, size] : held)
        ranges.emplace_back(reinterpret_cast<uintptr_t>(block), size);
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i)
        EXPECT_LE(ranges[i - 1].first + ranges[i - 1].second, ranges[i].first);
    for (const auto& [block, size] : held)
        RefHeap::deallocate(block, size);
}

// A freed block serves the next request that rounds to its size, and only such a request.
TEST(RefHeap, FreedBlockIsReusedBySizesThatRoundAlike)
{
    if (!heapIsPooled())
        GTEST_SKIP() << "the heap is bypassed in this build";
    struct Case
    {
        size_t freed;
        size_t asked;
        bool reused;
    };
    const Case cases[] = {
        {200, 200, true},
        {200, 193, true},  // both take 256 bytes
        {200, 192, false}, // 192 bytes
        {40, 33, true},    // both 48
        {40, 32, false},
        {64, 64, true},
        {64, 65, false},
    };
    for (const Case& c : cases)
    {
        void* block = RefHeap::allocate(c.freed);
        RefHeap::deallocate(block, c.freed);
        void* next = RefHeap::allocate(c.asked);
        EXPECT_EQ(c.reused, next == block) << c.freed << " then " << c.asked;
        RefHeap::deallocate(next, c.asked);
    }
}

// Released through its Ref base, an object with a second base gives back a block of its own size.
TEST(RefHeap, RefWithASecondBaseIsFreedUnderItsOwnSize)
{
    auto* object = new Mixed();
    Ref* asRef = object;
    void* block = object;
    EXPECT_EQ(7, object->other);
    asRef->release();
    if (!heapIsPooled())
        GTEST_SKIP() << "the heap is bypassed in this build";
    void* next = RefHeap::allocate(sizeof(Mixed));
    EXPECT_EQ(block, next);
    RefHeap::deallocate(next, sizeof(Mixed));
}

// Threads making and freeing blocks side by side never get one that another thread holds.
TEST(RefHeap, ThreadsNeverShareABlock)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([t, &failures] {
            std::vector<std::pair<unsigned char*, size_t>> held;
            for (int i = 0; i < kRounds; ++i)
            {
                const size_t size = 24 + static_cast<size_t>((i * 37 + t * 11) % 400);
                auto* block = static_cast<unsigned char*>(RefHeap::allocate(size));
                std::memset(block, t + 1, size);
                held.emplace_back(block, size);
                if (held.size() > 64)
                {
                    auto [old, oldSize] = held[static_cast<size_t>(i) % held.size()];
                    for (size_t b = 0; b < oldSize; ++b)
                        failures[static_cast<size_t>(t)] += old[b] != t + 1;
                    RefHeap::deallocate(old, oldSize);
                    held[static_cast<size_t>(i) % held.size()] = held.back();
                    held.pop_back();
                }
            }
            for (auto [block, size] : held)
                RefHeap::deallocate(block, size);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(0, failures[static_cast<size_t>(t)]) << "thread " << t;
}

#include "platform/base/SlotPool.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace
{

int g_alive = 0;

struct Counted
{
    Counted() { ++g_alive; }
    ~Counted() { --g_alive; }
    std::string text = "a text too long for the small-string buffer";
};

} // namespace

// Objects across several blocks are distinct and destroyed when dropped; freed slots are handed out again.
TEST(SlotPool, ObjectsAreDistinctDestroyedAndTheirSlotsReused)
{
    SlotPool<Counted> pool;
    std::vector<Pooled<Counted>> objects;
    std::set<const void*> addresses;
    for (int i = 0; i < 600; ++i)
    {
        objects.push_back(makePooled(pool));
        addresses.insert(objects.back().get());
    }
    EXPECT_EQ(600u, addresses.size());
    EXPECT_EQ(600, g_alive);
    const void* freed = objects[10].get();
    objects[10].reset();
    EXPECT_EQ(599, g_alive);
    Pooled<Counted> again = makePooled(pool);
    EXPECT_EQ(freed, again.get());
    EXPECT_EQ("a text too long for the small-string buffer", again->text);
    objects.clear();
    again.reset();
    EXPECT_EQ(0, g_alive);
}

// A vector on the single-slot allocator keeps its contents while growing past one element and shrinking back.
TEST(SlotPool, SingleSlotVectorGrowsAndShrinks)
{
    std::vector<std::string, SingleSlotAllocator<std::string>> list;
    list.push_back("first, long enough to live on the heap");
    for (int i = 0; i < 20; ++i)
        list.push_back(std::to_string(i));
    ASSERT_EQ(21u, list.size());
    EXPECT_EQ("first, long enough to live on the heap", list[0]);
    EXPECT_EQ("19", list[20]);
    list.erase(list.begin() + 1, list.end());
    list.shrink_to_fit();
    EXPECT_EQ((std::vector<std::string, SingleSlotAllocator<std::string>>{"first, long enough to live on the heap"}),
              list);
}

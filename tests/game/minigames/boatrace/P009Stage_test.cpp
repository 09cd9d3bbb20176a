/*
 * Turns stage texts into plans and checks the positions, the limits and the errors. A text is a
 * comma-separated list of entries made of a name, a distance and an optional count; distances add
 * up along the course, from the start gate to the finish gate. The tests go from placement to
 * rejected texts and end with the lookup of a text in a stage file. Those that read the log need a
 * test engine to exist first.
 */
#include "game/minigames/boatrace/P009Stage.h"

#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using Placed = std::vector<std::pair<std::string, int>>;

// Keeps just the names and positions, so that a whole plan can be compared with one expected list.
Placed placed(const P009Stage::Plan& plan)
{
    Placed out;
    for (const P009Stage::Entry& entry : plan.entries)
        out.emplace_back(entry.name, entry.x);
    return out;
}

TEST(P009Stage, PlacesEntriesAlongTheCourse)
{
    struct Case
    {
        const char* label;
        const char* text;
        bool isFirstRace;
        Placed expected;
        int start;
        int finish;
    };
    // In the first row the coins stand at 300 to 700 and the course then moves on to 800, one step
    // past the last coin. In a later race everything before the start gate is dropped along with
    // its distance, so the gate stands at 1500 instead of 5000. A count of 0 still moves the
    // course by its distance, but an entry without a name does not.
    const Case cases[] = {
        {"a counted row steps 100 and moves the course on", "start01_0,gold01_300_5,rock02_0,finish01_100", true,
         {{"start01", 0}, {"gold01", 300}, {"gold01", 400}, {"gold01", 500}, {"gold01", 600}, {"gold01", 700},
          {"rock02", 800}, {"finish01", 900}},
         0, 900},
        {"the first race keeps the tutorial stretch", "rock02_2000,rock03_1500,start01_1500,finish01_3000", true,
         {{"rock02", 2000}, {"rock03", 3500}, {"start01", 5000}, {"finish01", 8000}}, 5000, 8000},
        {"a later race begins at the start gate", "rock02_2000,rock03_1500,start01_1500,finish01_3000", false,
         {{"start01", 1500}, {"finish01", 4500}}, 1500, 4500},
        {"empty entries are dropped", ",start01_10,,finish01_20,", true, {{"start01", 10}, {"finish01", 30}}, 10, 30},
        {"a distance that is not a number reads 0", "start01_5,rock02_x1,finish01_10", true,
         {{"start01", 5}, {"rock02", 5}, {"finish01", 15}}, 5, 15},
        {"an empty count field is no count", "start01_0,gold01_300_,finish01_10", true,
         {{"start01", 0}, {"gold01", 300}, {"finish01", 310}}, 0, 310},
        {"a zero count places nothing", "start01_0,gold01_300_0,finish01_10", true,
         {{"start01", 0}, {"finish01", 310}}, 0, 310},
        {"a name alone sits at the running position", "start01_7,fish02,finish01_1", true,
         {{"start01", 7}, {"fish02", 7}, {"finish01", 8}}, 7, 8},
        {"an entry without a name is dropped", "start01_1,_300,finish01_1", true,
         {{"start01", 1}, {"finish01", 2}}, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        P009Stage::Plan plan;
        ASSERT_TRUE(P009Stage::plan(c.text, c.isFirstRace, plan));
        EXPECT_EQ(placed(plan), c.expected);
        EXPECT_EQ(plan.startX, c.start);
        EXPECT_EQ(plan.finishX, c.finish);
        EXPECT_EQ(plan.raceLength(), c.finish - c.start);
    }
}

TEST(P009Stage, MarksOnlyEntriesBeforeTheStartAsTutorial)
{
    P009Stage::Plan plan;
    // The rock at 1600 lies before the gate at 3100, the one at 3600 after it. The gate itself is
    // not part of the tutorial.
    ASSERT_TRUE(P009Stage::plan("rock02_1600,start01_1500,rock02_500,finish01_1000", true, plan));
    ASSERT_EQ(plan.entries.size(), 4u);
    EXPECT_TRUE(plan.entries[0].isTutorial);
    EXPECT_FALSE(plan.entries[1].isTutorial);
    EXPECT_FALSE(plan.entries[2].isTutorial);
    EXPECT_FALSE(plan.entries[3].isTutorial);
}

TEST(P009Stage, RejectsStagesThatCannotBeRaced)
{
    engine::TestEngine engine;
    struct Case
    {
        const char* label;
        const char* text;
        bool isFirstRace;
        const char* logLine;
    };
    // The finish must lie beyond the start, so a distance of 0 between them is refused too. In the
    // last row each -100000 takes back the 1000 steps of 100 that follow it. The course stays near
    // 0, and the number of obstacles is reached as the limit, not the distance.
    const Case cases[] = {
        {"no start gate", "rock02_100,finish01_1000", true, "no \"start01\""},
        {"no start gate in a later race", "rock02_100,finish01_1000", false, "no \"start01\""},
        {"no finish gate", "start01_100,rock02_1000", true, "no \"finish01\""},
        {"finish before the start", "finish01_100,start01_100", true, "the finish is not after the start"},
        {"finish on the start", "start01_100,finish01_0", true, "the finish is not after the start"},
        {"a course beyond any strip", "start01_0,finish01_99999999", true, "a distance is out of range"},
        {"an empty text", "", true, "no \"start01\""},
        {"more obstacles than any course holds", "start01_0,gold01_-100000_1000,gold01_-100000_1000,"
         "gold01_-100000_1000,gold01_-100000_1000,gold01_-100000_1000,gold01_-100000_1000,gold01_-100000_1000,"
         "gold01_-100000_1000,gold01_-100000_1000,gold01_-100000_1000,gold01_-100000_1000,gold01_-100000_1000,"
         "gold01_-100000_1000,gold01_-100000_1000,gold01_-100000_1000,gold01_-100000_1000,gold01_-100000_1000,"
         "gold01_-100000_1000,gold01_-100000_1000,gold01_-100000_1000,finish01_10", true, "too many obstacles"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Several rows expect the same message, so without this the count of 1 would fail from the
        // second such row on.
        engine.clearLog();
        P009Stage::Plan plan;
        // A value no row could leave there by chance: a failed call must not touch the caller's
        // plan.
        plan.startX = 42;
        EXPECT_FALSE(P009Stage::plan(c.text, c.isFirstRace, plan));
        EXPECT_EQ(plan.startX, 42);
        EXPECT_EQ(engine.countLogLines(c.logLine), 1);
    }
}

TEST(P009Stage, SkipsAnEntryWithAnOversizedCount)
{
    engine::TestEngine engine;
    P009Stage::Plan plan;
    // 1000 is the largest count allowed. The row of 1001 is skipped with its distance: 10 + 1000 *
    // 100 + 10 gives 100020. The entries are 1000 coins and two gates.
    ASSERT_TRUE(P009Stage::plan("start01_0,gold01_10_1000,gold02_10_1001,finish01_10", true, plan));
    EXPECT_EQ(plan.entries.size(), 1002u);
    EXPECT_EQ(engine.countLogLines("too many items"), 1);
    EXPECT_EQ(plan.finishX, 100020);
}

TEST(P009Stage, ReadsTheStageKeyOfTheFile)
{
    engine::TestEngine engine;
    engine::ValueMap file;
    file["stage01"] = engine::Value("start01_10,finish01_20");
    // A number under the key is not converted to text; it is refused with the same message as a
    // missing key.
    file["stage02"] = engine::Value(12);
    P009Stage::Plan plan;
    EXPECT_TRUE(P009Stage::plan(file, 1, true, plan));
    EXPECT_EQ(plan.finishX, 30);
    EXPECT_FALSE(P009Stage::plan(file, 2, true, plan));
    EXPECT_TRUE(engine.hasLogLine("P009Stage: no text under \"stage02\""));
    EXPECT_FALSE(P009Stage::plan(file, 7, true, plan));
    EXPECT_TRUE(engine.hasLogLine("P009Stage: no text under \"stage07\""));
    // The stage number is padded to two digits, as the keys in the file are.
    EXPECT_EQ(P009Stage::stageKey(3), "stage03");
}

} // namespace

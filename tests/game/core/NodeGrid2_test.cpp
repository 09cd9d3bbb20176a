/*
 * Exercises a pathfinding grid on small maps drawn as text, where a string is a row (y), a
 * character is a column (x) and "#" is a blocked cell. Node lists are compared as text through
 * pathText, so their order matters as well as their content. Cell (x, y) covers the unit square
 * that starts at (x, y), and lines of sight run between cell centres.
 */
#include "game/core/NodeGrid2.h"

#include "game/core/ANode.h"
#include "platform/testing/TestEngine.h"
#include "tests/game/core/GridTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gridtest::makeGrid;
using gridtest::pathText;

TEST(NodeGrid2, NodesStartAndEnd)
{
    engine::TestEngine engine;
    NodeGrid2* grid = makeGrid({"..#", "..."});
    EXPECT_EQ(grid->getNumCols(), 3);
    EXPECT_EQ(grid->getNumRows(), 2);
    ASSERT_NE(grid->getNode(2, 1), nullptr);
    EXPECT_EQ(grid->getNode(2, 1)->x, 2);
    EXPECT_EQ(grid->getNode(2, 1)->y, 1);
    EXPECT_EQ(grid->getNode(3, 0), nullptr);
    EXPECT_EQ(grid->getNode(0, -1), nullptr);
    // Lies outside the 3 by 2 grid and has to be ignored without a crash.
    grid->setWalkable(5, 5, false);
    grid->setStartNode(2, 0);
    EXPECT_EQ(grid->getStartNode(), grid->getNode(2, 0)) << "the start may be blocked";
    grid->setEndNode(2, 0);
    EXPECT_EQ(grid->getEndNode(), nullptr) << "the end may not";
    // A valid end is set first, so that the next call shows an outside cell clearing it.
    grid->setEndNode(1, 1);
    EXPECT_EQ(grid->getEndNode(), grid->getNode(1, 1));
    grid->setEndNode(3, 1);
    EXPECT_EQ(grid->getEndNode(), nullptr);
    EXPECT_EQ(NodeGrid2::create(0, 4)->getNode(0, 0), nullptr);
}

TEST(NodeGrid2, LineOfSight)
{
    engine::TestEngine engine;
    // The steep line from (0,0) to (1,3) joins (0.5,0.5) to (1.5,3.5) and reaches x = 1 at y = 2.
    // It touches the four cells around that corner, so a blocked (1,1) stops it. With only (0,3)
    // blocked it stays clear, being already at x = 1.33 where row 3 begins.
    const struct
    {
        const char* label;
        std::vector<std::string> rows;
        int x1, y1, x2, y2;
        bool hasBarrier;
    } cases[] = {
        {"horizontal, clear", {"....."}, 0, 0, 4, 0, false},
        {"horizontal, blocked", {"..#.."}, 0, 0, 4, 0, true},
        {"vertical, clear", {".", ".", "."}, 0, 2, 0, 0, false},
        {"vertical, blocked", {".", "#", "."}, 0, 0, 0, 2, true},
        {"45 degrees through a corner with one blocked flank", {".#", ".."}, 0, 0, 1, 1, true},
        {"45 degrees, the other flank", {"..", "#."}, 1, 1, 0, 0, true},
        {"45 degrees, clear", {"..", ".."}, 0, 0, 1, 1, false},
        {"steep line meets the corner (1,2) exactly", {"..", ".#", "..", ".."}, 0, 0, 1, 3, true},
        {"steep line beside a blocked cell", {"..", "..", "..", "#."}, 1, 3, 0, 0, false},
        {"steep line the other way meets the corner", {"..", "..", "#.", ".."}, 1, 3, 0, 0, true},
        {"shallow line passes beside a blocked cell", {"....", "#...", "...."}, 0, 0, 3, 1, false},
        {"blocked end", {"..#"}, 0, 0, 2, 0, true},
        {"a blocked start cell counts too", {"#.."}, 0, 0, 2, 0, true},
        {"same blocked cell", {"#.."}, 0, 0, 0, 0, false},
        {"end outside the grid", {"..."}, 0, 0, 3, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        NodeGrid2* grid = makeGrid(c.rows);
        EXPECT_EQ(grid->hasBarrier(c.x1, c.y1, c.x2, c.y2), c.hasBarrier);
    }
    NodeGrid2* grid = makeGrid({"..."});
    EXPECT_TRUE(grid->hasBarrier(grid->getNode(0, 0), nullptr));
    EXPECT_FALSE(grid->hasBarrier(grid->getNode(0, 0), grid->getNode(2, 0)));
}

TEST(NodeGrid2, NodesUnderPointAndNeighbours)
{
    engine::TestEngine engine;
    NodeGrid2* grid = makeGrid({"...", ".#.", "..#"});
    const struct
    {
        const char* label;
        float x, y;
        const char* nodes;
    } points[] = {
        {"corner", 1.0f, 1.0f, "(0,0) (1,0) (0,1) (1,1)"},
        {"vertical edge", 2.0f, 0.5f, "(1,0) (2,0)"},
        {"horizontal edge", 0.25f, 2.0f, "(0,1) (0,2)"},
        {"inside", 2.5f, 1.75f, "(2,1)"},
        {"corner at the grid edge", 0.0f, 0.0f, "(0,0)"},
    };
    std::vector<ANode*> out;
    for (const auto& c : points)
    {
        SCOPED_TRACE(c.label);
        // The vector is passed again without being emptied, so the call has to replace its
        // contents. Blocked cells are reported too: (1,1) is in the first list.
        grid->getNodesUnderPoint(out, c.x, c.y);
        EXPECT_EQ(pathText(out), c.nodes);
    }
    // N, E, S, W, then NW, NE, SE, SW.
    const struct
    {
        const char* label;
        int x, y;
        bool allowDiagonal;
        const char* neighbours;
    } cells[] = {
        {"open cell", 0, 1, true, "(0,0) (0,2) (1,0) (1,2)"},
        {"straight only", 0, 1, false, "(0,0) (0,2)"},
        {"around the blocked centre", 1, 0, true, "(2,0) (0,0) (2,1) (0,1)"},
        {"two blocked flanks", 2, 1, true, "(2,0) (1,0)"},
        {"corner", 0, 0, true, "(1,0) (0,1)"},
    };
    for (const auto& c : cells)
    {
        SCOPED_TRACE(c.label);
        // A diagonal needs one open flank: from (2,1), the step to (1,0) passes the open (2,0),
        // but (1,2) is dropped because (2,2) and (1,1) are both blocked. Line of sight is
        // stricter, as one blocked flank stops it.
        grid->getNeighbors(grid->getNode(c.x, c.y), c.allowDiagonal, out);
        EXPECT_EQ(pathText(out), c.neighbours);
    }
}

TEST(NodeGrid2, ReplacerIsTheNearestWalkableCellOnTheRing)
{
    engine::TestEngine engine;
    const struct
    {
        const char* label;
        std::vector<std::string> rows;
        int fromX, fromY, toX, toY;
        const char* replacer;
        int depth;
    } cases[] = {
        {"walkable target is itself", {"...", "...", "..."}, 0, 0, 2, 2, "(2,2)", -1},
        {"ring 1", {".....", ".###.", ".###.", "....."}, 4, 0, 3, 1, "(4,0)", 1},
        {"ring 2", {".......", ".#####.", ".#####.", ".#####.", ".#####.", "......."}, 6, 3, 3, 3, "(5,5)",
         2},
        {"equal distances: lower x, then lower y", {"...", ".#.", "..."}, 1, 1, 1, 1, "(0,1)", 1},
        {"ring clamped at the grid corner", {"##.", "##.", "..."}, 0, 2, 0, 0, "(0,2)", 2},
        {"fully blocked", {"##", "##"}, 0, 0, 1, 1, "", 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        NodeGrid2* grid = makeGrid(c.rows);
        // In the ring 2 case the cells around (3,3) are blocked and the next ring is open only
        // along row 5, where (5,5) lies nearest to (6,3).
        ANode* replacer = grid->findReplacer(grid->getNode(c.fromX, c.fromY), grid->getNode(c.toX, c.toY));
        EXPECT_EQ(replacer ? pathText({replacer}) : std::string(), c.replacer);
        // The search leaves the ring number on the target, so this is read after the call. A
        // walkable target shows -1, and a grid with no open cell ends at 3.
        EXPECT_EQ(grid->getNode(c.toX, c.toY)->buriedDepth, c.depth);
    }
    NodeGrid2* grid = makeGrid({"#.."});
    EXPECT_EQ(grid->findReplacer(nullptr, grid->getNode(0, 0)), nullptr);
    EXPECT_EQ(grid->findReplacer(grid->getNode(1, 0), nullptr), nullptr);
}

TEST(NodeGrid2, BuriedDepth)
{
    engine::TestEngine engine;
    NodeGrid2* grid = makeGrid({"#####.", "#####.", "#####.", "......"});
    // Depth is the ring of the nearest open cell, with a diagonal counting as one step: (2,1) is
    // two rows from the open row 3 and gets 2, (0,0) is three rows from it and gets 3.
    grid->calculateBuriedDepth();
    const struct
    {
        int x, y, depth;
    } cases[] = {{5, 0, 0}, {4, 0, 1}, {3, 0, 2}, {2, 1, 2}, {0, 0, 3}, {1, 0, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(grid->getNode(c.x, c.y)->buriedDepth, c.depth);
    }
    // One pass covers ring 1 only, finds it blocked and reports one more than the passes made.
    EXPECT_EQ(grid->getNodeBuriedDepth(grid->getNode(0, 0), 1), 2) << "stops after the passes given";
}

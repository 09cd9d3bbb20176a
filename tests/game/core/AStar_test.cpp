/*
 * Pins down the paths the grid search returns, using small maps written as text rows where #
 * blocks a cell, the row is y and the position in it is x. A helper stores start and end in the
 * grid, runs a new search object and turns the nodes into text. Further tests search one grid
 * repeatedly to show that values left on its nodes do not leak into later results, then check the
 * shape of smoothed paths and the distance estimates.
 */
#include "game/core/AStar.h"

#include "game/core/ANode.h"
#include "game/core/NodeGrid2.h"
#include "platform/testing/TestEngine.h"
#include "tests/game/core/GridTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using gridtest::makeGrid;
using gridtest::pathText;

namespace
{

std::string findPath(NodeGrid2* grid, int x1, int y1, int x2, int y2, bool smooth)
{
    // The search takes its ends from the grid, so both are set first. No path gives an empty
    // string.
    grid->setStartNode(x1, y1);
    grid->setEndNode(x2, y2);
    return pathText(AStar::create()->findPath(grid, smooth));
}

} // namespace

TEST(AStar, ExactPathsOnSmallGrids)
{
    engine::TestEngine engine;
    // In case A the wall fills x = 2 on rows 0 and 1, so the path dips to (2,2). Smoothing drops
    // (1,1) and (3,1), which lie on straight diagonals, and keeps the turn.
    const struct
    {
        const char* label;
        std::vector<std::string> rows;
        int x1, y1, x2, y2;
        const char* raw;
        const char* smoothed;
    } cases[] = {
        {"A: around a wall", {"..#..", "..#..", "....."}, 0, 0, 4, 0, "(0,0) (1,1) (2,2) (3,1) (4,0)",
         "(0,0) (2,2) (4,0)"},
        // (3,0) and (3,1) tie on f and the first one pushed stays at the root; after a cut the smoothing
        // resumes before the node it joined, so (1,1) stays.
        {"B: tie and resume index", {".....", "..#..", ".#..#"}, 0, 1, 4, 1, "(0,1) (1,1) (2,0) (3,0) (4,1)",
         "(0,1) (1,1) (2,0) (4,1)"},
        {"C: fresh grid", {".....", ".....", ".##.."}, 3, 2, 0, 0, "(3,2) (2,1) (1,0) (0,0)", "(3,2) (1,0) (0,0)"},
        {"D: from a blocked cell", {"#.#.", "...."}, 0, 0, 3, 0, "(0,0) (1,0) (2,1) (3,0)", "(0,0) (2,1) (3,0)"},
        {"same cell", {"...", "..."}, 1, 1, 1, 1, "(1,1) (1,1)", "(1,1) (1,1)"},
        {"clear line needs no search", {"....", "....", "...."}, 0, 0, 3, 2, "(0,0) (3,2)", "(0,0) (3,2)"},
        {"diagonal past one blocked corner", {".#", ".."}, 0, 0, 1, 1, "(0,0) (1,1)", "(0,0) (1,1)"},
        {"no squeezing between two blocked cells", {".#.", "#..", "..."}, 0, 0, 1, 1, "", ""},
        {"walled off", {"..#..", "..#..", "..#.."}, 0, 1, 4, 1, "", ""},
        {"end blocked", {"...", "..#"}, 0, 0, 2, 1, "", ""},
        {"start outside", {"...", "..."}, -1, 0, 2, 1, "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(findPath(makeGrid(c.rows), c.x1, c.y1, c.x2, c.y2, false), c.raw);
        // A new grid is made so that the smoothed search does not start from nodes the raw one has
        // used.
        EXPECT_EQ(findPath(makeGrid(c.rows), c.x1, c.y1, c.x2, c.y2, true), c.smoothed);
    }
}

TEST(AStar, StartCostIsResetAtEverySearch)
{
    engine::TestEngine engine;
    NodeGrid2* grid = makeGrid({".....", ".....", ".##.."});
    // The first search leaves a g on (3,2), the start of the next one.
    EXPECT_EQ(findPath(grid, 2, 1, 3, 2, true), "(2,1) (3,2)");
    // Same map and ends as case C, which ran on a fresh grid, so the answer must be the same.
    EXPECT_EQ(findPath(grid, 3, 2, 0, 0, true), "(3,2) (1,0) (0,0)");
    EXPECT_EQ(findPath(grid, 3, 2, 0, 0, false), "(3,2) (2,1) (1,0) (0,0)");
}

TEST(AStar, BlockedStartIsBlockedAgainAfterTheSearch)
{
    engine::TestEngine engine;
    NodeGrid2* grid = makeGrid({"#.#.", "...."});
    EXPECT_EQ(findPath(grid, 0, 0, 3, 0, true), "(0,0) (2,1) (3,0)");
    EXPECT_FALSE(grid->getNode(0, 0)->walkable);
    // On a free cell, equal start and end give that cell twice; here the restored block makes the
    // end invalid.
    EXPECT_EQ(findPath(grid, 0, 0, 0, 0, true), "") << "a blocked cell is no end";
}

TEST(AStar, SmoothedPathHasNoTwoStepsInOneDirection)
{
    engine::TestEngine engine;
    // Long straight runs around a wall: each run keeps only its ends.
    NodeGrid2* grid = makeGrid({"........", "#######.", "........", ".#######", "........"});
    grid->setStartNode(0, 0);
    grid->setEndNode(7, 4);
    const std::vector<ANode*> raw = AStar::create()->findPath(grid, false);
    const std::vector<ANode*> smoothed = AStar::create()->findPath(grid, true);
    // The gaps force three crossings of 7 steps each, so a path has at least 22 nodes.
    ASSERT_GE(raw.size(), 20u);
    ASSERT_GE(smoothed.size(), 3u);
    EXPECT_LT(smoothed.size(), raw.size());
    for (size_t i = 2; i < smoothed.size(); ++i)
    {
        SCOPED_TRACE(i);
        const int dx1 = smoothed[i - 1]->x - smoothed[i - 2]->x;
        const int dy1 = smoothed[i - 1]->y - smoothed[i - 2]->y;
        const int dx2 = smoothed[i]->x - smoothed[i - 1]->x;
        const int dy2 = smoothed[i]->y - smoothed[i - 1]->y;
        // The cross product is 0 when two steps are parallel: (1,1) then (2,2) gives 1*2 - 1*2 =
        // 0, while the turn (2,2) then (2,-2) gives -8.
        EXPECT_NE(dx1 * dy2 - dy1 * dx2, 0) << "two steps on one line: " << pathText(smoothed);
        // A single search step may pass a blocked corner; only longer segments must be in sight.
        if (std::abs(dx2) > 1 || std::abs(dy2) > 1)
        {
            EXPECT_FALSE(grid->hasBarrier(smoothed[i - 1], smoothed[i])) << pathText(smoothed);
        }
    }
    // Compares pointers: paths hold the grid's own nodes, not copies.
    EXPECT_EQ(smoothed.front(), grid->getNode(0, 0));
    EXPECT_EQ(smoothed.back(), grid->getNode(7, 4));
}

TEST(AStar, Estimates)
{
    engine::TestEngine engine;
    NodeGrid2* grid = makeGrid({".#..", "#...", "...."});
    grid->setStartNode(0, 0);
    grid->setEndNode(3, 1);
    AStar* star = AStar::create();
    // The estimates take only a node, so this search must run first to give the object its end,
    // even though no path exists.
    EXPECT_EQ(pathText(star->findPath(grid, false)), "") << "the start is closed in";
    const ANode* node = grid->getNode(0, 0);
    // The end is 3 columns and 1 row away: one diagonal and two straight steps, 3 + 1 = 4, and the
    // root of 9 + 1.
    EXPECT_FLOAT_EQ(star->diagonal(node), 2.0f + AStar::kDiagonalCost);
    EXPECT_FLOAT_EQ(star->manhattan(node), 4.0f);
    EXPECT_FLOAT_EQ(star->euclidian(node), std::sqrt(10.0f));
    EXPECT_FALSE(star->isDiagonalWalkable(grid->getNode(0, 0), grid->getNode(1, 1)));
    // Only (1,0) is blocked beside this step and (2,1) is free, which is enough; the step above
    // has both neighbours blocked.
    EXPECT_TRUE(star->isDiagonalWalkable(grid->getNode(1, 1), grid->getNode(2, 0)));
}

/*
 * Lays foods at chosen world points over a 5 x 3 grid and checks which cells they take, where a
 * placement is allowed and which hint pictures appear. A test places a food through the fixture,
 * asks the grid whether it fits there, then records it with updateMap() or frees it with
 * resetMap(). The map changes through those two calls and not by moving the food, so a moved food
 * must be recorded again. The random test chains these steps and compares the grid with a plain
 * list of foods after each one.
 */
#include "game/minigames/barbecue/P003Grid.h"

#include "framework/nodes/VKSprite.h"
#include "game/minigames/barbecue/P003Shape.h"
#include "platform/scene/Node.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{

// The side of a cell in points. With the grid at (100, 40), cell (2, 1) begins at (260, 120).
constexpr float kCell = 80.0f;

// A 5 x 3 grid at (100, 40) under a plain parent, and foods placed by their centres in world space.
class P003GridTest : public ::testing::Test
{
protected:
    P003GridTest()
    {
        m_root = engine::Node::create();
        // The root is not put on a scene, so the fixture holds its own reference to it, which the
        // destructor gives back.
        m_root->retain();
        m_grid = P003Grid::create(5, 3, kCell);
        m_grid->setPosition(engine::Vec2(100.0f, 40.0f));
        m_root->addChild(m_grid);
    }
    ~P003GridTest() override { m_root->release(); }

    // The food becomes a sibling of the grid. The root has no offset, so a position in the root is
    // also a world position. Nothing is on the map until the test calls updateMap().
    P003Shape* food(int type, const engine::Vec2& centre)
    {
        P003Shape* shape = P003Shape::create(type, 1, kCell);
        shape->setPosition(centre);
        m_root->addChild(shape);
        return shape;
    }
    // The world point of a cell's centre.
    engine::Vec2 at(float column, float row) const
    {
        // Whole numbers give cell corners and halves give centres. at(2.5, 0.5) is (300, 80), the
        // middle of cell (2, 0), while at(3, 1) is (340, 120), the corner where the four cells of
        // a big food meet.
        return engine::Vec2(100.0f + column * kCell, 40.0f + row * kCell);
    }
    // Counts both callbacks, so that a sum of 1 proves exactly one of them ran before test()
    // returned, and then checks that the returned answer agrees with the one that ran.
    bool fits(P003Shape* shape)
    {
        int fit = 0;
        int miss = 0;
        const bool answer = m_grid->test(shape, [&] { ++fit; }, [&] { ++miss; });
        EXPECT_EQ(fit + miss, 1);
        EXPECT_EQ(answer, fit == 1);
        return answer;
    }
    P003Shape* occupant(int x, int y) const { return m_grid->getShape(P003Grid::P003Vec2{x, y}); }
    std::string hintFile(int x, int y) const
    {
        // A cell whose hint was not shown yet has no sprite, so the pointer is checked before it
        // is used.
        VKSprite* sprite = m_grid->getHintSprite(x, y);
        return sprite ? sprite->getSpriteFileName() : "";
    }
    bool isHintShown(int x, int y) const
    {
        VKSprite* sprite = m_grid->getHintSprite(x, y);
        return sprite && sprite->isVisible();
    }

    // As a member the engine is up before the constructor body creates nodes, and it goes down
    // only after the destructor body has released them.
    engine::TestEngine m_engine;
    engine::Node* m_root = nullptr;
    P003Grid* m_grid = nullptr;
};

} // namespace

// The points left of and below the grid tell floor from truncation: -0.3 of a cell must give row
// -1, where a plain cast to int would give 0 and count the point as inside.
TEST_F(P003GridTest, CellOfAPointTakesTheFloorOfItsCoordinates)
{
    const struct
    {
        const char* label;
        engine::Vec2 world;
        int x;
        int y;
    } cases[] = {
        {"origin", at(0, 0), 0, 0},
        {"on the border to column 1", at(1, 0), 1, 0},
        {"just left of that border", at(1, 0) - engine::Vec2(0.01f, 0.0f), 0, 0},
        {"just left of the grid", at(0, 0) - engine::Vec2(0.01f, 0.0f), -1, 0},
        {"a third of a cell below", at(0, 0) - engine::Vec2(0.0f, 0.3f * kCell), 0, -1},
        {"top right cell", at(4.99f, 2.99f), 4, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const P003Grid::P003Vec2 cell = m_grid->getCell(c.world);
        EXPECT_EQ(cell.x, c.x);
        EXPECT_EQ(cell.y, c.y);
    }
    // Columns run from 0 to 4 and rows from 0 to 2, so 5 and 3 are the first indices past the
    // edge.
    EXPECT_TRUE(m_grid->IsOutOf(-1, 0));
    EXPECT_TRUE(m_grid->IsOutOf(5, 0));
    EXPECT_TRUE(m_grid->IsOutOf(0, 3));
    EXPECT_FALSE(m_grid->IsOutOf(4, 2));
}

TEST_F(P003GridTest, PlacementFitsOnlyOnFreeOrOwnCellsInsideTheGrid)
{
    // A big food on cells (2..3, 0..1).
    P003Shape* other = food(P003Shape::kTypeBig, at(3, 1));
    // The grid learns of the food here. Without this call its four cells would still count as free
    // in the cases below.
    m_grid->updateMap(other);

    const struct
    {
        const char* label;
        int type;
        engine::Vec2 centre;
        bool fits;
    } cases[] = {
        {"small on a free cell", P003Shape::kTypeSmall, at(0.5f, 0.5f), true},
        {"small on the other food", P003Shape::kTypeSmall, at(2.5f, 0.5f), false},
        {"big overlapping one cell", P003Shape::kTypeBig, at(2, 2), false},
        {"big with its left column outside", P003Shape::kTypeBig, at(0, 2), false},
        {"big with its top row outside", P003Shape::kTypeBig, at(1, 3), false},
        {"middle with its right cell outside", P003Shape::kTypeMiddle, at(5, 2.5f), false},
        {"small below the grid", P003Shape::kTypeSmall, at(0.5f, -0.5f), false},
        {"middle on two free cells", P003Shape::kTypeMiddle, at(1, 2.5f), true},
    };
    // Each case uses a new food that is removed without being recorded, so no case takes cells
    // away from the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        P003Shape* shape = food(c.type, c.centre);
        EXPECT_EQ(fits(shape), c.fits);
        shape->removeFromParent();
    }

    // The other food itself, moved one column aside onto its own and a free column, fits.
    other->setPosition(at(4, 1));
    // At (4, 1) it needs columns 3 and 4. Column 3 is still recorded from its earlier place, but
    // as its own, and column 4 is free.
    EXPECT_TRUE(fits(other));
}

TEST_F(P003GridTest, UpdateAndResetMoveOnlyTheFoodsOwnCells)
{
    P003Shape* a = food(P003Shape::kTypeMiddle, at(1, 0.5f));
    P003Shape* b = food(P003Shape::kTypeSmall, at(2.5f, 0.5f));
    m_grid->updateMap(a);
    m_grid->updateMap(b);
    EXPECT_EQ(occupant(0, 0), a);
    EXPECT_EQ(occupant(1, 0), a);

    a->setPosition(at(1, 1.5f));
    // Recording a food again first gives up the cells it held: a leaves (0..1, 0) and takes (0..1,
    // 1), with no resetMap() in between.
    m_grid->updateMap(a);
    EXPECT_EQ(occupant(0, 0), nullptr);
    EXPECT_EQ(occupant(0, 1), a);
    EXPECT_EQ(occupant(1, 1), a);

    m_grid->resetMap(a);
    EXPECT_EQ(occupant(0, 1), nullptr);
    EXPECT_EQ(occupant(2, 0), b);

    // A food half off the grid records the outside cells but stores only the inside one, and frees cleanly.
    P003Shape* edge = food(P003Shape::kTypeMiddle, at(5, 2.5f));
    m_grid->updateMap(edge);
    ASSERT_EQ(edge->getCoveredCells().size(), 2u);
    // The two cell centres lie at columns 4.5 and 5.5, which gives cells (4, 2) and (5, 2). The
    // second is past the last column.
    EXPECT_EQ(edge->getCoveredCells()[1], (P003Grid::P003Vec2{5, 2}));
    EXPECT_EQ(occupant(4, 2), edge);
    m_grid->resetMap(edge);
    EXPECT_EQ(occupant(4, 2), nullptr);
    EXPECT_EQ(occupant(2, 0), b);
}

TEST_F(P003GridTest, OccupancyMatchesTheFoodsAfterRandomDropsMovesAndRemovals)
{
    // A fixed seed, so that a failing step number can be reached again.
    std::mt19937 generator(7);
    std::vector<P003Shape*> onGrill;
    for (int step = 0; step < 300; ++step)
    {
        const int action = static_cast<int>(generator() % 3);
        if (action == 0 || onGrill.empty())
        {
            // The types 1 to 3 are the big, middle and small footprints. The half-cell steps of
            // the drop point reach column 5.5 and row 3.5, so some drops hang over the edge and
            // must be refused.
            const int type = 1 + static_cast<int>(generator() % 3);
            P003Shape* shape = food(type, at(static_cast<float>(generator() % 12) * 0.5f,
                                             static_cast<float>(generator() % 8) * 0.5f));
            if (m_grid->test(shape, [] {}, [] {}))
            {
                m_grid->updateMap(shape);
                onGrill.push_back(shape);
            }
            else
            {
                shape->removeFromParent();
            }
        }
        else
        {
            P003Shape* shape = onGrill[generator() % onGrill.size()];
            if (action == 1)
            {
                // The old position is kept because the fit is tested at the new one. If it is
                // refused the food goes back, and the map, which was not touched, still matches
                // it.
                const engine::Vec2 old = shape->getPosition();
                shape->setPosition(at(static_cast<float>(generator() % 12) * 0.5f,
                                      static_cast<float>(generator() % 8) * 0.5f));
                if (m_grid->test(shape, [] {}, [] {}))
                    m_grid->updateMap(shape);
                else
                    shape->setPosition(old);
            }
            else
            {
                // The cells are freed before the food leaves its parent, since the map refers to
                // the food by pointer.
                m_grid->resetMap(shape);
                onGrill.erase(std::find(onGrill.begin(), onGrill.end(), shape));
                shape->removeFromParent();
            }
        }
        for (int x = 0; x < 5; ++x)
        {
            for (int y = 0; y < 3; ++y)
            {
                // The expected occupant is worked out from the foods' own cell lists, so a stale
                // entry in the grid shows up as well as a lost one.
                P003Shape* expected = nullptr;
                for (P003Shape* shape : onGrill)
                {
                    for (const P003Grid::P003Vec2& cell : shape->getCoveredCells())
                        expected = cell == P003Grid::P003Vec2{x, y} ? shape : expected;
                }
                ASSERT_EQ(occupant(x, y), expected) << "step " << step << " cell " << x << "," << y;
            }
        }
    }
}

TEST_F(P003GridTest, HintCellsShowRedOverAnotherFoodAndFollowTheHeldFood)
{
    P003Shape* other = food(P003Shape::kTypeSmall, at(1.5f, 1.5f));
    // The other food takes cell (1, 1), which is one of the four cells, (0..1, 0..1), under the
    // held food.
    m_grid->updateMap(other);
    // Cells never shown have no sprite; hiding skips them.
    P003Shape* held = food(P003Shape::kTypeBig, at(1, 1));
    m_grid->hideHintCell(held);
    EXPECT_EQ(m_grid->getHintSprite(0, 0), nullptr);

    m_grid->showHintCell(held);
    EXPECT_EQ(hintFile(1, 1), P003Grid::kRedFile);
    for (const auto& cell : {P003Grid::P003Vec2{0, 0}, P003Grid::P003Vec2{0, 1}, P003Grid::P003Vec2{1, 0}})
    {
        EXPECT_EQ(hintFile(cell.x, cell.y), P003Grid::kGreenFile);
        EXPECT_TRUE(isHintShown(cell.x, cell.y));
    }
    EXPECT_EQ(m_grid->getHintSprite(1, 1)->getOpacity(), P003Grid::kHintOpacity);

    m_grid->resetMap(other);
    // The colour is chosen anew at each call: the same cell turns green once its occupant is gone.
    m_grid->showHintCell(held);
    EXPECT_EQ(hintFile(1, 1), P003Grid::kGreenFile);

    // One column to the right: the left column is hidden, the new one shown; off the grid all are hidden.
    held->setPosition(at(2, 1));
    m_grid->showHintCell(held);
    EXPECT_FALSE(isHintShown(0, 0));
    EXPECT_FALSE(isHintShown(0, 1));
    EXPECT_TRUE(isHintShown(1, 0));
    EXPECT_TRUE(isHintShown(2, 1));
    held->setPosition(at(-3, -3));
    m_grid->showHintCell(held);
    for (int x = 0; x < 3; ++x)
    {
        for (int y = 0; y < 2; ++y)
            EXPECT_FALSE(isHintShown(x, y)) << x << "," << y;
    }
}

/*
 * Checks the tent game's two hit tests against the real scene: which mark a dropped peg takes, and
 * whether the hammer's head meets a peg. Both add their own sprites to the scene's nodes, so the
 * rectangles pass through the real parents' transforms. The peg test also changes state, because a
 * hit tags the mark as used and later calls skip it.
 */
#include "game/minigames/tent/ZRP005Logical.h"

#include "framework/nodes/VKSprite.h"
#include "tests/game/minigames/tent/TentTestSupport.h"

#include <gtest/gtest.h>

namespace
{

class ZRP005LogicalTest : public tenttest::TentSceneTest
{
};

TEST_F(ZRP005LogicalTest, PegOverMarksTakesTheLowestFreeOne)
{
    ASSERT_NE(show(), nullptr);
    VKLayerJson* layout = m_scene->getSceneLayout();
    engine::Node* pegs = node("nail");
    ASSERT_NE(pegs, nullptr);
    // A known layer position keeps the peg coordinates below independent of where the layout puts
    // the layer.
    pegs->setPosition(engine::Vec2(0.0f, 0.0f));
    engine::Node* mark1 = tentChild("tent_nail_position", 2, "nail1");
    engine::Node* mark3 = tentChild("tent_nail_position", 2, "nail3");
    ASSERT_NE(mark1, nullptr);
    ASSERT_NE(mark3, nullptr);

    // A peg picture over marks 1 (400, 150) and 3 (450, 260) of tent 2.
    VKSprite* peg = VKSprite::create();
    peg->setContentSize(engine::Size(100.0f, 150.0f));
    // With its anchor at the lower left, the picture covers x 380 to 480 and y 130 to 280, which
    // takes in both marks.
    peg->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    peg->setPosition(380.0f, 130.0f);
    pegs->addChild(peg);
    struct Case
    {
        const char* label;
        engine::Vec2 pegAt;
        bool isHit;
        int mark;
    };
    // The order of the cases matters: each hit leaves its mark tagged. The same peg position
    // therefore gives mark 1, then mark 3, then no mark.
    const Case cases[] = {
        {"two free marks: the lower number", engine::Vec2(380.0f, 130.0f), true, 1},
        {"mark 1 used: the next free one", engine::Vec2(380.0f, 130.0f), true, 3},
        {"both used", engine::Vec2(380.0f, 130.0f), false, 0},
        {"over no mark", engine::Vec2(900.0f, 500.0f), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        peg->setPosition(c.pegAt);
        // These start values show that a miss leaves both outputs untouched.
        engine::Vec2 pos(-1.0f, -1.0f);
        int mark = 0;
        EXPECT_EQ(ZRP005Logical::isNailCollisionPos(layout, peg, 2, pos, mark), c.isHit);
        EXPECT_EQ(mark, c.mark);
        if (!c.isHit)
        {
            EXPECT_EQ(pos, engine::Vec2(-1.0f, -1.0f));
            continue;
        }
        engine::Node* hit = c.mark == 1 ? mark1 : mark3;
        EXPECT_EQ(hit->getTag(), ZRP005Logical::kUsedMarkTag);
        // In the peg's parent's space.
        const engine::Vec2 world = hit->getParent()->convertToWorldSpace(hit->getPosition());
        EXPECT_EQ(pos, pegs->convertToNodeSpace(world));
    }
    // Other tents' marks are left alone.
    EXPECT_NE(tentChild("tent_nail_position", 1, "nail1")->getTag(), ZRP005Logical::kUsedMarkTag);
}

TEST_F(ZRP005LogicalTest, RectanglesMeetInWorldSpace)
{
    ASSERT_NE(show(), nullptr);
    engine::Node* root = m_scene->getSceneLayout();
    VKSprite* head = VKSprite::create();
    head->setContentSize(engine::Size(40.0f, 80.0f));
    VKSprite* peg = VKSprite::create();
    peg->setContentSize(engine::Size(96.0f, 24.0f));
    root->addChild(head);
    root->addChild(peg);
    peg->setPosition(500.0f, 300.0f);
    // Turned upright about its middle, the 96 by 24 peg covers x 488 to 512 and y 252 to 348.
    // Lying flat it would cover x 452 to 548 and y 288 to 312.
    peg->setRotation(90.0f);
    head->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    // The first head starts at y 320, above the lying shape but within the standing one. The
    // second starts at x 540, which only the lying shape would reach. A test that ignored the
    // rotation would get both wrong.
    const struct
    {
        const char* label;
        engine::Vec2 at;
        bool meets;
    } cases[] = {
        {"over the standing peg", engine::Vec2(490.0f, 320.0f), true},
        {"where the lying peg would be", engine::Vec2(540.0f, 280.0f), false},
        {"far away", engine::Vec2(100.0f, 100.0f), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        head->setPosition(c.at);
        EXPECT_EQ(ZRP005Logical::isHammerCollisionNail(head, peg), c.meets);
    }
    // A missing head counts as no collision.
    EXPECT_FALSE(ZRP005Logical::isHammerCollisionNail(nullptr, peg));
}

} // namespace

/*
 * Drops items onto the seesaw boards of the game's JSON layout, steps the engine by hand and
 * checks the outcome: the score payload sent as a custom event, the bounce count and where the
 * item ends up. The fixture builds the scene, collects payloads through a listener and wires each
 * dropped item to both boards. Board rotations are set before the engine steps, because the tilt
 * at contact decides which basket, if any, the item reaches. The tests of the static tilt and
 * payload helpers need no scene.
 */
#include "game/minigames/fruitseesaw/FruitSprite.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "platform/clock/Random.h"
#include "platform/events/EventCustom.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerCustom.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// The game's layout on a plain scene: two boards, three baskets.
class FruitSpriteTest : public ::testing::Test
{
protected:
    FruitSpriteTest()
    {
        VKUtils::resetForTests();
        Common::sound.reset();
        engine::Random::seedEngine(10);
        m_layout = VKLayerJson::create("game/json/p010_catchfruit.json");
        engine::Scene* scene = engine::Scene::create();
        // A layout that fails to load is tolerated here, so that the ASSERT_NE opening each test
        // that uses the boards reports it instead of a crash in the constructor.
        if (m_layout)
            scene->addChild(m_layout);
        m_engine.runScene(scene);
        // The scene tags its boards with their sides.
        if (m_layout)
        {
            board(1)->setTag(1);
            board(2)->setTag(2);
        }
        m_listener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            FruitSprite::kScoreEvent, [this](engine::EventCustom* event) {
                m_payloads.push_back(FruitSprite::pointerToPayload(event->getUserData()));
            });
    }
    ~FruitSpriteTest() override
    {
        // The listener's lambda holds `this`, so it must go before the fixture does. A destructor
        // body runs before the members are destroyed, so m_engine still exists at this point.
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener);
        Common::sound.reset();
        VKUtils::resetForTests();
    }

    VKSprite* board(int side) const
    {
        return m_layout->getSubSprite(side == 1 ? "SeesawBoard1" : "SeesawBoard2");
    }
    // A node's position is relative to its parent, so the parent does the conversion; asking the
    // node itself would apply its own transform as well.
    engine::Vec2 layoutPosition(const char* name) const
    {
        engine::Node* node = m_layout->getSubNode(name);
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
    // An item of the kind resting on the side's board (its bottom 5 below the board's top).
    FruitSprite* drop(ItemType kind, int side, const engine::Vec2& at = engine::Vec2::ZERO)
    {
        FruitData data{kind, 2.0f, false};
        FruitSprite* item = FruitSprite::create(data);
        if (!item)
            return nullptr;
        item->setSeesaw(board(side));
        // 3 - side swaps the sides: 1 gives 2 and 2 gives 1.
        item->setOtherSideSeesaw(board(3 - side));
        // ZERO stands for "no position given" and puts the item over the middle of its board, so a
        // test cannot ask for the exact point (0, 0).
        const engine::Vec2 above(board(side)->getPositionX(), 260.0f);
        item->setPosition(at == engine::Vec2::ZERO ? above : at);
        m_layout->addChild(item, 70);
        m_kept.push_back(engine::WeakPtr<FruitSprite>(item));
        return item;
    }

    engine::TestEngine m_engine;
    VKLayerJson* m_layout = nullptr;
    engine::EventListenerCustom* m_listener = nullptr;
    // Payloads in order of arrival. Tests that loop over cases clear it first, since the fixture
    // lives through the whole loop.
    std::vector<int> m_payloads;
    std::vector<engine::WeakPtr<FruitSprite>> m_kept;
};

} // namespace

// The two sides mirror each other: -12 is Own for board 1 but Middle for board 2. Level is the
// same for both.
TEST(FruitSpriteTilt, OwnMiddleOrLevelBySideAndRotation)
{
    struct Case
    {
        int tag;
        float rotation;
        FruitSprite::Tilt tilt;
    } cases[] = {
        {1, -12.0f, FruitSprite::Tilt::Own},   {1, 0.0f, FruitSprite::Tilt::Level},
        {1, 12.0f, FruitSprite::Tilt::Middle}, {2, -12.0f, FruitSprite::Tilt::Middle},
        {2, 0.0f, FruitSprite::Tilt::Level},   {2, 12.0f, FruitSprite::Tilt::Own},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tag << " at " << c.rotation);
        EXPECT_EQ(FruitSprite::tiltOf(c.rotation, c.tag), c.tilt);
    }
}

// The event carries its payload as a user data pointer, so the sign has to survive the trip
// through a pointer type and back. Zero is included because it becomes a null-like value.
TEST(FruitSpriteTilt, NegativePayloadsSurviveThePointer)
{
    for (int payload : {-23, -11, 0, 12, 23})
        EXPECT_EQ(FruitSprite::pointerToPayload(FruitSprite::payloadToPointer(payload)), payload);
}

TEST_F(FruitSpriteTest, FirstLandingSendsItsBasketAndPayload)
{
    ASSERT_NE(m_layout, nullptr);
    // Apart from the sign, a payload is ten times the side plus 1 for fruit, 2 for branch or 3 for
    // worm. Fruit is positive in its own basket and negative in the middle one; branch is the
    // reverse. A branch on side 2 thus gives -22 in basket_right and 22 in basket_center.
    struct Case
    {
        const char* label;
        ItemType kind;
        int side;
        float rotation;
        const char* basket; // null: bounces off
        int payload;
    } cases[] = {
        {"fruit own, side 2", ItemTypeFruit, 2, 12.0f, "basket_right", 21},
        {"fruit own, side 1", ItemTypeFruit, 1, -12.0f, "basket_left", 11},
        {"fruit middle", ItemTypeFruit, 1, 12.0f, "basket_center", -11},
        {"branch own, side 2", ItemTypeBranch, 2, 12.0f, "basket_right", -22},
        {"branch middle", ItemTypeBranch, 2, -12.0f, "basket_center", 22},
        {"worm own", ItemTypeWorm, 1, -30.0f, "basket_left", -13},
        {"fruit level", ItemTypeFruit, 1, 0.0f, nullptr, 0},
        {"branch level", ItemTypeBranch, 2, 0.0f, nullptr, 0},
        {"worm level", ItemTypeWorm, 2, 0.0f, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_payloads.clear();
        // Both boards go back to level first, because the previous case may have tipped the other
        // one.
        board(1)->setRotation(0.0f);
        board(2)->setRotation(0.0f);
        board(c.side)->setRotation(c.rotation);
        FruitSprite* item = drop(c.kind, c.side);
        ASSERT_NE(item, nullptr);
        // The item leaves its parent when its flight ends. This reference keeps it alive so its
        // position and parent can still be read.
        engine::RefGuard keep(item);
        m_engine.step();
        EXPECT_EQ(item->getBounceCount(), 1);
        m_engine.stepSeconds(1.2f);
        EXPECT_EQ(item->getParent(), nullptr);
        if (!c.basket)
        {
            EXPECT_TRUE(m_payloads.empty());
            // An item that bounced off a level board sends nothing and finishes below the screen's
            // bottom edge.
            EXPECT_FLOAT_EQ(item->getPositionY(), -100.0f);
            continue;
        }
        ASSERT_EQ(m_payloads.size(), 1u);
        EXPECT_EQ(m_payloads[0], c.payload);
        // The basket's world position is shifted by the item's own screen offset, so the expected
        // point depends on the item as well as on the layout.
        const engine::Vec2 basket = layoutPosition(c.basket) - item->getScreenOffset();
        EXPECT_NEAR(item->getPositionX(), basket.x, 0.5f);
        EXPECT_NEAR(item->getPositionY(), basket.y, 0.5f);
    }
}

TEST_F(FruitSpriteTest, ThrownWormLandsOnTheOtherBoard)
{
    ASSERT_NE(m_layout, nullptr);
    struct Case
    {
        const char* label;
        float otherRotation;
        std::vector<int> payloads;
    } cases[] = {
        {"other board tipped to the middle", -30.0f, {23}},
        {"other board tipped outward", 30.0f, {-23}},
        {"other board level", 0.0f, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_payloads.clear();
        // Board 1 at 30 is tipped to the middle, which throws a worm across instead of sending it
        // to a basket. The tilt of board 2 then decides: -30 is Middle there and gives 23, 30 is
        // Own and gives -23. The tens digit is now the side landed on.
        board(1)->setRotation(30.0f);
        board(2)->setRotation(c.otherRotation);
        FruitSprite* worm = drop(ItemTypeWorm, 1);
        ASSERT_NE(worm, nullptr);
        engine::RefGuard keep(worm);
        m_engine.step();
        EXPECT_TRUE(worm->isThrown());
        m_engine.stepSeconds(3.0f);
        // One bounce on each board. The level case counts its second bounce too, although it sends
        // no payload.
        EXPECT_EQ(worm->getBounceCount(), 2);
        EXPECT_EQ(m_payloads, c.payloads);
        EXPECT_EQ(worm->getParent(), nullptr);
    }
}

TEST_F(FruitSpriteTest, WormNotThrownNeverLandsOnTheOtherBoard)
{
    ASSERT_NE(m_layout, nullptr);
    // The other board lies across each worm's path: the jump to its own basket, and the bounce-off.
    struct Case
    {
        const char* label;
        float rotation;
        engine::Vec2 otherBoard;
        int payloads;
    } cases[] = {
        {"to its own basket", -30.0f, engine::Vec2(265.0f, 200.0f), 1},
        {"bounced off a level board", 0.0f, engine::Vec2(520.0f, 120.0f), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_payloads.clear();
        board(1)->setRotation(c.rotation);
        // Tipped to the middle, this board would add a second bounce and a payload of 23 if the
        // worm wrongly landed on it, so a false contact shows up in the checks below.
        board(2)->setRotation(-30.0f);
        // Actions are stopped before the move so that none still running can carry the board out
        // of the worm's path.
        board(2)->stopAllActions();
        board(2)->setPosition(c.otherBoard);
        FruitSprite* worm = drop(ItemTypeWorm, 1);
        ASSERT_NE(worm, nullptr);
        engine::RefGuard keep(worm);
        m_engine.stepSeconds(1.5f);
        EXPECT_FALSE(worm->isThrown());
        EXPECT_EQ(worm->getBounceCount(), 1);
        EXPECT_EQ(static_cast<int>(m_payloads.size()), c.payloads);
    }
}

TEST_F(FruitSpriteTest, CornerGapKeepsFallingUntilTheBoxesTouch)
{
    ASSERT_NE(m_layout, nullptr);
    VKSprite* left = board(1);
    left->setRotation(0.0f);
    // A 70 x 70 item turned 45 degrees beyond the board's left end: its rectangle reaches over the board's
    // top-left corner, its box stays 10 away.
    const engine::Rect end = left->getContentRectInWorld();
    FruitSprite* item = drop(ItemTypeFruit, 1, engine::Vec2(end.getMinX() - 30.0f, end.getMaxY() + 30.0f));
    ASSERT_NE(item, nullptr);
    item->setRotation(45.0f);
    engine::RefGuard keep(item);
    m_engine.step(5);
    // This confirms the setup: the upright rectangles do intersect, so the zero bounce count below
    // shows that they alone do not make a landing.
    EXPECT_TRUE(item->getContentRectInWorld().intersectsRect(end));
    EXPECT_EQ(item->getBounceCount(), 0);
    // 15 right and 15 down is about 21 along the diagonal towards the corner, enough to close the
    // gap between the turned box and the board.
    item->setPosition(item->getPosition() + engine::Vec2(15.0f, -15.0f));
    m_engine.step();
    EXPECT_EQ(item->getBounceCount(), 1);
}

TEST_F(FruitSpriteTest, LandingOnTheComputersBoardMayReleaseItsArrows)
{
    ASSERT_NE(m_layout, nullptr);
    struct Case
    {
        const char* label;
        int boardSide;
        int computerSide;
        bool releases;
    } cases[] = {
        {"computer's board", 1, 1, true},
        {"player's board", 2, 1, false},
        {"two players", 1, 0, false},
    };
    // The generator is seeded again for each case, so all three start from the same random
    // sequence and a missing release comes from the sides, not from a low draw. A computer side of
    // 0 matches neither board.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // randomInt(50, 100) draws above 50 with this seed.
        engine::Random::seedEngine(7);
        int released = 0;
        FruitSprite* item = drop(ItemTypeFruit, c.boardSide);
        ASSERT_NE(item, nullptr);
        item->setComputerSide(c.computerSide, [&released]() { ++released; });
        m_engine.step();
        EXPECT_EQ(released, c.releases ? 1 : 0);
        // The callback holds `released` by reference, so the item gets time to finish its flight
        // before that variable goes out of scope.
        m_engine.stepSeconds(1.2f);
    }
}

TEST_F(FruitSpriteTest, WormCarriesItsSkeletonAndPicturesFollowTheKind)
{
    FruitData worm{ItemTypeWorm, 1.0f, false};
    FruitSprite* item = FruitSprite::create(worm);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->getWorm(), nullptr);
    EXPECT_EQ(item->getWorm()->getParent(), item);
    EXPECT_EQ(item->getSpriteFileName(), "game/p010_catchfruit/worm.png");
    FruitData fruit{ItemTypeFruit, 1.0f, false};
    FruitSprite* apple = FruitSprite::create(fruit);
    ASSERT_NE(apple, nullptr);
    EXPECT_EQ(apple->getWorm(), nullptr);
    // rfind with position 0 tests for a prefix; what follows "fruit" in the name is left open.
    EXPECT_EQ(apple->getSpriteFileName().rfind("game/p010_catchfruit/fruit/fruit", 0), 0u);
}

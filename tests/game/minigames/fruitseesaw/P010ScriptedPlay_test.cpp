// Whole games played by touch on the virtual clock: from a running scene through the loading scene, the
// intro, the tutorial and 60 s of play to the finish popup, and back to the main map.
#include "game/minigames/fruitseesaw/P010.h"

#include "P010TestSupport.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKLayer.h"
#include "game/core/Loading.h"
#include "game/core/P021.h"
#include "game/core/Velli.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/RenderTexture.h"

#include <cmath>

namespace
{

class P010ScriptedPlay : public P010Test
{
protected:
    P010ScriptedPlay() { minigametest::ensureMainMap(); }

    // From a plain running scene through the loading scene into the game, until the mode buttons answer.
    P010* enterFromTheMainMap()
    {
        m_scene = enterThroughLoading<P010>(GameNumberFruitSeesaw, [this](P010* shown) {
            m_scene = shown;
            VKBase* button = VKBase::convertToVKBase(node("onePlayBtn"));
            return button && button->isEnabled();
        });
        return m_scene;
    }
    // The own item that will land next: the lowest one still falling onto the side's board.
    FruitSprite* nextOwnItem(int side) const
    {
        FruitSprite* lowest = nullptr;
        engine::Node* seesaw = node(side == 1 ? "Seesaw1" : "Seesaw2");
        for (engine::Node* child : m_scene->getSceneLayout()->getChildren())
        {
            auto* item = dynamic_cast<FruitSprite*>(child);
            if (!item || item->getBounceCount() != 0 || std::fabs(item->getPositionX() - seesaw->getPositionX()) > 1.0f)
                continue;
            if (!lowest || item->getPositionY() < lowest->getPositionY())
                lowest = item;
        }
        return lowest;
    }
    // Side 1's policy: hold the outer arrow under a fruit, the middle one under a branch, nothing for a worm;
    // let go once it has landed.
    void playSideOneUntilTimeUp()
    {
        engine::WeakPtr<FruitSprite> held;
        bool isHolding = false;
        engine::Vec2 at;
        while (!m_scene->isGameOver())
        {
            if (isHolding && (!held.get() || held.get()->getBounceCount() != 0))
            {
                m_engine.touchEnded(0, at);
                isHolding = false;
            }
            FruitSprite* next = isHolding ? nullptr : nextOwnItem(1);
            if (next && next->getKind() != ItemTypeWorm)
            {
                at = hitCentre(1, next->getKind() == ItemTypeFruit ? 1 : 2);
                m_engine.touchBegan(0, at);
                held = next;
                isHolding = true;
            }
            m_engine.step();
        }
        if (isHolding)
            m_engine.touchEnded(0, at);
    }
    // Through "Finish", the lights and the 4 s wait to the finish popup; its stars.
    int finishPopupStars() { return MiniGameSceneTest::finishPopupStars(7.0f); }
    void pressFor(int side, int direction, float seconds)
    {
        const engine::Vec2 at = hitCentre(side, direction);
        m_engine.touchBegan(0, at);
        m_engine.stepSeconds(seconds);
        m_engine.touchEnded(0, at);
        m_engine.step();
    }
};

} // namespace

TEST_F(P010ScriptedPlay, FirstOnePlayerGameRunsTheTutorialThenPlaysToAWin)
{
    GameManager::getInstance()->setIsfirstPlayP010(true);
    P010* scene = enterFromTheMainMap();
    ASSERT_NE(scene, nullptr);

    tapNode("change");
    m_engine.stepSeconds(0.6f);
    EXPECT_EQ(scene->getPlayerSide(), 1);
    EXPECT_EQ(scene->getVelli()->getParent(), node("introNpc1"));
    choose("onePlayBtn");
    EXPECT_EQ(countAnalytics("p010player,1 player"), 1);
    EXPECT_FALSE(scene->getArrow(2, 1)->isVisible());
    EXPECT_FALSE(scene->getArrow(2, 2)->isVisible());
    EXPECT_TRUE(scene->isTutorial());
    EXPECT_FALSE(GameManager::getInstance()->getIsfirstPlayP010());

    // The fruit: the game pauses with the item in the air, and only the target arrow answers.
    ASSERT_TRUE(stepUntil([scene]() { return scene->isPaused(); }, 3.0f));
    EXPECT_EQ(scene->getTutorialStep(), ItemTypeFruit);
    FruitSprite* fruit = nextOwnItem(1);
    ASSERT_NE(fruit, nullptr);
    const float hanging = fruit->getPositionY();
    EXPECT_GT(hanging, 300.0f);
    EXPECT_TRUE(scene->getOverlay() == nullptr || scene->getOverlay()->isVisible());
    pressFor(1, 2, 0.1f);
    m_engine.stepSeconds(0.5f);
    EXPECT_TRUE(scene->isPaused());
    EXPECT_EQ(scene->getBoardState(1), P010::BoardReleased);
    EXPECT_FLOAT_EQ(fruit->getPositionY(), hanging);
    pressFor(1, 1, 0.5f);
    EXPECT_FALSE(scene->isPaused());
    ASSERT_TRUE(stepUntil([scene]() { return scene->getScore(1) == 1; }, 2.0f));

    // The branch.
    ASSERT_TRUE(stepUntil([scene]() { return scene->isPaused(); }, 3.0f));
    EXPECT_EQ(scene->getTutorialStep(), ItemTypeBranch);
    pressFor(1, 2, 0.5f);
    ASSERT_TRUE(stepUntil([scene]() { return scene->getScore(1) == 2; }, 2.0f));

    // The worm, thrown over; the demonstration tips the computer's board to the middle.
    ASSERT_TRUE(stepUntil([scene]() { return scene->isPaused(); }, 4.0f));
    EXPECT_EQ(scene->getTutorialStep(), ItemTypeWorm);
    pressFor(1, 2, 0.6f);
    ASSERT_TRUE(stepUntil([scene]() { return scene->getBoardState(2) == P010::BoardArrow1Held; }, 1.0f));
    ASSERT_TRUE(stepUntil([scene]() { return scene->getScore(2) == 1; }, 2.0f));
    ASSERT_TRUE(stepUntil([scene]() { return scene->isLastVoicePlaying(); }, 2.0f));
    EXPECT_FALSE(scene->isStarted());

    // A press during the last voice is refused, stops it and starts one countdown; later presses tip.
    m_engine.stepSeconds(0.5f);
    pressFor(1, 1, 0.05f);
    EXPECT_FALSE(scene->isLastVoicePlaying());
    EXPECT_EQ(scene->getBoardState(1), P010::BoardReleased);
    m_engine.stepSeconds(0.5f);
    pressFor(1, 1, 0.05f);
    EXPECT_NE(scene->getBoardState(1), P010::BoardReleased);
    ASSERT_TRUE(stepUntil([scene]() { return scene->isStarted(); }, 4.0f));
    EXPECT_EQ(scene->getQueue(1).size(), 24u);
    EXPECT_EQ(scene->getQueue(2).size(), 24u);
    m_engine.stepSeconds(4.0f);
    EXPECT_LE(scene->getQueue(1).size(), 23u);
    EXPECT_GE(scene->getQueue(1).size(), 21u);

    playSideOneUntilTimeUp();
    EXPECT_TRUE(Common::sound.isPlaying("P010:sfx_11"));
    EXPECT_FALSE(scene->getBackButton()->isEnabled());
    EXPECT_GE(scene->getScore(1), 20);
    const int player = scene->getScore(1);
    const int computer = scene->getScore(2);
    ASSERT_GT(player, computer);
    EXPECT_EQ(finishPopupStars(), 3);
    EXPECT_EQ(countAnalytics("p010,win_" + std::to_string(player)), 1);

    // The popup's button takes the result back to the main map.
    leaveThroughPopup();
    EXPECT_EQ(GameManager::getInstance()->lastFinishedGame, GameNumberFruitSeesaw);
}

TEST_F(P010ScriptedPlay, IdleOnePlayerGameEndsWithTwoHearts)
{
    P010* scene = enterFromTheMainMap();
    ASSERT_NE(scene, nullptr);
    choose("onePlayBtn");
    EXPECT_FALSE(scene->isTutorial());
    ASSERT_TRUE(stepUntil([scene]() { return scene->isStarted(); }, 5.0f));
    ASSERT_TRUE(stepUntil([scene]() { return scene->isGameOver(); }, 61.0f));
    EXPECT_EQ(scene->getScore(2), 0);
    EXPECT_EQ(finishPopupStars(), 2);
    EXPECT_EQ(countAnalytics("p010,lose_0") + countAnalytics("p010,draw_0"), 1);
}

TEST_F(P010ScriptedPlay, TwoPlayerGameHoldsBothBoardsAndGivesThreeHearts)
{
    GameManager::getInstance()->setIsfirstPlayP010(true);
    P010* scene = enterFromTheMainMap();
    ASSERT_NE(scene, nullptr);
    choose("twoPlayBtn");
    EXPECT_EQ(countAnalytics("p010player,2 player"), 1);
    EXPECT_FALSE(scene->isTutorial());
    ASSERT_TRUE(stepUntil([scene]() { return scene->isStarted(); }, 5.0f));
    const P010Test::TestEngineFingers fingers = {{0, hitCentre(1, 1)}, {1, hitCentre(2, 2)}};
    m_engine.touchesBegan(fingers);
    m_engine.stepSeconds(5.0f);
    EXPECT_FLOAT_EQ(scene->getBoard(1)->getRotation(), -30.0f);
    EXPECT_FLOAT_EQ(scene->getBoard(2)->getRotation(), 30.0f);
    m_engine.touchesEnded(fingers);
    ASSERT_TRUE(stepUntil([scene]() { return scene->isGameOver(); }, 61.0f));
    EXPECT_EQ(finishPopupStars(), 3);
    EXPECT_EQ(countAnalyticsStarting("p010,"), 0);
    EXPECT_TRUE(GameManager::getInstance()->getIsfirstPlayP010());
}

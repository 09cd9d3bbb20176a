// The main road of the game played by touch: the home scene's start button, the main map, a walk across the
// river to a building, its game finished with three hearts through the finish popup, and the hearts back on
// the map raising the level.
#include "MainMapTestSupport.h"

#include "framework/dialog/QJToolbar.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKBase.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/Loading.h"
#include "game/core/P021.h"
#include "game/core/PBase.h"
#include "game/core/PLoader.h"
#include "game/core/Velli.h"
#include "game/mainmap/HallModel.h"
#include "game/mainmap/HallVelli.h"
#include "game/mainmap/ModelBase.h"
#include "game/mainmap/ModelManager.h"
#include "game/mainmap/P031.h"
#include "game/mainmap/P101.h"
#include "game/mainmap/P201.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace
{

// The hide-and-seek game lives in a library above this one: a plain scene under its number stands in.
class RoadGame : public PBase
{
public:
    static engine::Node* createSceneNode(void* data)
    {
        auto* scene = new RoadGame();
        scene->setUserData(data);
        return engine::autoreleaseIfInitialised(scene, scene->init());
    }
    GameNumber getGameNumber() const override { return GameNumber(7); }
};

const PLoader g_hideAndSeek(GameNumber(7), RoadGame::createSceneNode, nullptr);

class MainRoadTest : public MainMapSceneTest
{
protected:
    // Until the switch has ended, then a second more.
    void finishSwitchAndSettle()
    {
        finishSwitch();
        ASSERT_FALSE(Loading::s_isLoading);
        m_engine.stepSeconds(1.0f);
    }

    void tapNode(engine::Node* node) { m_engine.tap(node->convertToWorldSpaceAR(engine::Vec2::ZERO)); }
};

} // namespace

TEST_F(MainRoadTest, HomeToABuildingAcrossTheRiverAndBackWithHearts)
{
    engine::KeyValueStore::getInstance().setIntegerForKey("gameLevel", 1);
    GameManager::getInstance()->setHeartNum(14);

    auto* homeLayer = static_cast<P201*>(P201::createSceneNode(nullptr));
    engine::Scene* homeScene = engine::Scene::create();
    homeScene->addChild(homeLayer);
    m_engine.runScene(homeScene);
    m_engine.stepSeconds(1.5f);
    tapNode(homeLayer->getSceneLayout()->getSubNode("start"));
    ASSERT_TRUE(Loading::s_isLoading);
    finishSwitchAndSettle();

    P101* map = shown<P101>();
    ASSERT_NE(map, nullptr);
    // The first visit pans across the map before it takes taps.
    m_engine.stepSeconds(P101::kIntroPanSeconds);
    ASSERT_TRUE(map->getSceneLayout()->isEnabled());

    // The hide-and-seek building stands on the far bank, at the top right of the first view.
    engine::Node* building = map->getSceneLayout()->getSubNode("building_hide");
    ASSERT_NE(building, nullptr);
    m_engine.tap(building->convertToWorldSpace(engine::Vec2(-30, 40)));
    ASSERT_EQ(map->getSelectedBuilding(), building);
    HallVelli* velli = map->getVelli();
    bool hasFloated = false;
    for (int frame = 0; frame < 60 * 60 && !Loading::s_isLoading; ++frame)
    {
        m_engine.step();
        hasFloated = hasFloated || velli->isInRiver();
    }
    EXPECT_TRUE(hasFloated) << "she crossed by boat";
    ASSERT_TRUE(Loading::s_isLoading);
    finishSwitchAndSettle();

    RoadGame* game = shown<RoadGame>();
    ASSERT_NE(game, nullptr);
    game->finishGame(3);
    m_engine.stepSeconds(3.0f);
    P021* popup = shown<P021>();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->getLayout(), nullptr);
    tapNode(popup->getLayout()->getSubNode("ok"));
    // The popup closes, then the switch back starts: step until it starts.
    for (int frame = 0; frame < 600 && !Loading::s_isLoading; ++frame)
        m_engine.step();
    ASSERT_TRUE(Loading::s_isLoading);
    finishSwitchAndSettle();

    map = shown<P101>();
    ASSERT_NE(map, nullptr);
    // Stored at once: 14 + 3 reaches level 2's 15 with 2 to spare.
    EXPECT_EQ(GameManager::getInstance()->getGameLevel(), 2);
    EXPECT_EQ(GameManager::getInstance()->getHeartNum(), 2);
    EXPECT_EQ(GameManager::getInstance()->lastFinishedGame, GameNumberMainMap);
    EXPECT_EQ(map->getShownLevel(), 1) << "the bar catches up when the hearts land";
    m_engine.stepSeconds(2.0f);
    EXPECT_EQ(map->getShownLevel(), 2);
    ASSERT_NE(map->getLevelUpPopup(), nullptr);
    EXPECT_TRUE(map->getLevelUpPopup()->getSubNode("car2")->isVisible());
}

TEST_F(MainRoadTest, CostumeBuildingDressesVelliAndAFriendForTheMap)
{
    GameManager::getInstance()->setIsfirstInHall(false);
    Loading::gotoScene(GameNumberMainMap, nullptr);
    finishSwitchAndSettle();
    P101* map = shown<P101>();
    ASSERT_NE(map, nullptr);

    // The costume building lies right of the first view: drag the map slowly to the left.
    const engine::Vec2 from(900, 720);
    m_engine.touchBegan(1, from);
    for (int i = 1; i <= 30; ++i)
    {
        m_engine.step();
        m_engine.touchMoved(1, from - engine::Vec2(15.0f * i, 0));
    }
    m_engine.touchEnded(1, from - engine::Vec2(450, 0));
    m_engine.stepSeconds(0.6f);
    engine::Node* building = map->getSceneLayout()->getSubNode("building_costume");
    ASSERT_NE(building, nullptr);
    m_engine.tap(building->convertToWorldSpace(engine::Vec2(-30, 40)));
    ASSERT_EQ(map->getSelectedBuilding(), building);
    for (int frame = 0; frame < 60 * 60 && !Loading::s_isLoading; ++frame)
        m_engine.step();
    ASSERT_TRUE(Loading::s_isLoading);
    finishSwitchAndSettle();

    P031* costume = shown<P031>();
    ASSERT_NE(costume, nullptr);
    engine::Node* random = costume->getSceneLayout()->getSubNode("random");
    ASSERT_NE(random, nullptr);
    tapNode(random);
    m_engine.stepSeconds(1.0f);
    const int velliCloth = costume->getVelli()->getItemSelect("cloth");
    tapNode(costume->getSceneLayout()->getSubNode("head_wolf"));
    m_engine.stepSeconds(2.0f);
    ASSERT_EQ(costume->getCharacter(), ModelNameWolf);
    tapNode(random);
    m_engine.stepSeconds(1.0f);
    ASSERT_NE(costume->getFriend(), nullptr);
    const int wolfCloth = costume->getFriend()->getCurrentClothNo();
    costume->onBackClick();
    m_engine.step(2);
    ASSERT_TRUE(Loading::s_isLoading);
    finishSwitchAndSettle();

    map = shown<P101>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getVelli()->getItemSelect("cloth"), velliCloth);
    HallModel* wolf = nullptr;
    for (engine::Node* child : map->getMoveLayer()->getChildren())
    {
        auto* model = dynamic_cast<HallModel*>(child);
        if (model && model->getModelName() == ModelNameWolf)
            wolf = model;
    }
    ASSERT_NE(wolf, nullptr);
    EXPECT_EQ(wolf->getModel()->getCurrentClothNo(), wolfCloth);
}

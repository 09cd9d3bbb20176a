// Whole games played by touch on the virtual clock: from a running scene through the loading scene, the intro,
// the tutorial and every find to the finish popup, and back to the main map.
#include "game/minigames/hideandseek/P007.h"

#include "HideTestSupport.h"

#include "framework/nodes/VKLayer.h"
#include "game/core/Loading.h"
#include "game/core/TiledMapHelper.h"
#include "platform/nodes/TMXTiledMap.h"

#include <ostream>

namespace
{

using hidetest::findKind;

struct PlayCase
{
    const char* label;
    float windowWidth;
    // Elapsed play time to wait for before the tap that finds the last friends; 0 for none.
    float lastTapAt;
    int stars;
};

// Keeps the listed test names free of the case's bytes.
void PrintTo(const PlayCase& play, std::ostream* out)
{
    *out << play.label;
}

class HideScriptedPlay : public hidetest::HideSceneTest, public ::testing::WithParamInterface<PlayCase>
{
protected:
    HideScriptedPlay() : HideSceneTest(engine::Size(GetParam().windowWidth, 768.0f))
    {
        minigametest::ensureMainMap();
    }

    P007* enterFromTheMainMap()
    {
        m_scene = enterThroughLoading<P007>(GameNumberHideAndSeek, [](P007*) { return true; });
        return m_scene;
    }
};

TEST_P(HideScriptedPlay, FindsEveryoneAndTakesTheHeartsBackToTheMainMap)
{
    const PlayCase& play = GetParam();
    P007* scene = enterFromTheMainMap();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(playToTutorial());
    EXPECT_TRUE(hasHidden());
    ASSERT_TRUE(closeTutorial());
    findAll(play.lastTapAt);
    ASSERT_TRUE(stepUntil([scene] { return scene->isFinished(); }, 10.0f));
    EXPECT_EQ(scene->getFoundCount(), P007::kFriendCount);
    EXPECT_TRUE(scene->isScreenshotTaken());
    EXPECT_FALSE(scene->getBackButton()->isEnabled());
    EXPECT_EQ(finishPopupStars(), play.stars);

    // The popup's button takes the result back to the main map; the hide ground goes with the scene.
    P021* popup = findKind<P021>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(popup, nullptr);
    m_engine.stepSeconds(3.0f);
    engine::Node* ok = engine::TestEngine::findNode(popup, "ok");
    ASSERT_NE(ok, nullptr);
    m_engine.tap(hidetest::centreOf(ok));
    ASSERT_TRUE(stepUntil([] { return findKind<P007>(engine::Director::getInstance()->getRunningScene()) == nullptr
                                      && !Loading::s_isLoading; }, 10.0f));
    m_engine.step(2);
    EXPECT_EQ(GameManager::getInstance()->lastFinishedGame, GameNumberHideAndSeek);
    GameManager::getInstance()->createMainMap("game/p101_main/main.tmx");
    engine::TMXTiledMap* map = TiledMapHelper::getInstance()->getTmxMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize().width, 64.0f);
    GameManager::getInstance()->destroyMainMap();
}

INSTANTIATE_TEST_SUITE_P(Plays, HideScriptedPlay, ::testing::Values(
    PlayCase{"designWidthThreeHearts", 1363.0f, 0.0f, 3},
    PlayCase{"designWidthTwoHearts", 1363.0f, 150.0f, 2},
    PlayCase{"designWidthOneHeart", 1363.0f, 205.0f, 1},
    PlayCase{"wideThreeHearts", 1536.0f, 0.0f, 3}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.label); });

} // namespace

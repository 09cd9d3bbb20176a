// Whole picnics played by touch on the virtual clock, from a running scene through the loading scene to the
// finish popup and back to the main map.
#include "game/minigames/picnic/P004.h"

#include "P004TestSupport.h"

#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKLayer.h"
#include "game/core/GameManager.h"
#include "game/core/Loading.h"
#include "game/core/P021.h"

namespace
{

using minigametest::findShown;

// Each test runs once per frame size in the suite at the end; the parameter goes straight to the
// base fixture as the window.
class P004Play : public P004Test, public ::testing::WithParamInterface<engine::Size>
{
protected:
    // The main map is set up here because both tests end on it.
    P004Play() : P004Test(GetParam()) { minigametest::ensureMainMap(); }

    // From a plain running scene through the loading scene, until the cloth icons answer.
    P004* enterFromTheMainMap()
    {
        // The shown scene goes into m_scene before node() is asked for anything, as node() looks
        // names up through m_scene and answers null without it.
        m_scene = enterThroughLoading<P004>(GameNumberPicnic, [this](P004* shown) {
            m_scene = shown;
            engine::Node* icons = node("iconCloth");
            VKBase* icon = icons && !icons->getChildren().empty() ? VKBase::convertToVKBase(icons->getChildren()[0])
                                                                   : nullptr;
            return icon && icon->isEnabled() && icons->isVisible();
        });
        return m_scene;
    }
};

} // namespace

TEST_P(P004Play, LaysTheCarpetFeedsEveryoneAndFinishesWithThreeHearts)
{
    // Every voice is heard once, in order, as the steps go by.
    std::vector<std::string> voices;
    // The hook writes into a local vector by reference, so it is taken off again once the feeding
    // is over. A voice that plays for many frames is stored once, at the first frame it is heard.
    m_onFrame = [&voices]() {
        for (int n = 1; n <= 6; ++n)
        {
            const std::string key = "P004:vo_0" + std::to_string(n);
            if (Common::sound.isPlaying(key) && std::find(voices.begin(), voices.end(), key) == voices.end())
                voices.push_back(key);
        }
    };
    P004* scene = enterFromTheMainMap();
    ASSERT_NE(scene, nullptr);
    advance(10);
    layThePicnic();
    EXPECT_EQ(scene->getGameStep(), P004::kStepEating);
    for (const P004::Config& visitor : scene->getVisitors())
    {
        EXPECT_TRUE(visitor.wishShown) << visitor.seat;
        // A visitor is fed four times; with the first wish already up in the bubble, three are
        // left waiting.
        EXPECT_EQ(scene->getWishLists().at(std::to_string(visitor.seat)).size(), 3u);
    }
    int filled = 0;
    for (engine::Node* food : scene->foodPictures())
        filled += food->isVisible();
    EXPECT_EQ(filled, 12);
    EXPECT_TRUE(VKBase::convertToVKBase(scene->foodPictures().front())->isEnabled());

    feedEveryone();
    for (const P004::Config& visitor : scene->getVisitors())
        EXPECT_TRUE(visitor.finished) << visitor.seat;
    EXPECT_EQ(scene->getFinishCalls(), 1);
    // Either hidden or disabled is enough: what matters is that no touch can leave the scene once
    // it has finished.
    EXPECT_FALSE(scene->getBackButton()->isVisible() && scene->getBackButton()->isEnabled());
    m_onFrame = nullptr;
    EXPECT_EQ(voices, (std::vector<std::string>{"P004:vo_01", "P004:vo_02", "P004:vo_03", "P004:vo_04",
                          "P004:vo_05", "P004:vo_06"}));

    P021* popup = waitForPopup(4.0f);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getStars(), 3);

    leaveThroughPopup();
    EXPECT_EQ(GameManager::getInstance()->lastFinishedGame, GameNumberPicnic);
}

TEST_P(P004Play, TheBackButtonLeavesForTheMainMapWithoutAFinish)
{
    P004* scene = enterFromTheMainMap();
    ASSERT_NE(scene, nullptr);
    // Laying two steps ends with the third board up, which is why the report expected below says
    // step3.
    layUpTo(2);
    ASSERT_EQ(scene->getGameStep(), 3);
    m_engine.tap(centreOf(scene->getBackButton()));
    EXPECT_EQ(countAnalytics("p004back,step3"), 1);
    ASSERT_TRUE(stepUntil([] { return minigametest::isMainMapShown(); }, 10.0f));
    // Leaving by the button must not bring up the finish popup on the way.
    EXPECT_EQ(findShown<P021>(), nullptr);
}

// One 16:9 window and one 2:1 window, so the touch positions are tried under two layouts.
INSTANTIATE_TEST_SUITE_P(Windows, P004Play,
    ::testing::Values(engine::Size(1920.0f, 1080.0f), engine::Size(2160.0f, 1080.0f)));

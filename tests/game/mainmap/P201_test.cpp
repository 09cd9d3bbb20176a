/*
 * Runs the home scene in a test engine and checks what a player or the platform would notice:
 * toolbar buttons, sounds, animations, sent actions and the switch to the main map. A test that
 * shows the scene sets the platform answers first, then shows it, advances time in small steps and
 * reads the state from the layout, the toolbar or the recorded actions. Sound, loading, toolbar
 * and platform state is static and outlives a scene, so the fixture resets it around each test.
 * Tests that loop over stores or devices repeat the VKUtils reset for each case, because one
 * fixture serves the whole table.
 */
#include "game/mainmap/P201.h"

#include "framework/dialog/QJToolbar.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKButton.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/Loading.h"
#include "game/core/PLoader.h"
#include "game/core/Velli.h"
#include "game/mainmap/ModelBase.h"
#include "game/mainmap/P101.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Random.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/skeleton/Animation.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace
{

// The main map that the running scene shows; null when it shows another.
P101* shownMainMap()
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene)
        return nullptr;
    // Only direct children are searched, by type, so the map is found once it hangs straight under
    // the running scene and not while another scene is showing.
    for (engine::Node* child : scene->getChildren())
    {
        if (auto* map = dynamic_cast<P101*>(child))
            return map;
    }
    return nullptr;
}

} // namespace

// Holds the engine and the platform side for one test and offers helpers to show the scene, tap
// its start button and look up its parts.
class P201Test : public ::testing::Test
{
protected:
    P201Test()
    {
        VKUtils::resetForTests();
        Common::sound.reset();
        QJToolbar::s_backKeyEnabled = true;
        QJToolbar::s_keyBackClickedTime = 0;
        QJToolbar::s_keyMenuClickedTime = 0;
        // A test that ends in the middle of a scene switch would leave this flag set, and the next
        // test would take it for a switch of its own.
        Loading::s_isLoading = false;
        engine::PlatformSide::setCurrent(&m_side);
        // setPlatform does not touch this answer, so it stays as set here unless a test changes
        // it.
        m_side.setAnswer(VKUtils::kActionIsMoreGameEnabled, "0");
    }
    ~P201Test() override
    {
        Common::sound.reset();
        // The current side points at m_side, which is destroyed right after this body. Clearing it
        // first keeps the static pointer from outliving the object.
        engine::PlatformSide::setCurrent(nullptr);
        VKUtils::resetForTests();
        Loading::s_isLoading = false;
    }

    // Overwrites all three answers on each call, so a device left out becomes empty instead of
    // carrying over from the previous case. Call it before show(), as the tests do, so that the
    // scene is built with these answers.
    void setPlatform(const std::string& store, const std::string& channel, const std::string& device = "")
    {
        m_side.setAnswer(VKUtils::kActionGetPlatformStoreName, store);
        m_side.setAnswer(VKUtils::kActionGetZentorChannel, channel);
        m_side.setAnswer(VKUtils::kActionGetDeviceType, device);
    }

    // The scene as the splash shows it: a replacement without transition.
    P201* show()
    {
        // The tests use this pointer only while the scene made here is running; after a switch
        // they look up the new scene's nodes instead.
        auto* home = static_cast<P201*>(P201::createSceneNode(nullptr));
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(home);
        m_engine.runScene(scene);
        return home;
    }

    // Counts since the last clearActions(), including whatever showing the scene sent, so tests
    // either clear first or expect the running total.
    int countActions(int code) const
    {
        int count = 0;
        for (const auto& action : m_side.actions())
            count += action.code == code ? 1 : 0;
        return count;
    }
    // Tells that a sound was started, not how often. A test that needs to know about a later
    // moment resets Common::sound first, as the idle chain test does.
    static bool hasPlayed(const std::string& key) { return Common::sound.getFreeConParam(key)->audioId != -1; }
    static VKBase* start(P201* home) { return home->getSceneLayout()->getSubBase("start"); }
    // The layout holds an empty place named for the model, and the model is its first child. The
    // answer is null when the place is missing or empty, or holds another type.
    static Velli* velliOf(P201* home)
    {
        engine::Node* holder = home->getSceneLayout()->getSubNode("velli");
        return holder && holder->getChildrenCount() ? dynamic_cast<Velli*>(holder->getChildren()[0]) : nullptr;
    }
    static ModelBase* zombieOf(P201* home)
    {
        engine::Node* holder = home->getSceneLayout()->getSubNode("zombie");
        return holder && holder->getChildrenCount() ? dynamic_cast<ModelBase*>(holder->getChildren()[0]) : nullptr;
    }
    // Sends a real tap at the button's anchor point in world coordinates instead of calling the
    // handler, so a disabled button can ignore it. The cast goes sideways from VKBase to Node,
    // which needs dynamic_cast.
    void tapStart(P201* home)
    {
        VKBase* button = start(home);
        auto* node = dynamic_cast<engine::Node*>(button);
        m_engine.tap(node->convertToWorldSpaceAR(engine::Vec2::ZERO));
    }

    // Declared before m_side, so the engine is built first and destroyed last.
    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
};

TEST_F(P201Test, IsRegisteredAsTheHomeScene)
{
    const PLoader* loader = PLoader::getLoader(GameNumberHome);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->getCreateSceneSelector(), &P201::createSceneNode);
    EXPECT_EQ(loader->getAsyncLoadSceneSelector(), &P201::asyncLoadSceneResource);
}

// Takes the end of homeIn from the animation itself, so the test still holds when its length
// changes. It looks 0.05 s before the end and 0.05 s after it.
TEST_F(P201Test, StartIsEnabledOnlyAtTheLastFrameOfHomeIn)
{
    setPlatform("", "");
    P201* home = show();
    ASSERT_NE(home->getSceneLayout(), nullptr);
    ASSERT_NE(start(home), nullptr);
    const float homeIn = home->getSceneLayout()->getAnimationDuration("homeIn");
    // Guarantees that the first step below, homeIn minus 0.05 s, moves time forward and still ends
    // inside the animation.
    ASSERT_GT(homeIn, 0.1f);

    EXPECT_FALSE(start(home)->isEnabled());
    m_engine.stepSeconds(homeIn - 0.05f);
    EXPECT_FALSE(start(home)->isEnabled()) << "still in homeIn";
    tapStart(home);
    EXPECT_FALSE(Loading::s_isLoading) << "a tap before the end of homeIn switches nothing";
    EXPECT_FALSE(hasPlayed("P201:homepage2"));

    m_engine.stepSeconds(0.1f);
    EXPECT_TRUE(start(home)->isEnabled());
}

// Follows one tap from the enabled button through the loading state to the main map, for stores
// that differ in whether the tap requests an interstitial.
TEST_F(P201Test, StartSwitchesToTheMainMapWithData1)
{
    struct Case
    {
        const char* label;
        const char* store;
        bool requestsInterstitial;
    };
    const Case cases[] = {
        {"default store", "", true},
        {"GOOGLE_PLAY", "GOOGLE_PLAY", false},
        {"review", "review", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKUtils::resetForTests();
        Common::sound.reset();
        Loading::s_isLoading = false;
        // The store keeps its values between cases. The first case turns this flag to false, so
        // without setting it back the next one would seem to have made a request too.
        engine::KeyValueStore::getInstance().setBoolForKey("isFirstPlay", true);
        setPlatform(c.store, "");
        P201* home = show();
        m_engine.stepSeconds(1.0f);
        ASSERT_TRUE(start(home)->isEnabled());

        tapStart(home);
        EXPECT_TRUE(hasPlayed("P201:homepage2"));
        // A request for the play-button interstitial marks the first play as done.
        EXPECT_EQ(!engine::KeyValueStore::getInstance().getBoolForKey("isFirstPlay", true), c.requestsInterstitial);
        ASSERT_TRUE(Loading::s_isLoading);
        // Polls for at most 120 steps of 0.1 s, 12 s in all, and stops as soon as the map is up.
        // If the switch fails, the test ends with a null map instead of hanging.
        for (int tenths = 0; tenths < 120 && !shownMainMap(); ++tenths)
            m_engine.stepSeconds(0.1f);
        // The map can be in the running scene before loading has finished, so another second
        // passes before the flag is checked.
        m_engine.stepSeconds(1.0f);
        P101* map = shownMainMap();
        ASSERT_NE(map, nullptr);
        // The user data is the number 1 itself stored in a pointer, not an address, so it may be
        // cast back but not dereferenced.
        EXPECT_EQ(reinterpret_cast<intptr_t>(map->getUserData()), 1);
        EXPECT_FALSE(Loading::s_isLoading);
    }
}

TEST_F(P201Test, ToolbarButtonsFollowTheStoreAndTheChannel)
{
    struct Case
    {
        const char* label;
        const char* store;
        const char* channel;
        bool forParents;
        bool info;
        bool channelButton;
    };
    // Store and channel act independently. In the last row the review store removes the parents
    // and info buttons while the OPPO channel still adds its own, which gives false, false, true.
    const Case cases[] = {
        {"default", "", "", true, true, false},
        {"GOOGLE_PLAY", "GOOGLE_PLAY", "", true, true, false},
        {"review", "review", "", false, false, false},
        {"China_Telecom", "China_Telecom", "", false, false, false},
        {"Huawei_Store", "Huawei_Store", "", true, false, false},
        {"Huawei_InTouch", "Huawei_InTouch", "", true, false, false},
        {"channel OPPO", "", "OPPO", true, false, true},
        {"channel XIAOMI", "", "XIAOMI", true, false, false},
        // The store's names mean nothing as a channel, and the channel's nothing as a store.
        {"channel review", "", "review", true, true, false},
        {"store OPPO", "OPPO", "", true, true, false},
        {"review with OPPO", "review", "OPPO", false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKUtils::resetForTests();
        setPlatform(c.store, c.channel);
        P201* home = show();
        QJToolbar* toolbar = home->getToolbar();
        ASSERT_NE(toolbar, nullptr);
        EXPECT_EQ(toolbar->getParent(), home);
        EXPECT_EQ(toolbar->getLocalZOrder(), P201::kToolbarZOrder);
        EXPECT_EQ(toolbar->getButtonByTag(P201::kForParentsTag) != nullptr, c.forParents);
        EXPECT_EQ(toolbar->getButtonByTag(P201::kInfoTag) != nullptr, c.info);
        EXPECT_NE(toolbar->getButtonByTag(P201::kMusicTag), nullptr);
        EXPECT_EQ(toolbar->getButtonByTag(P201::kChannelTag) != nullptr, c.channelButton);
        // The notice is in the layout for each of these cases; only its visibility depends on the
        // store, so a missing node is a failure and not a hidden notice.
        engine::Node* notice = home->getSceneLayout()->getSubNode("HealthNotice");
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->isVisible(), std::string(c.store) == "review");
    }
}

// Checks the resting places, the waiting places 100 units outside them and the timing of the
// slide, on two devices that differ only in where the music button rests.
TEST_F(P201Test, ButtonsWaitOffTheirPlacesAndSlideBackAfterTheTransition)
{
    struct Case
    {
        const char* label;
        const char* device;
        engine::Vec2 musicFromRight;
    };
    const Case cases[] = {
        {"small screen", "iPhone8", engine::Vec2(160.0f, 20.0f)},
        {"other screen", "Android_Tablet", engine::Vec2(115.0f, 25.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKUtils::resetForTests();
        setPlatform("", "", c.device);
        P201* home = show();
        QJToolbar* toolbar = home->getToolbar();
        const engine::Vec2 origin = home->getDesignOrigin();
        const engine::Size design = home->getDesignSize();
        VKButton* parents = toolbar->getButtonByTag(P201::kForParentsTag);
        VKButton* info = toolbar->getButtonByTag(P201::kInfoTag);
        VKButton* music = toolbar->getButtonByTag(P201::kMusicTag);
        ASSERT_TRUE(parents && info && music);
        // The anchors checked below put the matching corner of each button on its place. The
        // parents button is held by its top left corner, so its edges end up 20 units from the
        // left and top of the design area.
        const engine::Vec2 parentsPlace(origin.x + 20.0f, origin.y + design.height - 20.0f);
        const engine::Vec2 infoPlace(origin.x + 20.0f, origin.y + 20.0f);
        const engine::Vec2 musicPlace(origin.x + design.width - c.musicFromRight.x, origin.y + c.musicFromRight.y);
        EXPECT_EQ(parents->getAnchorPoint(), engine::Vec2(0, 1));
        EXPECT_EQ(info->getAnchorPoint(), engine::Vec2(0, 0));
        EXPECT_EQ(music->getAnchorPoint(), engine::Vec2(1, 0));
        // The music button shows the scene's own on picture, not its blank stand-in.
        EXPECT_EQ(music->getSpriteFileName(), "button/uiButton015.png");
        // ...at that picture's size, not the stand-in's.
        EXPECT_EQ(music->getContentSize(), engine::Size(72.0f, 72.0f));

        // Shown on the first frame: the buttons are still off their places.
        EXPECT_EQ(parents->getPosition(), parentsPlace + engine::Vec2(0.0f, 100.0f));
        // The bottom buttons wait below their places, while the top one waits above, so each comes
        // in from its nearest edge.
        EXPECT_EQ(info->getPosition(), infoPlace - engine::Vec2(0.0f, 100.0f));
        EXPECT_EQ(music->getPosition(), musicPlace - engine::Vec2(0.0f, 100.0f));
        // The steps add up to 0.25 s, 0.40 s and 0.55 s. The first is before the slide, the second
        // within it and the third after it, so the slide must be over by 0.55 s.
        m_engine.stepSeconds(0.25f);
        EXPECT_EQ(info->getPosition(), infoPlace - engine::Vec2(0.0f, 100.0f)) << "not before 0.3 s";
        m_engine.stepSeconds(0.15f);
        EXPECT_GT(info->getPosition().y, infoPlace.y - 100.0f) << "sliding";
        EXPECT_LT(info->getPosition().y, infoPlace.y);
        m_engine.stepSeconds(0.15f);
        // The comparison is exact, so the slide has to finish on the place itself and not merely
        // close to it.
        EXPECT_EQ(parents->getPosition(), parentsPlace);
        EXPECT_EQ(info->getPosition(), infoPlace);
        EXPECT_EQ(music->getPosition(), musicPlace);
        EXPECT_TRUE(parents->isVisible());
    }
}

TEST_F(P201Test, ChannelButtonSendsItsActionAndOtherTagsDoNothing)
{
    setPlatform("", "OPPO");
    P201* home = show();
    // Showing the scene can send actions of its own; clearing them leaves only those caused by the
    // clicks.
    m_side.clearActions();
    // The handler is called directly, which skips touch handling and lets the test pass senders
    // that no tap could produce.
    home->onToolbarClick(home->getToolbar()->getButtonByTag(P201::kChannelTag), nullptr);
    EXPECT_EQ(countActions(VKUtils::kActionChannelButton), 1);
    home->onToolbarClick(home->getToolbar()->getButtonByTag(P201::kForParentsTag), nullptr);
    EXPECT_EQ(countActions(VKUtils::kActionShowForParentDialog), 1);
    EXPECT_TRUE(hasPlayed("Common:button"));
    const size_t before = m_side.actions().size();
    // Neither a null sender nor a layout that is not a toolbar button may send anything, so the
    // total number of actions is compared and not one code.
    home->onToolbarClick(nullptr, nullptr);
    home->onToolbarClick(home->getSceneLayout(), nullptr);
    EXPECT_EQ(m_side.actions().size(), before);
}

TEST_F(P201Test, ShownWithItsSoundAndMoreGamesButtonWhichGoesWhenTheSceneLeaves)
{
    setPlatform("", "");
    show();
    EXPECT_TRUE(hasPlayed("P201:homepage1"));
    // The counts are running totals: one request when shown, then a second once the buttons have
    // started to slide at about 0.3 s.
    EXPECT_EQ(countActions(VKUtils::kActionShowMoreGameButton), 1);
    m_engine.stepSeconds(0.5f);
    EXPECT_EQ(countActions(VKUtils::kActionShowMoreGameButton), 2) << "shown again with the slide";
    EXPECT_EQ(countActions(VKUtils::kActionHideMoreGameButton), 0);

    // Replacing the running scene makes the home scene leave, and two steps let the engine carry
    // out the change before the hide action is counted.
    m_engine.runScene(engine::Scene::create());
    m_engine.step(2);
    EXPECT_EQ(countActions(VKUtils::kActionHideMoreGameButton), 1);
}

TEST_F(P201Test, BackKeySendsTheQuitAction)
{
    setPlatform("", "");
    show();
    m_side.clearActions();
    // The action is expected on release of the key. The fixture has enabled the back key and
    // cleared its last click time, so an earlier test's press has no influence.
    m_engine.releaseKey(engine::KeyCode::Back);
    EXPECT_EQ(countActions(VKUtils::kActionQuit), 1);
    EXPECT_FALSE(Loading::s_isLoading);
}

TEST_F(P201Test, LogoEntersThenIdlesLooped)
{
    setPlatform("", "");
    P201* home = show();
    VKSkeletonAnimation* logo = home->getSceneLayout()->getSubSkeleton("logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getPlayingAnimationName(0), "aniIn");
    // Waits for the whole entrance plus 0.05 s, so the completion has been handled and the looped
    // idle has taken over.
    m_engine.stepSeconds(logo->getAnimation("aniIn")->getDuration() + 0.05f);
    EXPECT_EQ(logo->getPlayingAnimationName(0), "aniIdle");
    EXPECT_TRUE(logo->isAnimationLoop(0));
}

// The idle chain draws from the engine's generator at each completion. Each case picks a seed whose first
// draws fall on the side it tests, and reseeds before every frame, so the completing frame draws those.
TEST_F(P201Test, IdleChainPicksIdleOrHappyByTheDraws)
{
    // The predicate receives the first two draws, each from 1 to 100. The seed search below looks
    // for a pair that satisfies it.
    struct Case
    {
        const char* label;
        std::function<bool(int, int)> draws;
        const char* next;
        bool velliCheers;
    };
    // The cases sit on the edges of two thresholds: a first draw from 76 up picks the happy turn,
    // and then a second draw from 71 up adds Velli's cheer. Draws of 80 and 71 give aniHappy with
    // the sound, while 80 and 70 give it without.
    const Case cases[] = {
        {"first draw 75 or below", [](int first, int) { return first < 76; }, "aniIdle", false},
        {"first draw exactly 76, quiet", [](int first, int second) { return first == 76 && second <= 70; },
         "aniHappy", false},
        {"happy, second draw exactly 70", [](int first, int second) { return first >= 76 && second == 70; },
         "aniHappy", false},
        {"happy, second draw exactly 71", [](int first, int second) { return first >= 76 && second == 71; },
         "aniHappy", true},
    };
    for (const Case& c : cases)
    {
        for (bool onVelli : {true, false})
        {
            SCOPED_TRACE(std::string(c.label) + (onVelli ? " (Velli)" : " (zombie)"));
            // Tries seeds from 0 upwards until the pair fits. The narrowest cases need one exact
            // value together with a range, so several hundred seeds may be tried.
            uint32_t seed = 0;
            for (;; ++seed)
            {
                engine::Random::seedEngine(seed);
                const int first = engine::Random::randomInt(1, 100);
                const int second = engine::Random::randomInt(1, 100);
                if (c.draws(first, second))
                    break;
            }
            setPlatform("", "");
            P201* home = show();
            Velli* velli = velliOf(home);
            ModelBase* zombie = zombieOf(home);
            ASSERT_TRUE(velli && velli->velliSkeleton && zombie);
            VKSkeletonAnimation* tested = onVelli ? static_cast<VKSkeletonAnimation*>(velli->velliSkeleton) : zombie;
            VKSkeletonAnimation* other = onVelli ? static_cast<VKSkeletonAnimation*>(zombie) : velli->velliSkeleton;
            // A frozen model cannot complete its animation. Otherwise both could complete in the
            // same frame, and the other one might use up the draws meant for the tested one.
            other->setTimeScale(0.0f);
            EXPECT_EQ(tested->getPlayingAnimationName(0), "aniIdle");
            ASSERT_TRUE(tested->isAnimationLoop(0));
            // Each pass through the loops reuses the same sound state, so a cheer from an earlier
            // pass would count for this one.
            Common::sound.reset();

            // The opening idle is looped and the animation picked by the draws is not, so the loop
            // flag turning false marks the frame in which the choice was made.
            for (int frame = 0; frame < 200 && tested->isAnimationLoop(0); ++frame)
            {
                engine::Random::seedEngine(seed);
                m_engine.step();
            }
            ASSERT_FALSE(tested->isAnimationLoop(0));
            EXPECT_EQ(tested->getPlayingAnimationName(0), c.next);
            // Only Velli has the cheer. The zombie goes through the same draws but must stay
            // silent even when the second one is high enough.
            EXPECT_EQ(hasPlayed("Velli:happy"), onVelli && c.velliCheers);

            // After the happy turn, the idle follows without a draw.
            if (std::string(c.next) == "aniHappy")
            {
                for (int frame = 0; frame < 200 && tested->getPlayingAnimationName(0) == "aniHappy"; ++frame)
                    m_engine.step();
                EXPECT_EQ(tested->getPlayingAnimationName(0), "aniIdle");
                // This idle is played once and not looped, which tells it apart from the opening
                // one and lets its completion carry the chain on.
                EXPECT_FALSE(tested->isAnimationLoop(0));
            }
        }
    }
}

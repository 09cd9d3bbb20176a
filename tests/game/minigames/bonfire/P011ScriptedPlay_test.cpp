// The bonfire game played by touch on the virtual clock: the fire built, the music step reached, taps on the
// guitar strip counted, and the next button finishing with the hearts of the click count.
#include "game/minigames/bonfire/P011.h"

#include "P011TestSupport.h"

#include "framework/nodes/VKLayer.h"
#include "game/core/GameManager.h"
#include "game/core/Loading.h"
#include "game/core/P021.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/minigames/bonfire/ZrNpcDance.h"

namespace
{

// Plays whole rounds through touches on the fixture's virtual clock, so results depend on stepped
// seconds and not on real time. The tests build the fire, go through the auto panel until the
// first song sounds, tap the strip, then press the next button where the finish is checked.
class P011ScriptedPlay : public P011Test
{
protected:
    // Each tap is followed by 0.3 s of stepped time, so 51 taps take 15.3 s of song.
    void tapStrip(int times)
    {
        engine::Node* strip = node("guitarline");
        for (int i = 0; i < times; ++i)
        {
            m_engine.tap(centreOf(strip));
            m_engine.stepSeconds(0.3f);
        }
    }
};

TEST_F(P011ScriptedPlay, BuildsTheFireAndReachesTheMusicStep)
{
    // False skips the intro wait, because buildFire() itself begins by stepping 2.1 s.
    ASSERT_NE(show(false), nullptr);
    buildFire();
    EXPECT_EQ(m_scene->getGameData()->getPutStoneNum(), 8);
    EXPECT_EQ(m_scene->getGameData()->getPutStickNum(), 3);
    EXPECT_EQ(m_scene->getGameData()->getFireStatus(), ZRP011EnumClass::FireThrown);
}

// One row of the click-to-hearts table: the taps made on the strip and the stars expected at the
// finish.
struct HeartsCase
{
    int taps;
    int hearts;
};

class P011ScriptedHearts : public P011ScriptedPlay, public ::testing::WithParamInterface<HeartsCase>
{
};

TEST_P(P011ScriptedHearts, TapsOnTheStripGiveTheHeartsOfTheClickCount)
{
    const HeartsCase c = GetParam();
    ASSERT_NE(show(false), nullptr);
    buildFire();
    throughAutoPanel();
    // Taps are counted from here, so the strip must already accept touches and the song must have
    // a sound id; -1 means that no song sound is running.
    ASSERT_TRUE(m_scene->isMusicTouchEnabled());
    ASSERT_NE(m_scene->getSongEffectId(), -1);
    tapStrip(c.taps);
    EXPECT_EQ(m_scene->getTotalClickCount(), c.taps);
    ASSERT_NE(m_scene->getNextButton(), nullptr);
    ASSERT_TRUE(m_scene->getNextButton()->isVisible());
    m_engine.stepSeconds(1.0f);
    tapNode(m_scene->getNextButton());
    EXPECT_EQ(step(), ZRP011EnumClass::GameStepFinished);
    EXPECT_FALSE(m_scene->getBackButton()->isEnabled());
    // The stars are read only after the finish delay has run out, with half a second to spare.
    m_engine.stepSeconds(0.5f + P011::kFinishSeconds);
    EXPECT_EQ(m_scene->getFinishStars(), c.hearts);
    EXPECT_TRUE(m_scene->hasFinishedGame());
}

INSTANTIATE_TEST_SUITE_P(ClickCounts, P011ScriptedHearts,
                         ::testing::Values(HeartsCase{51, 3}, HeartsCase{30, 2}, HeartsCase{10, 1}));

TEST_F(P011ScriptedPlay, FromTheMainMapThroughTheLoadingSceneAndBack)
{
    minigametest::ensureMainMap();
    // The predicate stores the scene in m_scene first, since the fixture's helpers work through
    // that member. It holds once the stone step is on and the stones' node rests at y 0, which
    // replaces the fixed 2.1 s wait of buildFire().
    m_scene = enterThroughLoading<P011>(GameNumberBonfire, [this](P011* shown) {
        m_scene = shown;
        return shown->getGameData()->getGameStep() == ZRP011EnumClass::GameStepStone
               && node("stone")->getPositionY() == 0.0f;
    }, 20.0f);
    ASSERT_NE(m_scene, nullptr);
    m_engine.stepSeconds(0.1f);
    buildFireFromTheStones();
    throughAutoPanel();
    tapStrip(30);
    m_engine.stepSeconds(1.0f);
    tapNode(m_scene->getNextButton());
    P021* popup = waitForPopup(5.0f);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getStars(), 2);
    leaveThroughPopup();
    EXPECT_EQ(GameManager::getInstance()->lastFinishedGame, GameNumberBonfire);
}

// Eight taps bring two friends. The cheer is checked 0.5 s after the next button and again 1.4 s
// later, so an animation that falls back to another one between the two is caught.
TEST_F(P011ScriptedPlay, EveryoneWhoCameCheersUntilThePopup)
{
    ASSERT_NE(show(false), nullptr);
    buildFire();
    throughAutoPanel();
    tapStrip(8);
    m_engine.stepSeconds(2.5f);
    tapNode(m_scene->getNextButton());
    m_engine.stepSeconds(0.5f);
    ZrNpcDance* dance = m_scene->getNpcDance();
    ASSERT_EQ(dance->getBroughtCount(), 2);
    for (int check = 0; check < 2; ++check)
    {
        SCOPED_TRACE(check);
        EXPECT_EQ(dance->getDancers()[0]->getSkeleton()->getPlayingAnimationName(0), "aniGuitarhappy");
        int cheering = 0;
        // Index 0 is the guitar player with its own animation, so the friends start at 1. Hidden
        // ones are skipped, and the visible ones must match the brought count of 2.
        for (size_t i = 1; i < dance->getDancers().size(); ++i)
        {
            VKSkeletonAnimation* friendSkeleton = dance->getDancers()[i]->getSkeleton();
            if (!friendSkeleton->isVisible())
                continue;
            ++cheering;
            EXPECT_EQ(friendSkeleton->getPlayingAnimationName(0), "aniHappy");
        }
        EXPECT_EQ(cheering, 2);
        m_engine.stepSeconds(1.4f);
    }
}

TEST_F(P011ScriptedPlay, FiftyOneClicksBringEveryFriendAndTheLargestFire)
{
    ASSERT_NE(show(false), nullptr);
    buildFire();
    throughAutoPanel();
    tapStrip(51);
    ZrNpcDance* dance = m_scene->getNpcDance();
    ASSERT_NE(dance, nullptr);
    EXPECT_EQ(dance->getMoodLevel(), 5);
    EXPECT_EQ(dance->getFireLevel(), 3);
    EXPECT_EQ(dance->getBroughtCount(), 7);
}

} // namespace

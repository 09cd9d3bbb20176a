// The bonfire scene: fire building by touch, the tutorial panels, the mode and song buttons, the back events
// and the wide-screen arrow.
#include "game/minigames/bonfire/P011.h"

#include "P011TestSupport.h"

#include "framework/nodes/VKButton.h"
#include "game/minigames/bonfire/ZrNpcDance.h"

namespace
{

// Drives the scene to a chosen step with real drags and taps, then checks one rule there. The
// helpers build on each other: toMatches() continues from toSticks(), while toMusic() goes through
// buildFire() and the auto panel until the first song sounds.
class P011Scene : public P011Test
{
protected:
    // Returns as soon as the step changes, when the sticks are still off their places; toMatches()
    // therefore waits 2 s more before it drags them.
    void toSticks()
    {
        ASSERT_NE(show(false), nullptr);
        m_engine.stepSeconds(2.1f);
        placeStones();
        ASSERT_TRUE(stepUntil([this] { return step() == ZRP011EnumClass::GameStepStick; }, 2.0f));
    }
    void toMatches()
    {
        toSticks();
        m_engine.stepSeconds(2.0f);
        placeSticks();
        ASSERT_TRUE(stepUntil([this] { return step() == ZRP011EnumClass::GameStepMatch; }, 2.0f));
        m_engine.stepSeconds(2.0f);
    }
    void toMusic()
    {
        ASSERT_NE(show(false), nullptr);
        buildFire();
        throughAutoPanel();
    }
    // The picture file shows whether a button is selected: names ending in B are selected, those
    // ending in A are not. A child that is missing or no VKButton gives an empty string, so the
    // comparison fails without a null access.
    std::string picture(const char* row, int i)
    {
        auto* button = dynamic_cast<VKButton*>(node(row)->getChildByName("musicButton" + std::to_string(i)));
        return button ? button->getSpriteFileName() : "";
    }
};

TEST_F(P011Scene, EachStoneGoesToTheGoalOfItsOwnNumber)
{
    ASSERT_NE(show(false), nullptr);
    m_engine.stepSeconds(2.1f);
    // The stones are taken out of order and all dropped at the centre of the hit layer, so neither
    // the drop order nor the drop point can explain where they land. Stone 5, dropped first, must
    // still reach stonePosition5.
    for (int i : {5, 2, 8})
    {
        engine::Node* stone = node("stone" + std::to_string(i));
        drag(worldOf(stone), centreOf(node("stoneHitLayer")));
        m_engine.stepSeconds(0.7f);
        EXPECT_NEAR(worldOf(stone).distance(worldOf(node("stonePosition" + std::to_string(i)))), 0.0f, 1.0f) << i;
    }
    EXPECT_EQ(m_scene->getGameData()->getPutStoneNum(), 3);
}

TEST_F(P011Scene, ASecondTouchWithinHalfASecondDragsNothing)
{
    ASSERT_NE(show(false), nullptr);
    m_engine.stepSeconds(2.1f);
    engine::Node* first = node("stone1");
    engine::Node* second = node("stone2");
    // The resting place is read before any drag, as the second stone is expected to be there still
    // at the end.
    const engine::Vec2 rest = worldOf(second);
    drag(worldOf(first), centreOf(node("stoneHitLayer")));
    // No time is stepped between the two drags, so this touch begins only eight frames after the
    // first one did.
    drag(rest, centreOf(node("stoneHitLayer")));
    m_engine.stepSeconds(0.7f);
    EXPECT_EQ(m_scene->getGameData()->getPutStoneNum(), 1);
    EXPECT_NEAR(worldOf(second).distance(rest), 0.0f, 1.0f);
}

TEST_F(P011Scene, TheEighthStoneStartsTheSticksAfterItLands)
{
    ASSERT_NE(show(false), nullptr);
    m_engine.stepSeconds(2.1f);
    for (int i = 1; i <= 7; ++i)
    {
        drag(worldOf(node("stone" + std::to_string(i))), centreOf(node("stoneHitLayer")));
        m_engine.stepSeconds(0.7f);
    }
    drag(worldOf(node("stone8")), centreOf(node("stoneHitLayer")));
    // The flight takes 0.5 s; the sticks come in 0.8 s after the landing.
    m_engine.stepSeconds(0.45f);
    // Checked 0.45 s after the drop the stone is still flying; 0.1 s later it has landed and the
    // step has changed.
    EXPECT_EQ(step(), ZRP011EnumClass::GameStepStone);
    m_engine.stepSeconds(0.1f);
    EXPECT_EQ(step(), ZRP011EnumClass::GameStepStick);
    engine::Node* sticks = node("stick");
    // Read about 0.05 s after the landing. The check 0.7 s later falls just before the 0.8 s delay
    // ends and the one after that just past it, which pins the delay from both sides.
    const float away = sticks->getPositionY();
    m_engine.stepSeconds(0.7f);
    EXPECT_EQ(sticks->getPositionY(), away);
    m_engine.stepSeconds(0.2f);
    EXPECT_GT(sticks->getPositionY(), away);
}

TEST_F(P011Scene, TheMatchLightsPastEightyFromWhereItFirstStruck)
{
    toMatches();
    // Four strokes of 20 give exactly 80, which is not enough; the single unit added below makes
    // 81 and lights the match. The start point is in finger coordinates, so it can be subtracted
    // from the finger directly.
    engine::Vec2 finger = pressAndStrike(20.0f, 4);
    EXPECT_EQ(m_scene->getGameData()->getFireStatus(), ZRP011EnumClass::FireUnlit);
    const engine::Vec2 first = m_scene->getStrikeStartPoint();
    EXPECT_NEAR(finger.x - first.x, 80.0f, 0.01f);
    finger.x += 1.0f;
    m_engine.touchMoved(0, finger);
    m_engine.step();
    EXPECT_EQ(m_scene->getGameData()->getFireStatus(), ZRP011EnumClass::FireBurning);
    m_engine.touchEnded(0, finger);
    m_engine.step();
}

TEST_F(P011Scene, AnUnlitMatchReleasedAnywhereReturnsWithItsProxy)
{
    toMatches();
    // The proxy is what the finger holds, and the match is the picture seen at rest. After the
    // return both must be at the old place, with the proxy transparent and the match opaque again.
    VKSprite* proxy = m_scene->getMatchProxies().front();
    VKSprite* match = dynamic_cast<VKSprite*>(node("match1"));
    const engine::Vec2 rest = worldOf(match);
    m_engine.touchBegan(0, worldOf(proxy));
    m_engine.stepSeconds(0.3f);
    m_engine.touchMoved(0, engine::Vec2(700.0f, 500.0f));
    m_engine.step();
    m_engine.touchEnded(0, engine::Vec2(700.0f, 500.0f));
    m_engine.stepSeconds(0.5f);
    EXPECT_NEAR(worldOf(match).distance(rest), 0.0f, 1.0f);
    EXPECT_NEAR(worldOf(proxy).distance(rest), 0.0f, 1.0f);
    EXPECT_EQ(proxy->getOpacity(), 0);
    EXPECT_EQ(match->getOpacity(), 255);
    // Paired again: the proxy follows the match.
    match->setPosition(match->getPosition() + engine::Vec2(10.0f, 0.0f));
    m_engine.step();
    EXPECT_NEAR(worldOf(proxy).distance(worldOf(match)), 0.0f, 1.0f);
}

TEST_F(P011Scene, TheProxiesStayDeadAfterThePanel)
{
    toMusic();
    for (VKSprite* proxy : m_scene->getMatchProxies())
        EXPECT_FALSE(proxy->isEnabled());
    // buildFire() uses the front proxy, so index 1 is a match that was not dragged. Its opacity
    // staying at 0 shows that the tap did not pick it up.
    VKSprite* unused = m_scene->getMatchProxies()[1];
    m_engine.tap(worldOf(unused));
    m_engine.step();
    EXPECT_EQ(unused->getOpacity(), 0);
}

TEST_F(P011Scene, TheFirstManualSwitchShowsItsPanelOnceAndNoCountdown)
{
    toMusic();
    m_engine.stepSeconds(2.1f);
    tapNode(node("mode2"));
    ASSERT_TRUE(stepUntil([this] { return m_scene->isTutorialShowing(); }, 3.0f));
    // The next button does nothing while a panel is open.
    tapNode(m_scene->getNextButton());
    EXPECT_EQ(step(), ZRP011EnumClass::GameStepMusic);
    m_engine.stepSeconds(1.2f);
    tapNode(node("tutorial2")->getChildByName("ok"));
    m_engine.stepSeconds(1.6f);
    EXPECT_FALSE(m_scene->isTutorialShowing());
    EXPECT_TRUE(m_scene->getGameData()->getIsChangNoAutonModel());
    EXPECT_EQ(engine::TestEngine::findNode(m_scene, "countDown"), nullptr);
    // Back to auto: no panel again, and the song restarts from its first segment.
    m_engine.stepSeconds(1.0f);
    tapNode(node("mode1"));
    EXPECT_TRUE(m_scene->getGameData()->isAutoMode());
    m_engine.stepSeconds(1.6f);
    EXPECT_FALSE(m_scene->isTutorialShowing());
    EXPECT_TRUE(m_scene->isMusicTouchEnabled());
    // Together with the 1.6 s already stepped this comes to the 1 s pause, the song's lead-in and
    // 0.1 s more. The new song has therefore just begun, which is why its clock must be under 0.5
    // s.
    m_engine.stepSeconds(1.0f + P011::kSongLeadSeconds - 1.6f + 0.1f);
    EXPECT_NE(m_scene->getSongEffectId(), -1);
    EXPECT_EQ(m_scene->getGameData()->getCountAutoMusicOrder(), 1);
    EXPECT_LT(m_scene->getSongClock(), 0.5f);
}

TEST_F(P011Scene, TheModeButtonsIgnoreQuickAndOwnTaps)
{
    toMusic();
    m_engine.stepSeconds(2.1f);
    // The active mode's own button.
    tapNode(node("mode1"));
    EXPECT_TRUE(m_scene->getGameData()->isAutoMode());
    // A failed ASSERT inside a helper leaves only that helper, so the wrapper is needed to stop
    // this test as well. The panel's waits also exceed 2000 ms, so the "mode1" tap that follows is
    // accepted.
    ASSERT_NO_FATAL_FAILURE(throughManualPanel());
    tapNode(node("mode1"));
    ASSERT_TRUE(m_scene->getGameData()->isAutoMode());
    // "mode2" answers again once "mode1In" has run, but within 2000 ms of the accepted tap it is refused.
    m_engine.stepSeconds(1.7f);
    tapNode(node("mode2"));
    EXPECT_TRUE(m_scene->getGameData()->isAutoMode());
    // 1.7 s and 0.4 s make 2.1 s since the accepted "mode1" tap. The refused tap in between does
    // not restart the 2000 ms, or this one would be refused too.
    m_engine.stepSeconds(0.4f);
    tapNode(node("mode2"));
    EXPECT_FALSE(m_scene->getGameData()->isAutoMode());
}

TEST_F(P011Scene, SongButtonsRestartOnlyForAnotherSong)
{
    toMusic();
    // The id of the running sound identifies this playback: a restart would replace it, so an
    // equal id proves that tapping the current song left it alone.
    const int playing = m_scene->getSongEffectId();
    tapNode(node("music")->getChildByName("musicButton1"));
    m_engine.stepSeconds(0.2f);
    EXPECT_EQ(m_scene->getSongEffectId(), playing);
    EXPECT_EQ(picture("music", 1), "game/p011_bonfire/ui/song01B.png");
    tapNode(node("music")->getChildByName("musicButton2"));
    EXPECT_EQ(m_scene->getGameData()->getAutoMusicID(), 2);
    EXPECT_EQ(picture("music", 1), "game/p011_bonfire/ui/song01A.png");
    EXPECT_EQ(picture("music", 2), "game/p011_bonfire/ui/song02B.png");
    // The new song starts after the 1 s pause and the lead-in. The id is checked 0.1 s before that
    // moment, when it must still be -1, and 0.1 s after it.
    m_engine.stepSeconds(1.0f + P011::kSongLeadSeconds - 0.1f);
    EXPECT_EQ(m_scene->getSongEffectId(), -1);
    m_engine.stepSeconds(0.2f);
    EXPECT_NE(m_scene->getSongEffectId(), -1);
}

TEST_F(P011Scene, SoundSetButtonsShowTheChosenSet)
{
    toMusic();
    for (int k = 1; k <= 6; ++k)
    {
        SCOPED_TRACE(k);
        // The set is written to the game data and setBtnSelect() then refreshes the row, with no
        // taps involved. For k = 3 only songbutton03 has the B picture, and the other five have A.
        m_scene->getGameData()->setCountManualMusicSound(k);
        m_scene->setBtnSelect(ZRP011EnumClass::DanceBtnSoundSet);
        for (int i = 1; i <= 6; ++i)
        {
            const std::string expected =
                "game/p011_bonfire/ui/songbutton0" + std::to_string(i) + (i == k ? "B" : "A") + ".png";
            EXPECT_EQ(picture("sound", i), expected);
        }
    }
}

TEST_F(P011Scene, HelpCanBeOpenedAgainAfterItsPanelCloses)
{
    toMusic();
    VKButton* help = dynamic_cast<VKButton*>(node("help"));
    ASSERT_NE(help, nullptr);
    // The second round is the point: it opens only if closing the panel left the help button
    // usable. The showing flag drops right after the "ok" tap, before the following 0.6 s are
    // stepped.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        m_engine.stepSeconds(1.1f);
        tapNode(help);
        ASSERT_TRUE(m_scene->isTutorialShowing());
        m_engine.stepSeconds(0.6f);
        tapNode(node("tutorial1")->getChildByName("ok"));
        EXPECT_FALSE(m_scene->isTutorialShowing());
        m_engine.stepSeconds(0.6f);
    }
}

TEST_F(P011Scene, AnIntroVoiceThatCannotPlayStillOpensTheButtons)
{
    toMatches();
    // The end of buildFire() is played by hand here, because the sound files have to be cleared
    // between the release of the match and the start of the music step.
    engine::Vec2 finger = pressAndStrike(20.0f, 5);
    VKSprite* proxy = m_scene->getMatchProxies().front();
    const engine::Vec2 target = worldOf(node("firepoint")) - (worldOf(headOf(proxy)) - finger);
    m_engine.touchMoved(0, target);
    m_engine.step();
    // The same point is sent twice because a drag step is judged before the match moves; the
    // second move finds the head already at the fire.
    m_engine.touchMoved(0, target);
    m_engine.step();
    m_engine.touchEnded(0, target);
    // No sound file is known any more, so the voice answers -1 and no finish callback will come.
    VKUtils::clearAllEffect();
    ASSERT_TRUE(stepUntil([this] { return step() == ZRP011EnumClass::GameStepMusic; }, 2.0f));
    EXPECT_TRUE(m_engine.countLogLines("no finish for P011:vo_2") == 1);
    // "musicbuttonIn" and "mode1In" then run at once, and the auto panel follows.
    EXPECT_TRUE(stepUntil([this] { return m_scene->isTutorialShowing(); }, 1.5f));
}

TEST_F(P011Scene, BackSendsTheStepOfPlay)
{
    ASSERT_NE(show(false), nullptr);
    const struct
    {
        ZRP011EnumClass::GameStepType step;
        const char* event;
    } cases[] = {{ZRP011EnumClass::GameStepStick, "p011back,fire"}, {ZRP011EnumClass::GameStepMusic, "p011back,guitar"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.event);
        // The step is set directly, so the event depends on the game data alone and no fire has to
        // be built.
        m_scene->getGameData()->setGameStep(c.step);
        m_scene->onBackClick();
        EXPECT_EQ(countAnalytics(c.event), 1);
    }
    m_scene->getGameData()->setGameStep(ZRP011EnumClass::GameStepFinished);
    m_scene->onBackClick();
    // The sum stays at the two events sent by the loop, so going back from the finished step added
    // neither of them.
    EXPECT_EQ(countAnalytics("p011back,fire") + countAnalytics("p011back,guitar"), 2);
}

// Runs the scene in a 2:1 frame, where positions tied to the screen can differ from those in the
// design frame.
class P011Wide : public P011Test
{
protected:
    P011Wide() : P011Test(engine::Size(1536.0f, 768.0f)) {}
};

TEST_F(P011Wide, TheMatchArrowStandsAtTheScreenCentre)
{
    ASSERT_NE(show(false), nullptr);
    buildFire();
    engine::Node* arrow = m_scene->getSceneLayout()->getChildByName("matchArrow");
    ASSERT_NE(arrow, nullptr);
    VKBase* base = VKBase::convertToVKBase(arrow);
    // The saved position is used because it is the arrow's layout place, whatever its current one
    // is. It is relative to the parent and must be converted to world space before comparing with
    // the centre, 1536 / 2 = 768.
    const engine::Vec2 saved = arrow->getParent()->convertToWorldSpace(base->getSavedPosition());
    EXPECT_NEAR(saved.x, 768.0f, 0.5f);
}

TEST_F(P011Wide, TheGamePlaysToItsFinishOnAWideScreen)
{
    ASSERT_NE(show(false), nullptr);
    buildFire();
    throughAutoPanel();
    // 25 taps lie between the 10 that give one heart and the 51 that give three, and are expected
    // to give two here.
    for (int i = 0; i < 25; ++i)
    {
        m_engine.tap(centreOf(node("guitarline")));
        m_engine.stepSeconds(0.3f);
    }
    m_engine.stepSeconds(1.0f);
    tapNode(m_scene->getNextButton());
    m_engine.stepSeconds(0.5f + P011::kFinishSeconds);
    EXPECT_EQ(m_scene->getFinishStars(), 2);
}

} // namespace

// The rhythm play inside a running scene: judging, the auto tap sound, segment tracking, strums, holds,
// manual mode, ordered clicks and the idle reset.
#include "game/minigames/bonfire/P011.h"

#include "P011TestSupport.h"

#include "game/minigames/bonfire/SoundMusicFile.h"
#include "game/minigames/bonfire/ZRTimer.h"
#include "game/minigames/bonfire/ZrNpcDance.h"
#include "platform/audio/AudioEngine.h"

namespace
{

using Note = P011::NoteStruct;

// Brings the scene to the music step through the same panels as a player, and lets a test place
// the note sprites by hand so that judging doesn't depend on where the song is.
class P011Music : public P011Test
{
protected:
    // The music step with the first song playing.
    void toMusic()
    {
        // The steps build on each other: the scene has to be shown before the fire is built, and
        // the panel before the music comes after that.
        ASSERT_NE(show(false), nullptr);
        buildFire();
        throughAutoPanel();
    }
    // Note sprites with the note count, every sprite parked far from the judge point.
    void park(size_t notes)
    {
        // Fills the list with equal notes, since judging looks at the sprites and needs just the
        // count. It may be larger or smaller than the number of sprites.
        m_scene->setNoteList(std::vector<Note>(notes, Note{1, 0.0f, 1.0f, 1.0f, "P011:pick_1"}));
        for (VKSprite* sprite : m_scene->getNoteSprites())
        {
            // A running action would carry the sprite away from its test position, and a done tag
            // from an earlier case would make judging skip it, so both are reset.
            sprite->stopAllActions();
            sprite->setTag(P011::kTagNoteLive);
            sprite->setPosition(engine::Vec2(-500.0f, -500.0f));
        }
    }
    // Puts a sprite to the right of the judge point, so the given distance is exactly the one
    // being judged. The index must be below the number of sprites.
    void putNote(size_t i, float distance)
    {
        VKSprite* sprite = m_scene->getNoteSprites()[i];
        sprite->setPosition(m_scene->getJudgePoint() + engine::Vec2(distance, 0.0f));
    }
    engine::Vec2 stripCentre() { return centreOf(node("guitarline")); }
};

// Grades by distance to the judge point: below 30 gives 2, below 80 gives 1, and from 80 on there
// is no hit. The pairs 29 and 30, 79 and 80 fix both limits, and a hit marks the sprite as done so
// that it can't score twice.
TEST_F(P011Music, JudgingTakesTheFirstNoteWithinReach)
{
    toMusic();
    const struct
    {
        const char* label;
        float distance;
        bool done;
        int grade;
    } cases[] = {{"29 is perfect", 29.0f, false, 2}, {"30 is good", 30.0f, false, 1},
                 {"79 is good", 79.0f, false, 1}, {"80 is none", 80.0f, false, 0},
                 {"a judged note is skipped", 0.0f, true, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        park(3);
        // Uses the middle one of three sprites, so the search has to pass a parked sprite first.
        putNote(1, c.distance);
        if (c.done)
            m_scene->getNoteSprites()[1]->setTag(P011::kTagNoteDone);
        EXPECT_EQ(m_scene->judgetLength(), c.grade);
        if (c.grade != 0)
            EXPECT_EQ(m_scene->getNoteSprites()[1]->getTag(), P011::kTagNoteDone);
    }
    // The earlier note within 80 wins over a nearer later one.
    park(3);
    putNote(0, 70.0f);
    putNote(2, 0.0f);
    // Sprite 0 at distance 70 gives good although sprite 2 lies right on the point. The order in
    // the list decides, not the distance, and the later sprite stays live for the next tap.
    EXPECT_EQ(m_scene->judgetLength(), ZRP011EnumClass::GradeGood);
    EXPECT_EQ(m_scene->getNoteSprites()[0]->getTag(), P011::kTagNoteDone);
    EXPECT_EQ(m_scene->getNoteSprites()[2]->getTag(), P011::kTagNoteLive);
    // Notes beyond the sprites are never read; sprites beyond the note count are not judged.
    park(200);
    EXPECT_EQ(m_scene->judgetLength(), ZRP011EnumClass::GradeNone);
    park(2);
    putNote(5, 0.0f);
    // Sprite 5 lies on the judge point, but with two notes just the sprites 0 and 1 take part.
    EXPECT_EQ(m_scene->judgetLength(), ZRP011EnumClass::GradeNone);
}

// The second and third numbers of a note are its window in song seconds. The end belongs to the
// window, so 3.0 still gives the second key; a gap gives an empty key, and a time after the last
// window falls back to the first note.
TEST_F(P011Music, TheAutoTapSoundComesFromTheNoteWindow)
{
    toMusic();
    const std::vector<Note> notes{{1, 0.0f, 1.0f, 0.5f, "P011:pick_1"}, {2, 2.0f, 3.0f, 2.5f, "P011:pick_2"}};
    const struct
    {
        const char* label;
        float clock;
        const char* key;
    } cases[] = {{"in the first window", 0.5f, "P011:pick_1"}, {"in the second", 3.0f, "P011:pick_2"},
                 {"in a gap", 1.5f, ""}, {"past the last note", 3.5f, "P011:pick_1"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_scene->setNoteList(notes);
        m_scene->setSongClock(c.clock);
        EXPECT_EQ(m_scene->playEffectWithClick(), c.key);
    }
    m_scene->setNoteList({});
    // The fallback to the first note must not apply when there is none.
    EXPECT_EQ(m_scene->playEffectWithClick(), "");
}

// The single window opens at 100 s and the song has just begun, so the tap finds no key and must
// leave the total alone. Manual mode differs: there a gesture without a sound counts.
TEST_F(P011Music, ATapInAGapIsNotCounted)
{
    toMusic();
    m_scene->setNoteList({{1, 100.0f, 101.0f, 100.0f, "P011:pick_1"}});
    const int before = m_scene->getTotalClickCount();
    m_engine.tap(stripCentre());
    EXPECT_EQ(m_scene->getTotalClickCount(), before);
}

TEST_F(P011Music, SegmentsAdvanceAtTheirStartsAndTheLastReadsNothingPast)
{
    toMusic();
    ZRP011GameData* data = m_scene->getGameData();
    const int n = m_scene->getMusicFile()->getMusicMaxOrder(1);
    // With five entries the orders run from 0 to 4, and play starts at 1.
    ASSERT_EQ(n, 5);
    EXPECT_EQ(data->getCountAutoMusicOrder(), 1);
    // The file gives times in milliseconds and the song clock runs in seconds. The first value of
    // the range is the start of the segment.
    const float second = m_scene->getMusicFile()->getMusicTimeRange(1, 2)[0] / 1000.0f;
    ASSERT_TRUE(stepUntil([&] { return data->getCountAutoMusicOrder() == 2; }, second + 1.0f));
    EXPECT_NEAR(m_scene->getSongClock(), second, 0.05f);
    ASSERT_TRUE(stepUntil([&] { return data->getCountAutoMusicOrder() == n - 1; }, 30.0f));
    // In the last segment every frame asks for one past the file, which answers nothing.
    m_engine.stepSeconds(1.0f);
    EXPECT_EQ(data->getCountAutoMusicOrder(), n - 1);
    EXPECT_TRUE(m_scene->getMusicFile()->getMusicTimeRange(1, n).empty());
}

// A strum needs more than 20 units and a change of direction. From the press, +21 plays one to the
// right, another +21 the same way plays nothing, and -21 plays one to the left, so the count ends
// at two above the tap.
TEST_F(P011Music, StrumsPlayOncePerDirection)
{
    toMusic();
    const engine::Vec2 start = stripCentre();
    m_engine.touchBegan(0, start);
    m_engine.step();
    // Read after the press, because the press itself can count as a tap.
    const int afterTap = m_scene->getTotalClickCount();
    m_engine.touchMoved(0, start + engine::Vec2(21.0f, 0.0f));
    m_engine.step();
    m_engine.touchMoved(0, start + engine::Vec2(42.0f, 0.0f));
    m_engine.step();
    EXPECT_EQ(m_scene->getTotalClickCount(), afterTap + 1);
    EXPECT_EQ(m_scene->getGameData()->getCountSlideModeType(), ZRP011EnumClass::SlideRight);
    m_engine.touchMoved(0, start + engine::Vec2(21.0f, 0.0f));
    m_engine.step();
    EXPECT_EQ(m_scene->getTotalClickCount(), afterTap + 2);
    EXPECT_EQ(m_scene->getGameData()->getCountSlideModeType(), ZRP011EnumClass::SlideLeft);
    // A move of 20 is no strum.
    m_engine.touchMoved(0, start + engine::Vec2(1.0f, 0.0f));
    m_engine.step();
    EXPECT_EQ(m_scene->getTotalClickCount(), afterTap + 2);
    m_engine.touchEnded(0, start);
    m_engine.step();
}

TEST_F(P011Music, AStillPressRaisesTheHoldTrackOncePerSegment)
{
    toMusic();
    ZRP011GameData* data = m_scene->getGameData();
    const int hold = m_scene->getHoldTrackId();
    // The hold track exists from the start of the music and is controlled by its volume, so it has
    // to have an id before the finger goes down.
    ASSERT_NE(hold, -1);
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    m_engine.touchBegan(0, stripCentre());
    // Sets the limit for a long press between 0.45 and 0.55 s.
    m_engine.stepSeconds(0.45f);
    EXPECT_FALSE(data->getIsLongPress());
    m_engine.stepSeconds(0.1f);
    EXPECT_TRUE(data->getIsLongPress());
    // The segment of the hold is remembered, and a second hold is compared with it.
    EXPECT_EQ(data->getLongPressOrder(), data->getCountAutoMusicOrder());
    m_engine.stepSeconds(0.25f);
    // The volume is faded, not switched; a quarter of a second is enough to go up after the hold
    // is recognised and down after the release.
    EXPECT_NEAR(audio.getVolume(hold), 1.0f, 0.01f);
    m_engine.touchEnded(0, stripCentre());
    m_engine.stepSeconds(0.25f);
    EXPECT_NEAR(audio.getVolume(hold), 0.0f, 0.01f);
    // The track goes silent but isn't stopped, so it is still there for a later segment.
    EXPECT_TRUE(VKUtils::isEffectPlayingOrPaused(hold) || audio.getState(hold) != -1);
    // A second hold in the same segment leaves the track silent.
    m_engine.touchBegan(0, stripCentre());
    m_engine.stepSeconds(0.8f);
    EXPECT_NEAR(audio.getVolume(hold), 0.0f, 0.01f);
    m_engine.touchEnded(0, stripCentre());
    m_engine.step();
}

TEST_F(P011Music, TenSecondsWithoutPlayingBringTheMoodBack)
{
    toMusic();
    engine::Node* strip = node("guitarline");
    // The gaps of 0.3 s are far below the idle limit, so fourteen taps add up to the third level.
    for (int i = 0; i < 14; ++i)
    {
        m_engine.tap(centreOf(strip));
        m_engine.stepSeconds(0.3f);
    }
    ZrNpcDance* dance = m_scene->getNpcDance();
    EXPECT_EQ(dance->getMoodLevel(), 3);
    const int brought = dance->getBroughtCount();
    // Just over ten seconds of idling resets the level and the clicks that lead to it, but not the
    // total, which stays at 14.
    m_engine.stepSeconds(10.1f);
    EXPECT_EQ(dance->getMoodLevel(), 1);
    EXPECT_EQ(m_scene->getGameData()->getPlayerClickNum(), 0);
    EXPECT_EQ(m_scene->getTotalClickCount(), 14);
    // Climbing again brings nobody new for the levels already reached.
    for (int i = 0; i < 14; ++i)
    {
        m_engine.tap(centreOf(strip));
        m_engine.stepSeconds(0.3f);
    }
    EXPECT_EQ(dance->getMoodLevel(), 3);
    EXPECT_EQ(dance->getBroughtCount(), brought);
}

TEST_F(P011Music, FriendsWalkInFromTheSidesOfTheirPoints)
{
    toMusic();
    ZrNpcDance* dance = m_scene->getNpcDance();
    int visible = 0;
    // Starts at 1, so the first dancer is left out of the check that nobody is visible yet.
    for (size_t i = 1; i < dance->getDancers().size(); ++i)
        visible += dance->getDancers()[i]->getSkeleton()->isVisible();
    EXPECT_EQ(visible, 0);
    for (int i = 0; i < 5; ++i)
    {
        m_engine.tap(stripCentre());
        m_engine.stepSeconds(0.3f);
    }
    // Five taps reach the second level, which brings two friends while the fire remains at its
    // first.
    ASSERT_EQ(dance->getMoodLevel(), 2);
    EXPECT_EQ(dance->getFireLevel(), 1);
    ASSERT_EQ(dance->getBroughtCount(), 2);
    ZRNpcAmnation* left = dance->getDancerAtPoint(1);
    ZRNpcAmnation* right = dance->getDancerAtPoint(2);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    const float leftGoal = node("npc1")->getPositionX();
    const float rightGoal = node("npc2")->getPositionX();
    // 0.3 s into a 2 s walk.
    EXPECT_LT(left->getSkeleton()->getPositionX(), leftGoal - 200.0f);
    EXPECT_GT(right->getSkeleton()->getPositionX(), rightGoal + 200.0f);
    // Together with the 0.3 s after the last tap this makes 2.3 s, more than the walk takes, so
    // both the arrival and the dance can be checked.
    m_engine.stepSeconds(2.0f);
    EXPECT_TRUE(left->getIsStartDance());
    EXPECT_NEAR(left->getSkeleton()->getPositionX(), leftGoal, 1.0f);
    EXPECT_TRUE(left->isDancing());
}

TEST_F(P011Music, TwoNotesOnTheTrackMoveIndependently)
{
    toMusic();
    // The fourth number sets when a note sets out, so the second follows the first by half a
    // second.
    m_scene->setNoteList({{1, 0.0f, 1.0f, 0.0f, "P011:pick_1"}, {2, 1.0f, 2.0f, 0.5f, "P011:pick_2"}});
    m_scene->playMusicNodeAction();
    m_engine.stepSeconds(1.0f);
    VKSprite* first = m_scene->getNoteSprites()[0];
    VKSprite* second = m_scene->getNoteSprites()[1];
    const engine::Vec2 a0 = first->getPosition();
    const engine::Vec2 b0 = second->getPosition();
    EXPECT_GT(a0.distance(b0), 50.0f);
    m_engine.stepSeconds(0.5f);
    // Each keeps travelling along the track from where it was.
    EXPECT_LT(first->getPositionY(), a0.y);
    EXPECT_LT(second->getPositionY(), b0.y);
    // After another half second the second note must be where the first was before, which shows
    // that both travel the same way at the same pace. The 25 units allow for frame steps.
    EXPECT_NEAR(second->getPosition().distance(a0), 0.0f, 25.0f);
}

TEST_F(P011Music, OrderedClicksStartAtTheFirstFile)
{
    toMusic();
    EXPECT_EQ(m_scene->playSoundOrderClick(""), -1);
    EXPECT_EQ(m_scene->playSoundOrderClick("P011:no_such_key"), -1);
    m_scene->playSoundOrderClick("P011:pick_1");
    // The order counts from 0, and -1 means that the key hasn't been clicked since the start or
    // the last clear.
    EXPECT_EQ(m_scene->getClickOrder("P011:pick_1"), 0);
    EXPECT_EQ(m_scene->getLastOrderedFile(), "p011_pick_1");
    m_scene->playSoundOrderClick("P011:pick_1");
    EXPECT_EQ(m_scene->getClickOrder("P011:pick_1"), 0);
    m_scene->playSoundOrderClear();
    EXPECT_EQ(m_scene->getClickOrder("P011:pick_1"), -1);
}

TEST_F(P011Music, ChangingTheSoundSetDuringAHoldSwitchesTheHoldSound)
{
    toMusic();
    m_engine.stepSeconds(2.1f);
    tapNode(node("mode2"));
    ASSERT_TRUE(stepUntil([this] { return m_scene->isTutorialShowing(); }, 3.0f));
    m_engine.stepSeconds(1.2f);
    tapNode(node("tutorial2")->getChildByName("ok"));
    m_engine.stepSeconds(1.6f);
    ASSERT_TRUE(m_scene->isMusicTouchEnabled());
    ZRP011GameData* data = m_scene->getGameData();
    m_engine.touchBegan(0, stripCentre());
    // Just past the limit for a long press, so the hold sound is running when the set changes.
    m_engine.stepSeconds(0.55f);
    ASSERT_TRUE(data->getIsLongPress());
    const int firstHold = data->getLongPressEffectID();
    ASSERT_NE(firstHold, -1);
    // A second finger picks set 3 while the first still holds the strip.
    engine::Node* button = node("sound")->getChildByName("musicButton3");
    m_engine.touchBegan(1, centreOf(button));
    m_engine.step();
    m_engine.touchEnded(1, centreOf(button));
    m_engine.stepSeconds(0.1f);
    EXPECT_EQ(data->getCountManualMusicSound(), 3);
    EXPECT_NE(data->getLongPressEffectID(), firstHold);
    EXPECT_NE(data->getLongPressEffectID(), -1);
    // The old id is kept beside the new one, so the sound that was replaced can still be found and
    // stopped.
    EXPECT_EQ(data->getPreLongPressEffectID(), firstHold);
    EXPECT_FALSE(VKUtils::isEffectPlaying(firstHold));
    m_engine.touchEnded(0, stripCentre());
    m_engine.step();
}

TEST_F(P011Music, ManualModeCountsEveryGesture)
{
    toMusic();
    m_engine.stepSeconds(2.1f);
    // A fatal failure inside the helper would end the helper alone; the wrapper ends the test too,
    // so the checks below don't run on the wrong panel.
    ASSERT_NO_FATAL_FAILURE(throughManualPanel());
    ASSERT_TRUE(m_scene->isMusicTouchEnabled());
    // Manual play has no song under it: either there is no song id or that id isn't playing.
    EXPECT_EQ(m_scene->getSongEffectId() == -1 || !VKUtils::isEffectPlaying(m_scene->getSongEffectId()), true);
    // A set beyond the table has no sounds; its gestures still count.
    m_scene->getGameData()->setCountManualMusicSound(9);
    const int before = m_scene->getTotalClickCount();
    m_engine.tap(stripCentre());
    m_engine.step();
    // The tap counts although set 9 has no sound to play, and reading beyond the table must do no
    // harm.
    EXPECT_EQ(m_scene->getTotalClickCount(), before + 1);
    EXPECT_EQ(m_side.actions().empty(), false);
    EXPECT_EQ(countAnalytics("p011_free"), 1);
}

} // namespace

/*
 * Plays the butterfly hunt from single calls up to whole games: choosing waves, spawning by track,
 * taps right and wrong, hints, the net, and the hearts in the final popup. The lower-level tests
 * use build(), which leaves the scene unshown, and call its methods by hand; the others use show()
 * and step the engine so that the scene runs itself. Fixture tables are put in front of the game's
 * own before the scene is built. Random draws are seeded, and the template tables and search paths
 * are put back after each test.
 */
#include "game/minigames/butterflies/P006.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/Loading.h"
#include "game/core/P006Template.h"
#include "game/core/P021.h"
#include "game/core/PLoader.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/QdHintNode.h"
#include "game/core/SoundTemplate.h"
#include "game/minigames/butterflies/Butterfly.h"
#include "platform/base/Ref.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Random.h"
#include "platform/files/FileUtils.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr float kDt = engine::TestEngine::kFrameDt;

// The result ends in a slash because it is used as a search path.
std::string dataFolder(const std::string& table)
{
    return std::string(VELLI_TEST_DATA) + "/game/minigames/butterflies/data/" + table + "/";
}

using minigametest::findKind;
using minigametest::findShown;
using minigametest::seedAll;
using minigametest::worldOf;

// Holds the scene under test and the helpers that find and tap butterflies. Tests that go through
// several scenes have to replace the running scene, drop m_keep and clear m_scene between rounds.
class P006Test : public minigametest::MiniGameSceneTest<P006, GameNumberButterfly>
{
protected:
    explicit P006Test(const engine::Size& window = minigametest::kDesignFrame) : MiniGameSceneTest(window)
    {
        // The templates are kept between uses, so both tables are dropped here and again at the
        // end; a fixture table would otherwise carry over into another test.
        P006Template::reset();
        SoundTemplate::reset();
        // The file utilities are one shared object, so the paths are saved here for the destructor
        // to restore.
        m_searchPaths = engine::FileUtils::getInstance().getSearchPaths();
    }
    ~P006Test() override
    {
        engine::FileUtils::getInstance().setSearchPaths(m_searchPaths);
        P006Template::reset();
        SoundTemplate::reset();
    }

    // A fixture table in front of the game's.
    void useTable(const std::string& table)
    {
        engine::FileUtils::getInstance().addSearchPath(dataFolder(table), true);
        // Dropped after the path is added, so the next read finds the fixture table. useTable()
        // must therefore come before the scene is built.
        P006Template::reset();
    }

    // Built through the registry but not shown: the test drives the hunts itself.
    P006* build(uint32_t seed = 6)
    {
        const PLoader* loader = PLoader::getLoader(GameNumberButterfly);
        if (!loader)
            return nullptr;
        auto* scene = dynamic_cast<P006*>(loader->getCreateSceneSelector()(nullptr));
        if (!scene)
            return nullptr;
        // A built scene has no parent, so this guard is what keeps it alive. Assigning a new guard
        // lets go of the scene from the round before.
        m_keep = std::make_unique<engine::RefGuard>(scene);
        // Seeding comes after creation, so what follows starts from the same draws whatever
        // creation used up.
        seedAll(seed);
        m_scene = scene;
        return scene;
    }
    // Built through the registry and shown at once, without a transition.
    P006* show(uint32_t seed = 6)
    {
        P006* scene = build(seed);
        if (!scene)
            return nullptr;
        engine::Scene* stage = engine::Scene::create();
        stage->addChild(scene);
        m_engine.runScene(stage);
        // Kept because the popup is later searched for from the stage, not from the scene.
        m_stage = stage;
        return scene;
    }

    // Finds what is still in the picture, including scattered butterflies that getButterflies()
    // has already dropped.
    std::vector<Butterfly*> inContent() const
    {
        std::vector<Butterfly*> list;
        if (engine::Node* content = node("content"))
        {
            for (engine::Node* child : content->getChildren())
            {
                if (auto* b = dynamic_cast<Butterfly*>(child))
                    list.push_back(b);
            }
        }
        return list;
    }
    // Calls the handler directly, so position and overlap do not matter. The result tells whether
    // the tap was taken.
    bool tap(Butterfly* b) { return m_scene->onClickButterfly(b->getSkeleton(), nullptr); }
    // Butterflies with an error mark are passed over because they refuse a tap until the mark is
    // gone.
    Butterfly* firstNonTarget() const
    {
        for (Butterfly* b : m_scene->getButterflies())
        {
            if (!b->isTarget() && !b->isPlayError())
                return b;
        }
        return nullptr;
    }
    bool waitForTapping()
    {
        // The step alone is not enough: butterflies already fly while taps are still refused.
        return stepUntil([this]() { return m_scene->isTapEnabled() && m_scene->getGameStep() == P006::StepSearch; },
                         30.0f);
    }
    // A target in play whose position lies inside the window by 40 points.
    Butterfly* visibleTarget() const
    {
        // The margin keeps the touch point inside the window. Positions are compared in world
        // coordinates because the touch is sent in them.
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        for (Butterfly* b : inContent())
        {
            const engine::Vec2 at = worldOf(b);
            if (b->isTarget() && at.x > 40.0f && at.x < window.width - 40.0f && at.y > 40.0f
                && at.y < window.height - 40.0f)
                return b;
        }
        return nullptr;
    }
    // Taps visible targets by touch until one is caught; false when none shows up in time.
    bool catchByTouch()
    {
        const int hunt = m_scene->getHuntCount();
        // One minute of frames at 60 a second.
        for (int frame = 0; frame < 60 * 60; ++frame)
        {
            if (m_scene->isTapEnabled())
            {
                if (Butterfly* b = visibleTarget())
                {
                    m_engine.tap(worldOf(b));
                    // The touch may land on another butterfly that flies in front, so a catch is
                    // known by the step it sets within the same hunt. Otherwise the loop tries
                    // again.
                    if (m_scene->getGameStep() == P006::StepAnimating && m_scene->getHuntCount() == hunt)
                        return true;
                }
            }
            m_engine.step();
        }
        return false;
    }

    std::vector<std::string> m_searchPaths;
    std::unique_ptr<engine::RefGuard> m_keep;
    engine::Scene* m_stage = nullptr;
};

// ---------------------------------------------------------------- Waves

TEST_F(P006Test, RegisteredUnderItsNumber)
{
    P006* scene = build();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getGameNumber(), GameNumberButterfly);
    EXPECT_EQ(scene->getGameStep(), P006::StepBuilt);
    ASSERT_NE(scene->getHintNode(), nullptr);
    EXPECT_EQ(scene->getHintNode()->getLocalZOrder(), P006::kHintNodeZOrder);
}

TEST_F(P006Test, ConsecutiveHuntsNeverPlayTheSameWave)
{
    P006* scene = build();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getWaveCount(), 3);
    std::set<int> seen;
    int last = scene->getWaveId();
    // 200 draws are plenty for all three waves to turn up, which the set checks at the end.
    for (int hunt = 0; hunt < 200; ++hunt)
    {
        const int wave = scene->generateWaveID();
        EXPECT_NE(wave, last);
        EXPECT_GE(wave, 1);
        EXPECT_LE(wave, 3);
        seen.insert(wave);
        last = wave;
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(P006Test, OneWaveIsTakenEveryHunt)
{
    useTable("onewave");
    P006* scene = build();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getWaveCount(), 1);
    // With a single wave the rule against repeats cannot hold, so wave 1 has to come back each
    // time.
    for (int hunt = 0; hunt < 5; ++hunt)
        EXPECT_EQ(scene->generateWaveID(), 1);
}

TEST_F(P006Test, BrokenTablesAreLoggedAndSpawnNothing)
{
    // `logLine` must appear exactly once, and `tracks` is the number of tracks left after loading.
    struct Case
    {
        const char* table;
        const char* logLine;
        size_t tracks;
    };
    const Case cases[] = {
        {"empty", "no wave", 0},
        {"nospawn", "B_01:L_02:M is missing", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.table);
        useTable(c.table);
        m_engine.clearLog();
        P006* scene = show();
        ASSERT_NE(scene, nullptr);
        // Eight seconds are some 480 frames, so a message written per frame would show up in the
        // count.
        m_engine.stepSeconds(8.0f);
        EXPECT_EQ(m_engine.countLogLines(c.logLine), 1);
        EXPECT_EQ(scene->getTracks().size(), c.tracks);
        if (c.tracks == 0)
        {
            EXPECT_TRUE(inContent().empty());
        }
        // Back still leaves.
        ASSERT_NE(scene->getBackButton(), nullptr);
        EXPECT_TRUE(scene->getBackButton()->isVisible());
        // Another scene takes over before the guard is dropped, so the old one is gone when the
        // next table is put in. Clearing m_scene keeps it from pointing at the old scene.
        m_engine.runScene(engine::Scene::create());
        m_keep.reset();
        m_scene = nullptr;
    }
}

TEST_F(P006Test, ActionListDropsTheSpawnRowAndKeepsKeyOrder)
{
    P006* scene = build();
    ASSERT_NE(scene, nullptr);
    // The arguments are wave and track, matching B_01 and L_01 in the keys. The spawn row is
    // fetched by getGenerateConfig() instead; a track that does not exist gives an empty list and
    // a null row.
    const std::vector<P006Template*> rows = scene->getActionList(1, 1);
    std::vector<std::string> keys;
    for (const P006Template* row : rows)
        keys.push_back(row->Key);
    EXPECT_EQ(keys, (std::vector<std::string>{"B_01:L_01:00", "B_01:L_01:01", "B_01:L_01:02", "B_01:L_01:03",
                                              "B_01:L_01:04"}));
    EXPECT_TRUE(scene->getActionList(1, 9).empty());
    ASSERT_NE(scene->getGenerateConfig(1, 1), nullptr);
    EXPECT_EQ(scene->getGenerateConfig(1, 9), nullptr);
}

TEST_F(P006Test, ListPiecesAndPartFiles)
{
    P006* scene = build();
    ASSERT_NE(scene, nullptr);
    // The entry already in the list must be gone afterwards: three pieces give three entries, not
    // four. The unreadable "x" becomes kind 0 and keeps its place, so later entries do not shift.
    std::vector<P006::ButterflyConfig> out = {{9, 9}};
    scene->buildBufflyList("1,x,3", 2, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind, 1);
    EXPECT_EQ(out[1].kind, 0);
    EXPECT_EQ(out[2].kind, 3);
    for (const auto& entry : out)
        EXPECT_EQ(entry.colour, 2);

    for (int colour = 1; colour <= 6; ++colour)
    {
        SCOPED_TRACE(colour);
        // Colours 4 and 5 share one set of pictures and the other colours use another. Only the
        // last two files carry kind and colour: kind 3 in colour 4 takes "cloth002_head.png" and
        // "cloth3_4_chibangy.png".
        const std::string cloth = colour == 4 || colour == 5 ? "cloth002_" : "cloth003_";
        const std::vector<std::string> expected = {
            cloth + "body01.png", cloth + "body02.png", cloth + "chuxuy.png", cloth + "chuxuz.png", cloth + "head.png",
            "cloth3_" + std::to_string(colour) + "_chibangy.png", "cloth3_" + std::to_string(colour) + "_chibangz.png"};
        EXPECT_EQ(scene->partFiles(3, colour), expected);
    }
}

// ---------------------------------------------------------------- Spawning

TEST_F(P006Test, TracksSpawnAtTheirPace)
{
    useTable("schedule");
    P006* scene = build();
    ASSERT_NE(scene, nullptr);
    // A scene that is not shown does not load its wave by itself, so the test does it.
    scene->loadConfig();
    ASSERT_EQ(scene->getTracks().size(), 3u);
    // Spawn times by kind; every track has kinds of its own.
    std::map<int, std::vector<float>> spawned;
    size_t known = 0;
    float now = 0.0f;
    for (int frame = 1; frame <= 60 * 12; ++frame)
    {
        now += kDt;
        // Spawning is called by hand with a fixed frame, so `now` is exactly the time the tracks
        // have seen.
        scene->generateButterfly(kDt);
        const std::vector<Butterfly*> list = scene->getButterflies();
        // New butterflies are added at the end, and none leave because their scripts do not run
        // here. Those from `known` onwards are therefore this frame's.
        for (size_t i = known; i < list.size(); ++i)
            spawned[list[i]->getType()].push_back(now);
        known = list.size();
    }
    struct Case
    {
        int kind;
        std::vector<float> times;
    };
    // A pass starts where the one before ended. The second track spawns at 1.5 + 2 = 3.5 s and at
    // 5.5 s, then again at 5.5 + 3.5 = 9 s.
    const Case cases[] = {
        // List 1,2,3, Interval 2, Delay 0: at once, then every 2 s; the next pass a frame after the third.
        {1, {kDt, 6.0f + 2 * kDt}}, {2, {2.0f + kDt, 8.0f + 2 * kDt}}, {3, {4.0f + kDt, 10.0f + 2 * kDt}},
        // Delay 1.5, Interval 2: 3.5 s into each pass, then every 2 s.
        {5, {3.5f, 9.0f + kDt}}, {6, {5.5f, 11.0f + kDt}},
        // Delay -1: the list once.
        {7, {kDt}}, {8, {1.0f + kDt}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // An exact count also shows that nothing extra came: kinds 7 and 8 appear once in the
        // whole 12 s.
        ASSERT_EQ(spawned[c.kind].size(), c.times.size());
        for (size_t i = 0; i < c.times.size(); ++i)
            // Each interval may end a frame late as float time adds up.
            EXPECT_NEAR(spawned[c.kind][i], c.times[i], 6.0f * kDt);
    }
}

TEST_F(P006Test, OnlyTargetsWearTheTargetColour)
{
    useTable("schedule");
    P006* scene = build();
    ASSERT_NE(scene, nullptr);
    // Many seeds move the target between tracks and list entries, so both repeating and one-pass
    // tracks get their turn.
    for (uint32_t seed = 1; seed <= 30; ++seed)
    {
        SCOPED_TRACE(seed);
        seedAll(seed);
        scene->loadConfig();
        ASSERT_NE(scene->getTargetColour(), scene->getWaveColour());
        // The track number counts from 1, hence the subtraction, while the target index counts
        // from 0.
        const P006::TrackConfig& track = scene->getTracks()[scene->getTargetTrack() - 1];
        EXPECT_EQ(scene->getTargetKind(), track.butterflies[scene->getTargetIndex()].kind);
        // 12.5 s cover the second pass of both repeating tracks, whose last spawn is due at about
        // 11 s.
        for (int frame = 0; frame < 60 * 12 + 30; ++frame)
            scene->generateButterfly(kDt);
        int targets = 0;
        for (Butterfly* b : scene->getButterflies())
        {
            // getID() is the colour here: the target's own colour for a target, the wave's for the
            // others.
            EXPECT_EQ(b->getID(), b->isTarget() ? scene->getTargetColour() : scene->getWaveColour());
            targets += b->isTarget();
        }
        // A track that starts over spawns its target entry again.
        if (track.Delay >= 0.0f)
        {
            EXPECT_GE(targets, 2);
        }
        else
        {
            EXPECT_EQ(targets, 1);
        }
        EXPECT_EQ(scene->getHintTarget() != nullptr, true);
        for (Butterfly* b : scene->getButterflies())
            scene->actionDown(b);
    }
}

TEST_F(P006Test, ScriptEndTakesTheButterflyOutOfPlay)
{
    useTable("onewave");
    P006* scene = build();
    ASSERT_NE(scene, nullptr);
    scene->loadConfig();
    for (int frame = 0; frame < 60 * 3; ++frame)
        scene->generateButterfly(kDt);
    std::vector<Butterfly*> list = scene->getButterflies();
    ASSERT_GE(list.size(), 2u);
    Butterfly* last = scene->getLastSpawned();
    ASSERT_EQ(last, list.back());
    engine::WeakPtr<Butterfly> weak(last);
    // Chance decides whether the last one is a target, so the check on the hint target further
    // down applies only if it was.
    const bool wasHintTarget = scene->getHintTarget() == last;
    // Called by hand in place of the script's end.
    scene->actionDown(last);
    m_engine.step();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(scene->getButterflies().size(), list.size() - 1);
    // The scene must forget its own pointers to the butterfly along with the list entry, or they
    // would outlive it.
    EXPECT_EQ(scene->getLastSpawned(), nullptr);
    if (wasHintTarget)
    {
        EXPECT_EQ(scene->getHintTarget(), nullptr);
    }
}

// ---------------------------------------------------------------- Scene

TEST_F(P006Test, HeartsByElapsedSeconds)
{
    // Both limits belong to the better result: 120 s still gives three hearts and 200 s still
    // gives two.
    const std::pair<float, int> cases[] = {{0.0f, 3}, {120.0f, 3}, {120.5f, 2}, {200.0f, 2}, {200.5f, 1}};
    for (const auto& [elapsed, hearts] : cases)
    {
        SCOPED_TRACE(elapsed);
        EXPECT_EQ(P006::heartsForElapsed(elapsed), hearts);
    }
}

TEST_F(P006Test, ElapsedLeavesOutTheWarmUpBeforeItsMark)
{
    P006* scene = show();
    ASSERT_NE(scene, nullptr);
    // The frame runScene stepped had the scene in step 0 before it entered.
    const float before = scene->getElapsed();
    ASSERT_EQ(scene->getGameStep(), P006::StepNextHunt);
    // Five seconds reach from before the warm-up to well after it. The expected gain is 181
    // frames, about 3.02 s.
    m_engine.stepSeconds(5.0f);
    EXPECT_EQ(scene->getGameStep(), P006::StepSearch);
    // 300 frames: the step-4 frame counts, the 119 warm-up frames before the 2 s mark do not.
    EXPECT_NEAR(scene->getElapsed() - before, (300 - 119) * kDt, 1.5f * kDt);
}

TEST_F(P006Test, TapsBeforeTheHintBoardAreIgnored)
{
    P006* scene = show();
    ASSERT_NE(scene, nullptr);
    // Butterflies appear before the countdown is over, so there is something to tap while taps are
    // still closed.
    ASSERT_TRUE(stepUntil([scene]() { return !scene->getButterflies().empty(); }, 5.0f));
    Butterfly* b = scene->getButterflies().front();
    const int step = scene->getGameStep();
    EXPECT_FALSE(tap(b));
    // A refused tap leaves no trace: no count, no mark and no change of step.
    EXPECT_EQ(scene->getWrongTaps(), 0);
    EXPECT_FALSE(b->isPlayError());
    EXPECT_EQ(scene->getGameStep(), step);
    // Voice 2 s, countdown 3.5 s, hint board 0.5 s.
    EXPECT_TRUE(waitForTapping());
}

TEST_F(P006Test, WrongTapsMarkAndTheFifthShowsTheHint)
{
    useTable("onewave");
    P006* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(waitForTapping());
    // Both kinds must be in play: a wrong one to tap and a target on which the hint can show.
    ASSERT_TRUE(stepUntil([this, scene]() { return scene->getHintTarget() && firstNonTarget(); }, 10.0f));
    Butterfly* target = scene->getHintTarget();

    Butterfly* wrong = firstNonTarget();
    EXPECT_TRUE(tap(wrong));
    EXPECT_TRUE(wrong->isPlayError());
    EXPECT_TRUE(Common::sound.isPlaying("P006:sfx_03"));
    // A second tap while the mark shows is not taken and not counted.
    m_engine.stepSeconds(0.3f);
    // 0.3 s into the mark's 0.55 s the tap is refused; after 0.6 s the mark has to be gone.
    EXPECT_FALSE(tap(wrong));
    EXPECT_EQ(scene->getWrongTaps(), 1);
    // The mark is gone after its 0.55 s.
    m_engine.stepSeconds(0.3f);
    EXPECT_FALSE(wrong->isPlayError());

    // Each round needs a butterfly without a mark, so it waits until one is there.
    for (int taps = 2; taps <= 4; ++taps)
    {
        ASSERT_TRUE(stepUntil([this]() { return firstNonTarget() != nullptr; }, 3.0f));
        EXPECT_TRUE(tap(firstNonTarget()));
    }
    // A frame passes before the hint is looked at, so one begun by the scene's update would show
    // as well.
    m_engine.step();
    EXPECT_EQ(scene->getWrongTaps(), 4);
    EXPECT_FALSE(target->isHint());
    ASSERT_TRUE(stepUntil([this]() { return firstNonTarget() != nullptr; }, 3.0f));
    EXPECT_TRUE(tap(firstNonTarget()));
    m_engine.step();
    // Read afresh, since a newer target may have become the hint target during the waits.
    ASSERT_NE(scene->getHintTarget(), nullptr);
    EXPECT_TRUE(scene->getHintTarget()->isHint());

    // Tapping the pulsing target catches it and stops the circle.
    Butterfly* pulsing = scene->getHintTarget();
    EXPECT_TRUE(tap(pulsing));
    EXPECT_EQ(scene->getGameStep(), P006::StepAnimating);
    EXPECT_FALSE(scene->isTapEnabled());
    EXPECT_FALSE(pulsing->getHintCircle()->isVisible());
    // The catch also clears the wrong taps and the hint target, so neither carries over into the
    // next hunt.
    EXPECT_EQ(scene->getWrongTaps(), 0);
    EXPECT_EQ(scene->getHintTarget(), nullptr);
    // The others scatter once the net has scooped.
    m_engine.stepSeconds(0.35f);
    EXPECT_TRUE(scene->getButterflies().empty());
}

TEST_F(P006Test, ScreenshotHidesTheBoardAndTheBar)
{
    P006* scene = build();
    ASSERT_NE(scene, nullptr);
    const char* const names[] = {"hintBoard",       "blackbutterfly1", "blackbutterfly2",
                                 "blackbutterfly3", "blackbutterfly4", "blackbutterfly5"};
    // The two calls are made directly, with no picture taken: the first hides the board and the
    // five silhouettes, the second brings them back.
    scene->onScreenSnapShotBefore();
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        ASSERT_NE(node(name), nullptr);
        EXPECT_FALSE(node(name)->isVisible());
    }
    scene->onScreenSnapShotAfter();
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(node(name)->isVisible());
    }
}

TEST_F(P006Test, HintShowsFifteenSecondsAfterTheHuntBegan)
{
    useTable("onewave");
    P006* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(waitForTapping());
    ASSERT_TRUE(stepUntil([scene]() { return scene->getHintTarget() != nullptr; }, 5.0f));
    // Stops just short of the limit to show that no hint comes early; the 0.2 s allowed further
    // down reach across 15 s.
    ASSERT_TRUE(stepUntil([scene]() { return scene->getHintTimer() >= 14.9f; }, 20.0f));
    // Fetched after the long wait, because the earlier target may have left or been replaced
    // meanwhile.
    Butterfly* target = scene->getHintTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(target->isHint());
    ASSERT_TRUE(stepUntil([target]() { return target->isHint(); }, 0.2f));
    EXPECT_GE(scene->getHintTimer(), P006::kHintSeconds);
}

TEST_F(P006Test, CatchingOneOfTwoTargetsLeavesNoStaleHintTarget)
{
    useTable("onewave");
    P006* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(waitForTapping());
    // Looks the targets up anew on each call, since the list changes from frame to frame.
    auto targets = [scene]() {
        std::vector<Butterfly*> found;
        for (Butterfly* b : scene->getButterflies())
        {
            if (b->isTarget())
                found.push_back(b);
        }
        return found;
    };
    ASSERT_TRUE(stepUntil([&targets]() { return targets().size() >= 2; }, 10.0f));
    Butterfly* earlier = targets().front();
    // The hint target is not the older of the two, so the catch below takes a different butterfly
    // from the one the scene points to.
    ASSERT_NE(scene->getHintTarget(), earlier);
    EXPECT_TRUE(tap(earlier));
    // The scatter comes 0.3 s after the catch. It empties the list, so the pointers to the target
    // that was not caught must be cleared as well.
    m_engine.stepSeconds(0.35f);
    EXPECT_EQ(scene->getHintTarget(), nullptr);
    EXPECT_EQ(scene->getLastSpawned(), nullptr);

    // Nothing spawns until the next hunt, and the scattered ones are gone by then.
    size_t shown = inContent().size();
    ASSERT_TRUE(stepUntil(
        [this, scene, &shown]() {
            // Comparing with the frame before catches a single late spawn, which a look at the end
            // of the wait could miss.
            EXPECT_LE(inContent().size(), shown);
            shown = inContent().size();
            return scene->getHuntCount() == 2;
        },
        10.0f));
    EXPECT_TRUE(inContent().empty());

    // Next hunt: five wrong taps before its own target shows.
    ASSERT_TRUE(waitForTapping());
    // Some rounds may find nobody to tap, hence the check for null.
    for (int taps = 0; taps < 5; ++taps)
    {
        if (Butterfly* b = firstNonTarget())
            tap(b);
        m_engine.step();
    }
    m_engine.stepSeconds(1.0f);
    // Getting through the frames above without touching a target from the last hunt is the check
    // itself.
    SUCCEED();
}

TEST_F(P006Test, WrongTapThenCatchLeavesNoDanglingMark)
{
    useTable("onewave");
    P006* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(waitForTapping());
    ASSERT_TRUE(stepUntil([this, scene]() { return scene->getHintTarget() && firstNonTarget(); }, 10.0f));
    Butterfly* wrong = firstNonTarget();
    // Weak pointers, because either the butterfly or its mark may be gone first, and the test must
    // be able to ask without using a dead object.
    engine::WeakPtr<Butterfly> weakWrong(wrong);
    ASSERT_TRUE(tap(wrong));
    engine::WeakPtr<engine::Node> mark(wrong->getErrorNode());
    ASSERT_NE(mark.get(), nullptr);
    m_engine.stepSeconds(0.2f);
    // 0.2 s after the wrong tap its mark still shows, so the catch falls in the middle of it.
    ASSERT_TRUE(tap(scene->getHintTarget()));
    // The marked butterfly scatters at 0.3 s and its mark ends at 0.55 s, in either order.
    m_engine.stepSeconds(3.0f);
    // Whether the butterfly has left by now is open. If it is still there it must have let go of
    // the mark, and the mark must be gone in both cases.
    if (Butterfly* still = weakWrong.get())
    {
        EXPECT_FALSE(still->isPlayError());
    }
    EXPECT_EQ(mark.get(), nullptr);
}

TEST_F(P006Test, NetComesFromTheFarSideAndLeavesThatWay)
{
    // `x` is where the target is caught, `netX` where the net is placed, and `side` both its
    // horizontal scale and the side it leaves by.
    struct Case
    {
        float x;
        float netX;
        float side;
    };
    // The net stands 350 points from the target, towards the far side: 1000 - 350 = 650, and 300 +
    // 350 = 650. The exact middle, 681.5, counts as the right half, while 681 falls in the left.
    const float width = 1363.0f;
    const Case cases[] = {
        {1000.0f, 650.0f, -1.0f},
        {width / 2.0f, width / 2.0f - 350.0f, -1.0f},
        {681.0f, 1031.0f, 1.0f},
        {300.0f, 650.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        useTable("onewave");
        P006* scene = show();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(waitForTapping());
        ASSERT_TRUE(stepUntil([scene]() { return scene->getHintTarget() != nullptr; }, 5.0f));
        Butterfly* target = scene->getHintTarget();
        // Moved by hand and tapped with no frame in between, so the script cannot shift it first.
        target->setPosition(engine::Vec2(c.x, 400.0f));
        ASSERT_TRUE(tap(target));
        engine::Node* net = node("netButtom");
        ASSERT_NE(net, nullptr);
        m_engine.step();
        EXPECT_FLOAT_EQ(net->getPosition().x, c.netX);
        EXPECT_FLOAT_EQ(net->getPosition().y, 400.0f);
        EXPECT_FLOAT_EQ(net->getScaleX(), c.side);
        EXPECT_TRUE(net->isVisible());
        // 0.3 + 0.1 + 0.2 + (W + 600) / 2000 s.
        m_engine.stepSeconds(1.5f);
        // The whole run takes 0.6 + 1963 / 2000, about 1.58 s, so the net is still visible here
        // and must vanish within the next 0.2 s.
        EXPECT_TRUE(net->isVisible());
        ASSERT_TRUE(stepUntil([net]() { return !net->isVisible(); }, 0.2f));
        EXPECT_FLOAT_EQ(net->getPosition().x, c.side * (width + 600.0f));
        EXPECT_FALSE(net->isVisible());
        // Ends this round as a whole, since the next one adds the table and builds a scene again.
        m_engine.runScene(engine::Scene::create());
        m_keep.reset();
        m_scene = nullptr;
    }
}

TEST_F(P006Test, MissingIntroVoiceStillStartsTheCountdown)
{
    // The sound table without the intro voice's row, in front of the game's.
    const std::string folder = m_engine.scratchFolder() + "novoice/";
    std::filesystem::create_directories(folder + "configXml");
    std::ifstream in(std::string(VELLI_ASSETS) + "/configXml/SoundTemplate.xml");
    std::ofstream out(folder + "configXml/SoundTemplate.xml");
    // Copies the table line by line and leaves out the lines that name the voice; this relies on a
    // row taking up one line.
    for (std::string line; std::getline(in, line);)
    {
        if (line.find("\"P006:vo_01\"") == std::string::npos)
            out << line << "\n";
    }
    // Closed before the table is read, so that the buffered rest of the text is in the file.
    out.close();
    engine::FileUtils::getInstance().addSearchPath(folder, true);
    SoundTemplate::reset();

    P006* scene = show();
    ASSERT_NE(scene, nullptr);
    m_engine.step();
    EXPECT_EQ(m_engine.countLogLines("intro voice not played"), 1);
    // Countdown 3.5 s and the hint board 0.5 s, without the 2 s voice.
    EXPECT_FALSE(stepUntil([scene]() { return scene->isTapEnabled(); }, 3.9f));
    // Together the two waits place the opening of taps between 3.9 s and 4.4 s; with the voice it
    // would come at about 6 s.
    EXPECT_TRUE(stepUntil([scene]() { return scene->isTapEnabled(); }, 0.5f));
}

// ---------------------------------------------------------------- Scripted play

TEST_F(P006Test, OpenedThroughTheSceneSwitchPlaysToThePopupAndReportsItsHearts)
{
    // Seeded here because this test enters through the loading scene and not through build().
    seedAll(28);
    // The curtain closes, the loading scene preloads, the scene shows and the curtain opens and goes.
    m_scene = enterThroughLoading<P006>(GameNumberButterfly, [](P006*) { return !findShown<Loading>(); });
    ASSERT_NE(m_scene, nullptr);
    m_stage = engine::Director::getInstance()->getRunningScene();
    ASSERT_TRUE(waitForTapping());
    for (int hunt = 1; hunt <= P006::kHunts; ++hunt)
    {
        SCOPED_TRACE(hunt);
        ASSERT_TRUE(catchByTouch());
        // The count moves on after the last catch too, so the same wait serves for all hunts.
        ASSERT_TRUE(stepUntil([this, hunt]() { return m_scene->getHuntCount() > hunt; }, 10.0f));
    }
    ASSERT_TRUE(stepUntil([this]() { return findKind<P021>(m_stage) != nullptr; }, 5.0f));
    P021* popup = findKind<P021>(m_stage);
    // The play is quick, well under 120 s of counted time, so three hearts are due.
    EXPECT_EQ(popup->getStars(), 3);
    EXPECT_EQ(popup->getGameNumber(), GameNumberButterfly);
    m_engine.stepSeconds(4.0f);
    popup->onOkButtonClick(nullptr, nullptr);
    m_engine.stepSeconds(2.0f);
    // Closing the popup is what hands over the result: the game's number and the hearts are read
    // back from the manager.
    EXPECT_EQ(GameManager::getInstance()->lastFinishedGame, GameNumberButterfly);
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 3);
}

// One whole game to play: the window it runs in, how long to dawdle, and the hearts that should
// follow. The label becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct PlayCase
{
    const char* label;
    float windowWidth;
    // Played seconds to reach before the fifth catch; 0 plays straight through.
    float waitBeforeLast;
    int hearts;
};

class P006PlayTest : public P006Test, public ::testing::WithParamInterface<PlayCase>
{
protected:
    // The test framework sets the parameter before it constructs the fixture, so it can be used
    // here to choose the window.
    P006PlayTest() : P006Test(engine::Size(GetParam().windowWidth, 768.0f)) {}
};

TEST_P(P006PlayTest, FiveFindsByTouchEndTheGame)
{
    const PlayCase& c = GetParam();
    P006* scene = show(28);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(waitForTapping());
    for (int hunt = 1; hunt <= P006::kHunts; ++hunt)
    {
        SCOPED_TRACE(hunt);
        if (hunt == P006::kHunts && c.waitBeforeLast > 0.0f)
        {
            // Waits on the scene's own clock and not on stepped time, since the hearts depend on
            // the former.
            ASSERT_TRUE(stepUntil([scene, &c]() { return scene->getElapsed() >= c.waitBeforeLast; }, 300.0f));
        }
        ASSERT_TRUE(catchByTouch());
        // The found butterfly flies into its silhouette, which then shows the coloured icon.
        ASSERT_TRUE(stepUntil([scene, hunt]() { return scene->getHuntCount() > hunt; }, 10.0f));
        engine::Node* silhouette = node("blackbutterfly" + std::to_string(hunt));
        engine::Node* found = node("butterlfy");
        ASSERT_NE(silhouette, nullptr);
        ASSERT_NE(found, nullptr);
        // Compared in world coordinates, which holds whatever parents the two nodes have.
        EXPECT_NEAR(worldOf(found).x, worldOf(silhouette).x, 0.5f);
        EXPECT_NEAR(worldOf(found).y, worldOf(silhouette).y, 0.5f);
        EXPECT_TRUE(silhouette->isVisible());
        // The flying picture is hidden on arrival and the silhouette takes over with its new icon.
        EXPECT_FALSE(found->isVisible());
        auto* icon = dynamic_cast<VKSprite*>(silhouette);
        ASSERT_NE(icon, nullptr);
        EXPECT_NE(icon->getSpriteFileName().find("butterlfyicon"), std::string::npos);
    }
    ASSERT_TRUE(stepUntil([this]() { return findKind<P021>(m_stage) != nullptr; }, 5.0f));
    EXPECT_TRUE(scene->hasFinishedGame());
    EXPECT_EQ(findKind<P021>(m_stage)->getStars(), c.hearts);
    // With the popup up, the back button must be out of reach.
    EXPECT_FALSE(scene->getBackButton()->isVisible());
}

// 150 s lies between the limits of 120 and 200 and gives two hearts; 205 s is past both and gives
// one. The second row repeats the quick play in a wider window.
const PlayCase kPlays[] = {
    {"three", 1363.0f, 0.0f, 3},
    {"threeWide", 1536.0f, 0.0f, 3},
    {"two", 1363.0f, 150.0f, 2},
    {"one", 1363.0f, 205.0f, 1},
};

INSTANTIATE_TEST_SUITE_P(Hearts, P006PlayTest, ::testing::ValuesIn(kPlays),
                         [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.label); });

} // namespace

// The play driver and the monkey over every scene velli links, on the harness's virtual clock.
#include "framework/nodes/VKLayer.h"
#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/CommonTemplate.h"
#include "game/core/ConfigLanguageSetting.h"
#include "game/core/GameApp.h"
#include "game/core/GameManager.h"
#include "game/core/Loading.h"
#include "game/core/Monkey.h"
#include "game/core/PBase.h"
#include "game/core/PLoader.h"
#include "game/core/PlayDriver.h"
#include "game/core/SoundTemplate.h"
#include "game/mainmap/ModelManager.h"
#include "platform/base/Ref.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/files/FileUtils.h"
#include "platform/host/GLView.h"
#include "platform/scene/Director.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/TestGL.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using Kind = PlayDriver::Step::Kind;

// The hide-and-seek game may not be linked: a scene with one "finish" button stands in, finishing with
// three hearts.
class FinishScene : public PBase
{
public:
    static engine::Node* createSceneNode(void* data)
    {
        auto* scene = new FinishScene();
        scene->setUserData(data);
        return engine::autoreleaseIfInitialised(scene, scene->init());
    }
    bool init()
    {
        if (!PBase::init())
            return false;
        VKLayer* button = VKLayer::create();
        if (!button)
            return false;
        button->setName("finish");
        button->setContentSize(engine::Size(200, 200));
        button->setPosition(engine::Vec2(500, 300));
        button->setCustomizeTouchRect(engine::Rect(0, 0, 200, 200), true);
        button->setOnClick([this](engine::Node*, VKTouchEvent*) { finishGame(3); });
        addChild(button);
        return true;
    }
    GameNumber getGameNumber() const override { return GameNumberHideAndSeek; }
};

void ensureHideAndSeek()
{
    static std::list<PLoader> standIns;
    if (!PLoader::getLoader(GameNumberHideAndSeek))
        standIns.emplace_back(GameNumberHideAndSeek, FinishScene::createSceneNode, nullptr);
}

// The game launched as velli launches it, on the harness, with a headless view when one can be made (the view
// also purges the textures no scene uses).
class GameRun : public ::testing::Test
{
protected:
    // An eighth of the design size, as the tools draw: the pictures are only checked for sameness, and small
    // ones draw fast.
    static constexpr float kFrameScale = 0.125f;

    GameRun() : m_engine(frameSize())
    {
        // One drawing thread, as the tools use: the software driver's threads cost more than they save on
        // frames this small, and the tests run side by side. One set by the caller is kept.
        setenv("LP_NUM_THREADS", "0", 0);
        startOver();
        engine::PlatformSide::setCurrent(&m_side);
        m_side.setAnswer(VKUtils::kActionIsMoreGameEnabled, "0");
        m_view = engine::GLView::createHeadless(frameSize());
        engine::Director::getInstance()->setHasView(true);
        m_app = std::make_unique<GameApp>();
        m_app->initGLContextAttrs();
        m_app->applicationDidFinishLaunching();
        m_driver.frame();
    }

    ~GameRun() override
    {
        engine::Ref::setLiveTracking(false);
        m_driver.finishSwitch();
        m_app.reset();
        m_view.reset();
        GameManager::destroy();
        ModelManager::destroy();
        engine::PlatformSide::setCurrent(nullptr);
        startOver();
    }

    static engine::Size frameSize()
    {
        return engine::Size(engine::Director::kDesignWidth * kFrameScale, engine::Director::kDesignHeight * kFrameScale);
    }

    static void startOver()
    {
        VKUtils::resetForTests();
        Common::sound.reset();
        SoundTemplate::reset();
        CommonTemplate::reset();
        ConfigLanguageSetting::release();
        Loading::s_isLoading = false;
    }

    bool play(const std::string& script)
    {
        std::vector<PlayDriver::Step> steps;
        return PlayDriver::parse(script, &steps) && m_driver.run(steps);
    }

    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
    std::unique_ptr<engine::GLView> m_view;
    std::unique_ptr<GameApp> m_app;
    PlayDriver m_driver;
};

int monkeyEvents()
{
    const char* text = std::getenv("VELLI_MONKEY_EVENTS");
    const long events = text ? std::strtol(text, nullptr, 10) : 0;
    return events > 0 ? static_cast<int>(events) : 40;
}

} // namespace

TEST(PlayScript, ParsesEveryStepAndFormatsItBack)
{
    const char* lines[] = {
        "tap start",
        "tap 512,384",
        "tap building_hide@-30,40",
        "drag 10,20 ok 4",
        "multi 5,-5 1,2 3,4 5,6",
        "wait 1.5",
        "frame 0.25",
        "back",
        "menu",
        "background",
        "foreground",
        "goto 14",
        "expect-scene 7",
        "expect-value gameLevel 2",
        "expect-value emptyKey",
        "screenshot /tmp/a.png",
    };
    for (const char* line : lines)
    {
        std::vector<PlayDriver::Step> steps;
        ASSERT_TRUE(PlayDriver::parse(line, &steps)) << line;
        ASSERT_EQ(steps.size(), 1u) << line;
        std::vector<PlayDriver::Step> again;
        ASSERT_TRUE(PlayDriver::parse(PlayDriver::format(steps[0]), &again)) << line;
        EXPECT_EQ(PlayDriver::format(again[0]), PlayDriver::format(steps[0])) << line;
    }
    std::vector<PlayDriver::Step> steps;
    ASSERT_TRUE(PlayDriver::parse("# a comment\n\n  tap start # after\n", &steps));
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[0].from, "start");
    EXPECT_EQ(PlayDriver::format(steps[0]), "tap start");
}

TEST(PlayScript, RefusesBadLinesAndKeepsNoSteps)
{
    const char* scripts[] = {
        "jump", "tap", "tap a b", "drag a", "drag a b 0", "drag a b x", "multi 1,2", "multi x 1,2", "multi 1,2 3",
        "wait", "wait -1", "wait x", "frame 0", "goto", "goto -3", "expect-scene x", "back now",
        "tap ok\nwait nan",
    };
    for (const char* script : scripts)
    {
        std::vector<PlayDriver::Step> steps(1);
        EXPECT_FALSE(PlayDriver::parse(script, &steps)) << script;
        EXPECT_TRUE(steps.empty()) << script;
    }
}

TEST(PlayScript, FormattedTimesReplayToTheSameFrames)
{
    PlayDriver::Step step;
    step.kind = Kind::Frame;
    step.seconds = 0.1234567890123;
    std::vector<PlayDriver::Step> again;
    ASSERT_TRUE(PlayDriver::parse(PlayDriver::format(step), &again));
    EXPECT_EQ(again[0].seconds, step.seconds);
    const engine::Vec2 point(12.3456789f, -0.1f);
    engine::Vec2 back;
    ASSERT_TRUE(PlayDriver::parse("multi " + PlayDriver::pointText(point) + " 1,1", &again));
    EXPECT_EQ(again[0].from, PlayDriver::pointText(point));
}

TEST_F(GameRun, MainRoadScriptPlaysFromHomeToABuildingAndBack)
{
    ensureHideAndSeek();
    GameManager::getInstance()->setHeartNum(14);
    const std::string script =
        engine::FileUtils::getInstance().getStringFromFile(std::string(VELLI_TEST_DATA) + "/play/mainroad.play");
    ASSERT_FALSE(script.empty());
    EXPECT_TRUE(play(script)) << m_driver.failure();
    EXPECT_EQ(m_driver.sceneSequence(), (std::vector<int>{15, 14, 7, 14}));
    // Left by the back key: no hearts won, none lost.
    EXPECT_EQ(GameManager::getInstance()->getHeartNum(), 14);
}

TEST_F(GameRun, FailedExpectationsNameTheLineAndStop)
{
    EXPECT_FALSE(play("expect-scene 15\ntap noSuchButton\nwait 1"));
    EXPECT_NE(m_driver.failure().find("line 2 (tap noSuchButton)"), std::string::npos) << m_driver.failure();
    EXPECT_EQ(m_driver.eventLog().size(), 2u);

    EXPECT_FALSE(play("expect-value gameLevel 9"));
    EXPECT_NE(m_driver.failure().find("stored \"\""), std::string::npos) << m_driver.failure();
}

TEST_F(GameRun, BackgroundStopsFramesUntilTheForeground)
{
    ASSERT_TRUE(play("expect-scene 15"));
    const unsigned long frames = m_driver.frameCount();
    ASSERT_TRUE(play("background\nwait 2"));
    EXPECT_EQ(m_driver.frameCount(), frames);
    ASSERT_TRUE(play("foreground\nexpect-scene 15"));
    EXPECT_EQ(m_driver.frameCount(), frames + 1);
}

namespace
{

class MonkeyRun : public GameRun, public ::testing::WithParamInterface<int>
{
};

} // namespace

// Each registered scene gets a seeded run of its own; VELLI_MONKEY_EVENTS sets the events per scene.
TEST_P(MonkeyRun, LeavesTheSceneCleanly)
{
    if (!m_view)
        VELLI_SKIP_WITHOUT_GL();
    engine::Ref::setLiveTracking(true);
    // The thread checker slows every frame many times over (the bonfire's songs decode in one frame):
    // its budget is wider, still far below a frame that never ends.
#if defined(__SANITIZE_THREAD__)
    const double budgetMs = PlayDriver::kDefaultFrameBudgetMs * 6.0;
#else
    const double budgetMs = PlayDriver::kDefaultFrameBudgetMs;
#endif
    m_driver.setFrameBudgetMs(budgetMs);
    ASSERT_TRUE(play("expect-scene 15"));
    const int scene = GetParam();
    Monkey monkey(&m_driver, 20261227 + static_cast<uint64_t>(scene));
    EXPECT_TRUE(monkey.playScene(scene, monkeyEvents())) << "scene " << scene << ": " << monkey.failure();
    EXPECT_LT(m_driver.longestFrameMs(), budgetMs);
}

INSTANTIATE_TEST_SUITE_P(EveryRegisteredScene, MonkeyRun, ::testing::ValuesIn(Monkey::registeredScenes()),
                         [](const ::testing::TestParamInfo<int>& info) { return "scene" + std::to_string(info.param); });

namespace
{

std::string readText(const std::string& path)
{
    return engine::FileUtils::getInstance().getStringFromFile(path);
}

// The lines of a log that a replay must give back: the steps, the scenes and the picture checksums; not the
// header naming the run.
std::vector<std::string> replayedLines(const std::string& log)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < log.size())
    {
        size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.rfind("# play", 0) != 0 && line.rfind("# monkey", 0) != 0)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

int countPrefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

} // namespace

// A monkey run of velli and the replay of its log in a fresh velli give the same steps, scenes and pictures.
TEST(Replay, MonkeyLogPlaysBackToTheSameScenesAndPictures)
{
    char folder[] = "/tmp/velli-replay-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const std::string velli = std::string(VELLI_BINARY) + " --assets " + VELLI_ASSETS + " --size 341x192";
    const std::string quiet = " >" + dir + "/out.txt 2>&1";
    ASSERT_EQ(std::system((velli + " --monkey 30 --seed 5 --scene " + std::to_string(GameNumberFruitSeesaw) +
                           " --log " + dir + "/monkey.log" + quiet).c_str()),
              0)
        << readText(dir + "/out.txt");
    ASSERT_EQ(std::system((velli + " --play " + dir + "/monkey.log --log " + dir + "/replay.log" + quiet).c_str()), 0)
        << readText(dir + "/out.txt");

    const std::vector<std::string> monkey = replayedLines(readText(dir + "/monkey.log"));
    const std::vector<std::string> replay = replayedLines(readText(dir + "/replay.log"));
    EXPECT_EQ(countPrefix(monkey, "# seed 5"), 1);
    EXPECT_GE(countPrefix(monkey, "# checksum"), 5);
    EXPECT_EQ(countPrefix(monkey, "# scenes 15 14 15 10"), 1) << "home, the first map visit, home, the game";
    EXPECT_EQ(replay, monkey);
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

namespace
{

struct ChildRun
{
    int status = 0;
    std::string output;
};

// Runs the writer; with killAfterUs above 0, kills it with SIGKILL that long after it starts writing.
ChildRun runWriter(const std::string& mode, const std::string& writable, long killAfterUs)
{
    ChildRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl(VELLI_STORE_WRITER, VELLI_STORE_WRITER, mode.c_str(), VELLI_ASSETS, writable.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t got = 0;
    if (killAfterUs > 0)
    {
        // The start-up reads are not under test: the clock starts once the writing does.
        while (run.output.find("ready\n") == std::string::npos &&
               (got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
            run.output.append(buffer, static_cast<size_t>(got));
        usleep(static_cast<useconds_t>(killAfterUs));
        kill(child, SIGKILL);
    }
    while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
        run.output.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    waitpid(child, &run.status, 0);
    return run;
}

int lastStored(const std::string& output)
{
    const size_t at = output.rfind("stored ");
    if (at == std::string::npos)
        return 0;
    const size_t end = output.find('\n', at);
    // A line cut off by the kill may not be whole: the one before it is.
    if (end == std::string::npos)
        return lastStored(output.substr(0, at));
    return std::atoi(output.c_str() + at + 7);
}

} // namespace

// Killed at random instants while it writes, the next start finds the last finished round or the one being
// written, whole, in both files; never an older, empty or broken one.
TEST(KillTest, EveryStartReadsTheStateBeforeOrAfterTheInterruptedWrite)
{
    char folder[] = "/tmp/velli-kill-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string writable = std::string(folder) + "/";
    const char* roundsText = std::getenv("VELLI_KILL_ROUNDS");
    const int rounds = roundsText && std::atoi(roundsText) > 0 ? std::atoi(roundsText) : 100;
    std::mt19937 random(20261227);
    std::uniform_int_distribution<long> killAfterUs(1, 30000);
    // Rounds both files hold for certain: the last one the writer finished, or the car file's last check.
    int finished = 0;
    int interrupted = 0;
    for (int round = 0; round < rounds; ++round)
    {
        const ChildRun writer = runWriter("write", writable, killAfterUs(random));
        ASSERT_TRUE(WIFSIGNALED(writer.status)) << "round " << round << ": " << writer.output;
        finished = std::max(finished, lastStored(writer.output));
        const ChildRun check = runWriter("check", writable, 0);
        ASSERT_TRUE(WIFEXITED(check.status) && WEXITSTATUS(check.status) == 0)
            << "round " << round << ": " << check.output;
        // The check's start removed the temporary file the killed write may have left.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            ASSERT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                << "round " << round << ": " << entry.path();
        int state = -1;
        int level = -1;
        ASSERT_EQ(std::sscanf(check.output.c_str(), "state %d %d", &state, &level), 2) << check.output;
        ASSERT_GE(state, finished) << "round " << round << ": the store lost a finished write";
        ASSERT_GE(level, finished) << "round " << round << ": the car file lost a finished write";
        ASSERT_LE(state, level + 1) << "round " << round;
        interrupted += state > level ? 1 : 0;
        // Both files hold the smaller of the two for certain. Not the car file's level alone: before any
        // round it reads the game's first level, 1, while the store holds no round yet.
        finished = std::max(finished, std::min(state, level));
    }
    // Rounds got finished between kills; how many kills fell between the two files depends on the timing.
    EXPECT_GT(finished, 0);
    RecordProperty("killedBetweenTheFiles", interrupted);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

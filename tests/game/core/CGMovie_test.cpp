/*
 * Checks what the movie node asks of the platform and what follows when the movie ends. One test
 * calls playCGMovie directly for several set-ups and compares the text of the recorded action; the
 * other runs the whole scene, sends answers to the callback and follows the switch to the
 * kite-making game. Both read the actions recorded by m_side, and the second moves time on with
 * m_engine.
 */
#include "game/core/CGMovie.h"

#include "SceneSwitchTestSupport.h"
#include "framework/services/VKUtils.h"
#include "game/core/Loading.h"
#include "platform/base/Ref.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/files/FileUtils.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

using scene_switch_probe::runningSwitch;

namespace
{

// The same number opens the action's text, as in the "90:" expected below.
constexpr int kPlayVideo = 90;

// The desktop platform side, which ends a video as soon as it is played, behind the started bridge.
class CGMovieTest : public SceneSwitchTest
{
protected:
    void SetUp() override
    {
        SceneSwitchTest::SetUp();
        scene_switch_probe::ensureRegistered<GameNumberKiteMaking>();
    }

    // Sends the expected rectangle through VKUtils' conversions from design to runtime units, so
    // the result holds at any scale. std::to_string writes six decimals, and the comparison is on
    // text.
    static std::string rectText(float x, float y, float w, float h)
    {
        return std::to_string(VKUtils::design2RuntimeX(x, 1)) + "," + std::to_string(VKUtils::design2RuntimeY(y, 1))
            + "," + std::to_string(VKUtils::design2RuntimeW(w)) + "," + std::to_string(VKUtils::design2RuntimeH(h));
    }

    int countPlays() const
    {
        int count = 0;
        for (const auto& action : m_side.actions())
            count += action.code == kPlayVideo ? 1 : 0;
        return count;
    }
};

} // namespace

TEST_F(CGMovieTest, TheSkipPictureDependsOnTheRunAndThePicture)
{
    const float visibleWidth = engine::Director::getInstance()->getVisibleSize().width;
    const struct
    {
        const char* label;
        bool isFirstRun;
        bool hasPictures;
        // Stays true when the file is missing: the path is still sent, but the size falls to 0 x
        // 0.
        bool hasSkipPicture;
        float w;
        float h;
    } cases[] = {
        {"first run after install", true, true, false, 0.0f, 0.0f},
        {"a later run", false, true, true, 100.0f, 80.0f},
        {"a later run, picture missing", false, false, true, 0.0f, 0.0f},
    };
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string assets = files.getAssetRoot();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_side.clearActions();
        engine::KeyValueStore::getInstance().setBoolForKey("isFirstRunAfterInstall", c.isFirstRun);
        // Has to happen before the movie is made and before the expected paths are looked up, as
        // both depend on the asset root. The scratch folder stands for a missing picture.
        files.setAssetRoot(c.hasPictures ? assets : m_engine.scratchFolder());
        CGMovie* movie = CGMovie::create();
        ASSERT_NE(movie, nullptr);
        movie->playCGMovie();
        const std::string skip = c.hasSkipPicture ? files.fullPathForFilename(CGMovie::kSkipPictureFile) : "";
        // The picture ends 20 units short of the visible right edge: with w = 100, x is
        // visibleWidth - 120.
        const std::string rect = c.hasSkipPicture ? rectText(visibleWidth - c.w - 20.0f, 20.0f, c.w, c.h)
                                                  : rectText(0.0f, 0.0f, 0.0f, 0.0f);
        ASSERT_EQ(m_side.actions().size(), 1u);
        EXPECT_EQ(m_side.actions()[0].tag, 0);
        EXPECT_EQ(m_side.actionTexts()[0], "90:" + files.fullPathForFilename(CGMovie::kMovieFile) + "|" + skip
                + "|" + rect + "|0,0,0,0");
        // Drops the callback left by this row, so that it cannot reach the next one.
        VKUtils::clearActionCallback();
    }
    files.setAssetRoot(assets);
}

TEST_F(CGMovieTest, TheEndOfTheMovieOpensKiteMakingOnce)
{
    engine::Scene* scene = CGMovie::createScene();
    ASSERT_NE(scene, nullptr);
    // A weak pointer does not keep the node alive, so it can show later that the movie was
    // destroyed with its scene.
    engine::WeakPtr<engine::Node> movie(scene->getChildren().empty() ? nullptr : scene->getChildren()[0]);
    ASSERT_NE(dynamic_cast<CGMovie*>(movie.get()), nullptr);
    m_engine.runScene(scene);
    EXPECT_EQ(countPlays(), 1) << "played when the scene is on screen";
    // A second answer arriving with the first: only the first acts.
    m_side.answerLastCallback(0, "");
    m_engine.step(2);

    Loading* curtain = runningSwitch();
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->getNextGameNumber(), GameNumberKiteMaking);
    EXPECT_EQ(m_engine.countLogLines("a switch is under way, ignored"), 0);

    finishSwitch();
    EXPECT_EQ(movie.get(), nullptr) << "the movie scene is gone";
    engine::Scene* next = engine::Director::getInstance()->getRunningScene();
    // The movie node is gone by now; this answer must neither start a switch nor change the
    // running scene.
    m_side.sendNativeCallback(1, "a later answer", 3);
    m_engine.step(3);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_EQ(runningSwitch(), nullptr);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), next);
    EXPECT_EQ(countPlays(), 1);
}

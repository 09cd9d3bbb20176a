#include "KiteTestSupport.h"

#include "framework/nodes/VKSprite.h"
#include "platform/files/FileUtils.h"

#include <string>

namespace
{

// The workshop on the tests' layout: shape 3 has bone targets 1, 2 and 4 and wing slots 1 and 3, and the layout
// has no "mainIn" and no "bondIn".
class P001LayoutTest : public KiteTest
{
protected:
    P001LayoutTest()
    {
        engine::FileUtils::getInstance().addSearchPath(std::string(VELLI_TEST_DATA) + "/game/minigames/kite/data/",
            true);
    }
    ~P001LayoutTest() override
    {
        engine::FileUtils::getInstance().setAssetRoot(m_assetRoot);
        engine::FileUtils::getInstance().setSearchPaths(m_searchPaths);
    }
    std::string m_assetRoot = engine::FileUtils::getInstance().getAssetRoot();
    std::vector<std::string> m_searchPaths = engine::FileUtils::getInstance().getSearchPaths();
};

TEST_F(P001LayoutTest, GapsEndTheBonesAndTheSlotListAndMissingRangesStillGoOn)
{
    ASSERT_NE(show(), nullptr);
    // No "mainIn": the shapes take touches a frame after the intro would have started.
    wait(1.1f);
    tap(world(680, 400));
    EXPECT_EQ(m_scene->getShapeNumber(), 3);
    wait(0.6f);
    EXPECT_EQ(m_scene->getBoneCount(), 2);
    EXPECT_EQ(m_scene->getWingSlotCount(), 2);
    // No "bondIn": the bone waits where the layout put it, already touchable.
    auto* bone = dynamic_cast<VKSprite*>(node("bond1"));
    ASSERT_NE(bone, nullptr);
    EXPECT_TRUE(bone->isVisible());
    EXPECT_TRUE(bone->isEnabled());
    for (int i = 0; i < 2; ++i)
    {
        // Nothing brings the bone home: it waits where the last one landed.
        const engine::Vec2 home = bone->getPositionWorld();
        press(home);
        moveTo(home, world(560, 370));
        release(world(560, 370));
        wait(0.5f);
    }
    EXPECT_EQ(m_scene->getBoneIndex(), 2);
    EXPECT_EQ(m_scene->getStep(), P001::StepBones);
    // Landed 0.4 s after the release, flipped 0.5 s later, for 1 s.
    wait(1.5f);
    EXPECT_EQ(m_scene->getStep(), P001::StepMaterial);
    // Target 4 after the gap was never offered.
    EXPECT_FALSE(m_scene->kiteChild("bonds04")->isVisible());

    wait(2.0f);
    tap(itemPoint(1));
    wait(1.0f);
    tapNext();
    wait(2.2f);
    ASSERT_EQ(m_scene->getStep(), P001::StepWings);
    tap(itemPoint(1));
    wait(1.0f);
    // Only wing01 is in the list: the loop runs 1..2 and the layout has no wing02.
    EXPECT_EQ(m_scene->slotList("wing"), (std::vector<int>{1}));
}

TEST_F(P001LayoutTest, MissingLayoutBuildsAnEmptySceneThatSurvivesItsHandlers)
{
    engine::FileUtils::getInstance().setAssetRoot(std::string(VELLI_TEST_DATA) + "/game/minigames/kite/none/");
    engine::FileUtils::getInstance().setSearchPaths({});
    ASSERT_NE(show(), nullptr);
    EXPECT_EQ(m_scene->getSceneLayout(), nullptr);
    wait(2.0f);
    tap(world(200, 400));
    m_scene->onNextButtonClick(nullptr, nullptr);
    m_scene->showItem(P001::StepWings);
    m_scene->onScreenSnapShotBefore();
    m_scene->onScreenSnapShotAfter();
    wait(1.0f);
    EXPECT_EQ(m_scene->getShapeNumber(), -1);
}

} // namespace


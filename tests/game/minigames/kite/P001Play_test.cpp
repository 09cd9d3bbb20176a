/*
 * Plays one whole game by touch, from the scene switch into the workshop to the OK button of the
 * finish popup. Shape, bones, material, wings and tail are chosen in that order, and each step's
 * waits let its animation end before the next touch. The finished kite goes through the key-value
 * store to the flying scene, whose voice ends the game and brings the popup. The script runs once
 * for each frame size.
 */
#include "KiteTestSupport.h"

#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "game/core/GameManager.h"
#include "game/core/P021.h"
#include "game/minigames/kite/KiteMaterial.h"
#include "game/minigames/kite/P00101.h"
#include "platform/testing/TestGL.h"

namespace
{

using minigametest::findKind;
using minigametest::findShown;

class P001PlayTest : public KiteTest, public ::testing::WithParamInterface<engine::Size>
{
protected:
    P001PlayTest() : KiteTest(GetParam()) {}
};

TEST_P(P001PlayTest, ScriptedPlayStoresTheKiteAndFinishesThroughKiteFlying)
{
    // Needed for the kite's picture and the finish photo, and asked for before the scene is
    // entered.
    if (!useGL())
        VELLI_SKIP_WITHOUT_GL();
    // In through the scene switch, as from the main map's building: curtain, loading scene, preload.
    P001* scene = enterThroughLoading<P001>(GameNumberKiteMaking, [](P001*) { return !Loading::s_isLoading; }, 10.0f);
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(Loading::s_isLoading);
    // The touch helpers take the design origin from m_scene; until it is set, world() would add
    // zero and miss on a frame whose origin is not zero.
    m_scene = scene;
    stopDrawingFrames();

    // A transparent corner of shape 1 does nothing.
    wait(2.0f);
    tap(world(115, 500));
    EXPECT_EQ(scene->getShapeNumber(), -1);
    tap(world(200, 400));
    EXPECT_EQ(scene->getShapeNumber(), 1);
    wait(1.3f);
    EXPECT_EQ(scene->getStep(), P001::StepBones);
    EXPECT_EQ(scene->getBoneCount(), 2);

    for (int bone = 1; bone <= 2; ++bone)
    {
        SCOPED_TRACE(bone);
        // The bone's entry is shifted by minus the design origin: its home is the same world point on both frames.
        const engine::Vec2 home(1000, 384);
        press(home);
        wait(0.2f);
        moveTo(home, world(560, 370));
        release(world(560, 370));
        wait(1.2f);
        auto* target = dynamic_cast<VKSprite*>(scene->kiteChild(bone == 1 ? "bonds01" : "bonds02"));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->getSpriteFileName(), "game/p001_makekite/bond.png");
        EXPECT_EQ(target->getOpacity(), 255);
    }
    // The material step is checked 3.6 s after the last bone's release, and the loop has already
    // waited 1.2 s of that.
    wait(3.6f - 1.2f);
    EXPECT_EQ(scene->getStep(), P001::StepMaterial);

    tap(world(1240, 314));
    ASSERT_NE(scene->getKite(), nullptr);
    EXPECT_EQ(scene->getKite()->getMaterial(), 3);
    // Two bones and the material make 3; two wings and a tail bring it to 6 further down.
    EXPECT_EQ(scene->getToneCount(), 3);
    wait(1.0f);
    ASSERT_NE(scene->getNextButton(), nullptr);
    EXPECT_TRUE(scene->getNextButton()->isVisible());
    tapNext();
    wait(2.2f);
    EXPECT_EQ(scene->getStep(), P001::StepWings);

    // A drag out to the left of wing 4, dropped near the right-hand slot.
    press(world(1240, 194));
    // The first 12 points go straight left in two steps, so the touch starts as a sideways pull
    // before it slants up to the slot.
    moveTo(world(1240, 194), world(1228, 194), 2);
    moveTo(world(1228, 194), world(610, 380));
    release(world(610, 380));
    wait(0.8f);
    engine::Node* wing02 = scene->kiteChild("wing02");
    ASSERT_NE(wing02, nullptr);
    ASSERT_EQ(wing02->getChildren().size(), 1u);
    EXPECT_EQ(wing02->getChildren().front()->getTag(), 4);
    EXPECT_EQ(countAnalytics("p001remove,in"), 1);

    // The tapped wing 2 takes the slot still free. The list follows the slots, not the order of
    // placing, so it reads 2, 4 although wing 4 came first.
    tap(world(1240, 434));
    wait(1.2f);
    EXPECT_EQ(scene->slotList("wing"), (std::vector<int>{2, 4}));
    tapNext();
    wait(2.2f);
    EXPECT_EQ(scene->getStep(), P001::StepTails);

    tap(world(1240, 554));
    wait(1.2f);
    EXPECT_EQ(scene->slotList("tail"), (std::vector<int>{1}));
    EXPECT_EQ(scene->getToneCount(), 6);
    tapNext();
    EXPECT_EQ(scene->getStep(), P001::StepDone);
    // Checked right after the tap, before the scene changes: the flying scene builds its kite from
    // these keys.
    EXPECT_EQ(store().getIntegerForKey("P001_kiteNo"), 1);
    EXPECT_EQ(store().getIntegerForKey("P001_materialNo"), 3);
    EXPECT_EQ(store().getStringForKey("P001_wingNo"), "2,4,");
    EXPECT_EQ(store().getStringForKey("P001_tailNo"), "1,");
    EXPECT_TRUE(scene->isScreenshotTaken());
    // Wings and a tail were placed, so neither step may be reported as skipped.
    EXPECT_EQ(countAnalytics("p001skip,deco") + countAnalytics("p001skip,tail"), 0);

    // The switch after the tray's 0.333 s, then the 0.8 s white fade.
    wait(1.3f);
    P00101* flying = findShown<P00101>();
    ASSERT_NE(flying, nullptr);
    EXPECT_NE(flying->getVoiceId(), -1);
    EXPECT_FALSE(flying->hasFinishedGame());
    // The voice began with the fade, about 0.97 s ago, so this wait takes it to about 4.17 s, past
    // its 4 s length.
    wait(3.2f);
    EXPECT_TRUE(flying->hasArrived());
    EXPECT_TRUE(flying->hasFinishedGame());
    // The popup speaks for the workshop, with three hearts.
    P021* popup = findKind<P021>(flying);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getGameNumber(), GameNumberKiteMaking);
    EXPECT_EQ(popup->getStars(), 3);
    // The analytics carry the flying scene's name, although the popup and the recorded result
    // belong to the workshop.
    const std::string name = Common::getGameName(GameNumberKiteFlying);
    EXPECT_EQ(countAnalytics("gameFinish_free," + name), 1);
    EXPECT_EQ(countAnalytics("gameWin_free," + name), 1);

    // OK, once the popup is in, records game 1 with three hearts for the main map.
    engine::Node* ok = popup->getLayout() ? popup->getLayout()->getSubNode("ok") : nullptr;
    ASSERT_NE(ok, nullptr);
    // Waits at most 300 frames for the button to be enabled, so the tap does not come too early.
    for (int frame = 0; frame < 300 && !VKBase::convertToVKBase(ok)->isEnabled(); ++frame)
        m_engine.step();
    ASSERT_TRUE(VKBase::convertToVKBase(ok)->isEnabled());
    tap(worldOf(ok));
    wait(1.0f);
    EXPECT_EQ(GameManager::getInstance()->lastFinishedGame, GameNumberKiteMaking);
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 3);
}

INSTANTIATE_TEST_SUITE_P(Frames, P001PlayTest, ::testing::Values(engine::Size(1363, 768), engine::Size(1536, 768)),
    [](const ::testing::TestParamInfo<engine::Size>& info) {
        // Test names may hold only letters, digits and underscores, so the width is cut to a whole
        // number, as in Frame1363.
        return "Frame" + std::to_string(static_cast<int>(info.param.width));
    });

} // namespace

/*
 * Covers the later steps of the P008 scene: placing decorations on the points of the chosen car,
 * then the finish with its board, particle and walking figure. Tests write the store first and let
 * goToStep bring the scene to step 5 or 6. Placement is checked twice over: decoOn reads the id
 * recorded on a point's marker, and placedOn finds the skeleton that shows there. What is saved is
 * read back through a new ZRCarData once the step has been left.
 */
#include "game/minigames/carworkshop/P008.h"

#include "P008TestSupport.h"

#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/P021.h"
#include "game/core/Velli.h"
#include "game/mainmap/ZRCarData.h"
#include "game/mainmap/ZRCarStruct.h"
#include "platform/nodes/ParticleSystem.h"

namespace
{

using p008_test::P008Test;
using p008_test::store;

// The id sits in the marker's user object. An empty point gives 0, while -1 means that the marker
// or its record is missing, so the two cannot be confused.
int decoOn(ZRCarDeco* car, int point)
{
    VKLayer* marker = car->getDecoPointByID(point);
    auto* info = marker ? dynamic_cast<ZRCarStruct::carDecoPointLayerInfo*>(marker->getUserObject()) : nullptr;
    return info ? info->decoId : -1;
}

// The decoration placed on a point: its skeleton other than the base "sprite".
VKSkeletonAnimation* placedOn(ZRCarDeco* car, int point)
{
    VKLayer* marker = car->getDecoPointByID(point);
    if (!marker)
        return nullptr;
    for (engine::Node* child : marker->getChildren())
    {
        auto* skeleton = dynamic_cast<VKSkeletonAnimation*>(child);
        // A disabled skeleton may still be a child of the marker, but it does not count as placed.
        if (skeleton && skeleton->getName() != "sprite" && skeleton->isEnabled())
            return skeleton;
    }
    return nullptr;
}

TEST_F(P008Test, TappedDecorationsCycleOverThePoints)
{
    writeStore({});
    goToStep(5);
    ZRCarDeco* car = m_scene->getSelectedCar();
    // The cursor wraps after point 3, so the fourth tap replaces decoration 1 with 4 on point 1,
    // and the fifth replaces 2 with 1 on point 2.
    for (int place : {1, 2, 3, 4, 1})
        tapItem(place);
    EXPECT_EQ(decoOn(car, 1), 4);
    EXPECT_EQ(decoOn(car, 2), 1);
    EXPECT_EQ(decoOn(car, 3), 3);
    ASSERT_NE(placedOn(car, 2), nullptr);
    // The base sprite stays in the marker but must be invisible under a decoration.
    EXPECT_EQ(car->getDecoPointByID(2)->getChildByName("sprite")->getOpacity(), 0);
}

TEST_F(P008Test, DecorationsThreeAndFourLandOnThePointTheOthersAbove)
{
    writeStore({});
    goToStep(5);
    ZRCarDeco* car = m_scene->getSelectedCar();
    struct Case
    {
        int place;
        int point;
        // Height above the marker at which the icon must end.
        float raise;
    };
    // The cursor goes 1, 2, 3.
    const Case cases[] = {{3, 1, 0.0f}, {1, 2, 50.0f}, {4, 3, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.place);
        tapItem(c.place);
        const std::string icon = "game/p008_car/ui/decoIcon" + std::to_string(c.place) + ".png";
        VKSprite* flown = nullptr;
        for (engine::Node* child : m_scene->getSceneLayout()->getChildren())
        {
            auto* sprite = dynamic_cast<VKSprite*>(child);
            // Other sprites may show the same picture; one that follows a node is not the icon
            // that flew to the car.
            if (sprite && sprite->getSpriteFileName() == icon && !sprite->getFollowingNode())
                flown = sprite;
        }
        ASSERT_NE(flown, nullptr);
        // The icon belongs to the scene layout and the point to the car, so they are compared in
        // world space.
        const engine::Vec2 point = worldOf(car->getDecoPointByID(c.point));
        EXPECT_NEAR(worldOf(flown).x, point.x, 0.5f);
        EXPECT_NEAR(worldOf(flown).y, point.y + c.raise, 0.5f);
    }
}

TEST_F(P008Test, DecorationDroppedAwayFromThePointsFliesBack)
{
    writeStore({});
    goToStep(5);
    ZRCarDeco* car = m_scene->getSelectedCar();
    // Comes before the rest position is read and the drag begins, since both use the place where
    // the item is then.
    bringIntoView(1);
    VKSprite* item = display(1);
    const engine::Vec2 rest = item->getPosition();
    dragItem(worldOf(item), engine::Vec2(681.5f, 500.0f));
    // Point 1 keeps its stored decoration 2 and point 2 stays empty, so the failed drop changed
    // neither.
    EXPECT_EQ(decoOn(car, 1), 2);
    EXPECT_EQ(decoOn(car, 2), 0);
    EXPECT_NEAR(item->getPosition().distance(rest), 0.0f, 0.5f);
}

TEST_F(P008Test, StoredDecorationShowsPlacedAndATapOffIsNotSaved)
{
    writeStore({});
    goToStep(5);
    ZRCarDeco* car = m_scene->getSelectedCar();
    VKSkeletonAnimation* stored = placedOn(car, 1);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(placedOn(car, 3), nullptr);
    EXPECT_EQ(placedOn(car, 2), nullptr);
    // The tap goes to the decoration itself and must clear both the recorded id and the visible
    // skeleton at once.
    tapAt(worldOf(stored));
    EXPECT_EQ(decoOn(car, 1), 0);
    EXPECT_EQ(placedOn(car, 1), nullptr);
    m_engine.stepSeconds(0.6f);
    pressNext(0.1f);
    // Created after pressNext, so that it reads what was stored on leaving the step. Point 1 is
    // now saved as empty, while the untouched point 3 keeps 12.
    ZRCarData saved;
    EXPECT_EQ(saved.getDecoIdByIndex(1, 1), 0);
    EXPECT_EQ(saved.getDecoIdByIndex(1, 3), 12);
}

TEST_F(P008Test, BoardTakesOneAnswerAndTheCaptureLeavesItOut)
{
    writeStore({});
    goToStep(6);
    m_engine.stepSeconds(2.8f);
    engine::Node* ok = node("ok");
    engine::Node* cancel = node("cancel");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(VKBase::convertToVKBase(ok)->isEnabled());

    // The capture hooks work as a pair: what the first hides, the second must show again.
    m_scene->onScreenSnapShotBefore();
    EXPECT_FALSE(node("Carboard")->isVisible());
    EXPECT_FALSE(m_scene->getBackButton()->isVisible());
    m_scene->onScreenSnapShotAfter();
    EXPECT_TRUE(node("Carboard")->isVisible());
    EXPECT_TRUE(m_scene->getBackButton()->isVisible());

    EXPECT_TRUE(m_scene->onBoardOkTouchBegin(ok, nullptr));
    // The first accepted touch closes the board to both buttons, so a second ok and a cancel are
    // refused alike.
    EXPECT_FALSE(m_scene->onBoardOkTouchBegin(ok, nullptr));
    EXPECT_FALSE(m_scene->onBoardCancelTouchBegin(cancel, nullptr));
    EXPECT_TRUE(GameManager::getInstance()->isVelliInCar());
}

class P008FinishTest : public P008Test, public ::testing::WithParamInterface<engine::Size>
{
protected:
    // The base fixture takes the window size when it is built, so the parameter is passed on here
    // and not in a setup method.
    P008FinishTest() : P008Test(GetParam()) {}
};

TEST_P(P008FinishTest, VelliWalksToHerPlaceAndTheParticleIsAtTheCentre)
{
    writeStore({});
    goToStep(6);
    engine::ParticleSystem* particle = nullptr;
    for (engine::Node* child : m_scene->getSceneLayout()->getChildren())
    {
        if (auto* system = dynamic_cast<engine::ParticleSystem*>(child))
            particle = system;
    }
    ASSERT_NE(particle, nullptr);
    // Asked from the director, because the scene is laid out in its units, which need not equal
    // the frame's pixels.
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    EXPECT_NEAR(worldOf(particle).x, window.width / 2, 0.5f);
    EXPECT_NEAR(worldOf(particle).y, window.height / 2, 0.5f);

    m_engine.stepSeconds(2.5f);
    auto* velli = dynamic_cast<Velli*>(m_scene->getSceneLayout()->getChildByName("velliWalker"));
    ASSERT_NE(velli, nullptr);
    ASSERT_NE(velli->velliSkeleton, nullptr);
    // The walker and its target have different parents, hence world positions. Both frame shapes
    // must give the same match.
    const engine::Vec2 stand = worldOf(node("velliPos"));
    EXPECT_NEAR(worldOf(velli->velliSkeleton).x, stand.x, 0.5f);
    EXPECT_NEAR(worldOf(velli->velliSkeleton).y, stand.y, 0.5f);
    EXPECT_EQ(velli->velliSkeleton->getPlayingAnimationName(0), "aniHappy1");
}

INSTANTIATE_TEST_SUITE_P(Frames, P008FinishTest,
                         ::testing::Values(engine::Size(1920, 1080), engine::Size(2340, 1080)),
                         [](const ::testing::TestParamInfo<engine::Size>& info) {
                             // Cast to int because to_string on a float gives "1920.000000", and a
                             // dot is not allowed in a test name; the result is "1920x1080".
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

} // namespace

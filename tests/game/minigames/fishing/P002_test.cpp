#include "game/minigames/fishing/P002.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/P021.h"
#include "game/core/PLoader.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/QJModalDialogEx.h"
#include "game/core/SoundTemplate.h"
#include "game/core/Velli.h"
#include "game/minigames/fishing/P002Fish.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Random.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ProgressTimer.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

const engine::Vec2 kCastDown(600.0f, 300.0f);
const engine::Vec2 kReelPoint(680.0f, 300.0f);

class P002Test : public ::testing::Test
{
protected:
    explicit P002Test(const engine::Size& frame = engine::Size(1363.0f, 768.0f)) : m_engine(frame)
    {
        VKUtils::resetForTests();
        Common::sound.reset();
        engine::PlatformSide::setCurrent(&m_side);
        engine::Random::seedEngine(2);
        engine::Random::seed48(2);
        GameManager::getInstance()->setIsFirstPlayP002(false);
    }
    ~P002Test() override
    {
        Common::sound.reset();
        engine::PlatformSide::setCurrent(nullptr);
        engine::PlatformSide::setNativeCallbackReceiver(nullptr);
        VKUtils::resetForTests();
        GameManager::getInstance()->setIsFirstPlayP002(true);
    }

    P002* show()
    {
        const PLoader* loader = PLoader::getLoader(GameNumberFishing);
        if (!loader)
            return nullptr;
        auto* layer = dynamic_cast<P002*>(loader->getCreateSceneSelector()(nullptr));
        if (!layer)
            return nullptr;
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        m_engine.runScene(scene);
        m_scene = layer;
        return layer;
    }

    bool stepUntil(const std::function<bool()>& done, float maxSeconds)
    {
        const int frames = static_cast<int>(maxSeconds * 60.0f) + 1;
        for (int i = 0; i < frames; ++i)
        {
            if (done())
                return true;
            m_engine.step();
        }
        return done();
    }

    static engine::Vec2 centreOf(engine::Node* target)
    {
        const engine::Size size = target->getContentSize();
        return target->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    }
    void tapNode(engine::Node* target)
    {
        ASSERT_NE(target, nullptr);
        m_engine.tap(centreOf(target));
    }
    bool isLayoutEnabled() const { return m_scene->getSceneLayout()->isEnabled(); }
    bool areBoardItemsEnabled() const
    {
        engine::Node* item = m_scene->getBoard01()->getChildByName("rod");
        return item && VKBase::convertToVKBase(item)->isEnabled();
    }
    engine::Node* boardItem(const char* name) const { return m_scene->getBoard01()->getChildByName(name); }
    engine::Node* option(int number) const
    {
        const auto& children = m_scene->getBoard02()->getChildren();
        return number >= 1 && number <= static_cast<int>(children.size()) ? children[number - 1] : nullptr;
    }
    std::string fileOf(engine::Node* node) const
    {
        auto* sprite = dynamic_cast<VKSprite*>(node);
        return sprite ? sprite->getSpriteFileName() : std::string();
    }
    bool isHintShown(const char* name) const
    {
        engine::Node* hint = m_scene->getSceneLayout()->getSubNode(name);
        return hint && hint->isVisible();
    }
    int countAnalytics(const std::string& text) const
    {
        int count = 0;
        for (const auto& action : m_side.actions())
            count += action.code == 43 && action.text == text;
        return count;
    }
    bool isPlaying(const char* key) const { return Common::sound.isPlaying(key); }
    P021* finishPopup() const
    {
        for (engine::Node* child : m_scene->getChildren())
        {
            if (auto* dialog = dynamic_cast<QJModalDialogEx*>(child))
                return dynamic_cast<P021*>(dialog->getContentNode());
        }
        return nullptr;
    }

    // Intro, next without decorating, then the ready step with the layout enabled (after the countdown on a
    // later visit).
    P002* readyToCast()
    {
        P002* scene = show();
        if (!scene)
            return nullptr;
        EXPECT_TRUE(stepUntil([this]() { return areBoardItemsEnabled(); }, 3.0f));
        m_engine.stepSeconds(0.4f);
        tapNode(scene->getNextButton());
        EXPECT_TRUE(stepUntil([scene]() { return scene->getGameStep() == P002::GameStepReady; }, 3.0f));
        EXPECT_TRUE(stepUntil([this]() { return isLayoutEnabled(); }, 5.0f));
        return scene;
    }

    // A 30-point swipe to the right over six frames: cast on the lift.
    void swipe()
    {
        m_engine.touchBegan(0, kCastDown);
        m_engine.step(3);
        m_engine.touchMoved(0, kCastDown + engine::Vec2(15.0f, 0.0f));
        m_engine.step(3);
        m_engine.touchEnded(0, kCastDown + engine::Vec2(30.0f, 0.0f));
    }

    // Waits for the bite, then reels, easing off near a snap. Answers whether a fish was landed.
    bool castAndReel()
    {
        const int before = m_scene->getFishCount();
        swipe();
        if (!stepUntil([this]() { return m_scene->getFishingStatus() == P002::FishingStatusWaiting; }, 4.0f))
            return false;
        if (!stepUntil([this]() { return m_scene->getFishingStatus() == P002::FishingStatusHooked; }, 20.0f))
            return false;
        m_engine.touchBegan(0, kReelPoint);
        bool isDown = true;
        for (int frame = 0; frame < 60 * 20 && m_scene->getGameStep() == P002::GameStepLineOut; ++frame)
        {
            m_engine.step();
            if (m_scene->getFishingStatus() == P002::FishingStatusOver && isDown)
            {
                m_engine.touchEnded(0, kReelPoint);
                isDown = false;
            }
            else if (isDown && m_scene->getTension() >= 90.0f)
            {
                m_engine.touchEnded(0, kReelPoint);
                m_engine.step(12);
                m_engine.touchBegan(0, kReelPoint);
            }
        }
        if (isDown)
            m_engine.touchEnded(0, kReelPoint);
        stepUntil([this]() { return m_scene->getGameStep() == P002::GameStepReady || m_scene->getElapsed() > 90.0f; },
                  2.0f);
        if (m_scene->getFishingStatus() == P002::FishingStatusOver)
            m_engine.tap(kReelPoint);
        return m_scene->getFishCount() > before;
    }

    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
    P002* m_scene = nullptr;
};

TEST_F(P002Test, RegistersAndBuildsTheRiver)
{
    P002* scene = show();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getGameNumber(), GameNumberFishing);
    EXPECT_EQ(scene->getGameStep(), P002::GameStepDecorate);
    EXPECT_EQ(scene->getFishList().size(), 1u) << "one fish at once, the next after 2 s";
    m_engine.stepSeconds(2.05f);
    EXPECT_EQ(scene->getFishList().size(), 2u);
    // The rod follows Velli's bone; the tip body marks the drawn tip in main's space.
    EXPECT_NEAR(scene->getRodTipBody()->GetPosition().x * 32.0f, 560.0f, 3.0f);
    EXPECT_NEAR(scene->getRodTipBody()->GetPosition().y * 32.0f, 560.0f, 3.0f);
    ASSERT_NE(scene->getVelli(), nullptr);
    EXPECT_EQ(scene->getVelli()->getParent(), scene->getModelPart("boatA")->getParent());
    EXPECT_EQ(scene->getModelPart("velli"), nullptr) << "the place holder goes";
}

// A later visit played by touch: casts until the wanted number of fish is landed (or 80 s are gone), then the
// time runs out, Velli cheers and the finish popup gives the hearts of the count.
class P002PlayTest : public P002Test, public ::testing::WithParamInterface<std::pair<int, int>>
{
};

TEST_P(P002PlayTest, PlaysToTheFinishWithTheHeartsOfTheCount)
{
    const int wanted = GetParam().first;
    P002* scene = readyToCast();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(countAnalytics("p002skip"), 1) << "next without an option";
    for (int casts = 0; scene->getFishCount() < wanted && scene->getElapsed() < 80.0f && casts < 40; ++casts)
    {
        ASSERT_TRUE(stepUntil([scene]() {
            return scene->getGameStep() == P002::GameStepReady && scene->getFishingStatus() == P002::FishingStatusReady;
        }, 3.0f)) << "status " << scene->getFishingStatus() << " step " << scene->getGameStep();
        castAndReel();
    }
    ASSERT_EQ(scene->getFishCount(), wanted);
    auto* fishText = dynamic_cast<engine::Label*>(engine::TestEngine::findNode(scene, "fishtxt"));
    ASSERT_NE(fishText, nullptr);
    char shown[8];
    std::snprintf(shown, sizeof(shown), "x%02d", wanted);
    EXPECT_EQ(fishText->getString(), shown);

    ASSERT_TRUE(stepUntil([scene]() { return scene->getElapsed() > 89.0f; }, 95.0f));
    EXPECT_FALSE(isLayoutEnabled()) << "touches on the river are ignored from 00:00 on";
    ASSERT_TRUE(stepUntil([this]() { return finishPopup() != nullptr; }, 10.0f));
    EXPECT_EQ(scene->getGameStep(), P002::GameStepCheer);
    EXPECT_EQ(finishPopup()->getStars(), GetParam().second);
    char score[24];
    std::snprintf(score, sizeof(score), "p002,score_%02d", wanted);
    EXPECT_EQ(countAnalytics(score), 1);
    EXPECT_FALSE(scene->getBackButton()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Counts, P002PlayTest,
                         ::testing::Values(std::make_pair(0, 1), std::make_pair(4, 1), std::make_pair(5, 2),
                                           std::make_pair(10, 3)));


// --- Helpers reaching the scene's inner nodes the way a player's frame would show them.

engine::ProgressTimer* findBar(P002* scene)
{
    for (engine::Node* child : scene->getMainLayer()->getChildren())
    {
        for (engine::Node* inner : child->getChildren())
        {
            if (auto* bar = dynamic_cast<engine::ProgressTimer*>(inner))
                return bar;
        }
    }
    return nullptr;
}

struct SwipeCase
{
    const char* label;
    int framesBeforeMove;
    engine::Vec2 move;
    int framesBeforeLift;
    engine::Vec2 lift;
    bool castsOnMove;
    bool casts;
};

class P002SwipeTest : public P002Test, public ::testing::WithParamInterface<SwipeCase>
{
};

TEST_P(P002SwipeTest, CastsOnlyForAQuickSwipeToTheRight)
{
    const SwipeCase& c = GetParam();
    P002* scene = readyToCast();
    ASSERT_NE(scene, nullptr);
    const engine::Vec2 layoutAt = scene->getSceneLayout()->getPosition();
    m_engine.touchBegan(0, kCastDown);
    m_engine.step(c.framesBeforeMove);
    m_engine.touchMoved(0, kCastDown + c.move);
    EXPECT_EQ(scene->getFishingStatus() == P002::FishingStatusCast, c.castsOnMove);
    m_engine.step(c.framesBeforeLift);
    m_engine.touchEnded(0, kCastDown + c.lift);
    EXPECT_EQ(scene->getFishingStatus() == P002::FishingStatusCast, c.casts);
    if (!c.casts)
        EXPECT_EQ(scene->getSwipeTime(), -1.0f);
    m_engine.step();
    EXPECT_EQ(scene->getSceneLayout()->getPosition(), layoutAt) << "the layout never drags";
    if (c.casts)
    {
        EXPECT_TRUE(stepUntil([scene]() { return scene->getGameStep() == P002::GameStepLineOut; }, 1.0f))
            << "the bait leaves at Velli's throw";
        EXPECT_NE(scene->getBaitBody(), nullptr);
    }
}

const float kDiagonal = 151.0f / std::sqrt(2.0f);
INSTANTIATE_TEST_SUITE_P(
    Swipes, P002SwipeTest,
    ::testing::Values(
        SwipeCase{"151 up-right after 0.117 s", 7, {kDiagonal, kDiagonal}, 1, {kDiagonal, kDiagonal}, true, true},
        SwipeCase{"151 up-right before 0.1 s", 5, {kDiagonal, kDiagonal}, 0, {kDiagonal, kDiagonal}, false, true},
        SwipeCase{"21 right lifted at 0.05 s", 1, {10.0f, 0.0f}, 2, {21.0f, 0.0f}, false, true},
        SwipeCase{"20 right", 1, {10.0f, 0.0f}, 2, {20.0f, 0.0f}, false, false},
        SwipeCase{"straight up", 8, {0.0f, 200.0f}, 1, {0.0f, 200.0f}, false, false},
        SwipeCase{"to the left", 8, {-200.0f, 0.0f}, 1, {-200.0f, 10.0f}, false, false},
        SwipeCase{"2 s or more", 119, {100.0f, 0.0f}, 2, {200.0f, 0.0f}, false, false}),
    [](const ::testing::TestParamInfo<SwipeCase>& info) { return std::to_string(info.index); });

struct ThrowCase
{
    const char* label;
    int frames;
    float distance;
    float speed;
};

class P002ThrowTest : public P002Test, public ::testing::WithParamInterface<ThrowCase>
{
};

TEST_P(P002ThrowTest, ThrowSpeedGivesTheImpulseUpToItsCap)
{
    const ThrowCase& c = GetParam();
    P002* scene = readyToCast();
    ASSERT_NE(scene, nullptr);
    m_engine.touchBegan(0, kCastDown);
    if (c.frames > 0)
        m_engine.step(c.frames);
    m_engine.touchEnded(0, kCastDown + engine::Vec2(c.distance, 0.0f));
    ASSERT_EQ(scene->getFishingStatus(), P002::FishingStatusCast);
    ASSERT_TRUE(stepUntil([scene]() { return scene->getBaitBody() != nullptr; }, 1.0f));
    EXPECT_NEAR(scene->getBaitBody()->GetLinearVelocity().x, 0.70710677f * (c.speed / 12.5f + 7.0f), 0.01f);
    // The rope holds the bait within 25 m of the tip.
    float farthest = 0.0f;
    for (int frame = 0; frame < 240 && scene->getBaitBody(); ++frame)
    {
        m_engine.step();
        if (b2Body* body = scene->getBaitBody())
            farthest = std::max(farthest, b2Distance(body->GetPosition(), scene->getRodTipBody()->GetPosition()));
    }
    EXPECT_LT(farthest, 25.2f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, P002ThrowTest,
                         ::testing::Values(ThrowCase{"speed 3", 6, 30.0f, 3.0f}, ThrowCase{"speed 30", 6, 300.0f, 30.0f},
                                           ThrowCase{"zero swipe time", 0, 30.0f, 80.0f}));

TEST_F(P002Test, BaitInTheWaterWaitsAndReelingLowersItsGravity)
{
    P002* scene = readyToCast();
    ASSERT_NE(scene, nullptr);
    swipe();
    ASSERT_TRUE(stepUntil([scene]() { return scene->getBaitBody() != nullptr; }, 1.0f));
    EXPECT_TRUE(isPlaying("P002:sfx_02"));
    EXPECT_EQ(scene->getBaitBody()->GetGravityScale(), 1.0f) << "in the air";
    ASSERT_TRUE(stepUntil([scene]() { return scene->getFishingStatus() == P002::FishingStatusWaiting; }, 4.0f));
    EXPECT_FALSE(isPlaying("P002:sfx_02"));
    EXPECT_TRUE(scene->getSplash()->isVisible());
    EXPECT_TRUE(isPlaying("P002:sfx_03"));
    EXPECT_LE(scene->getModelPart("bait")->getPositionY(), 468.0f);
    // Reeling under water: gravity 0.1, angular damping 5, and the gravity stays after the lift.
    m_engine.touchBegan(0, kReelPoint);
    m_engine.step();
    if (scene->getFishingStatus() == P002::FishingStatusWaiting)
    {
        EXPECT_FLOAT_EQ(scene->getBaitBody()->GetGravityScale(), 0.1f);
        EXPECT_EQ(scene->getBaitBody()->GetAngularDamping(), 5.0f);
        EXPECT_TRUE(isPlaying("P002:sfx_06"));
        m_engine.touchEnded(0, kReelPoint);
        m_engine.step();
        EXPECT_FLOAT_EQ(scene->getBaitBody()->GetGravityScale(), 0.1f);
        EXPECT_EQ(scene->getBaitBody()->GetAngularDamping(), 10.0f);
        EXPECT_FALSE(isPlaying("P002:sfx_06"));
    }
    // Lifted above the water line: gravity 1 and a splash at the crossing, when the last one has finished.
    b2Body* bait = scene->getBaitBody();
    ASSERT_NE(bait, nullptr);
    const float modelY = scene->getModelPart("bait")->getParent()->getPositionY();
    auto placeBait = [&](float y) {
        bait->SetTransform(b2Vec2(bait->GetPosition().x, (y + modelY) / 32.0f), 0.0f);
        bait->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_engine.step();
    };
    placeBait(400.0f);
    scene->getSplash()->setVisible(false);
    placeBait(490.0f);
    ASSERT_EQ(scene->getFishingStatus(), P002::FishingStatusWaiting);
    EXPECT_EQ(bait->GetGravityScale(), 1.0f);
    EXPECT_TRUE(scene->getSplash()->isVisible());
    EXPECT_FALSE(scene->getStruggleCircle()->isVisible());
    scene->getSplash()->setPositionX(-1.0f);
    placeBait(495.0f);
    EXPECT_FLOAT_EQ(scene->getSplash()->getPositionX(), -1.0f) << "no crossing, no splash";
}

} // namespace

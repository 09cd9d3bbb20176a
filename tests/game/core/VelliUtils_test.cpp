/*
 * Pins down the results of the VelliUtils helpers with worked values: angle wrapping, moving nodes
 * between parents, coordinate conversion, particles, hit tests, shuffling, the play counter and
 * one-shot layout animations. Tests that need a scene use the helpers fixture and step its engine
 * when an action, a particle system or an animation has to run on. Pure calculations use plain
 * tests without it. Random seeds and stored counters outlive a single call, so the tests set them
 * before each use.
 */
#include "game/core/VelliUtils.h"

#include "HelpersTestSupport.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/ParticleSystemQuadEx.h"
#include "platform/actions/MoveBy.h"
#include "platform/events/Touch.h"
#include "platform/store/KeyValueStore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace
{

using VelliUtilsTest = HelpersFixture;

// The plain form lies in [0, 360), while the 180 form may return either end of [-180, 180]. So 180
// stays 180, but -540, which is 180 in the plain form, comes out as -180 in the other. NaN and
// infinity give 0 instead of spreading through later sums.
TEST(VelliUtilsAngles, NormalisesIntoRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* label;
        float degrees;
        float real;
        float real180;
    };
    const Case cases[] = {
        {"negative", -30.0f, 330.0f, -30.0f},
        {"above a turn with a fraction", 725.5f, 5.5f, 5.5f},
        {"three quarters", 270.0f, 270.0f, -90.0f},
        {"minus one and a half turns", -540.0f, 180.0f, -180.0f},
        {"half a turn stays", 180.0f, 180.0f, 180.0f},
        {"just below 180", 180.0001f, 180.0001f, -179.9999f},
        {"just below a turn", 359.9999f, 359.9999f, -0.0001f},
        {"a turn", 360.0f, 0.0f, 0.0f},
        {"tiny negative", -1e-7f, 0.0f, -1e-7f},
        // 1e12f is 999999995904, which leaves 144 over whole turns.
        {"huge positive", 1e12f, 144.0f, 144.0f},
        {"huge negative", -1e12f, 216.0f, -144.0f},
        {"not a number", nan, 0.0f, 0.0f},
        {"infinite", std::numeric_limits<float>::infinity(), 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const float real = VelliUtils::getRealDegree(c.degrees);
        EXPECT_NEAR(real, c.real, 1e-3f);
        EXPECT_GE(real, 0.0f);
        // The strict bound matters for the tiny negative angle: in float, -1e-7 + 360 rounds to
        // exactly 360, so the result has to wrap once more to 0.
        EXPECT_LT(real, 360.0f);
        const float real180 = VelliUtils::getRealDegree180(c.degrees);
        EXPECT_NEAR(real180, c.real180, 1e-3f);
        EXPECT_GE(real180, -180.0f);
        EXPECT_LE(real180, 180.0f);
    }
    // The radian forms wrap in the same way: -0.5 becomes about 5.783, and 4.0, being above pi,
    // becomes about -2.283.
    EXPECT_NEAR(VelliUtils::getRealRadians(-0.5f), 2.0f * 3.14159265f - 0.5f, 1e-4f);
    EXPECT_NEAR(VelliUtils::getRealRadians180(4.0f), 4.0f - 2.0f * 3.14159265f, 1e-4f);
}

TEST_F(VelliUtilsTest, LayerChangeKeepsTheWorldPositionAndTheRunningMove)
{
    engine::Node* parent = engine::Node::create();
    parent->setPosition(100.0f, 100.0f);
    m_scene->addChild(parent);
    engine::Node* other = engine::Node::create();
    other->setPosition(-20.0f, 30.0f);
    m_scene->addChild(other);
    engine::Node* node = engine::Node::create();
    node->setPosition(10.0f, 10.0f);
    parent->addChild(node);
    node->runAction(engine::MoveBy::create(1.0f, engine::Vec2(60.0f, 0.0f)));

    // The node stands at 100 + 10 = 110 on both axes in the world. Less the new parent's (-20, 30)
    // that gives (130, 80). The running MoveBy must survive the change of parent and go on from
    // there, so x ends at 130 + 60 = 190.
    VelliUtils::layerChange(node, other, 7);
    EXPECT_EQ(node->getParent(), other);
    EXPECT_EQ(node->getLocalZOrder(), 7);
    EXPECT_EQ(node->getPosition(), engine::Vec2(130.0f, 80.0f));
    m_engine.stepSeconds(1.1f);
    EXPECT_NEAR(node->getPositionX(), 190.0f, 1e-3f);

    engine::Node* loose = engine::Node::create();
    loose->setPosition(5.0f, 6.0f);
    // Without a parent the node's own position counts as its world position: (5, 6) less the new
    // parent's (100, 100) gives (-95, -94).
    VelliUtils::layerChange(loose, parent, 0);
    EXPECT_EQ(loose->getPosition(), engine::Vec2(-95.0f, -94.0f)) << "a node without a parent keeps its place";
}

TEST_F(VelliUtilsTest, PositionConversions)
{
    engine::Node* a = engine::Node::create();
    a->setPosition(100.0f, 50.0f);
    m_scene->addChild(a);
    engine::Node* child = engine::Node::create();
    child->setPosition(10.0f, 20.0f);
    a->addChild(child);
    engine::Node* b = engine::Node::create();
    b->setPosition(-10.0f, 0.0f);
    m_scene->addChild(b);

    // The child's world position is (100 + 10, 50 + 20). Seen from b at (-10, 0) it is (120, 70).
    EXPECT_EQ(VelliUtils::getPositionWorld(child), engine::Vec2(110.0f, 70.0f));
    EXPECT_EQ(VelliUtils::getPositionInNode(child, b), engine::Vec2(120.0f, 70.0f));
    // The reverse direction gives b's place in the space of the child's parent: (-10, 0) less
    // (100, 50) is (-110, -50). Set as the child's position, this would put the child on b.
    EXPECT_EQ(VelliUtils::getPositionFromNode(child, b), engine::Vec2(-110.0f, -50.0f));
    EXPECT_EQ(VelliUtils::getPositionWorld(nullptr), engine::Vec2::ZERO);
}

TEST_F(VelliUtilsTest, PlayParticleAddsASelfRemovingSystemAtTheNode)
{
    engine::Node* node = engine::Node::create();
    node->setPosition(40.0f, 50.0f);
    m_scene->addChild(node);

    // The system becomes a sibling of the node, so the offset is added to the node's position: (40
    // + 1, 50 + 2). playParticleInNode makes it a child of the node instead and uses the offset as
    // it is.
    ParticleSystemQuadEx* beside = VelliUtils::playParticle(node, "particles/skip.plist", engine::Vec2(1.0f, 2.0f));
    ASSERT_NE(beside, nullptr);
    EXPECT_EQ(beside->getParent(), m_scene);
    EXPECT_EQ(beside->getLocalZOrder(), 9999);
    EXPECT_EQ(beside->getPosition(), engine::Vec2(41.0f, 52.0f));
    EXPECT_TRUE(hasPlayed("Effect:skip"));

    ParticleSystemQuadEx* inside = VelliUtils::playParticleInNode(node, "particles/skip.plist", engine::Vec2(3.0f, 4.0f));
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->getParent(), node);
    EXPECT_EQ(inside->getPosition(), engine::Vec2(3.0f, 4.0f));

    // Counted while the first burst is still in the scene, so a failed load must leave the number
    // unchanged and the end of that burst must lower it by one.
    const size_t children = m_scene->getChildrenCount();
    EXPECT_EQ(VelliUtils::playParticle(node, "particles/none.plist", engine::Vec2::ZERO), nullptr);
    EXPECT_EQ(m_scene->getChildrenCount(), children);

    m_engine.stepSeconds(2.0f);
    EXPECT_EQ(m_scene->getChildrenCount(), children - 1) << "the finite burst removed itself";
    EXPECT_EQ(node->getChildrenCount(), 0u);
}

TEST_F(VelliUtilsTest, CreateLayerColorReusesTheTaggedChild)
{
    engine::Node* first = VelliUtils::createLayerColor(m_scene, engine::Rect(10, 20, 30, 40), 77, 15.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getLocalZOrder(), 9999);
    EXPECT_EQ(first->getOpacity(), 50);
    EXPECT_EQ(first->getContentSize(), engine::Size(30, 40));
    EXPECT_EQ(first->getPosition(), engine::Vec2(10, 20));
    EXPECT_EQ(first->getRotation(), 15.0f);
    // Tag 77 identifies the layer: a second call on the same parent returns the existing child and
    // resizes it, so repeated calls do not pile up layers.
    EXPECT_EQ(VelliUtils::createLayerColor(m_scene, engine::Rect(0, 0, 5, 5), 77, 0.0f), first);
    EXPECT_EQ(first->getContentSize(), engine::Size(5, 5));
}

TEST_F(VelliUtilsTest, CopyBasePropertyCopiesThePlacement)
{
    engine::Node* from = engine::Node::create();
    from->setAnchorPoint(engine::Vec2(0.2f, 0.8f));
    // The two axes get different values for scale and skew, so a copy that mixed up x and y would
    // fail. The negative scale shows that mirroring is kept.
    from->setScale(2.0f, -3.0f);
    from->setRotationSkewX(10.0f);
    from->setRotationSkewY(20.0f);
    from->setPosition(5.0f, 6.0f);
    from->setVisible(false);
    from->setLocalZOrder(4);
    engine::Node* to = engine::Node::create();
    VelliUtils::copyBaseProperty(from, to);
    EXPECT_EQ(to->getAnchorPoint(), from->getAnchorPoint());
    EXPECT_EQ(to->getScaleX(), 2.0f);
    EXPECT_EQ(to->getScaleY(), -3.0f);
    EXPECT_EQ(to->getRotationSkewX(), 10.0f);
    EXPECT_EQ(to->getRotationSkewY(), 20.0f);
    EXPECT_EQ(to->getPosition(), from->getPosition());
    EXPECT_FALSE(to->isVisible());
    EXPECT_EQ(to->getLocalZOrder(), 4);
}

TEST_F(VelliUtilsTest, ColouredPixelTest)
{
    // render/texels.png, 4 x 4: left half opaque, top right alpha 1, bottom right alpha 0 with colour under it.
    VKSprite* sprite = VKSprite::create("render/texels.png", true);
    ASSERT_NE(sprite, nullptr);
    // With the anchor at zero the sprite's lower left corner lies on its position, so the local
    // point (0.5, 3.5) is (100.5, 103.5) in the world.
    sprite->setAnchorPoint(engine::Vec2::ZERO);
    sprite->setPosition(100.0f, 100.0f);
    m_scene->addChild(sprite);
    struct Case
    {
        const char* label;
        engine::Vec2 point;
        bool expected;
    };
    // The far edges belong to the sprite: x = 4.0 reads the last column, so the top right corner
    // finds alpha 1 and the bottom right finds alpha 0. From 4.01 on the point is outside. One
    // step of alpha is enough to count as coloured, whatever colour lies under alpha 0.
    const Case cases[] = {
        {"opaque", {0.5f, 3.5f}, true},
        {"alpha 1", {3.5f, 3.5f}, true},
        {"alpha 0 over colour", {3.5f, 0.5f}, false},
        {"top right corner", {4.0f, 4.0f}, true},
        {"right edge, bottom row", {4.0f, 0.0f}, false},
        {"left edge, top", {0.0f, 4.0f}, true},
        {"just past the right edge", {4.01f, 3.5f}, false},
        {"just past the top", {0.5f, 4.01f}, false},
        {"below", {0.5f, -0.01f}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(VelliUtils::isClickSpriteHaveColor(sprite, sprite->convertToWorldSpace(c.point)), c.expected);
    }
    engine::Node* plain = engine::Node::create();
    EXPECT_FALSE(VelliUtils::isClickSpriteHaveColor(plain, engine::Vec2::ZERO));
    EXPECT_FALSE(VelliUtils::isClickSpriteHaveColor(nullptr, engine::Vec2::ZERO));
    VKSprite* frame = VKSprite::create();
    EXPECT_FALSE(VelliUtils::isClickSpriteHaveColor(frame, engine::Vec2::ZERO)) << "no file to read";

    // The event holds only the address of the touch, so the touch has to outlive the call. Its
    // third argument carries the world point that the event overload tests.
    engine::Touch touch(0, engine::Vec2::ZERO, sprite->convertToWorldSpace(engine::Vec2(0.5f, 0.5f)));
    VKTouchEvent event;
    event.touch = &touch;
    EXPECT_TRUE(VelliUtils::isClickSpriteHaveColor(sprite, &event));
}

TEST_F(VelliUtilsTest, ClickInSkeletonUsesTheSlotsBoundingBox)
{
    VKSkeletonAnimation* skeleton = VKSkeletonAnimation::createWithFile("game/skeleton/bubble/bubble");
    ASSERT_NE(skeleton, nullptr);
    skeleton->setPosition(200.0f, 100.0f);
    m_scene->addChild(skeleton);
    m_engine.step();
    // The box spans x -28..28 and y 8..56 in the skeleton's space.
    struct Case
    {
        const char* label;
        const char* slot;
        engine::Vec2 point;
        bool expected;
    };
    // The points lie one unit to either side of the edges: 27 is inside and 29 outside the right
    // edge at 28, 55 is inside the top at 56, and 7 is below the bottom at 8. A slot that is
    // missing or has no box is simply not hit.
    const Case cases[] = {
        {"centre", "clickBox", {0.0f, 32.0f}, true},
        {"inside near the edge", "clickBox", {27.0f, 55.0f}, true},
        {"outside", "clickBox", {29.0f, 32.0f}, false},
        {"below", "clickBox", {0.0f, 7.0f}, false},
        {"a slot without a box", "cloud", {0.0f, 32.0f}, false},
        {"a missing slot", "nothing", {0.0f, 32.0f}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::Touch touch(0, engine::Vec2::ZERO, skeleton->convertToWorldSpace(c.point));
        VKTouchEvent event;
        event.touch = &touch;
        EXPECT_EQ(VelliUtils::isClickInSkeleton(skeleton, c.slot, &event), c.expected);
    }
    EXPECT_FALSE(VelliUtils::isClickInSkeleton(nullptr, "clickBox", nullptr));
}

TEST(VelliUtilsShuffle, SeededOrderIsRepeatableAndUniform)
{
    std::vector<int> empty;
    VelliUtils::randomShuffleVector(empty);
    EXPECT_TRUE(empty.empty());
    std::vector<int> single{7};
    VelliUtils::randomShuffleVector(single);
    EXPECT_EQ(single, std::vector<int>{7});

    // The seed is set once for both shuffles, so equal results mean that each call starts again
    // from the device seed instead of continuing a shared sequence.
    engine::Random::setDeviceSeed(42);
    std::vector<int> first{1, 2, 3, 4, 5, 6, 7, 8};
    VelliUtils::randomShuffleVector(first);
    std::vector<int> second{1, 2, 3, 4, 5, 6, 7, 8};
    VelliUtils::randomShuffleVector(second);
    EXPECT_EQ(first, second) << "the same seed gives the same order";
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    std::map<std::vector<int>, int> counts;
    // Three items have 6 orders, so 6000 seeds should give each about 1000 times. The bounds of
    // 850 and 1150 are about five standard deviations away, and the fixed seeds make the counts
    // the same on every run.
    const int rounds = 6000;
    for (int seed = 0; seed < rounds; ++seed)
    {
        engine::Random::setDeviceSeed(static_cast<uint32_t>(seed));
        std::vector<int> list{1, 2, 3};
        VelliUtils::randomShuffleVector(list);
        ++counts[list];
    }
    // The seed override is global state; left in place, later shuffles in the same process would
    // keep starting from seed 5999.
    engine::Random::useRealDevice();
    EXPECT_EQ(counts.size(), 6u);
    for (const auto& entry : counts)
    {
        EXPECT_GT(entry.second, 850);
        EXPECT_LT(entry.second, 1150);
    }
}

TEST(VelliUtilsShuffle, DrawUpToStaysInRange)
{
    std::mt19937 generator(3);
    // The upper limit is inclusive: a limit of 3 yields 0, 1, 2 and 3, hence four counters and
    // about 1000 hits each in 4000 draws. A draw of 4 would index past the vector.
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 4000; ++i)
        ++seen[VelliUtils::drawUpTo(generator, 3)];
    for (int count : seen)
        EXPECT_GT(count, 850);
    EXPECT_EQ(VelliUtils::drawUpTo(generator, 0), 0u);
}

TEST(VelliUtilsErase, RemovesTheFirstMatchOnly)
{
    std::vector<int> list{2, 5, 2};
    // The first 2 goes and the later one stays, with the order of the rest kept. A value that is
    // not in the list changes nothing.
    VelliUtils::eraseFromVector(list, 2);
    EXPECT_EQ(list, (std::vector<int>{5, 2}));
    VelliUtils::eraseFromVector(list, 7);
    EXPECT_EQ(list, (std::vector<int>{5, 2}));
}

TEST_F(VelliUtilsTest, UmengCountSendsTheBucketAfterTwoDays)
{
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    VelliUtils::umengCount();
    // Read after the call, so the equality below relies on the clock not moving in between.
    const double start = static_cast<double>(VKUtils::millisecond());
    EXPECT_EQ(store.getIntegerForKey("lastSendUmengGameCount"), 1);
    EXPECT_EQ(store.getDoubleForKey("lastSendUmengTime"), start);
    EXPECT_TRUE(m_side.actionTexts().empty());

    const double day = 24.0 * 60.0 * 60.0 * 1000.0;
    struct Case
    {
        const char* label;
        int count;
        double age;
        const char* event;
    };
    // The bucket comes from the stored count before the current call is added: a stored 2 is sent
    // as less than 3, although this call would be the third. Exactly two days is enough to send.
    // The 3.5 day case shows that a longer span does not scale the count down.
    const Case cases[] = {
        {"just under two days", 5, 2.0 * day - 1.0, nullptr},
        {"2", 2, 2.0 * day, "gametime_lessthan3"},
        {"3", 3, 2.0 * day, "gametime_3to6"},
        {"6", 6, 3.5 * day, "gametime_3to6"},
        {"7", 7, 2.0 * day, "gametime_7to9"},
        {"14", 14, 2.0 * day, "gametime_10to14"},
        {"15", 15, 2.0 * day, "gametime_15to19"},
        {"24", 24, 2.0 * day, "gametime_20to24"},
        {"25", 25, 2.0 * day, "gametime_morethan24"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_side.clearActions();
        const double now = static_cast<double>(VKUtils::millisecond());
        store.setIntegerForKey("lastSendUmengGameCount", c.count);
        store.setDoubleForKey("lastSendUmengTime", now - c.age);
        VelliUtils::umengCount();
        if (!c.event)
        {
            // One millisecond short of two days only raises the count, here from 5 to 6. The start
            // time stays, otherwise frequent calls would keep pushing the report away.
            EXPECT_TRUE(m_side.actionTexts().empty());
            EXPECT_EQ(store.getIntegerForKey("lastSendUmengGameCount"), c.count + 1);
            EXPECT_EQ(store.getDoubleForKey("lastSendUmengTime"), now - c.age);
            continue;
        }
        // Exactly one action may be recorded. After it the count restarts at 1, which already
        // includes this call, and a new two day span begins now.
        EXPECT_EQ(m_side.actionTexts(), std::vector<std::string>{std::string("43:") + c.event});
        EXPECT_EQ(store.getIntegerForKey("lastSendUmengGameCount"), 1);
        EXPECT_EQ(store.getDoubleForKey("lastSendUmengTime"), now);
    }
}

} // namespace

TEST(VelliUtilsLayout, OnceRunsItsStepAtTheLastFrameOrAtOnce)
{
    // The variable hides the namespace of the same name in this test, but a name in front of :: is
    // looked up without variables, so engine::Scene still resolves.
    engine::TestEngine engine;
    VKLayerJson* layout = VKLayerJson::create("game/json/countDown.json");
    ASSERT_NE(layout, nullptr);
    auto* scene = engine::Scene::create();
    scene->addChild(layout);
    engine.runScene(scene);

    // A layout without timelines plays nothing.
    VKLayerJson* still = VKLayerJson::create("game/json/infoDialog.json");
    ASSERT_NE(still, nullptr);
    scene->addChild(still);
    int missing = 0;
    // The step still runs, and at once, when nothing can be played or the layout is null. A caller
    // that continues its sequence in the step would otherwise hang.
    VelliUtils::playLayoutAnimationOnce(still, "countDown", [&missing]() { ++missing; });
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(engine.countLogLines("animation not played: countDown"), 1);
    int nullLayout = 0;
    VelliUtils::playLayoutAnimationOnce(nullptr, "countDown", [&nullLayout]() { ++nullLayout; });
    EXPECT_EQ(nullLayout, 1);

    int ended = 0;
    VelliUtils::playLayoutAnimationOnce(layout, "countDown", [&ended]() { ++ended; });
    const float seconds = layout->getAnimationDuration("countDown");
    // Stops 0.1 s before the last frame, then goes 0.1 s past it, so the step must run at the end
    // of the animation and just once.
    engine.stepSeconds(seconds - 0.1f);
    EXPECT_EQ(ended, 0);
    engine.stepSeconds(0.2f);
    EXPECT_EQ(ended, 1);
}

/*
 * Checks the node and geometry helpers: angles, anchor changes, world boxes, child search, scene
 * switching and particle playback. The fixture's root is moved and scaled, so a world value that
 * leaves out the parent comes out wrong. Tests hang children under that root and compare world
 * boxes or transforms against numbers worked out by hand. Scene and particle tests also step the
 * engine, because their results show after one or more frames.
 */
#include "framework/services/VKUtils.h"

#include "VKUtilsTestSupport.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

const float kPi = 3.14159265f;

class VKUtilsNodes : public VKUtilsFixture
{
protected:
    VKUtilsNodes()
    {
        m_root = engine::Node::create();
        // The root has no parent to hold it, so the fixture keeps its own reference and the
        // destructor gives it back. That release runs before the base fixture's members are
        // destroyed.
        m_root->retain();
        m_root->setPosition(100.0f, 50.0f);
        m_root->setScale(2.0f);
    }
    ~VKUtilsNodes() override { m_root->release(); }

    // Adds the node to the root, so it inherits an offset of (100, 50) and a scale of 2 in world
    // space.
    engine::Node* child(const engine::Size& size)
    {
        engine::Node* node = engine::Node::create();
        node->setContentSize(size);
        m_root->addChild(node);
        return node;
    }

    engine::Node* m_root = nullptr;
};

void expectRectNear(const engine::Rect& actual, const engine::Rect& expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3f);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3f);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3f);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3f);
}

} // namespace

TEST_F(VKUtilsNodes, DirectionFromBToAInAllEightDirections)
{
    struct Case
    {
        const char* label;
        engine::Vec2 a;
        float radians;
    };
    // Not the origin, so that a result computed from the first point alone is wrong.
    const engine::Vec2 b(10.0f, 10.0f);
    // Angles run counterclockwise from the right and stay within one positive turn: straight down
    // is 3/2 pi, where atan2 would give -pi/2. Two equal points give pi, not 0.
    const Case cases[] = {
        {"right", {20, 10}, 0.0f},
        {"up right", {20, 20}, kPi / 4},
        {"up", {10, 20}, kPi / 2},
        {"up left", {0, 20}, 3 * kPi / 4},
        {"left", {0, 10}, kPi},
        {"down left", {0, 0}, 5 * kPi / 4},
        {"down", {10, 0}, 3 * kPi / 2},
        {"down right", {20, 0}, 7 * kPi / 4},
        {"same point", {10, 10}, kPi},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_NEAR(VKUtils::twoPointRadianNormal(c.a, b), c.radians, 1e-5f);
        // The factor is 180 / pi. It also enlarges the rounding error about 57 times, hence the
        // wider tolerance.
        EXPECT_NEAR(VKUtils::twoPointDegreeNormal(c.a, b), c.radians * 57.29578f, 1e-3f);
    }
}

TEST_F(VKUtilsNodes, AngleHelpers)
{
    struct Case
    {
        float a;
        float b;
        float difference;
    };
    // The difference has no sign and takes the shorter way round: 350 and 10 are 340 apart one way
    // and 20 the other, so 20 is returned. The largest possible result is 180.
    const Case cases[] = {
        {10, 20, 10}, {20, 10, 10}, {350, 10, 20}, {10, 350, 20}, {0, 180, 180}, {180, 0, 180}, {30, 30, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.a) + " - " + std::to_string(c.b));
        EXPECT_FLOAT_EQ(VKUtils::subDegree(c.a, c.b), c.difference);
    }
    EXPECT_FLOAT_EQ(VKUtils::radianToDegree(kPi), 180.0f);
    EXPECT_NEAR(VKUtils::degreeToRadian(90.0f), kPi / 2, 1e-6f);
    engine::Rect rect(0, 0, 10, 20);
    // Changes the rectangle in place and keeps its centre at (5, 10). The size doubles to 20 by
    // 40, so the origin moves to 5 - 10 = -5 and 10 - 20 = -10.
    VKUtils::zoomRect(rect, 2.0f);
    EXPECT_EQ(rect, engine::Rect(-5, -10, 20, 40));
}

TEST_F(VKUtilsNodes, SetNodeAnchorPointKeepsTheWorldBox)
{
    struct Case
    {
        const char* label;
        engine::Vec2 scale;
        engine::Vec2 from;
        engine::Vec2 to;
    };
    // The position has to make up for the anchor's move, by the anchor change times size times
    // signed scale. In the first case the anchor moves by half of 40 by 30, so the position goes
    // from (7, 9) to (-13, -6). Without the sign, the mirrored nodes would jump the wrong way.
    const Case cases[] = {
        {"centre to corner", {1, 1}, {0.5f, 0.5f}, {0, 0}},
        {"corner to top right", {1.5f, 0.5f}, {0, 0}, {1, 1}},
        {"mirrored", {-1, 2}, {0.5f, 0.5f}, {0.2f, 0.9f}},
        {"both negative", {-2, -0.5f}, {1, 0}, {0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::Node* node = child(engine::Size(40, 30));
        node->setScale(c.scale.x, c.scale.y);
        node->setAnchorPoint(c.from);
        node->setPosition(7, 9);
        const engine::Rect before = VKUtils::calculateAABBInWorld(node);
        VKUtils::setNodeAnchorPoint(node, c.to);
        EXPECT_EQ(node->getAnchorPoint(), c.to);
        expectRectNear(VKUtils::calculateAABBInWorld(node), before);
    }
}

TEST_F(VKUtilsNodes, SetNodeAnchorPoint2KeepsARotatedNodeInPlace)
{
    engine::Node* node = child(engine::Size(40, 30));
    // With a rotation the shift has to be turned as well, because the size runs along the node's
    // own axes and the position along the parent's.
    node->setRotation(30.0f);
    node->setScale(1.5f, -1.0f);
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    node->setPosition(20, 10);
    const engine::Rect before = VKUtils::calculateAABBInWorld(node);
    // A box can stay the same while the content inside it is flipped, so one local corner is
    // followed too.
    const engine::Vec2 cornerBefore = node->convertToWorldSpace(engine::Vec2(0, 0));
    VKUtils::setNodeAnchorPoint2(node, engine::Vec2(0, 1));
    expectRectNear(VKUtils::calculateAABBInWorld(node), before);
    const engine::Vec2 cornerAfter = node->convertToWorldSpace(engine::Vec2(0, 0));
    EXPECT_NEAR(cornerAfter.x, cornerBefore.x, 1e-3f);
    EXPECT_NEAR(cornerAfter.y, cornerBefore.y, 1e-3f);
}

TEST_F(VKUtilsNodes, WorldBoxesScalesRotationsAndVisibility)
{
    engine::Node* a = child(engine::Size(10, 10));
    engine::Node* b = child(engine::Size(10, 10));
    a->setPosition(0, 0);
    b->setPosition(20, 30);
    // Worked through the root: a starts at (100, 50) and measures 10 * 2 = 20. For b the origin is
    // 100 + 20 * 2 = 140 and 50 + 30 * 2 = 110. The box around both runs from (100, 50) to (160,
    // 130), which is 60 by 80.
    expectRectNear(VKUtils::calculateAABBInWorld(a), engine::Rect(100, 50, 20, 20));
    expectRectNear(VKUtils::combineAABBInWorld(a, b, nullptr), engine::Rect(100, 50, 60, 80));
    expectRectNear(VKUtils::combineAABBInWorld(b), engine::Rect(140, 110, 20, 20));
    // The cast gives the null a node pointer type for the overloaded call. A null node yields the
    // zero box.
    EXPECT_EQ(VKUtils::combineAABBInWorld(static_cast<const engine::Node*>(nullptr)), engine::Rect::ZERO);
    expectRectNear(VKUtils::combineAABBInWorld(engine::Rect(0, 0, 1, 1), a), engine::Rect(0, 0, 120, 70));

    a->setScale(3.0f, -0.5f);
    a->setRotation(10.0f);
    m_root->setRotation(5.0f);
    // Scales multiply up the parents with their signs kept: 3 * 2 = 6 and -0.5 * 2 = -1. Rotations
    // add up: 10 + 5 = 15. After the skew call the y angle alone changes, to 20 + 5 = 25.
    const engine::Vec2 scale = VKUtils::getNodeToWorldScale(a);
    EXPECT_FLOAT_EQ(scale.x, 6.0f);
    EXPECT_FLOAT_EQ(scale.y, -1.0f);
    EXPECT_FLOAT_EQ(VKUtils::getNodeToWorldRotation(a), 15.0f);
    a->setRotationSkewY(20.0f);
    EXPECT_EQ(VKUtils::getNodeToWorldRotationXY(a), engine::Vec2(15.0f, 25.0f));

    EXPECT_TRUE(VKUtils::isVisibleInParent(a));
    // Hides the parent and leaves the node's own flag set, so the answer has to come from the
    // ancestors.
    m_root->setVisible(false);
    EXPECT_FALSE(VKUtils::isVisibleInParent(a));
}

TEST_F(VKUtilsNodes, FindChildPrefersDirectChildrenThenSearchesInOrder)
{
    engine::Node* first = child(engine::Size());
    engine::Node* second = child(engine::Size());
    engine::Node* deep = engine::Node::create();
    // The deep node shares tag 5 and the name prefix with a direct child that comes later. A plain
    // depth-first walk would meet the deep one first, so finding the direct child shows that the
    // direct level is searched before going down.
    deep->setTag(5);
    deep->setName("item_deep");
    first->addChild(deep);
    second->setTag(5);
    second->setName("item_direct");
    engine::Node* deeper = engine::Node::create();
    deeper->setTag(6);
    deeper->setName("other");
    second->addChild(deeper);

    EXPECT_EQ(VKUtils::findChildByTag(m_root, 5), second);
    EXPECT_EQ(VKUtils::findChildByTag(m_root, 6), deeper);
    EXPECT_EQ(VKUtils::findChildByTag(m_root, 7), nullptr);
    EXPECT_EQ(VKUtils::findChildByNameStartWith(m_root, "item_"), second);
    EXPECT_EQ(VKUtils::findChildByNameStartWith(m_root, "oth"), deeper);
    EXPECT_EQ(VKUtils::findChildByNameStartWith(m_root, "none"), nullptr);
}

TEST_F(VKUtilsNodes, ShowSceneReplacesTheRunningScene)
{
    m_engine.runScene(engine::Scene::create());
    engine::Scene* next = engine::Scene::create();
    // A duration of zero switches without a transition, and the new scene is the running one after
    // a single step. With 0.5 seconds the director is first in transition, and the 0.6 seconds
    // stepped below outlast it.
    VKUtils::showScene(next, 0.0f);
    m_engine.step();
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), next);

    engine::Scene* faded = engine::Scene::create();
    VKUtils::showScene(faded, 0.5f);
    m_engine.step();
    EXPECT_TRUE(engine::Director::getInstance()->isInTransition());
    m_engine.stepSeconds(0.6f);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), faded);
}

TEST_F(VKUtilsNodes, PlayParticleAtThePositionOrTheParentsCentre)
{
    m_root->setContentSize(engine::Size(100, 50));
    engine::ParticleSystem* placed =
        VKUtils::playParticle("particles/skip.plist", m_root, 3, true, false, engine::Vec2(7, 8), 2.0f, 30.0f);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getParent(), m_root);
    EXPECT_EQ(placed->getLocalZOrder(), 3);
    EXPECT_EQ(placed->getName(), "particles/skip.plist");
    EXPECT_EQ(placed->getPosition(), engine::Vec2(7, 8));
    EXPECT_EQ(placed->getScale(), 2.0f);
    EXPECT_EQ(placed->getRotation(), 30.0f);
    EXPECT_TRUE(placed->isAutoRemoveOnFinish());

    engine::ParticleSystem* centred =
        VKUtils::playParticle("particles/skip.plist", m_root, 0, false, true, engine::Vec2(7, 8), 1.0f, 0.0f);
    ASSERT_NE(centred, nullptr);
    // Half of the parent's 100 by 50, in the parent's own coordinates, so the root's scale plays
    // no part. The position passed in is ignored when centring is asked for.
    EXPECT_EQ(centred->getPosition(), engine::Vec2(50, 25));
    EXPECT_FALSE(centred->isAutoRemoveOnFinish());

    EXPECT_EQ(VKUtils::playParticle("particles/none.plist", m_root, 0, true, false, engine::Vec2(), 1, 0), nullptr);
    EXPECT_EQ(VKUtils::playParticle("particles/skip.plist", nullptr, 0, true, false, engine::Vec2(), 1, 0), nullptr);
    // Just the two successful calls added a child. The failed one with a valid parent left nothing
    // behind.
    EXPECT_EQ(m_root->getChildrenCount(), 2u);
    // The cache is process-wide: its hold on the particle picture goes with the test.
    engine::TextureCache::getInstance()->removeAllTextures();
}

TEST_F(VKUtilsNodes, PlayParticleOneShotIsGoneAfterItsDurationPlusItsLongestLife)
{
    // spark.plist: a 0.1 s burst of lifespan 0 plus or minus 0.5 s.
    engine::Scene* scene = engine::Scene::create();
    m_engine.runScene(scene);
    // A weak pointer, because the system removes itself during the test and a raw pointer would
    // then dangle.
    engine::WeakPtr<engine::ParticleSystem> spark =
        VKUtils::playParticle("particles/spark.plist", scene, 0, true, false, engine::Vec2(50, 50), 1.0f, 0.0f);
    ASSERT_TRUE(spark);
    m_engine.step(1);
    ASSERT_TRUE(spark);
    EXPECT_GT(spark->getParticleCount(), 0);
    // Covers the burst plus the longest life a particle can draw, 0.6 seconds together. The few
    // frames after it leave room for the removal itself.
    m_engine.stepSeconds(0.1f + 0.5f);
    m_engine.step(3);
    EXPECT_FALSE(spark);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    engine::TextureCache::getInstance()->removeAllTextures();
}

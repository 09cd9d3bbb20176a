/*
 * Checks how the physics helper ties Box2D bodies to sprites, at 32 points to the metre. The
 * fixture builds a helper with a world, a contact listener and a static floor, and runs a scene
 * whose parent layer stands off the origin. Tests then make bodies and sprites linked in both
 * directions, call the helper's update by hand and compare what the sprites show with where the
 * bodies are. Dragging is tested through real touches, which need the floor as the fixed end of
 * the mouse joint. The touch counter is shared by all helpers, so it is compared with its value at
 * the start of the test.
 */
#include "game/minigames/tent/Box2dHandlerHelper.h"

#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "game/minigames/tent/BodyInfo.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

using ZRP005Box2D::Box2dHandlerHelper;

// Gives the tests a helper of their own to create, with nothing overridden.
class Helper : public Box2dHandlerHelper
{
public:
    // The result is autoreleased, so a caller that wants it beyond the current frame has to retain
    // it, as the fixture does.
    static Helper* create()
    {
        auto* helper = new Helper();
        helper->autorelease();
        return helper;
    }
};

class Box2dHandlerHelperTest : public ::testing::Test
{
protected:
    Box2dHandlerHelperTest()
    {
        m_helper = Helper::create();
        m_helper->retain();
        // Null layout and an empty name: these tests need the world this call leaves behind, not
        // any pieces from a scene file.
        m_helper->initWordByJson(nullptr, false, "");
        m_helper->setContactListner();
        // Must come after the world exists. The body made here is the one found under tag 1, and
        // the drag test expects it as body A of the mouse joint.
        m_helper->createStaticThreeEdgeShapeBody(engine::Vec2(0.0f, 0.0f), false, engine::Size(0.0f, 0.0f));
        engine::Scene* scene = engine::Scene::create();
        m_parent = VKLayer::create();
        // An offset of 100, 50 makes a sprite's local position differ from its world position, so
        // a helper that forgot to convert would be caught.
        m_parent->setPosition(100.0f, 50.0f);
        scene->addChild(m_parent);
        m_engine.runScene(scene);
    }
    // Gives back the constructor's retain. The destructor body runs before the members are
    // destroyed, so the helper goes while m_engine is still alive.
    ~Box2dHandlerHelperTest() override { m_helper->release(); }

    // A sprite carrying a body; the links go both ways.
    VKSprite* carried(b2Body* body, engine::Node* parent)
    {
        VKSprite* sprite = VKSprite::create();
        sprite->setContentSize(engine::Size(64.0f, 64.0f));
        parent->addChild(sprite);
        sprite->setUserData(body);
        // The cast to Node comes first because the pointer is stored as a bare integer: whoever
        // reads it back as a Node must get the address of the Node part of the sprite.
        body->GetUserData().pointer = reinterpret_cast<uintptr_t>(static_cast<engine::Node*>(sprite));
        return sprite;
    }
    // Makes a round body of radius 1 m and density 20. When dynamic, its mass is 20 * pi, about
    // 62.8 kg.
    b2Body* body(b2BodyType type, const b2Vec2& position, float angle)
    {
        b2BodyDef definition;
        definition.type = type;
        definition.position = position;
        definition.angle = angle;
        b2Body* made = m_helper->getB2dWorld()->CreateBody(&definition);
        b2CircleShape circle;
        circle.m_radius = 1.0f;
        made->CreateFixture(&circle, 20.0f);
        return made;
    }

    engine::TestEngine m_engine;
    Helper* m_helper = nullptr;
    VKLayer* m_parent = nullptr;
};

TEST_F(Box2dHandlerHelperTest, FloorAndCeilingAreTwoTwoSidedEdgesOnOneStaticBody)
{
    b2Body* floor = m_helper->getStaticBodyByTag(1);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(m_helper->getStaticBodyByTag(2), nullptr);
    EXPECT_EQ(floor->GetType(), b2_staticBody);
    EXPECT_EQ(floor->GetPosition(), b2Vec2(0.0f, 0.0f));
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // The edges run 500 points past the visible width; for a width of 1363 that is 1863 / 32,
    // about 58.2 m.
    const float right = (visible.width + 500.0f) / 32.0f;
    std::vector<float> heights;
    int edges = 0;
    // Box2D keeps fixtures in a linked list, newest first, so the heights are gathered and sorted
    // before they are compared.
    for (b2Fixture* fixture = floor->GetFixtureList(); fixture; fixture = fixture->GetNext())
    {
        ASSERT_EQ(fixture->GetType(), b2Shape::e_edge);
        const auto* edge = static_cast<const b2EdgeShape*>(fixture->GetShape());
        EXPECT_FALSE(edge->m_oneSided);
        EXPECT_FLOAT_EQ(edge->m_vertex1.x, 0.0f);
        EXPECT_FLOAT_EQ(edge->m_vertex2.x, right);
        EXPECT_FLOAT_EQ(edge->m_vertex1.y, edge->m_vertex2.y);
        heights.push_back(edge->m_vertex1.y);
        EXPECT_FLOAT_EQ(fixture->GetDensity(), 1.0f);
        EXPECT_FLOAT_EQ(fixture->GetFriction(), 1.0f);
        EXPECT_FLOAT_EQ(fixture->GetRestitution(), 0.5f);
        // A fixture with Box2D's default filter has category 1, a full mask and group 0, so it
        // does meet these edges: the groups differ and the masks then decide.
        EXPECT_EQ(fixture->GetFilterData().categoryBits, 2);
        EXPECT_EQ(fixture->GetFilterData().maskBits, 1);
        EXPECT_EQ(fixture->GetFilterData().groupIndex, 1);
        ++edges;
    }
    std::sort(heights.begin(), heights.end());
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_FLOAT_EQ(heights[0], 0.0f);
    EXPECT_FLOAT_EQ(heights[1], visible.height / 32.0f);
    EXPECT_EQ(edges, 2);
    EXPECT_EQ(m_helper->getStaticBodyList().size(), 1u);
}

TEST_F(Box2dHandlerHelperTest, StepDrawsEachEnabledBodyOnItsSprite)
{
    // One body state and what the helper is told before its update; the expected place, turn and
    // mirroring are worked out from these in the loop.
    struct Case
    {
        const char* label;
        b2Vec2 position;
        float angle;
        float cameraX;
        int tag;
        bool enabled;
        bool paused;
    };
    // Tag 100 is what mirrors a sprite. The last two rows carry it as well, so a helper that drew
    // them by mistake would show in the scale and not just in the position.
    const Case cases[] = {
        {"plain", b2Vec2(10.0f, 5.0f), 0.5f, 0.0f, 0, true, false},
        {"camera", b2Vec2(10.0f, 5.0f), -0.25f, 464.0f, 0, true, false},
        {"mirrored", b2Vec2(3.0f, 2.0f), 0.0f, 0.0f, 100, true, false},
        {"disabled", b2Vec2(3.0f, 2.0f), 1.0f, 0.0f, 100, false, false},
        {"paused", b2Vec2(3.0f, 2.0f), 1.0f, 0.0f, 100, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        b2Body* made = body(b2_staticBody, c.position, c.angle);
        made->SetEnabled(c.enabled);
        VKSprite* sprite = carried(made, m_parent);
        sprite->setTag(c.tag);
        // A place none of the bodies would give, so an untouched sprite can be told from a drawn
        // one.
        sprite->setPosition(7.0f, 7.0f);
        m_helper->setCameraPos(engine::Vec2(c.cameraX, 0.0f));
        m_helper->setPause(c.paused);
        m_helper->update(1.0f / 60.0f);
        if (!c.enabled || c.paused)
        {
            EXPECT_EQ(sprite->getPosition(), engine::Vec2(7.0f, 7.0f));
            EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.0f);
        }
        else
        {
            // Camera row: 464 + 10 * 32 = 784 across and 5 * 32 = 160 up in the world, which is
            // 684, 110 inside the parent.
            const engine::Vec2 world(c.cameraX + c.position.x * 32.0f, c.position.y * 32.0f);
            EXPECT_NEAR(sprite->getPositionX(), world.x - 100.0f, 1e-3f);
            EXPECT_NEAR(sprite->getPositionY(), world.y - 50.0f, 1e-3f);
            // Box2D angles are radians counter-clockwise and sprite rotation is degrees clockwise,
            // hence the sign: 0.5 rad becomes about -28.65 degrees.
            EXPECT_NEAR(sprite->getRotation(), -c.angle * 57.29578f, 1e-3f);
            EXPECT_FLOAT_EQ(sprite->getScaleX(), c.tag == 100 ? -1.0f : 1.0f);
        }
        // The body goes before its sprite, so the world never holds a body pointing at a removed
        // sprite.
        m_helper->getB2dWorld()->DestroyBody(made);
        sprite->removeFromParent();
    }
    // A body without a sprite is stepped and drawn from nothing.
    body(b2_dynamicBody, b2Vec2(5.0f, 5.0f), 0.0f);
    m_helper->setPause(false);
    m_helper->update(1.0f / 60.0f);
}

TEST_F(Box2dHandlerHelperTest, DraggingPullsTheBodyByAMouseJointFromTheFloor)
{
    b2Body* ball = body(b2_dynamicBody, b2Vec2(10.0f, 10.0f), 0.0f);
    m_parent->setPosition(0.0f, 0.0f);
    VKSprite* sprite = carried(ball, m_parent);
    m_helper->setNodeEvent(sprite);
    EXPECT_EQ(sprite->getLocalZOrder(), Box2dHandlerHelper::kTouchZOrder);
    // Put to sleep so that the IsAwake check after the touch proves that grabbing wakes the body.
    ball->SetAwake(false);

    // A step of no time leaves the body where it is and still draws the sprite on it, at 10 * 32 =
    // 320 both ways, which is where the finger goes down.
    m_helper->update(0.0f);
    m_engine.touchBegan(1, engine::Vec2(320.0f, 320.0f));
    b2MouseJoint* joint = m_helper->getMouseJoint();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetBodyA(), m_helper->getStaticBodyByTag(1));
    EXPECT_EQ(joint->GetBodyB(), ball);
    EXPECT_TRUE(joint->GetCollideConnected());
    // The force grows with the mass, so heavy and light bodies follow the finger alike; here it is
    // 1200 * 62.8, about 75400 N.
    EXPECT_FLOAT_EQ(joint->GetMaxForce(), 1200.0f * ball->GetMass());
    EXPECT_TRUE(ball->IsAwake());
    EXPECT_TRUE(ball->IsEnabled());

    const engine::Vec2 goal(640.0f, 480.0f);
    m_engine.step();
    m_engine.touchMoved(1, goal);
    // The finger's 640, 480 divided by 32 gives the joint's target of 20, 15 in metres.
    EXPECT_NEAR(joint->GetTarget().x, 20.0f, 1e-4f);
    EXPECT_NEAR(joint->GetTarget().y, 15.0f, 1e-4f);
    // Two seconds of frames let the soft joint bring the ball to the finger; the check allows half
    // a metre of lag or sag.
    for (int frame = 0; frame < 120; ++frame)
    {
        m_helper->update(1.0f / 60.0f);
        m_engine.step();
    }
    // The framework never moves the sprite itself: it follows its body, which reached the finger.
    EXPECT_LT((ball->GetPosition() - b2Vec2(20.0f, 15.0f)).Length(), 0.5f);
    EXPECT_NEAR(sprite->getPositionX(), ball->GetPosition().x * 32.0f, 1e-3f);
    m_engine.touchEnded(1, goal);
    EXPECT_EQ(m_helper->getMouseJoint(), nullptr);
    // With the joint already gone, a second call has nothing to destroy and must say so.
    EXPECT_FALSE(m_helper->detroyMouseJoin());
}

TEST_F(Box2dHandlerHelperTest, TouchedNodesRaiseTheirParentButNeverAboveTheInterface)
{
    b2Body* ball = body(b2_dynamicBody, b2Vec2(10.0f, 10.0f), 0.0f);
    VKSprite* sprite = carried(ball, m_parent);
    VKTouchEvent event;
    // The counter is static and other tests may have raised it, so only the difference is checked.
    const uint64_t before = Box2dHandlerHelper::getTouchCounter();
    m_helper->onBodyTouchAbe(sprite, &event);
    m_helper->onBodyTouchEnded(sprite, &event);
    const int first = m_parent->getLocalZOrder();
    m_helper->onBodyTouchAbe(sprite, &event);
    m_helper->onBodyTouchEnded(sprite, &event);
    EXPECT_EQ(Box2dHandlerHelper::getTouchCounter(), before + 2);
    // The parent's order rises by one per touch while the counter is at most 999; past that the
    // cap applies and the two touches may give equal orders.
    if (before + 2 <= 999)
    {
        EXPECT_EQ(m_parent->getLocalZOrder(), first + 1);
    }
    // Pushes the counter beyond 1000 wherever it began, so the parent is sure to have reached the
    // cap.
    while (Box2dHandlerHelper::getTouchCounter() <= 1000)
    {
        m_helper->onBodyTouchAbe(sprite, &event);
        m_helper->onBodyTouchEnded(sprite, &event);
    }
    EXPECT_EQ(m_parent->getLocalZOrder(), Box2dHandlerHelper::kMaxTouchedParentZOrder);
}

} // namespace

/*
 * Checks the functions that build Box2D bodies from pixel coordinates, by reading type, position,
 * fixtures and user data back from a real b2World in metres, at 32 pixels to the metre. Most tests
 * are tables: a row holds a body already made, or a function that makes one, and a loop compares
 * the result with the row's expected values. Other tests step the world to see which side of a
 * chain is solid, what an impulse moves, where a mouse joint pulls and what a call from inside a
 * step returns. A unique_ptr in the test owns the world and, through it, the bodies, so the raw
 * body pointers are valid only as long as that world.
 */
#include "game/core/Box2dHelper.h"

#include "platform/scene/Director.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/TestFiles.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{

// Sixty steps make one simulated second, so the loops of 180 and 120 steps below cover three
// seconds and two.
constexpr float kStep = 1.0f / 60.0f;

int bodyCount(const b2World& world)
{
    return world.GetBodyCount();
}

// Searches all corners, so a test need not know which one Box2D stores first. The limit applies to
// the squared distance: 1e-10 means 1e-5 m, the same tolerance as in expectVec.
bool hasVertex(const b2PolygonShape& shape, const b2Vec2& vertex)
{
    for (int i = 0; i < shape.m_count; ++i)
    {
        if (b2DistanceSquared(shape.m_vertices[i], vertex) < 1e-10f)
            return true;
    }
    return false;
}

void expectVec(const b2Vec2& actual, const b2Vec2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}

// Fixtures in creation order (Box2D keeps them newest first).
std::vector<b2Fixture*> fixturesOf(b2Body* body)
{
    std::vector<b2Fixture*> out;
    // Inserting each fixture at the front undoes the newest-first order, so index 0 is the first
    // one created. A body without fixtures gives an empty vector.
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        out.insert(out.begin(), f);
    return out;
}

// These are the values a b2FixtureDef starts with: category 1, a mask that accepts every category,
// no group, not a sensor. The payload is expected on the body, so the fixture's own pointer must
// stay 0.
void expectDefaultFilter(b2Fixture* fixture)
{
    EXPECT_EQ(fixture->GetFilterData().categoryBits, 1);
    EXPECT_EQ(fixture->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(fixture->GetFilterData().groupIndex, 0);
    EXPECT_FALSE(fixture->IsSensor());
    EXPECT_EQ(fixture->GetUserData().pointer, 0u);
}

} // namespace

TEST(Box2dHelper, WorldHasTheGivenGravity)
{
    const std::unique_ptr<b2World> world = Box2dHelper::createWorld(b2Vec2(0.0f, -9.8f));
    ASSERT_NE(world, nullptr);
    expectVec(world->GetGravity(), b2Vec2(0.0f, -9.8f));
    // The world starts without a ground body, and the exact body counts in later tests depend on
    // that.
    EXPECT_EQ(world->GetBodyCount(), 0);
}

TEST(Box2dHelper, BoxesAndCirclesInMetres)
{
    const std::unique_ptr<b2World> world = Box2dHelper::createWorld(b2Vec2(0.0f, -9.8f));
    // Only the address matters: it is compared with the body's user data pointer, and the value is
    // never read.
    int payload = 0;
    // All four bodies are made while the table is initialised. Nothing steps this world, so their
    // overlap has no effect and the positions stay as given: 64 / 32 = 2 and 32 / 32 = 1 for the
    // first row.
    const struct
    {
        const char* label;
        b2Body* body;
        b2BodyType type;
        b2Vec2 position;
        float friction;
        float restitution;
    } cases[] = {
        {"dynamic box", Box2dHelper::createBox(world.get(), 64, 32, 128, 64, false, &payload), b2_dynamicBody,
         b2Vec2(2, 1), 0.3f, 0.2f},
        {"static box", Box2dHelper::createBox(world.get(), -32, 0, 128, 64, true, &payload), b2_staticBody,
         b2Vec2(-1, 0), 0.3f, 0.2f},
        {"dynamic circle", Box2dHelper::createCircle(world.get(), 32, 64, 16, false, &payload), b2_dynamicBody,
         b2Vec2(1, 2), 0.0f, 0.0f},
        {"static circle", Box2dHelper::createCircle(world.get(), 0, 0, 16, true, &payload), b2_staticBody,
         b2Vec2(0, 0), 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // ASSERT leaves the test here, because the lines below dereference the body.
        ASSERT_NE(c.body, nullptr);
        EXPECT_EQ(c.body->GetType(), c.type);
        expectVec(c.body->GetPosition(), c.position);
        EXPECT_EQ(c.body->GetUserData().pointer, reinterpret_cast<uintptr_t>(&payload));
        const auto fixtures = fixturesOf(c.body);
        ASSERT_EQ(fixtures.size(), 1u);
        EXPECT_FLOAT_EQ(fixtures[0]->GetDensity(), 10.0f);
        EXPECT_FLOAT_EQ(fixtures[0]->GetFriction(), c.friction);
        EXPECT_FLOAT_EQ(fixtures[0]->GetRestitution(), c.restitution);
        expectDefaultFilter(fixtures[0]);
        const b2Shape* shape = fixtures[0]->GetShape();
        if (shape->GetType() == b2Shape::e_polygon)
        {
            // 128 x 64 pixels: half extents 2 and 1 metres.
            const auto* box = static_cast<const b2PolygonShape*>(shape);
            EXPECT_EQ(box->m_count, 4);
            // Finding two opposite corners at (2, 1) and (-2, -1) also shows that the box is
            // centred on the body's origin.
            EXPECT_TRUE(hasVertex(*box, b2Vec2(2, 1)));
            EXPECT_TRUE(hasVertex(*box, b2Vec2(-2, -1)));
        }
        else
        {
            ASSERT_EQ(shape->GetType(), b2Shape::e_circle);
            // 16 px / 32 = 0.5 m; the circle's own centre has no offset from the body.
            EXPECT_FLOAT_EQ(shape->m_radius, 0.5f);
            expectVec(static_cast<const b2CircleShape*>(shape)->m_p, b2Vec2(0, 0));
        }
    }
}

TEST(Box2dHelper, EdgesInMetres)
{
    const std::unique_ptr<b2World> world = Box2dHelper::createWorld(b2Vec2(0.0f, -9.8f));
    int payload = 0;

    const engine::Vec2 points[] = {engine::Vec2(0, 0), engine::Vec2(32, 0), engine::Vec2(32, 32)};
    // With an array of points, the expected body is static and sits at the origin without user
    // data, whatever position, flag and payload are passed. The argument 32 moves the points along
    // x only.
    b2Body* many = Box2dHelper::createEdge(world.get(), 100, 200, points, 3, 32, false, &payload);
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->GetType(), b2_staticBody);
    expectVec(many->GetPosition(), b2Vec2(0, 0));
    EXPECT_EQ(many->GetUserData().pointer, 0u);
    const auto edges = fixturesOf(many);
    ASSERT_EQ(edges.size(), 2u);
    // Three points give two edges that share the middle one. With the shift of 32 px, x = 0
    // becomes (0 + 32) / 32 = 1 and x = 32 becomes (32 + 32) / 32 = 2, while y = 32 is simply 1.
    const b2Vec2 ends[][2] = {{b2Vec2(1, 0), b2Vec2(2, 0)}, {b2Vec2(2, 0), b2Vec2(2, 1)}};
    for (size_t i = 0; i < edges.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(edges[i]->GetType(), b2Shape::e_edge);
        const auto* edge = static_cast<const b2EdgeShape*>(edges[i]->GetShape());
        expectVec(edge->m_vertex1, ends[i][0]);
        expectVec(edge->m_vertex2, ends[i][1]);
        EXPECT_FALSE(edge->m_oneSided);
        // Density 0, friction 0.2 and restitution 0 are the b2FixtureDef defaults; the two-point
        // edge below has density 10 and friction 0 instead.
        EXPECT_FLOAT_EQ(edges[i]->GetDensity(), 0.0f);
        EXPECT_FLOAT_EQ(edges[i]->GetFriction(), 0.2f);
        EXPECT_FLOAT_EQ(edges[i]->GetRestitution(), 0.0f);
        expectDefaultFilter(edges[i]);
    }

    // With two points the position goes to the body and the ends stay relative to it: (64, 32) px
    // becomes (2, 1) m, and the end at (32, 64) px becomes (1, 2) m. Here the flag decides the
    // body type and the payload is stored.
    b2Body* single = Box2dHelper::createEdge(world.get(), 64, 32, engine::Vec2(0, 0), engine::Vec2(32, 64), false,
                                             &payload);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetType(), b2_dynamicBody);
    expectVec(single->GetPosition(), b2Vec2(2, 1));
    EXPECT_EQ(single->GetUserData().pointer, reinterpret_cast<uintptr_t>(&payload));
    const auto one = fixturesOf(single);
    ASSERT_EQ(one.size(), 1u);
    const auto* edge = static_cast<const b2EdgeShape*>(one[0]->GetShape());
    expectVec(edge->m_vertex1, b2Vec2(0, 0));
    expectVec(edge->m_vertex2, b2Vec2(1, 2));
    EXPECT_FALSE(edge->m_oneSided);
    EXPECT_FLOAT_EQ(one[0]->GetDensity(), 10.0f);
    EXPECT_FLOAT_EQ(one[0]->GetFriction(), 0.0f);
    EXPECT_FLOAT_EQ(one[0]->GetRestitution(), 0.0f);
}

TEST(Box2dHelper, WrapWallFollowsTheVisibleOrigin)
{
    // NoBorder scales the design until it covers the frame. For 1024 x 768 the height decides and
    // the scale is 1, so (1363 - 1024) / 2 = 169.5 design pixels are cut off on the left, which is
    // the visible origin.
    const struct
    {
        const char* label;
        engine::Size frame;
        float originX;
    } cases[] = {
        {"origin at 0", engine::Size(1363, 768), 0.0f},
        {"narrow frame", engine::Size(1024, 768), 169.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The frame size is a constructor argument, so each row needs its own engine. The design
        // resolution has to be set before the walls are made, since their positions depend on the
        // visible origin.
        engine::TestEngine engine(c.frame);
        engine::Director::getInstance()->setDesignResolutionSize(engine::Size(1363, 768),
                                                                 engine::ResolutionPolicy::NoBorder);
        const float ox = engine::Director::getInstance()->getVisibleOrigin().x;
        ASSERT_NEAR(ox, c.originX, 0.01f);

        const std::unique_ptr<b2World> world = Box2dHelper::createWorld(b2Vec2(0.0f, -9.8f));
        int payload = 0;
        b2Body* right = Box2dHelper::createWrapWall(world.get(), 1000, 600, true, &payload);
        ASSERT_NE(right, nullptr);
        // ASSERT, because the loop below indexes four bodies.
        ASSERT_EQ(world->GetBodyCount(), 4);

        // Centre and half extents in metres, bottom, top, left, right.
        const struct
        {
            b2Vec2 centre;
            b2Vec2 half;
        } walls[] = {
            {b2Vec2(500 / 32.0f, 0), b2Vec2(500 / 32.0f, 5 / 32.0f)},
            {b2Vec2(500 / 32.0f, 600 / 32.0f), b2Vec2(500 / 32.0f, 5 / 32.0f)},
            {b2Vec2(ox / 32.0f, 300 / 32.0f), b2Vec2(5 / 32.0f, 300 / 32.0f)},
            {b2Vec2((1000 - ox) / 32.0f, 300 / 32.0f), b2Vec2(5 / 32.0f, 300 / 32.0f)},
        };
        // The returned body is the right wall, the last one made. In the narrow frame its centre
        // is at (1000 - 169.5) / 32, about 25.95 m. The side walls move inwards with the origin,
        // while the bottom and top keep the full width of 1000 px.
        expectVec(right->GetPosition(), walls[3].centre);
        // Box2D lists bodies newest first.
        std::vector<b2Body*> bodies;
        for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
            bodies.insert(bodies.begin(), b);
        for (size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            expectVec(bodies[i]->GetPosition(), walls[i].centre);
            EXPECT_EQ(bodies[i]->GetType(), b2_staticBody);
            EXPECT_EQ(bodies[i]->GetUserData().pointer, reinterpret_cast<uintptr_t>(&payload));
            const b2Fixture* fixture = bodies[i]->GetFixtureList();
            EXPECT_FLOAT_EQ(fixture->GetDensity(), 10.0f);
            EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.3f);
            const auto* box = static_cast<const b2PolygonShape*>(fixture->GetShape());
            // The corner at (+half.x, +half.y) gives both half extents at once; a wall 10 px thick
            // has 5 / 32 = 0.15625 m there.
            EXPECT_TRUE(hasVertex(*box, walls[i].half));
        }
    }
}

TEST(Box2dHelper, ChainHasGhostVerticesAndOneSolidSide)
{
    // A Box2D chain collides on one side only, the one to the right of the direction in which its
    // points run. Going right to left that side is up, so the same three points in reverse order
    // decide whether a ball is held.
    const engine::Vec2 leftToRight[] = {engine::Vec2(-320, 0), engine::Vec2(0, 0), engine::Vec2(320, 0)};
    const engine::Vec2 rightToLeft[] = {engine::Vec2(320, 0), engine::Vec2(0, 0), engine::Vec2(-320, 0)};
    const struct
    {
        const char* label;
        const engine::Vec2* points;
        // The ghost vertices tell Box2D how the line goes on past its ends. They are expected one
        // segment further out on the same line: the ends are at 10 and -10 m and the segments are
        // 10 m long, which gives 20 and -20.
        b2Vec2 prev;
        b2Vec2 next;
        bool holdsBallFromAbove;
    } cases[] = {
        {"right to left: solid above", rightToLeft, b2Vec2(20, 0), b2Vec2(-20, 0), true},
        {"left to right: solid below", leftToRight, b2Vec2(-20, 0), b2Vec2(20, 0), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<b2World> world = Box2dHelper::createWorld(b2Vec2(0.0f, -9.8f));
        b2Body* chain = Box2dHelper::createChain(world.get(), 0, 0, c.points, 3, true, nullptr);
        ASSERT_NE(chain, nullptr);
        const auto fixtures = fixturesOf(chain);
        // The whole chain is one fixture, unlike createEdge with an array, which makes one fixture
        // for each pair of points.
        ASSERT_EQ(fixtures.size(), 1u);
        ASSERT_EQ(fixtures[0]->GetType(), b2Shape::e_chain);
        const auto* shape = static_cast<const b2ChainShape*>(fixtures[0]->GetShape());
        ASSERT_EQ(shape->m_count, 3);
        expectVec(shape->m_vertices[0], b2Vec2(c.points[0].x / 32, 0));
        expectVec(shape->m_prevVertex, c.prev);
        expectVec(shape->m_nextVertex, c.next);
        EXPECT_FLOAT_EQ(fixtures[0]->GetDensity(), 10.0f);
        EXPECT_FLOAT_EQ(fixtures[0]->GetFriction(), 0.3f);
        EXPECT_FLOAT_EQ(fixtures[0]->GetRestitution(), 0.2f);

        b2Body* ball = Box2dHelper::createCircle(world.get(), 0, 64, 16, false, nullptr);
        ASSERT_NE(ball, nullptr);
        // The ball's centre starts at 2 m. If the chain holds it, it comes to rest at its radius,
        // 0.5 m. Otherwise three seconds of free fall take it about 44 m down, far below the limit
        // of -5.
        for (int i = 0; i < 180; ++i)
            world->Step(kStep, 8, 3);
        if (c.holdsBallFromAbove)
            EXPECT_NEAR(ball->GetPosition().y, 0.5f, 0.05f);
        else
            EXPECT_LT(ball->GetPosition().y, -5.0f);
    }
}

TEST(Box2dHelper, InputBox2dWouldAbortOnIsRefused)
{
    engine::test::LogCapture log;
    const std::unique_ptr<b2World> world = Box2dHelper::createWorld(b2Vec2(0.0f, -9.8f));
    // NaN makes every ordered comparison false, so a plain range check can let it pass. The row
    // that uses it has a valid size, so only the position can get it refused.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const engine::Vec2 one[] = {engine::Vec2(0, 0)};
    const engine::Vec2 coincident[] = {engine::Vec2(0, 0), engine::Vec2(0, 0), engine::Vec2(32, 0)};
    // 0.1 px is 0.003 m, under Box2D's 0.005 m; 0.2 px is 0.00625 m.
    const engine::Vec2 tooClose[] = {engine::Vec2(0, 0), engine::Vec2(0.1f, 0)};
    const engine::Vec2 closeEnough[] = {engine::Vec2(0, 0), engine::Vec2(0.2f, 0)};
    const struct
    {
        const char* label;
        // A function rather than a finished body, so the loop can clear the log and count the
        // bodies right before the call.
        std::function<b2Body*(b2World*)> make;
        bool isMade;
    } cases[] = {
        {"box of width 0", [](b2World* w) { return Box2dHelper::createBox(w, 0, 0, 0, 32, false, nullptr); }, false},
        {"box of negative height",
         [](b2World* w) { return Box2dHelper::createBox(w, 0, 0, 32, -1, false, nullptr); }, false},
        {"static box of width 0", [](b2World* w) { return Box2dHelper::createBox(w, 0, 0, 0, 32, true, nullptr); },
         false},
        {"box of 0.05 px", [](b2World* w) { return Box2dHelper::createBox(w, 0, 0, 0.05f, 32, false, nullptr); },
         false},
        {"box of 0.2 px", [](b2World* w) { return Box2dHelper::createBox(w, 0, 0, 0.2f, 32, false, nullptr); },
         true},
        {"box at NaN", [nan](b2World* w) { return Box2dHelper::createBox(w, nan, 0, 32, 32, false, nullptr); },
         false},
        {"box without world",
         [](b2World*) { return Box2dHelper::createBox(nullptr, 0, 0, 32, 32, false, nullptr); }, false},
        {"circle of radius 0", [](b2World* w) { return Box2dHelper::createCircle(w, 0, 0, 0, false, nullptr); },
         false},
        {"chain of 1 point",
         [&one](b2World* w) { return Box2dHelper::createChain(w, 0, 0, one, 1, false, nullptr); }, false},
        {"chain without points",
         [](b2World* w) { return Box2dHelper::createChain(w, 0, 0, nullptr, 3, false, nullptr); }, false},
        {"chain with coincident points",
         [&coincident](b2World* w) { return Box2dHelper::createChain(w, 0, 0, coincident, 3, false, nullptr); },
         false},
        {"chain points 0.003 m apart",
         [&tooClose](b2World* w) { return Box2dHelper::createChain(w, 0, 0, tooClose, 2, false, nullptr); }, false},
        {"chain points 0.00625 m apart",
         [&closeEnough](b2World* w) { return Box2dHelper::createChain(w, 0, 0, closeEnough, 2, false, nullptr); },
         true},
        {"edges from 1 point",
         [&one](b2World* w) { return Box2dHelper::createEdge(w, 0, 0, one, 1, 0, false, nullptr); }, false},
        {"wrap wall of width 0",
         [](b2World* w) { return Box2dHelper::createWrapWall(w, 0, 600, false, nullptr); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        log.clear();
        // Rows share one world and the bodies made stay in it, so the count is compared with its
        // value before the call.
        const int before = bodyCount(*world);
        b2Body* body = c.make(world.get());
        EXPECT_EQ(body != nullptr, c.isMade);
        // A refusal must leave nothing behind. This matters most for the wrap wall, which would
        // otherwise be four bodies.
        EXPECT_EQ(bodyCount(*world), before + (c.isMade ? 1 : 0));
        // One log line for each refusal, not one for each wall or point.
        EXPECT_EQ(log.lines().size(), c.isMade ? 0u : 1u);
    }
    // Stepping with everything that was made shows Box2D accepted it.
    world->Step(kStep, 8, 3);
}

TEST(Box2dHelper, BodiesWithMassRespondToImpulses)
{
    // Without gravity the impulse is the only source of velocity.
    const std::unique_ptr<b2World> world = Box2dHelper::createWorld(b2Vec2(0.0f, 0.0f));
    const engine::Vec2 points[] = {engine::Vec2(0, 0), engine::Vec2(32, 0)};
    const struct
    {
        const char* label;
        b2Body* body;
        bool moves;
    } cases[] = {
        {"box", Box2dHelper::createBox(world.get(), 0, 0, 32, 32, false, nullptr), true},
        {"circle", Box2dHelper::createCircle(world.get(), 100, 0, 16, false, nullptr), true},
        // Edges and chains give a dynamic body no mass, so it ignores impulses.
        {"edge", Box2dHelper::createEdge(world.get(), 200, 0, points[0], points[1], false, nullptr), false},
        {"chain", Box2dHelper::createChain(world.get(), 300, 0, points, 2, false, nullptr), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        ASSERT_NE(c.body, nullptr);
        EXPECT_EQ(c.body->GetMass() > 0.0f, c.moves);
        // Applied at the body's position, which is the centre of mass of the box and the circle,
        // so it adds no spin. The 1 m box at density 10 weighs 10 kg and gets 1 / 10 = 0.1 m/s.
        c.body->ApplyLinearImpulse(b2Vec2(1.0f, 0.0f), c.body->GetPosition(), true);
    }
    world->Step(kStep, 8, 3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.body->GetLinearVelocity().x > 0.0f, c.moves);
    }
}

TEST(Box2dHelper, MouseJointPullsHeavyCircleToItsTarget)
{
    const std::unique_ptr<b2World> world = Box2dHelper::createWorld(b2Vec2(0.0f, -40.0f));
    b2Body* floor = Box2dHelper::createBox(world.get(), 0, -16, 2000, 32, true, nullptr);
    b2Body* item = Box2dHelper::createCircle(world.get(), 0, 32, 32, false, nullptr);
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(item, nullptr);
    item->GetFixtureList()->SetDensity(20.0f);
    // SetDensity alone leaves the body's mass as it was. This call recomputes it, and must come
    // before maxForce and b2LinearStiffness, which both use the mass.
    item->ResetMassData();

    const b2Vec2 target(5.0f, 3.0f);
    b2MouseJointDef def;
    def.bodyA = floor;
    def.bodyB = item;
    // Bodies linked by a joint do not collide by default; without this the item could sink through
    // the floor.
    def.collideConnected = true;
    // The joint takes its grip point on the item from the first target, so starting at the item's
    // position grips it by the centre. SetTarget later moves the goal, not the grip.
    def.target = item->GetPosition();
    def.maxForce = 1200.0f * item->GetMass();
    b2LinearStiffness(def.stiffness, def.damping, 5.0f, 0.7f, def.bodyA, def.bodyB);
    auto* joint = static_cast<b2MouseJoint*>(world->CreateJoint(&def));
    item->SetEnabled(true);
    item->SetAwake(true);
    joint->SetTarget(target);

    for (int i = 0; i < 120; ++i)
        world->Step(kStep, 8, 1);
    // The spring sags under gravity: at 5 Hz by about 40 / (2 * pi * 5)^2 = 0.04 m, so the limit
    // of 0.1 leaves room for that.
    EXPECT_LT(b2Distance(item->GetPosition(), target), 0.1f);
}

TEST(Box2dHelper, NoBodyIsMadeFromInsideTheStep)
{
    // Box2D locks the world during its callbacks and asserts on a body created then.
    struct MakesBoxOnContact : b2ContactListener
    {
        // Box2D calls this from within Step, when the world is locked.
        void BeginContact(b2Contact* contact) override
        {
            b2World* world = contact->GetFixtureA()->GetBody()->GetWorld();
            made = Box2dHelper::createBox(world, 0, 0, 32, 32, false, nullptr);
            ++calls;
        }
        b2Body* made = nullptr;
        int calls = 0;
    } listener;
    engine::test::LogCapture log;
    const std::unique_ptr<b2World> world = Box2dHelper::createWorld(b2Vec2(0.0f, -9.8f));
    world->SetContactListener(&listener);
    Box2dHelper::createBox(world.get(), 0, 0, 320, 32, true, nullptr);
    Box2dHelper::createCircle(world.get(), 0, 40, 16, false, nullptr);
    // Stops at the first contact. The ball's lowest point starts at 24 px and the box's top is at
    // 16 px, a fall of 0.25 m that takes about 14 steps, well within 60.
    for (int i = 0; i < 60 && listener.calls == 0; ++i)
        world->Step(kStep, 8, 3);
    ASSERT_GE(listener.calls, 1);
    EXPECT_EQ(listener.made, nullptr);
    EXPECT_EQ(world->GetBodyCount(), 2);
    // Compared with the number of calls, not with 1, because a single step may report more than
    // one contact.
    EXPECT_EQ(log.count("createBox: world is locked"), static_cast<size_t>(listener.calls));
    // The world only borrows the listener, so it is detached once stepping is over.
    world->SetContactListener(nullptr);
}

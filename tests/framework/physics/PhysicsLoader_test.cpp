/*
 * Loads shape plists through the PhysicsLoader singleton and checks the fixture definitions it
 * stores and the Box2D fixtures it attaches to bodies. The singleton keeps bodies, ratio and
 * filters between calls, so the test class resets it and reads shapes.plist before each test, then
 * resets it again afterwards. Two helpers flatten the linked lists of definitions and of created
 * fixtures into vectors, which lets tests compare them by index. Tests that need other data load a
 * further file on top of the first.
 */
#include "framework/physics/PhysicsLoader.h"

#include "platform/testing/TestFiles.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

const std::string kData = std::string(VELLI_TEST_DATA) + "/framework/physics/data/";
const std::string kShapes = kData + "shapes.plist";

// An unknown name gives an empty vector, so "not loaded" can be checked as size 0. The loader
// still owns the definitions: do not use these pointers after a reset or after the name is read
// again.
std::vector<const PhysicsLoader::FixtureDef*> definitions(const std::string& name)
{
    std::vector<const PhysicsLoader::FixtureDef*> out;
    const PhysicsLoader::BodyDef* body = PhysicsLoader::getInstance()->getBodyDef(name);
    for (const PhysicsLoader::FixtureDef* f = body ? body->fixtures.get() : nullptr; f; f = f->next.get())
        out.push_back(f);
    return out;
}

// Box2D reorders polygon vertices into a counter-clockwise hull, so look for a vertex, not at an index.
bool hasVertex(const b2Shape* shape, const b2Vec2& vertex)
{
    // A null shape or a circle answers false, so a wrong shape type fails the expectation instead
    // of reaching the cast below.
    if (shape == nullptr || shape->GetType() != b2Shape::e_polygon)
        return false;
    const auto* polygon = static_cast<const b2PolygonShape*>(shape);
    for (int i = 0; i < polygon->m_count; ++i)
    {
        // The distance is squared, so 1e-10 allows an error of 1e-5 m.
        if (b2DistanceSquared(polygon->m_vertices[i], vertex) < 1e-10f)
            return true;
    }
    return false;
}

// The body's fixtures in creation order (Box2D keeps them newest first).
std::vector<const b2Fixture*> fixturesOf(const b2Body* body)
{
    std::vector<const b2Fixture*> out;
    // Inserting at the front turns the newest-first list round: a body given A, B, C lists C, B, A
    // and comes out as A, B, C.
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        out.insert(out.begin(), f);
    return out;
}

class PhysicsLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without this a ratio, a body or a stored filter left by another test would show up in
        // this one.
        PhysicsLoader::getInstance()->reset();
        PhysicsLoader::getInstance()->addShapesWithFile(kShapes);
    }
    void TearDown() override { PhysicsLoader::getInstance()->reset(); }

    b2Body* makeBody(b2BodyType type, const b2Vec2& position = b2Vec2(0.0f, 0.0f))
    {
        b2BodyDef def;
        def.type = type;
        def.position = position;
        // The world owns the body and destroys it with itself, so tests never delete one.
        return m_world.CreateBody(&def);
    }

    b2World m_world{b2Vec2(0.0f, -10.0f)};
};

TEST_F(PhysicsLoaderTest, ReadsFixturesInFileOrderInMetres)
{
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 32.0f);
    EXPECT_EQ(loader->getAnchorPointForShape("shape"), engine::Vec2(0.5f, 0.5f));

    // Three polygons and a circle; the "EDGE" entry makes nothing.
    const auto defs = definitions("shape");
    // This must stop the test on failure, since the lines below index up to defs[3].
    ASSERT_EQ(defs.size(), 4u);
    EXPECT_TRUE(hasVertex(defs[0]->fixture.shape, b2Vec2(2.0f, 1.0f)));
    EXPECT_TRUE(hasVertex(defs[1]->fixture.shape, b2Vec2(-1.0f, -1.0f)));
    EXPECT_TRUE(hasVertex(defs[2]->fixture.shape, b2Vec2(0.5f, -1.0f)));
    ASSERT_EQ(defs[3]->fixture.shape->GetType(), b2Shape::e_circle);
    const auto* circle = static_cast<const b2CircleShape*>(defs[3]->fixture.shape);
    EXPECT_FLOAT_EQ(circle->m_radius, 0.5f);
    EXPECT_FLOAT_EQ(circle->m_p.x, 1.0f);
    EXPECT_FLOAT_EQ(circle->m_p.y, 0.0f);

    for (size_t i = 0; i < defs.size(); ++i)
    {
        SCOPED_TRACE(i);
        const b2FixtureDef& def = defs[i]->fixture;
        EXPECT_FLOAT_EQ(def.density, 2.0f);
        EXPECT_FLOAT_EQ(def.friction, 0.4f);
        EXPECT_FLOAT_EQ(def.restitution, 0.1f);
        EXPECT_TRUE(def.isSensor);
        EXPECT_EQ(def.filter.categoryBits, 4);
        EXPECT_EQ(def.filter.maskBits, 240);
        EXPECT_EQ(def.filter.groupIndex, -2);
        EXPECT_EQ(def.userData.pointer, 0u);
        // The polygon entry carries "userdataCbValue" 7; the circle entry has none.
        EXPECT_EQ(defs[i]->callbackValue, i < 3 ? 7 : 0);
    }
}

TEST_F(PhysicsLoaderTest, GivenFilterIsStoredForLaterBodies)
{
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    // This body has to get its fixtures first. The next addFixturesToBody call stores its own
    // filter in the definitions, and after that the file's values 4, 240 and -2 are gone.
    b2Body* fileFilter = makeBody(b2_dynamicBody);
    loader->addFixturesToBodyWithFilter(fileFilter, "shape");
    b2Body* first = makeBody(b2_dynamicBody);
    loader->addFixturesToBody(first, "shape", 2, 0xFFFF, 0);
    b2Body* second = makeBody(b2_dynamicBody);
    loader->addFixturesToBodyWithFilter(second, "shape");
    b2Body* negativeGroup = makeBody(b2_dynamicBody);
    // Box2D's group index is a signed 16-bit number, so 65535 becomes 65535 - 65536 = -1.
    loader->addFixturesToBody(negativeGroup, "shape", 1, 2, 65535);

    struct Case
    {
        const char* label;
        const b2Body* body;
        uint16 category;
        uint16 mask;
        int16 group;
    } cases[] = {
        {"file's filter", fileFilter, 4, 240, -2},
        {"given filter", first, 2, 0xFFFF, 0},
        {"stored filter", second, 2, 0xFFFF, 0},
        {"group 65535 is -1", negativeGroup, 1, 2, -1},
    };
    // The checks wait until all four bodies are built, so they also show that storing a new filter
    // leaves fixtures made earlier as they were.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const auto fixtures = fixturesOf(c.body);
        ASSERT_EQ(fixtures.size(), 4u);
        for (const b2Fixture* f : fixtures)
        {
            EXPECT_EQ(f->GetFilterData().categoryBits, c.category);
            EXPECT_EQ(f->GetFilterData().maskBits, c.mask);
            EXPECT_EQ(f->GetFilterData().groupIndex, c.group);
            EXPECT_TRUE(f->IsSensor());
            EXPECT_FLOAT_EQ(f->GetDensity(), 2.0f);
        }
        EXPECT_EQ(fixtures[0]->GetType(), b2Shape::e_polygon);
        EXPECT_EQ(fixtures[3]->GetType(), b2Shape::e_circle);
        EXPECT_GT(c.body->GetMass(), 0.0f);
    }
}

TEST_F(PhysicsLoaderTest, ReadingAgainReplacesBodiesOfTheSameName)
{
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    // Reading the same file twice must replace the list, not extend it: 4 definitions, not 8.
    loader->addShapesWithFile(kShapes);
    EXPECT_EQ(definitions("shape").size(), 4u);

    loader->addShapesWithFile(kData + "shapes_again.plist");
    // The ratio belongs to the file read last and replaces the 32 that SetUp loaded.
    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 16.0f);
    EXPECT_EQ(loader->getAnchorPointForShape("shape"), engine::Vec2(0.0f, 1.0f));
    const auto defs = definitions("shape");
    ASSERT_EQ(defs.size(), 1u);
    ASSERT_EQ(defs[0]->fixture.shape->GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(defs[0]->fixture.shape->m_radius, 0.5f);
    // Bodies the second file doesn't name stay.
    EXPECT_EQ(definitions("ground").size(), 1u);
}

TEST_F(PhysicsLoaderTest, ResetForgetsBodiesButNotBuiltFixtures)
{
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    // The fixtures are attached before the reset, because afterwards the name "ground" is no
    // longer known. Box2D clones a shape when it creates a fixture, so the ground must still carry
    // the ball.
    b2Body* ground = makeBody(b2_staticBody);
    loader->addFixturesToBody(ground, "ground", 1, 0xFFFF, 0);
    loader->reset();

    EXPECT_EQ(loader->getBodyDef("shape"), nullptr);
    EXPECT_EQ(loader->getBodyDef("ground"), nullptr);
    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 32.0f);

    // The ground's top is at y = 0: a ball dropped on it comes to rest on it.
    b2Body* ball = makeBody(b2_dynamicBody, b2Vec2(0.0f, 2.0f));
    b2CircleShape shape;
    shape.m_radius = 0.25f;
    ball->CreateFixture(&shape, 1.0f);
    // 180 steps are 3 seconds. The ball's centre falls from 2 to 0.25, which takes about sqrt(2 *
    // 1.75 / 10) = 0.59 s, so over two seconds remain for it to settle.
    for (int i = 0; i < 180; ++i)
        m_world.Step(1.0f / 60.0f, 8, 3);
    // At rest the centre is one radius above the ground's top at 0. The tolerance leaves room for
    // the small overlap or gap Box2D permits between touching shapes.
    EXPECT_NEAR(ball->GetPosition().y, 0.25f, 0.02f);
    EXPECT_NEAR(ball->GetLinearVelocity().y, 0.0f, 0.01f);
}

TEST_F(PhysicsLoaderTest, FileWithoutPositiveRatioLoadsNothing)
{
    const struct
    {
        const char* label;
        std::string file;
        const char* body;
    } cases[] = {
        {"ptm_ratio 0", kData + "ptm_zero.plist", "zero"},
        {"no ptm_ratio", kData + "ptm_missing.plist", "missing"},
        {"missing file", kData + "no_such_file.plist", "shape"},
    };
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A fresh capture for each case makes the expected count 1 rather than a running total.
        engine::test::LogCapture log;
        loader->addShapesWithFile(c.file);
        EXPECT_EQ(log.count("has no positive ptm_ratio, nothing loaded"), 1u);
        // A refused file must leave what SetUp loaded: the ratio of 32 and the four definitions of
        // "shape".
        EXPECT_FLOAT_EQ(loader->getPtmRatio(), 32.0f);
        EXPECT_EQ(definitions("zero").size(), 0u);
        EXPECT_EQ(definitions("missing").size(), 0u);
        EXPECT_EQ(definitions("shape").size(), 4u);
    }
}

TEST_F(PhysicsLoaderTest, PolygonsBox2dWouldRefuseAreSkipped)
{
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    engine::test::LogCapture log;
    loader->addShapesWithFile(kData + "polygons.plist");

    // Each body holds a good triangle, the polygon under test, then another good triangle.
    const struct
    {
        const char* body;
        // Two fixtures mean the middle polygon was dropped, three that it was kept. The near-point
        // rows lie on either side of Box2D's merge distance, half its linear slop: 0.5 * 0.005 =
        // 0.0025 m. Eight and nine points lie on either side of its vertex limit of 8. FLT_EPSILON
        // is about 1.19e-7, between the two areas.
        size_t fixtures;
    } cases[] = {
        {"two_points", 2},
        {"three_points", 3},
        {"eight_points", 3},
        {"nine_points", 2},
        {"collinear", 2},
        {"all_equal", 2},
        {"near_points_merge", 2}, // 0.0022 m apart: merged, two points left
        {"near_points_kept", 3},  // 0.0028 m apart
        {"area_too_small", 2},    // 1e-7 m², below FLT_EPSILON
        {"area_enough", 3},       // 2.5e-7 m²
        {"circle_not_finite", 1},
    };
    size_t skipped = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.body);
        const auto defs = definitions(c.body);
        EXPECT_EQ(defs.size(), c.fixtures);
        // The circle body is named separately because it is left with one fixture, so the count of
        // 2 does not mark it as skipped.
        const bool isSkipped = c.fixtures == 2 || std::string(c.body) == "circle_not_finite";
        // The space after the name ends the match there, so a longer name with the same beginning
        // would not be counted.
        EXPECT_EQ(log.count(std::string("addShapesWithFile: ") + c.body + " "), isSkipped ? 1u : 0u);
        skipped += isSkipped ? 1 : 0;

        // Creating the fixtures, with their mass, returning at all shows Box2D accepted every shape.
        b2Body* body = makeBody(b2_dynamicBody);
        loader->addFixturesToBodyWithFilter(body, c.body);
        EXPECT_EQ(fixturesOf(body).size(), c.fixtures);
        EXPECT_GT(body->GetMass(), 0.0f);
    }
    // Six bodies with two fixtures and the circle body make seven lines. Equality shows that
    // nothing else was logged.
    EXPECT_EQ(log.lines().size(), skipped);
}

TEST_F(PhysicsLoaderTest, UnknownNameAttachesNothing)
{
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    engine::test::LogCapture log;
    b2Body* body = makeBody(b2_dynamicBody);
    loader->addFixturesToBody(body, "nobody", 1, 0xFFFF, 0);
    loader->addFixturesToBodyWithFilter(body, "nobody");
    EXPECT_EQ(loader->getAnchorPointForShape("nobody"), engine::Vec2(0.0f, 0.0f));

    EXPECT_EQ(body->GetFixtureList(), nullptr);
    EXPECT_EQ(loader->getBodyDef("nobody"), nullptr);
    // The two attaching calls and the anchor query each log once. The getBodyDef call just above
    // answers null without a message, so the total stays at 3.
    EXPECT_EQ(log.count("no shape named nobody"), 3u);
    EXPECT_EQ(log.lines().size(), 3u);

    // A null body is refused the same way.
    loader->addFixturesToBody(nullptr, "shape", 1, 0xFFFF, 0);
    loader->addFixturesToBodyWithFilter(nullptr, "shape");
    EXPECT_EQ(log.count("no body for shape"), 2u);
    // The refused call passed category 1. The definition still holds the file's 4, so the body is
    // checked before the filter is stored.
    EXPECT_EQ(definitions("shape")[0]->fixture.filter.categoryBits, 4);
}

} // namespace

/*
 * Checks helper functions one by one, mostly with small tables of inputs and expected results:
 * splitting text, formatting times and sound keys, converting points between nodes, switching
 * visibility and input for groups of nodes, and scaling physics shapes. The text tests call the
 * helpers directly, while those that need nodes first build a test engine of their own. Null and
 * empty arguments are covered beside the ordinary ones.
 */
#include "game/core/QdUtils.h"

#include "framework/nodes/VKSprite.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(QdUtils, SplitAtOneCharacterWithoutATrailingEmptyPiece)
{
    struct Case
    {
        const char* text;
        const char* separator;
        std::vector<std::string> expected;
    };
    // An empty piece at the end is dropped, but those at the front and in the middle stay. Thus
    // ":" gives two empty pieces and keeps one, and empty text still gives one piece, not an empty
    // list. An empty separator leaves the text whole. With ",;" the text is cut at the comma
    // alone, so the separator is not matched as a whole string.
    const Case cases[] = {
        {"a:b", ":", {"a", "b"}},
        {"a:b:", ":", {"a", "b"}},
        {":a", ":", {"", "a"}},
        {"", ":", {""}},
        {"a::b", ":", {"a", "", "b"}},
        {"abc", ":", {"abc"}},
        {":", ":", {""}},
        {"a:b", "", {"a:b"}},
        {"a,b", ",;", {"a", "b"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\" by \"" + c.separator + "\"");
        EXPECT_EQ(QdUtils::split(c.text, c.separator), c.expected);
    }
}

TEST(QdUtils, ConvertSecondToMinuteDropsTheFraction)
{
    struct Case
    {
        float seconds;
        const char* expected;
    };
    // 125.9 s is cut to 125, which is 2 minutes and 5 seconds, and 59.99 does not round up to a
    // minute. Minutes grow to three digits rather than wrapping into hours. Negative times and NaN
    // give zero; NaN needs its own care, as converting it to an integer is undefined.
    const Case cases[] = {
        {125.9f, "02:05"}, {0.0f, "00:00"}, {59.99f, "00:59"}, {60.0f, "01:00"},
        {6000.0f, "100:00"}, {-3.0f, "00:00"}, {std::nanf(""), "00:00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(QdUtils::convertSecondToMinute(c.seconds), c.expected);
    }
}

TEST(QdUtils, NpcSoundKeyCapitalisesTheName)
{
    EXPECT_EQ(QdUtils::getNpcSoundKey("boy", "happy"), "Boy:happy");
    EXPECT_EQ(QdUtils::getNpcSoundKey("Velli", "01"), "Velli:01");
    // An empty name has no first letter to raise and must not be indexed.
    EXPECT_EQ(QdUtils::getNpcSoundKey("", "happy"), ":happy");
}

TEST(QdUtils, PointConversionsGoThroughTheParent)
{
    engine::TestEngine engine;
    engine::Scene* scene = engine::Scene::create();
    engine.runScene(scene);
    engine::Node* parent = engine::Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2.0f);
    scene->addChild(parent);
    engine::Node* child = engine::Node::create();
    child->setPosition(10, 10);
    parent->addChild(child);

    // The parent's scale applies to the child's place: 100 + 2 * 10 = 120.
    EXPECT_EQ(QdUtils::getNodePointInWorld(child), engine::Vec2(120, 120));
    // The point is read in the space of the child's parent, so the child's own position is not
    // added: 100 + 2 * 5 = 110 across, and 100 up.
    EXPECT_EQ(QdUtils::getPointInWorld(child, engine::Vec2(5, 0)), engine::Vec2(110, 100));
    // The way back: (120 - 100) / 2 = 10.
    EXPECT_EQ(QdUtils::getPointInNodeParent(child, engine::Vec2(120, 120)), engine::Vec2(10, 10));
    EXPECT_EQ(QdUtils::getNodePointInWorld(nullptr), engine::Vec2::ZERO);
    // Without a node there is no parent to convert through, and the point comes back unchanged.
    EXPECT_EQ(QdUtils::getPointInWorld(nullptr, engine::Vec2(5, 5)), engine::Vec2(5, 5));
}

TEST(QdUtils, PointInNodeShiftsByHalfTheExtraWidthOnWideScreens)
{
    struct Case
    {
        engine::Size window;
        float expectedX;
    };
    // 1600 x 768 is wider than 16:9, and 1600 - 1363 = 237 points more than the layout.
    const Case cases[] = {{engine::Size(1600, 768), 10.0f + 118.5f - 100.0f}, {engine::Size(1363, 768), -90.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.window.width);
        // Made anew for each case, because the window size is given at construction.
        engine::TestEngine engine(c.window);
        engine::Scene* scene = engine::Scene::create();
        engine.runScene(scene);
        engine::Node* node = engine::Node::create();
        node->setPosition(100, 50);
        scene->addChild(node);
        const engine::Vec2 point = QdUtils::getPointInNode(node, engine::Vec2(10, 20));
        EXPECT_NEAR(point.x, c.expectedX, 1e-3f);
        EXPECT_NEAR(point.y, -30.0f, 1e-3f);
    }
}

TEST(QdUtils, VisibilityReachesEveryDescendantButTheNode)
{
    engine::TestEngine engine;
    engine::Node* root = engine::Node::create();
    engine::Node* child = engine::Node::create();
    engine::Node* grandchild = engine::Node::create();
    root->addChild(child);
    child->addChild(grandchild);
    // The root has no parent to hold it, so the test keeps a reference of its own until the
    // release at the end.
    root->retain();

    QdUtils::hideChildNode(root);
    EXPECT_TRUE(root->isVisible());
    EXPECT_FALSE(child->isVisible());
    EXPECT_FALSE(grandchild->isVisible());
    // Hidden by hand so that the next call would show up if it also changed the node it is given.
    root->setVisible(false);
    QdUtils::setChildNodeVisible(root, true);
    EXPECT_FALSE(root->isVisible());
    EXPECT_TRUE(child->isVisible());
    EXPECT_TRUE(grandchild->isVisible());
    QdUtils::hideChildNode(nullptr);
    root->release();
}

TEST(QdUtils, EventEnableSetsTheListThenTheExceptionTheOtherWay)
{
    engine::TestEngine engine;
    engine::Scene* scene = engine::Scene::create();
    engine.runScene(scene);
    auto sprite = [scene] {
        VKSprite* made = VKSprite::create("render/white.png", true);
        scene->addChild(made);
        return made;
    };
    VKSprite* first = sprite();
    VKSprite* second = sprite();
    VKSprite* inner = sprite();
    // Held while it is between parents, because leaving the scene could otherwise free it; second
    // holds it once it is added, and the extra reference is given back.
    inner->retain();
    inner->removeFromParentAndCleanup(false);
    second->addChild(inner);
    inner->release();
    VKSprite* except = sprite();
    engine::Node* plain = engine::Node::create();
    scene->addChild(plain);

    // The plain node stands in the middle of the list, so it must be passed over without ending
    // the loop before second. The exception is in the list too, so the order matters: its own
    // setting has to come last to win.
    QdUtils::setEventEnable({first, plain, second, except}, false, except);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(second->isEnabled());
    EXPECT_FALSE(inner->isEnabled()) << "with its children";
    EXPECT_TRUE(except->isEnabled()) << "the exception last, the other way";
    QdUtils::setEventEnable({first, second}, true, nullptr);
    EXPECT_TRUE(first->isEnabled());
    // Only second is listed, so inner is switched back on through its parent.
    EXPECT_TRUE(inner->isEnabled());
}

TEST(QdUtils, ScaleShapeScalesPolygonsAndCirclesOnly)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef definition;
    // A dynamic body gets its mass from its fixtures, which the mass check at the end relies on.
    definition.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&definition);
    b2PolygonShape box;
    box.SetAsBox(1.0f, 2.0f);
    body->CreateFixture(&box, 1.0f);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    circle.m_p.Set(1.0f, 1.0f);
    body->CreateFixture(&circle, 1.0f);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(0.0f, 0.0f), b2Vec2(3.0f, 0.0f));
    body->CreateFixture(&edge, 0.0f);
    // Box2D computes mass as density times area. Recomputing it after the scaling would make it
    // four times as large, since both areas grow by 2 * 2.
    const float mass = body->GetMass();

    QdUtils::scaleShape(body, 2.0f);
    // Box2D copies a shape when it makes a fixture, so the result has to be read from the body and
    // not from the local shapes.
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
    {
        const b2Shape* shape = fixture->GetShape();
        if (shape->GetType() == b2Shape::e_polygon)
        {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            for (int i = 0; i < polygon->m_count; ++i)
            {
                // The corners lie at plus and minus 1 and 2 before scaling, so only their absolute
                // values are compared.
                EXPECT_FLOAT_EQ(std::fabs(polygon->m_vertices[i].x), 2.0f);
                EXPECT_FLOAT_EQ(std::fabs(polygon->m_vertices[i].y), 4.0f);
            }
        }
        else if (shape->GetType() == b2Shape::e_circle)
        {
            EXPECT_FLOAT_EQ(shape->m_radius, 1.0f);
            EXPECT_EQ(static_cast<const b2CircleShape*>(shape)->m_p, b2Vec2(1.0f, 1.0f)) << "centre stays";
        }
        else
        {
            // The cast holds because the one remaining fixture is the edge; a further kind of
            // shape on this body would need its own branch.
            EXPECT_EQ(static_cast<const b2EdgeShape*>(shape)->m_vertex2, b2Vec2(3.0f, 0.0f));
        }
    }
    EXPECT_FLOAT_EQ(body->GetMass(), mass) << "mass stays";
    QdUtils::scaleShape(nullptr, 2.0f);
}

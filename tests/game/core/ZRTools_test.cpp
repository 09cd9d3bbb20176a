/*
 * Covers a set of static helpers: building texts from numbers, drawing a bounded random number,
 * testing a sprite's pixel and converting points between node spaces. The text and random checks
 * need no scene, while the pixel and position checks use the fixture's engine and scene. Seeding
 * changes state shared by the whole process, so the random test puts the real device back at its
 * end.
 */
#include "game/core/ZRTools.h"

#include "HelpersTestSupport.h"

#include "framework/nodes/VKSprite.h"
#include "platform/clock/Random.h"

#include <set>

namespace
{

TEST(ZRTools, TextsWithNumbers)
{
    EXPECT_EQ(ZRTools::stringAddInt("hat", 12), "hat12");
    EXPECT_EQ(ZRTools::stringAddInt(std::string("p"), -3), "p-3");
    EXPECT_EQ(ZRTools::stringAddIntAddStr("p", 7, ".png"), "p7.png");
    struct Case
    {
        float value;
        const char* expected;
    };
    // Floats print with up to six significant digits and no trailing zeros, so 3.0 gives "3" and
    // 1234567 turns into 1.23457e+06.
    const Case cases[] = {
        {1.25f, "p1.25.png"}, {3.0f, "p3.png"}, {0.5f, "p0.5.png"}, {-2.5f, "p-2.5.png"}, {1234567.0f, "p1.23457e+06.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ZRTools::stringAddIntAddStr("p", c.value, ".png"), c.expected);
    }
}

TEST(ZRTools, RandomNumberSpansZeroToNInclusive)
{
    std::set<int> seen;
    // One draw per seed, over enough seeds that all four values turn up, including the upper bound
    // 3.
    for (uint32_t seed = 0; seed < 400; ++seed)
    {
        engine::Random::setDeviceSeed(seed);
        const int n = ZRTools::getRandomNum(3);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 3);
        seen.insert(n);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(ZRTools::getRandomNum(0), 0);
    EXPECT_EQ(ZRTools::getRandomNum(-5), 0);
    engine::Random::useRealDevice();
}

using ZRToolsTest = HelpersFixture;

TEST_F(ZRToolsTest, PixelAlphaTest)
{
    VKSprite* sprite = VKSprite::create("render/texels.png", true);
    ASSERT_NE(sprite, nullptr);
    struct Case
    {
        const char* label;
        engine::Vec2 point;
        bool expected;
    };
    // True means the pixel has some alpha, even 1, and false means alpha 0 or a point outside the
    // image. Y grows upwards, and a point exactly on the top edge still counts as inside.
    const Case cases[] = {
        {"opaque", {0.5f, 0.5f}, true},
        {"alpha 1", {3.5f, 3.5f}, true},
        {"alpha 0", {3.5f, 0.5f}, false},
        {"top edge", {3.0f, 4.0f}, true},
        {"outside right", {4.5f, 3.5f}, false},
        {"outside below", {1.0f, -0.5f}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ZRTools::isPixelAlphaZero(sprite, c.point), c.expected);
    }
    EXPECT_FALSE(ZRTools::isPixelAlphaZero(nullptr, engine::Vec2::ZERO));
}

TEST_F(ZRToolsTest, PositionConversions)
{
    engine::Node* parent = engine::Node::create();
    parent->setPosition(50.0f, 60.0f);
    m_scene->addChild(parent);
    engine::Node* node = engine::Node::create();
    node->setPosition(5.0f, 5.0f);
    parent->addChild(node);
    EXPECT_EQ(ZRTools::getNodePointInWorld(node), engine::Vec2(55.0f, 65.0f));
    // Undoing the parent's offset gives (100 - 50, 100 - 60) = (50, 40); the next call also takes
    // off the node's own (5, 5), which leaves (45, 35).
    EXPECT_EQ(ZRTools::getPointInNodeParent(node, engine::Vec2(100.0f, 100.0f)), engine::Vec2(50.0f, 40.0f));
    EXPECT_EQ(ZRTools::getPointInNode(node, engine::Vec2(100.0f, 100.0f)), engine::Vec2(45.0f, 35.0f));
}

} // namespace

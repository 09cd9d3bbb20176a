/*
 * Checks how a nine-part sprite divides a small coloured picture when it is stretched, tinted
 * gray, faded through its parent or squeezed below the size of its corners. Each drawing test
 * creates the sprite from the same picture and cap rectangle, draws it through the RenderTest
 * fixture and compares single pixels, whose colour tells which of the nine parts landed there.
 */
#include "platform/nodes/Scale9Sprite.h"

#include "tests/platform/render/RenderTestSupport.h"

namespace engine
{
namespace
{

using Scale9SpriteTest = RenderTest;

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);

TEST_F(Scale9SpriteTest, KeepsCornersOrScalesTheWholePicture)
{
    // The picture: 12 x 12, 4-pixel red corners, green edges, blue centre; shown 48 x 48 over 8..56.
    struct Probe
    {
        int x, y;
        Color4B on, off;
    };
    // With scale-9 on the corners stay 4 pixels wide and the centre spans 12 to 52. With it off
    // everything grows fourfold and a corner spans 8 to 24. The pixel (20, 30) is then picture
    // position (3, 5.5), a green edge, and (20, 20) is (3, 3), a red corner. Only these last two
    // probes tell the modes apart.
    const Probe probes[] = {
        {9, 9, kRed, kRed},       {54, 54, kRed, kRed},     {30, 9, kGreen, kGreen},
        {9, 30, kGreen, kGreen},  {30, 30, kBlue, kBlue},   {20, 30, kBlue, kGreen},
        {20, 20, kBlue, kRed},
    };
    for (bool isScale9 : {true, false})
    {
        SCOPED_TRACE(isScale9 ? "scale-9 on" : "scale-9 off");
        Scale9Sprite* sprite = Scale9Sprite::create("render/nine.png", Rect::ZERO, Rect(4, 4, 4, 4));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(12, 12));
        sprite->setScale9Enabled(isScale9);
        sprite->setContentSize(Size(48, 48));
        sprite->setPosition(32, 32);
        drawTree(sprite);
        for (const Probe& p : probes)
        {
            SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y);
            EXPECT_TRUE(colorNear(pixelAt(p.x, p.y), isScale9 ? p.on : p.off, 0));
        }
    }
}

TEST_F(Scale9SpriteTest, GrayStateAndCascadedOpacity)
{
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    Scale9Sprite* sprite = Scale9Sprite::create("render/nine.png", Rect::ZERO, Rect(4, 4, 4, 4));
    ASSERT_NE(sprite, nullptr);
    sprite->setContentSize(Size(48, 48));
    sprite->setPosition(32, 32);
    parent->addChild(sprite);

    sprite->setState(Scale9Sprite::State::Gray);
    drawTree(parent);
    // Pure red turns to 76 because its weight in the gray value is about 0.299, and 255 * 0.299 is
    // about 76.
    EXPECT_TRUE(colorNear(pixelAt(9, 9), Color4B(76, 76, 76, 255), 1));

    // The state goes back to normal first, so the next probe sees only the effect of the parent's
    // opacity: red at 128 of 255 over black gives 128.
    sprite->setState(Scale9Sprite::State::Normal);
    parent->setOpacity(128);
    drawTree(parent);
    EXPECT_TRUE(colorNear(pixelAt(9, 9), Color4B(128, 0, 0, 255), 1));
}

TEST_F(Scale9SpriteTest, SmallerThanTheCornersShrinksThem)
{
    Scale9Sprite* sprite = Scale9Sprite::create("render/nine.png", Rect::ZERO, Rect(4, 4, 4, 4));
    ASSERT_NE(sprite, nullptr);
    sprite->setContentSize(Size(4, 4));
    sprite->setAnchorPoint(Vec2::ZERO);
    // The two 4-point corners do not fit into 4 points and are halved. Scaled by 8 the sprite
    // covers 32 pixels and each corner 16, so probes at 4 and 28 fall well inside different
    // corners.
    sprite->setScale(8.0f);
    drawTree(sprite);
    // Only corners are left, each 2 x 2 points: no edge or centre colour anywhere.
    EXPECT_TRUE(colorNear(pixelAt(4, 4), kRed, 0));
    EXPECT_TRUE(colorNear(pixelAt(28, 28), kRed, 0));
    EXPECT_TRUE(colorNear(pixelAt(4, 28), kRed, 0));
}

TEST_F(Scale9SpriteTest, MissingFileGivesNull)
{
    EXPECT_EQ(Scale9Sprite::create("render/no_such.png"), nullptr);
    EXPECT_GE(m_engine->countLogLines("Scale9Sprite: can't load"), 1);
}

} // namespace
} // namespace engine

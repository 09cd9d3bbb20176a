/*
 * Draws sprites through the RenderTest fixture and reads single pixels back to check flipping and
 * sub-rects, while the colour, blend and size rules are read from the sprite's getters. The last
 * test builds its own engine with no GL context. Textures come from the shared TextureCache, so a
 * test that depends on how a file gets loaded empties it first.
 */
#include "platform/nodes/Sprite.h"

#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include "tests/platform/render/RenderTestSupport.h"

namespace engine
{
namespace
{

using SpriteTest = RenderTest;

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kWhite(255, 255, 255, 255);

// At scale 4 the 8 x 8 picture covers 16 to 48 on both axes around (32, 32), with y counted from
// the bottom. Pixel (20, 44) lies well inside the top left quadrant and (44, 20) inside the bottom
// right one, so an exact match can be asked for.
TEST_F(SpriteTest, FlipsMirrorThePicture)
{
    // The quadrants picture (red top left, green top right, blue bottom left, white bottom right) at 4x.
    struct Case
    {
        const char* label;
        bool flipX, flipY;
        Color4B topLeft, bottomRight;
    };
    const Case cases[] = {
        {"upright", false, false, kRed, kWhite},
        {"flipped x", true, false, kGreen, kBlue},
        {"flipped y", false, true, kBlue, kGreen},
        {"flipped both", true, true, kWhite, kRed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Sprite* sprite = Sprite::create("render/quadrants.png");
        ASSERT_NE(sprite, nullptr);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        sprite->setPosition(32, 32);
        sprite->setScale(4.0f);
        drawTree(sprite);
        EXPECT_TRUE(colorNear(pixelAt(20, 44), c.topLeft, 0));
        EXPECT_TRUE(colorNear(pixelAt(44, 20), c.bottomRight, 0));
    }
}

TEST_F(SpriteTest, RectSelectsPartOfThePicture)
{
    // The rect's y is counted from the top of the picture, so (4, 0) starts the green quadrant;
    // the whole picture would show red and white at the two probes. 4 points at scale 8 cover 16
    // to 48.
    Sprite* sprite = Sprite::create("render/quadrants.png", Rect(4, 0, 4, 4));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(4, 4));
    sprite->setPosition(32, 32);
    sprite->setScale(8.0f);
    drawTree(sprite);
    EXPECT_TRUE(colorNear(pixelAt(20, 44), kGreen, 0));
    EXPECT_TRUE(colorNear(pixelAt(44, 20), kGreen, 0));
}

TEST_F(SpriteTest, QuadColourFollowsColourOpacityAndPremultiplication)
{
    struct Case
    {
        const char* label;
        bool premultiply;
        Color3B color;
        uint8_t opacity;
        Color4B quad;
    };
    // Premultiplied colours are scaled by opacity / 255: 255 x 128 / 255 = 128, and 128 x 128 /
    // 255 = 64.25 is stored as 64. Straight ones keep the colour and carry the opacity in alpha
    // alone.
    const Case cases[] = {
        {"premultiplied, half opacity", true, Color3B(255, 128, 0), 128, Color4B(128, 64, 0, 128)},
        {"straight, half opacity", false, Color3B(255, 128, 0), 128, Color4B(255, 128, 0, 128)},
        {"premultiplied, opaque", true, Color3B(10, 20, 30), 255, Color4B(10, 20, 30, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Emptied so that white.png is loaded again with this case's premultiply flag.
        TextureCache::getInstance()->removeAllTextures();
        Sprite* sprite = Sprite::create("render/white.png", c.premultiply);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->isOpacityModifyRGB(), c.premultiply);
        sprite->setColor(c.color);
        sprite->setOpacity(c.opacity);
        EXPECT_EQ(sprite->getQuad()[3].color, c.quad);
    }
}

TEST_F(SpriteTest, ExplicitBlendSurvivesATextureChange)
{
    Sprite* sprite = Sprite::create("render/white.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setBlendFunc(BlendFunc::ADDITIVE);
    sprite->setTexture("render/nine.png");
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ADDITIVE);
    // The rect stays: the sprite keeps its 32 x 32 size over the 12 x 12 picture.
    EXPECT_EQ(sprite->getContentSize(), Size(32, 32));
    // A failed load leaves the previous texture in place, here nine.png.
    sprite->setTexture("render/no_such.png");
    EXPECT_EQ(sprite->getTexture(), TextureCache::getInstance()->getTextureForKey("render/nine.png"));
}

TEST(SpriteNullGL, SizesWithoutAContext)
{
    TestEngine engine(Size(64, 64));
    FileUtils::getInstance().setAssetRoot(VELLI_ASSETS);
    TextureCache::getInstance()->removeAllTextures();
    Sprite* sprite = Sprite::create("render/nine.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(12, 12));
    EXPECT_EQ(sprite->getTexture()->getName(), 0u);
    sprite->setPosition(10, 10);
    // The position marks the centre: 10 - 12 / 2 = 4.
    EXPECT_EQ(sprite->getBoundingBox(), Rect(4, 4, 12, 12));
    sprite->visit(nullptr, AffineTransform::IDENTITY, true);
    EXPECT_EQ(Sprite::create("render/no_such.png"), nullptr);
    EXPECT_GE(engine.countLogLines("Sprite: can't load render/no_such.png"), 1);
    // The cached texture has GL name 0, so it must not stay behind for tests that draw.
    TextureCache::getInstance()->removeAllTextures();
}

} // namespace
} // namespace engine

/*
 * Loads a sprite sheet into the shared frame cache and checks the frames' geometry, how a rotated
 * frame is drawn, and which frames each kind of removal drops. Frames are looked up by name and
 * share the texture of the sheet. The cache is a singleton, so the fixture empties it after each
 * test and each test loads the sheet it needs.
 */
#include "platform/render/SpriteFrameCache.h"

#include "platform/nodes/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"

#include "tests/platform/render/RenderTestSupport.h"

namespace engine
{
namespace
{

class SpriteFrameCacheTest : public RenderTest
{
protected:
    // Drops the frames before the base class drains the pool and removes the textures, all while
    // the GL context still exists.
    void TearDown() override
    {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        RenderTest::TearDown();
    }
};

TEST_F(SpriteFrameCacheTest, LoadsTheFramesOfASheet)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("render/sheet.plist"));
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("render/sheet.plist"));
    struct Case
    {
        const char* name;
        Rect rect;
        bool rotated;
        Size original;
    };
    // The rotated frame reports its upright size of 8 x 16, the same size a sprite made from it
    // takes as its content size.
    const Case cases[] = {
        {"red.png", Rect(0, 0, 16, 16), false, Size(16, 16)},
        {"green.png", Rect(16, 0, 16, 16), false, Size(16, 16)},
        {"arrow.png", Rect(32, 0, 8, 16), true, Size(8, 16)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpriteFrame* frame = cache->getSpriteFrameByName(c.name);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getRect(), c.rect);
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_EQ(frame->getOriginalSize(), c.original);
        // The width of the whole sheet, not of the frame: the rectangle above selects the frame's
        // part of it.
        EXPECT_EQ(frame->getTexture()->getPixelsWide(), 64);
    }
    EXPECT_EQ(cache->getSpriteFrameByName("blue.png"), nullptr);
}

// Covers a missing list, a file that is no list, and a good list whose texture cannot be loaded.
TEST_F(SpriteFrameCacheTest, BadSheetsAddNothing)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    EXPECT_FALSE(cache->addSpriteFramesWithFile("render/no_such.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("render/broken.png"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("render/sheet.plist", "render/no_such.png"));
    // The last sheet does name this frame, so a null here shows that its frames are not added when
    // the texture fails.
    EXPECT_EQ(cache->getSpriteFrameByName("red.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, RotatedFrameDrawsUpright)
{
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("render/sheet.plist"));
    const Color4B yellow(255, 255, 0, 255);
    const Color4B cyan(0, 255, 255, 255);
    struct Case
    {
        const char* label;
        bool flipY;
        Color4B top, bottom;
    };
    const Case cases[] = {
        {"upright", false, yellow, cyan},
        {"flipped y", true, cyan, yellow},
    };
    // The arrow is yellow on top and cyan below, so a wrong turn or a flip on the wrong axis
    // changes the probed colours.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Sprite* sprite = Sprite::createWithSpriteFrameName("arrow.png");
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(8, 16));
        sprite->setFlippedY(c.flipY);
        sprite->setPosition(32, 32);
        sprite->setScale(2.0f);
        drawTree(sprite);
        // 16 x 32 pixels centred.
        EXPECT_TRUE(colorNear(pixelAt(32, 44), c.top, 0));
        EXPECT_TRUE(colorNear(pixelAt(32, 20), c.bottom, 0));
        // At scale 2 the sprite covers x 24 to 40 and y 16 to 48. Drawn sideways it would span x
        // 16 to 48 and reach this point.
        EXPECT_TRUE(colorNear(pixelAt(22, 32), Color4B(0, 0, 0, 255), 0));
    }
}

TEST_F(SpriteFrameCacheTest, PurgeKeepsFramesInUse)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("render/sheet.plist"));
    SpriteFrame* used = cache->getSpriteFrameByName("red.png");
    // Stands for a user of the frame. It has to come before the step, which releases the pool's
    // references.
    used->retain();
    m_engine->step(); // drains the new frames' autoreleased references
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameByName("green.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("red.png"), used);
    // Unlike the purge, removal by file also drops a frame that is still retained. The object
    // itself lives on until the release below.
    cache->removeSpriteFramesFromFile("render/sheet.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("red.png"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("render/sheet.plist"));
    used->release();
}

} // namespace
} // namespace engine

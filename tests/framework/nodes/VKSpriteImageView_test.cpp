/*
 * Checks a view that shows its picture through an inner Scale9Sprite, so textures, rects, stretch
 * and grey state are read from getScale9Sprite() rather than from the view itself. The tests
 * change the picture by file, suffix or frame name and then read back what the inner sprite holds
 * and how large the view became. Expected textures come by file name from the shared texture
 * cache, which the main fixture empties after each test. The last test uses a render fixture
 * instead and judges the result by drawn pixels.
 */
#include "framework/nodes/VKSpriteImageView.h"

#include "platform/nodes/Scale9Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/testing/TestEngine.h"
#include "tests/platform/render/RenderTestSupport.h"

#include <gtest/gtest.h>

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace
{

// The cache hands back one texture object per file, so comparing pointers with a view's texture
// tells whether the view shows that file. A file that is not cached yet is loaded by this call.
engine::Texture2D* textureOf(const char* file)
{
    return engine::TextureCache::getInstance()->addImage(file);
}

class VKSpriteImageViewTest : public ::testing::Test
{
protected:
    // Runs before the engine member is destroyed, so the cache is still usable here. Emptying it
    // keeps one test's textures from serving the next.
    void TearDown() override { engine::TextureCache::getInstance()->removeAllTextures(); }

    engine::TestEngine engine;
};

// The two pictures differ in size, 8x8 for a.png and 12x10 for a_sel.png, so the size after the
// swap tells which rule won: the new picture's size, the first picture's, or the one set by hand.
TEST_F(VKSpriteImageViewTest, PictureGivesTheContentSizeUnlessOneIsKept)
{
    struct Case
    {
        const char* label;
        // Switched on before the first picture, or after the size was set.
        bool keepFirst;
        bool keepAfterSize;
        Size expectedAfterSwap;
    };
    const Case cases[] = {
        {"not kept", false, false, Size(12, 10)},
        {"kept from the first picture", true, false, Size(8, 8)},
        {"kept after setting a size", false, true, Size(20, 20)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKSpriteImageView* view = VKSpriteImageView::create();
        // With the flag on before the first load, that picture's 8x8 becomes the kept size. The
        // later setContentSize(20, 20) does not replace it, so the next swap brings 8x8 back.
        view->keepContentSize(c.keepFirst);
        view->loadSpriteTexture("framework/a.png", false, true);
        EXPECT_EQ(view->getScale9Sprite()->getTexture(), textureOf("framework/a.png"));
        view->setContentSize(Size(20, 20));
        if (c.keepAfterSize)
            view->keepContentSize(true);
        // Swaps there, back and there again, so a size that drifts or is lost on a repeated change
        // shows in the final comparison.
        view->loadSpriteTextureAddSuffix("_sel", "", false);
        view->loadSpriteTextureRemoveSuffix("_sel", false);
        view->loadSpriteTextureAddSuffix("_sel", "", false);
        EXPECT_EQ(view->getScale9Sprite()->getTexture(), textureOf("framework/a_sel.png"));
        EXPECT_EQ(view->getContentSize(), c.expectedAfterSwap);
        // Kept or not, the picture covers the node.
        const engine::Scale9Sprite* picture = view->getScale9Sprite();
        // Content size times scale is the size really covered. For the case kept at 8x8, the 12x10
        // picture has to be scaled by about 0.67 across and 0.8 up.
        EXPECT_FLOAT_EQ(picture->getContentSize().width * picture->getScaleX(), view->getContentSize().width);
        EXPECT_FLOAT_EQ(picture->getContentSize().height * picture->getScaleY(), view->getContentSize().height);
    }
}

// Without scale 9 the inner sprite keeps the picture's own 12x12 and is scaled as a whole: 48 / 12
// = 4 across and 24 / 12 = 2 up.
TEST_F(VKSpriteImageViewTest, StretchesAsAWholeOrByItsCapInsets)
{
    VKSpriteImageView* view = VKSpriteImageView::create("render/nine.png", true);
    ASSERT_NE(view, nullptr);
    view->setContentSize(Size(48, 24));
    // Read once and used again after the mode switch below, so the view has to keep the same inner
    // sprite when scale 9 is turned on.
    const engine::Scale9Sprite* picture = view->getScale9Sprite();
    EXPECT_EQ(picture->getContentSize(), Size(12, 12));
    EXPECT_FLOAT_EQ(picture->getScaleX(), 4.0f);
    EXPECT_FLOAT_EQ(picture->getScaleY(), 2.0f);
    EXPECT_EQ(picture->getAnchorPoint(), Vec2::ZERO);

    // Insets of 4 in a 12x12 picture leave a 4 wide border on each side. With scale 9 on, the
    // inner sprite takes the 48x24 itself and its scale returns to 1; a leftover 4 by 2 scale
    // would stretch the corners and overshoot the view.
    view->setCapInsets(Rect(4, 4, 4, 4));
    view->setScale9Enabled(true);
    EXPECT_TRUE(picture->isScale9Enabled());
    EXPECT_EQ(picture->getCapInsets(), Rect(4, 4, 4, 4));
    EXPECT_EQ(picture->getContentSize(), Size(48, 24));
    EXPECT_FLOAT_EQ(picture->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(picture->getScaleY(), 1.0f);
}

// The checks follow the load directly, with no wait for the loader and no engine tick, so passing
// true for async must still give the picture within the call.
TEST_F(VKSpriteImageViewTest, LoadsAtOnceEvenWhenAskedForAsync)
{
    VKSpriteImageView* view = VKSpriteImageView::create("framework/a.png", true);
    view->unloadSpriteTexture();
    EXPECT_FALSE(view->isSpriteLoaded());
    EXPECT_EQ(view->getScale9Sprite()->getTexture(), textureOf(VKSpriteImageView::kPlaceholderFile));
    // Unloading changes the picture but not the remembered name. The load below passes no name and
    // depends on this one.
    EXPECT_EQ(view->getSpriteFileName(), "framework/a.png");
    view->loadSpriteTexture(true);
    EXPECT_TRUE(view->isSpriteLoaded());
    EXPECT_EQ(view->getScale9Sprite()->getTexture(), textureOf("framework/a.png"));
    EXPECT_EQ(view->getContentSize(), Size(8, 8));
    // The engine sprite part carries no picture of its own.
    EXPECT_EQ(view->getTexture(), nullptr);
}

// A failed load on an existing view leaves its old picture and writes a log line, while create
// returns null for the same file.
TEST_F(VKSpriteImageViewTest, MissingFileLogsAndKeepsThePicture)
{
    VKSpriteImageView* view = VKSpriteImageView::create("framework/a.png", true);
    view->loadSpriteTexture("framework/missing.png", false, true);
    EXPECT_EQ(view->getScale9Sprite()->getTexture(), textureOf("framework/a.png"));
    EXPECT_TRUE(engine.hasLogLine("VKSpriteImageView: can't load framework/missing.png"));
    EXPECT_EQ(VKSpriteImageView::create("framework/missing.png", true), nullptr);
}

// The grey state sits on the inner sprite, whose texture the suffix change replaces, so it has to
// outlast that replacement.
TEST_F(VKSpriteImageViewTest, GreyStaysThroughAPictureChange)
{
    VKSpriteImageView* view = VKSpriteImageView::create("framework/a.png", true);
    view->setGrayEnabled(true, false);
    EXPECT_EQ(view->getScale9Sprite()->getState(), engine::Scale9Sprite::State::Gray);
    view->loadSpriteTextureAddSuffix("_sel", "", false);
    EXPECT_EQ(view->getScale9Sprite()->getState(), engine::Scale9Sprite::State::Gray);
    view->setGrayEnabled(false, false);
    EXPECT_EQ(view->getScale9Sprite()->getState(), engine::Scale9Sprite::State::Normal);
}

// Copies a view that is loaded, unloaded or was never given a file. The settings have to arrive in
// each case, while the picture is checked only where one was loaded.
TEST_F(VKSpriteImageViewTest, CloneTakesTheFileTheKeptSizeAndTheStretching)
{
    struct Case
    {
        const char* label;
        const char* file;
        bool loaded;
    };
    const Case cases[] = {
        {"loaded", "framework/a.png", true},
        {"not loaded", "framework/a.png", false},
        {"no file", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKSpriteImageView* view = VKSpriteImageView::create();
        if (*c.file)
            view->loadSpriteTexture(c.file, false, true);
        // The size comes before the flag, so 30x20 is what gets kept. A size set while the flag is
        // already on does not become the kept one.
        view->setContentSize(Size(30, 20));
        view->keepContentSize(true);
        view->setCapInsets(Rect(1, 1, 2, 2));
        view->setScale9Enabled(true);
        // Unloading last means that the kept size, the insets and the stretching have to survive
        // it before they reach the copy.
        if (!c.loaded)
            view->unloadSpriteTexture();

        auto* copy = dynamic_cast<VKSpriteImageView*>(view->clone(false, false));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getSpriteFileName(), c.file);
        EXPECT_EQ(copy->isSpriteLoaded(), c.loaded);
        EXPECT_EQ(copy->getKeptContentSize(), Size(30, 20));
        EXPECT_TRUE(copy->isKeepContentSize());
        EXPECT_TRUE(copy->isScale9Enabled());
        EXPECT_EQ(copy->getCapInsets(), Rect(1, 1, 2, 2));
        if (*c.file && c.loaded)
        {
            EXPECT_EQ(copy->getScale9Sprite()->getTexture(), textureOf(c.file));
            EXPECT_EQ(copy->getContentSize(), Size(30, 20));
        }
        if (!c.loaded)
        {
            // The copy of an unloaded view loads from the name it took over, and the kept 30x20
            // wins over the picture's own 8x8.
            copy->loadSpriteTexture(false);
            EXPECT_EQ(copy->getContentSize(), Size(30, 20));
        }
    }
}

TEST_F(VKSpriteImageViewTest, SheetFramesStayFramesThroughPictureChangesAndClones)
{
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("render/sheet.plist"));
    engine::Texture2D* sheet = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("green.png")->getTexture();
    VKSpriteImageView* view = VKSpriteImageView::create();
    ASSERT_TRUE(view->initWithSpriteFrameName("green.png"));
    EXPECT_TRUE(view->isFrameMode());
    EXPECT_EQ(view->getContentSize(), Size(16, 16));
    EXPECT_EQ(view->getScale9Sprite()->getTexture(), sheet) << "the picture is the frame's part of its sheet";
    // Both frames lie on one sheet, so the texture cannot tell red from green after a swap. The
    // rects can.
    const Rect green = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("green.png")->getRect();
    const Rect red = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("red.png")->getRect();
    EXPECT_EQ(view->getScale9Sprite()->getTextureRect(), green);

    // A pressed picture named as a frame shows that frame, and the normal one comes back.
    view->loadSpriteTextureAddSuffix("|", "red.png", false);
    EXPECT_EQ(view->getSpriteFileName(), "red.png");
    EXPECT_EQ(view->getScale9Sprite()->getTextureRect(), red);
    // With "|" the second argument is the whole new name, not an ending added to the old one.
    view->loadSpriteTextureAddSuffix("|", "green.png", false);

    auto* copy = dynamic_cast<VKSpriteImageView*>(view->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isFrameMode());
    EXPECT_EQ(copy->getSpriteFileName(), "green.png");
    EXPECT_EQ(copy->getContentSize(), Size(16, 16));
    ASSERT_NE(copy->getScale9Sprite(), nullptr);
    EXPECT_EQ(copy->getScale9Sprite()->getTextureRect(), green);
    // The fixture empties only the texture cache, so the frames added here are removed by the test
    // itself.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
}

// Naming a pressed file must not change what the view or its copy shows: still a.png at 8x8.
TEST_F(VKSpriteImageViewTest, CloneWithAWholeFilePressedPictureKeepsItsPicture)
{
    VKSpriteImageView* view = VKSpriteImageView::create("framework/a.png", true);
    view->setNormalFileName("framework/a.png");
    view->setSelectedFileName("framework/pressed.png");
    auto* copy = dynamic_cast<VKSpriteImageView*>(view->clone(true, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSpriteFileName(), "framework/a.png");
    EXPECT_EQ(copy->getScale9Sprite()->getTexture(), textureOf("framework/a.png"));
    EXPECT_EQ(copy->getContentSize(), Size(8, 8));
}

class VKSpriteImageViewDrawing : public engine::RenderTest
{
};

// Anchored at its corner, the view covers 0..40 by 0..20. The first pixel lies 2 inside the far
// corner; the other two lie 2 beyond the edge in x and in y, where the black background has to
// remain.
TEST_F(VKSpriteImageViewDrawing, PictureFillsTheContentSize)
{
    VKSpriteImageView* view = VKSpriteImageView::create("render/white.png", true);
    ASSERT_NE(view, nullptr);
    view->setAnchorPoint(Vec2::ZERO);
    view->setContentSize(Size(40, 20));
    drawTree(view);
    EXPECT_TRUE(engine::colorNear(pixelAt(38, 18), engine::Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(engine::colorNear(pixelAt(42, 10), engine::Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(engine::colorNear(pixelAt(10, 22), engine::Color4B(0, 0, 0, 255)));
}

} // namespace

/*
 * Checks a sprite that remembers its file or frame name apart from the texture it shows, which
 * lets it wait behind a placeholder, swap pictures by suffix, follow a timeline and be copied.
 * Synchronous loads are checked right after the call. Asynchronous ones show their result only
 * after deliver(), which waits for the loader and then runs one engine tick. The tests share the
 * texture and sprite frame caches, so the main fixture finishes pending loads before it empties
 * them. The drawing tests use a render fixture and look at pixels or count draw calls.
 */
#include "framework/nodes/VKSprite.h"

#include "framework/nodes/VKLayer.h"
#include "platform/nodes/LayerColor.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"
#include "platform/timeline/ActionTimeline.h"
#include "platform/timeline/NodeTimeline.h"
#include "platform/timeline/TextureFrame.h"
#include "tests/platform/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using engine::Color3B;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace
{

// Callers compare the returned pointer with a sprite's texture. Since the call loads a file that
// is not cached, the async tests ask for the real file only after deliver(); asking sooner would
// do the loader's work for it.
engine::Texture2D* textureOf(const char* file)
{
    return engine::TextureCache::getInstance()->addImage(file);
}

class VKSpriteTest : public ::testing::Test
{
protected:
    // An empty cache at the start means that a texture's premultiplied state comes from this
    // test's own load and not from an earlier one.
    void SetUp() override { engine::TextureCache::getInstance()->removeAllTextures(); }
    // The order matters: the loader finishes, one tick hands out the pending answers, and only
    // then are the caches emptied. Cleared first, they could be filled again by a late answer.
    void TearDown() override
    {
        engine::TextureCache::getInstance()->waitForLoader(5000);
        engine.step();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
    }

    // Lets the loader finish, then runs one tick so the answers arrive on the main thread.
    void deliver()
    {
        // A wait that times out ends only this helper, so the tick is skipped and the calling test
        // goes on to its own checks.
        ASSERT_TRUE(engine::TextureCache::getInstance()->waitForLoader(5000));
        engine.step();
    }

    engine::TestEngine engine;
};

TEST_F(VKSpriteTest, LazySpriteShowsThePlaceholderUntilLoadedAndKeepsItsLook)
{
    VKSprite* sprite = VKSprite::spriteWithoutLoad("framework/a.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), textureOf(VKSprite::kPlaceholderFile));
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getSpriteFileName(), "framework/a.png");

    // Set while the placeholder is showing, with values unlike the defaults, so a load or unload
    // that resets the look is noticed.
    sprite->setAnchorPoint(Vec2(0.2f, 0.3f));
    sprite->setOpacity(100);
    sprite->setColor(Color3B(10, 20, 30));
    sprite->setFlippedX(true);
    sprite->loadSpriteTexture(false);
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getTexture(), textureOf("framework/a.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.2f, 0.3f));
    EXPECT_EQ(sprite->getOpacity(), 100);
    EXPECT_EQ(sprite->getColor(), Color3B(10, 20, 30));
    EXPECT_TRUE(sprite->isFlippedX());
    // Only X was flipped, so this catches the two flags being mixed up when they are restored.
    EXPECT_FALSE(sprite->isFlippedY());

    sprite->unloadSpriteTexture();
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getTexture(), textureOf(VKSprite::kPlaceholderFile));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.2f, 0.3f));
    EXPECT_EQ(sprite->getSpriteFileName(), "framework/a.png");
}

// Walks one sprite through the steps in order, each starting from the file the last one left. The
// suffix goes in front of the extension, so framework/a.png becomes framework/a_sel.png.
TEST_F(VKSpriteTest, SuffixOperationsSwapThePicture)
{
    struct Step
    {
        const char* label;
        bool add;
        const char* suffix;
        const char* extra;
        const char* expectedFile;
        Size expectedSize;
    };
    // Adding _sel twice must not build a_sel_sel.png, and removing it twice must leave a.png
    // alone. The three files differ in size, so a content size left over from the previous picture
    // is caught too.
    const Step steps[] = {
        {"add _sel", true, "_sel", "", "framework/a_sel.png", Size(12, 10)},
        {"add _sel again", true, "_sel", "", "framework/a_sel.png", Size(12, 10)},
        {"remove _sel", false, "_sel", nullptr, "framework/a.png", Size(8, 8)},
        {"remove _sel again", false, "_sel", nullptr, "framework/a.png", Size(8, 8)},
        {"whole file", true, "|", "framework/pressed.png", "framework/pressed.png", Size(6, 6)},
        {"back to the normal file", false, "|", nullptr, "framework/a.png", Size(8, 8)},
    };
    VKSprite* sprite = VKSprite::create("framework/a.png", true);
    ASSERT_NE(sprite, nullptr);
    // Gives the last step a name to return to, since framework/pressed.png holds no trace of the
    // normal file.
    sprite->setNormalFileName("framework/a.png");
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.label);
        if (step.add)
            sprite->loadSpriteTextureAddSuffix(step.suffix, step.extra, false);
        else
            sprite->loadSpriteTextureRemoveSuffix(step.suffix, false);
        EXPECT_EQ(sprite->getSpriteFileName(), step.expectedFile);
        EXPECT_EQ(sprite->getTexture(), textureOf(step.expectedFile));
        EXPECT_EQ(sprite->getContentSize(), step.expectedSize);
    }
}

// With no name there is nothing to attach a suffix to. The log count proves that neither call
// tried to load a file made of the suffix alone.
TEST_F(VKSpriteTest, SpriteWithoutFileNameIgnoresSuffixes)
{
    VKSprite* sprite = VKSprite::create();
    sprite->loadSpriteTextureAddSuffix("_sel", "", false);
    sprite->loadSpriteTextureRemoveSuffix("_sel", false);
    EXPECT_EQ(sprite->getSpriteFileName(), "");
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(engine.countLogLines("can't load"), 0);
}

// The two names share no suffix, so enabling the sprite again has to go back to the stored normal
// file.
TEST_F(VKSpriteTest, DisabledFileShowsWhileDisabled)
{
    VKSprite* sprite = VKSprite::create("framework/a.png", true);
    sprite->setNormalFileName("framework/a.png");
    sprite->setDisabledFileName("framework/disabled.png");
    sprite->setEnabled(false, false);
    EXPECT_FALSE(sprite->isEnabled());
    EXPECT_EQ(sprite->getTexture(), textureOf("framework/disabled.png"));
    sprite->setEnabled(true, false);
    EXPECT_EQ(sprite->getTexture(), textureOf("framework/a.png"));
}

// No normal file name is set here, so the picture after the touch has to come from taking the
// suffix off again.
TEST_F(VKSpriteTest, PressedSuffixShowsWhileTheFingerIsDown)
{
    engine::Scene* scene = engine::Scene::create();
    engine.runScene(scene);
    VKSprite* sprite = VKSprite::create("framework/a.png", true);
    sprite->setPosition(100, 100);
    sprite->setSelectedSpriteSuffix("_sel", "", false);
    sprite->setOnClick([](engine::Node*, VKTouchEvent*) {});
    scene->addChild(sprite);
    engine.step();

    // The sprite is 8x8 around (100, 100), so the touch lands in its middle. The name is checked
    // between the two calls because the suffix may last only as long as the touch.
    engine.touchBegan(0, Vec2(100, 100));
    EXPECT_EQ(sprite->getSpriteFileName(), "framework/a_sel.png");
    engine.touchEnded(0, Vec2(100, 100));
    EXPECT_EQ(sprite->getSpriteFileName(), "framework/a.png");
}

// The choice belongs to a single load: one made with false must not leave a setting behind for the
// next. Each load uses a file of its own, because a cached texture could come back in the form it
// was first loaded in.
TEST_F(VKSpriteTest, PremultiplicationIsChosenPerLoad)
{
    VKSprite* straight = VKSprite::create("render/half_red.png", false);
    ASSERT_NE(straight, nullptr);
    EXPECT_FALSE(straight->getTexture()->hasPremultipliedAlpha());

    // A lazy sprite may start with no file at all; the name then comes with the first load.
    VKSprite* lazy = VKSprite::spriteWithoutLoad(nullptr);
    lazy->loadSpriteTexture("framework/a_sel.png", false, false);
    EXPECT_FALSE(lazy->getTexture()->hasPremultipliedAlpha());
    // The next load is premultiplied again.
    VKSprite* other = VKSprite::spriteWithoutLoad("framework/pressed.png");
    other->loadSpriteTexture(false);
    EXPECT_TRUE(other->getTexture()->hasPremultipliedAlpha());
}

TEST_F(VKSpriteTest, CreateFromAFileAloneIsPremultiplied)
{
    // Loads a file without premultiplication first, so that a setting left behind by it would show
    // in the create below, which names no choice.
    ASSERT_NE(VKSprite::create("render/half_red.png", false), nullptr);
    VKSprite* sprite = VKSprite::create("framework/pressed.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getSpriteFileName(), "framework/pressed.png");
    EXPECT_TRUE(sprite->getTexture()->hasPremultipliedAlpha());
}

// The sprite is retained while its answer is pending, so it cannot be destroyed before the answer
// arrives. That reference has to be given back on success and on failure alike, or the sprite
// would leak.
TEST_F(VKSpriteTest, AsyncLoadGivesBackItsRetainWhateverTheAnswer)
{
    struct Case
    {
        const char* label;
        const char* file;
        bool loads;
    };
    const Case cases[] = {
        {"completion", "framework/a.png", true},
        {"failure", "framework/missing.png", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine.clearLog();
        VKSprite* sprite = VKSprite::spriteWithoutLoad(c.file);
        // Keeps the sprite alive through the ticks below. Without it the first tick would release
        // the only reference.
        engine::RefGuard keep(sprite);
        // Drains the autorelease pool, so the count below is the guard's alone.
        engine.step();
        const int references = sprite->getReferenceCount();
        sprite->loadSpriteTexture(true);
        EXPECT_EQ(sprite->getReferenceCount(), references + 1);
        // Turns true when the load is asked for, not when the picture arrives, so the placeholder
        // is still showing at this point.
        EXPECT_TRUE(sprite->isSpriteLoaded());
        EXPECT_EQ(sprite->getTexture(), textureOf(VKSprite::kPlaceholderFile));
        deliver();
        EXPECT_EQ(sprite->getReferenceCount(), references);
        EXPECT_TRUE(sprite->isSpriteLoaded());
        if (c.loads)
        {
            EXPECT_EQ(sprite->getTexture(), textureOf(c.file));
            continue;
        }
        // A failed answer changes neither the picture nor the loaded flag, which still says true.
        EXPECT_EQ(sprite->getTexture(), textureOf(VKSprite::kPlaceholderFile));
        EXPECT_TRUE(engine.hasLogLine(std::string("loadSpriteTexture: can't load ") + c.file));
        // Counted as loaded: a later load does not try again.
        engine.clearLog();
        sprite->loadSpriteTexture(true);
        deliver();
        EXPECT_EQ(engine.countLogLines("can't load"), 0);
    }
}

// The unload falls between the request and its answer. The late answer still has to give back its
// reference, but must not put a.png over the placeholder or mark the sprite as loaded again.
TEST_F(VKSpriteTest, AsyncAnswerOvertakenByAnUnloadKeepsThePlaceholder)
{
    VKSprite* sprite = VKSprite::spriteWithoutLoad("framework/a.png");
    engine::RefGuard keep(sprite);
    engine.step();
    const int references = sprite->getReferenceCount();
    sprite->loadSpriteTexture(true);
    sprite->unloadSpriteTexture();
    deliver();
    EXPECT_EQ(sprite->getReferenceCount(), references);
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getTexture(), textureOf(VKSprite::kPlaceholderFile));
}

// The log line is there as soon as the call returns, with no deliver() needed. The picture shown
// before stays, while create for the same file returns null.
TEST_F(VKSpriteTest, SyncLoadOfAMissingFileLogsAndKeepsThePicture)
{
    VKSprite* sprite = VKSprite::create("framework/a.png", true);
    sprite->loadSpriteTexture("framework/missing.png", false, true);
    EXPECT_TRUE(engine.hasLogLine("loadSpriteTexture: can't load framework/missing.png"));
    EXPECT_EQ(sprite->getTexture(), textureOf("framework/a.png"));
    EXPECT_EQ(VKSprite::create("framework/missing.png", true), nullptr);
}

// The sprite starts in frame mode without a picture, so the name passed to the load is looked up
// among the sheet's frames and not as a file.
TEST_F(VKSpriteTest, FrameModeLoadsFromTheSpriteFrameCache)
{
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("render/sheet.plist"));
    VKSprite* sprite = VKSprite::createWithSpriteFrame();
    // Set before the frame arrives, so taking over the frame's rect and size must not reset it.
    sprite->setAnchorPoint(Vec2(1, 1));
    sprite->loadSpriteTexture("green.png", false, true);
    EXPECT_TRUE(sprite->isFrameMode());
    // The frame is the 16x16 piece that starts at x = 16 on the sheet. Loading the whole texture
    // instead would give a rect starting at 0.
    EXPECT_EQ(sprite->getTextureRect(), Rect(16, 0, 16, 16));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(1, 1));
    EXPECT_EQ(VKSprite::createWithSpriteFrameName("nothing.png"), nullptr);
}

TEST_F(VKSpriteTest, CloneOfASheetFrameKeepsTheFrame)
{
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("render/sheet.plist"));
    struct Case
    {
        const char* label;
        const char* frame;
    };
    // A rotated frame lies turned on its sheet, so its rect alone does not describe it. The copy
    // needs the rotated flag as well, or it would draw the piece sideways.
    const Case cases[] = {{"plain frame", "green.png"}, {"rotated frame", "arrow.png"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKSprite* sprite = VKSprite::createWithSpriteFrameName(c.frame);
        ASSERT_NE(sprite, nullptr);
        sprite->setFlippedY(true);
        sprite->setOpacity(90);
        // A plain engine sprite has no VKSprite name to load from, so the copy has to take over
        // its rect and rotation directly.
        engine::Sprite* plain = engine::Sprite::createWithSpriteFrameName(c.frame);
        sprite->addChild(plain, 0, 3);

        auto* copy = dynamic_cast<VKSprite*>(sprite->clone(false, true));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getTextureRect(), sprite->getTextureRect());
        EXPECT_EQ(copy->isTextureRectRotated(), sprite->isTextureRectRotated());
        EXPECT_EQ(copy->getContentSize(), sprite->getContentSize());
        EXPECT_EQ(copy->getSpriteFileName(), c.frame);
        EXPECT_TRUE(copy->isFrameMode());
        EXPECT_TRUE(copy->isFlippedY());
        EXPECT_EQ(copy->getOpacity(), 90);
        // Stops the test before the index below can reach into an empty list.
        ASSERT_EQ(copy->getChildrenCount(), 1u);
        auto* plainCopy = dynamic_cast<engine::Sprite*>(copy->getChildren()[0]);
        ASSERT_NE(plainCopy, nullptr);
        EXPECT_EQ(plainCopy->getTextureRect(), plain->getTextureRect());
        EXPECT_EQ(plainCopy->isTextureRectRotated(), plain->isTextureRectRotated());
    }
}

// Copying must not set off the load that the original has put off. The content of the protected
// node comes along even though both clone arguments are false.
TEST_F(VKSpriteTest, CloneOfALazySpriteStaysLazy)
{
    VKSprite* sprite = VKSprite::spriteWithoutLoad("framework/a.png");
    sprite->getProtectedNode()->addChild(VKSprite::create("framework/pressed.png", true));
    auto* copy = dynamic_cast<VKSprite*>(sprite->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isSpriteLoaded());
    EXPECT_EQ(copy->getSpriteFileName(), "framework/a.png");
    // Asked before the getter, which also works on a sprite that was just created, as the line
    // that fills the original shows.
    ASSERT_TRUE(copy->hasProtectedNode());
    EXPECT_EQ(copy->getProtectedNode()->getChildrenCount(), 1u);
    copy->loadSpriteTexture(false);
    EXPECT_EQ(copy->getTexture(), textureOf("framework/a.png"));
}

// The keyframe replaces the picture without a call to the sprite's load methods. The sprite still
// has to take over the new name, count as loaded and leave frame mode, whichever state it was in.
TEST_F(VKSpriteTest, TextureKeyframeMovesTheRememberedFile)
{
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("render/sheet.plist"));
    constexpr int kTag = 41;
    struct Case
    {
        const char* label;
        VKSprite* sprite;
    };
    // The three sprites are made up front and held only by the autorelease pool until the loop
    // adds each to a root. An engine tick inside this test would drain the pool and free the ones
    // still waiting.
    const Case cases[] = {
        {"loaded file", VKSprite::create("framework/pressed.png", true)},
        {"lazy", VKSprite::spriteWithoutLoad("framework/pressed.png")},
        {"sheet frame", VKSprite::createWithSpriteFrameName("green.png")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ASSERT_NE(c.sprite, nullptr);
        engine::Node* root = engine::Node::create();
        root->addChild(c.sprite);
        // The timeline finds its node by this tag, so it has to match the one given to
        // setActionTag below.
        engine::ActionTimeline::setNodeActionTag(c.sprite, kTag);
        c.sprite->setAnchorPoint(Vec2(0, 1));
        auto* action = engine::ActionTimeline::create();
        auto* timeline = engine::NodeTimeline::create();
        timeline->setActionTag(kTag);
        engine::TextureFrame* frame = engine::TextureFrame::create();
        frame->setTextureName("framework/a.png");
        timeline->addFrame(frame);
        action->addTimeline(timeline);
        action->startWithTarget(root);
        // Applies the keyframe within the call; the checks follow without a tick.
        action->gotoFrameAndPause(0);

        EXPECT_EQ(c.sprite->getSpriteFileName(), "framework/a.png");
        EXPECT_TRUE(c.sprite->isSpriteLoaded());
        EXPECT_FALSE(c.sprite->isFrameMode());
        EXPECT_EQ(c.sprite->getTexture(), textureOf("framework/a.png"));
        // For the sheet frame the rect was a 16x16 piece of the sheet. Left in place, it would
        // reach outside the 8x8 file.
        EXPECT_EQ(c.sprite->getTextureRect(), Rect(0, 0, 8, 8));
        EXPECT_EQ(c.sprite->getAnchorPoint(), Vec2(0, 1));
        // Later picture changes start from the keyframe's file.
        c.sprite->loadSpriteTextureAddSuffix("_sel", "", false);
        EXPECT_EQ(c.sprite->getTexture(), textureOf("framework/a_sel.png"));
    }

    VKSprite* sprite = VKSprite::create("framework/a.png", true);
    // A failed change has to leave the name as well as the picture. Otherwise the next suffix
    // would be added to framework/missing.png.
    sprite->setTexture("framework/missing.png");
    EXPECT_TRUE(engine.hasLogLine("setTexture: can't load framework/missing.png"));
    EXPECT_EQ(sprite->getSpriteFileName(), "framework/a.png");
    EXPECT_EQ(sprite->getTexture(), textureOf("framework/a.png"));
}

// Scaling 8x8 by 2 and 3 gives 16x24. With the anchor in the centre, the world rect starts at 50 -
// 8 = 42 and 40 - 12 = 28, while the rect in the node's own space ignores scale and position.
TEST_F(VKSpriteTest, ContentRectsFollowTheTransform)
{
    VKSprite* sprite = VKSprite::create("framework/a.png", true);
    sprite->setScale(2.0f, 3.0f);
    sprite->setPosition(50, 40);
    EXPECT_EQ(sprite->getContentScaleSize(), Size(16, 24));
    EXPECT_EQ(sprite->getContentRectInNode(), Rect(0, 0, 8, 8));
    EXPECT_EQ(sprite->getContentRectInWorld(), Rect(42, 28, 16, 24));
}

class VKSpriteDrawing : public engine::RenderTest
{
};

// Four layers overlap: a blue child at order -1, the red sprite, the green protected node and a
// white child at order 0. Each pixel read below shows which of them ended up on top.
TEST_F(VKSpriteDrawing, ProtectedNodeDrawsRightAfterTheSprite)
{
    VKSprite* sprite = VKSprite::create("render/white.png", true);
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setScale(2.0f);
    sprite->setColor(Color3B(255, 0, 0));
    // Keeps the sprite's red from tinting the layers inside it; green multiplied by red would come
    // out black.
    sprite->setCascadeColorEnabled(false);
    // In the sprite's space: the sprite covers 0..32, shown at 0..64.
    auto band = [](const engine::Color4B& color, float x, float width) {
        engine::LayerColor* layer = engine::LayerColor::create(color, width, 32);
        layer->setPosition(x, 0);
        return layer;
    };
    sprite->addChild(band(engine::Color4B(0, 0, 255, 255), 0, 32), -1);
    sprite->getProtectedNode()->addChild(band(engine::Color4B(0, 255, 0, 255), 0, 16));
    sprite->addChild(band(engine::Color4B(255, 255, 255, 255), 8, 4), 0);
    drawTree(sprite);
    // At scale 2 a pixel's x is halved in the sprite's space. 50 becomes 25, past the green, where
    // red hides blue. 10 becomes 5, where green hides red. 20 becomes 10, within the white band at
    // 8..12, which lies over the green.
    EXPECT_TRUE(engine::colorNear(pixelAt(50, 10), engine::Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(engine::colorNear(pixelAt(10, 10), engine::Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(engine::colorNear(pixelAt(20, 10), engine::Color4B(255, 255, 255, 255)));
}

TEST_F(VKSpriteDrawing, GreySpriteDrawsItsLuminanceAndKeepsItThroughAPictureChange)
{
    // A red picture, shown at 0..32.
    VKSprite* sprite = VKSprite::create("framework/a.png", true);
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setScale(4.0f);
    sprite->setGrayEnabled(true, false);
    drawTree(sprite);
    const engine::Color4B grey = pixelAt(10, 10);
    // Rules out black, which would also pass the two equality checks.
    EXPECT_GT(grey.r, 0);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);

    // Replaces the texture twice, by the placeholder and back, and neither change may drop the
    // grey drawing. The result is compared with the first grey pixel, so no fixed luminance is
    // assumed.
    sprite->unloadSpriteTexture();
    sprite->loadSpriteTexture(false);
    drawTree(sprite);
    EXPECT_TRUE(engine::colorNear(pixelAt(10, 10), grey));

    sprite->setGrayEnabled(false, false);
    drawTree(sprite);
    EXPECT_TRUE(engine::colorNear(pixelAt(10, 10), engine::Color4B(255, 0, 0, 255)));
}

// Red and green alternate but share the sheet's texture, so all 200 sprites have to fit in one
// batch. A texture, shader or blend change between neighbours would split it and raise the count.
TEST_F(VKSpriteDrawing, SpritesOfOneSheetBatchIntoOneDrawCall)
{
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("render/sheet.plist"));
    VKLayer* layer = VKLayer::create();
    for (int i = 0; i < 200; ++i)
    {
        VKSprite* sprite = VKSprite::createWithSpriteFrameName(i % 2 ? "red.png" : "green.png");
        ASSERT_NE(sprite, nullptr);
        // Spreads the sprites over x 0..63 and y 0..49. The division is between integers, so the
        // last one, i = 199, lands at (7, 49).
        sprite->setPosition(static_cast<float>(i % 64), static_cast<float>(i / 4));
        layer->addChild(sprite);
    }
    drawTree(layer);
    EXPECT_EQ(renderer()->getDrawCalls(), 1u);
}

} // namespace

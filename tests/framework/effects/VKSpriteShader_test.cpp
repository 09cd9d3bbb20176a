/*
 * Exercises the shader sprites as a family: how programs are registered and shared by name, what
 * each effect computes, and how the effect lives through changes of picture. Creating a node adds
 * its kind's program to the cache, and the node then draws with that shared program and uniforms
 * of its own. Most effects are checked by drawing flat colours and comparing one pixel with the
 * result of the formula, so position and filtering play no part. The last tests use an engine
 * without the render fixture, for clicks, cloning and creation when there is no GL.
 */
#include "framework/effects/VKSpriteShader.h"

#include "framework/effects/VKSpriteBlendEquation.h"
#include "framework/effects/VKSpriteShaderBlur.h"
#include "framework/effects/VKSpriteShaderBlurQuick.h"
#include "framework/effects/VKSpriteShaderColor.h"
#include "framework/effects/VKSpriteShaderColorHSL.h"
#include "framework/effects/VKSpriteShaderGray.h"
#include "framework/effects/VKSpriteShaderHue.h"
#include "framework/effects/VKSpriteShaderLuminosity.h"
#include "framework/effects/VKSpriteShaderMosaic.h"
#include "framework/effects/VKSpriteShaderMultiply.h"
#include "framework/effects/VKSpriteShaderOverlay.h"
#include "framework/effects/VKSpriteShaderSaturation.h"
#include "framework/effects/VKSpriteShaderScreen.h"
#include "framework/effects/VKSpriteShaderSources.h"
#include "tests/framework/effects/VKEffectsTestSupport.h"

#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramCache.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <typeinfo>

namespace
{

using engine::Color3B;
using engine::Color4B;

class VKSpriteShaderTest : public engine::RenderTest
{
protected:
    // The node drawn alone, centred in the frame; the centre pixel.
    Color4B drawAndRead(engine::Sprite* sprite)
    {
        // This moves the node, so a position set by the caller beforehand is lost.
        sprite->setPosition(32, 32);
        drawTree(sprite);
        return pixelAt(32, 32);
    }
};

TEST_F(VKSpriteShaderTest, ProgramCacheKeepsTheFirstSourceOfAName)
{
    EXPECT_EQ(VKSpriteShader::getShader("unknown"), nullptr);
    // Even the name of a built-in kind gives null here, because no grey node has been made yet in
    // this test.
    EXPECT_EQ(VKSpriteShader::getShader("gray"), nullptr);
    engine::GLProgram* first = VKSpriteShader::addShader("effect", vkshader_sprite_gray_frag);
    ASSERT_NE(first, nullptr);
    // The source differs but the name is taken, so the first program comes back and the new source
    // is ignored. Two effects must therefore not share a name.
    EXPECT_EQ(VKSpriteShader::addShader("effect", vkshader_sprite_mosaic_frag), first);
    EXPECT_EQ(VKSpriteShader::getShader("effect"), first);
    EXPECT_EQ(VKSpriteShader::getShader("unknown"), nullptr);
}

TEST_F(VKSpriteShaderTest, BrokenSourceIsLoggedOnceAndDrawsAsThePlainSprite)
{
    engine::GLProgram* standard =
        engine::GLProgramCache::getInstance()->getGLProgram(engine::GLProgram::kPositionTextureColorNoMV);
    // A failed compile gives the standard program instead of null, so callers can use the result
    // as it is. The second call gives the same answer without a second log line, which means the
    // failure is remembered under the name.
    EXPECT_EQ(VKSpriteShader::addShader("broken", "void main() { oops }"), standard);
    EXPECT_EQ(VKSpriteShader::addShader("broken", "void main() { oops }"), standard);
    EXPECT_EQ(m_engine->countLogLines("does not compile"), 1);
}

TEST_F(VKSpriteShaderTest, EveryKindCompiles)
{
    ASSERT_NE(vktest::solidTexture("effects/red", Color4B(255, 0, 0, 255)), nullptr);
    engine::GLProgram* standard =
        engine::GLProgramCache::getInstance()->getGLProgram(engine::GLProgram::kPositionTextureColorNoMV);
    const struct
    {
        const char* name;
        // The kinds return different types, so the table keeps their common base, which is enough
        // to ask for the program.
        std::function<engine::Sprite*()> create;
    } kinds[] = {
        {"hue", [] { return VKSpriteShaderHue::create("effects/red"); }},
        {"saturation", [] { return VKSpriteShaderSaturation::create("effects/red"); }},
        {"luminosity", [] { return VKSpriteShaderLuminosity::create("effects/red"); }},
        {"color", [] { return VKSpriteShaderColor::create("effects/red"); }},
        {"screen", [] { return VKSpriteShaderScreen::create("effects/red"); }},
        {"multiply", [] { return VKSpriteShaderMultiply::create("effects/red"); }},
        {"overlay", [] { return VKSpriteShaderOverlay::create("effects/red"); }},
        {"colorhsl", [] { return VKSpriteShaderColorHSL::create("effects/red"); }},
        {"blur", [] { return VKSpriteShaderBlur::create("effects/red"); }},
        {"blurQuick", [] { return VKSpriteShaderBlurQuick::create("effects/red"); }},
        {"mosaic", [] { return VKSpriteShaderMosaic::create("effects/red"); }},
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        engine::Sprite* sprite = kind.create();
        ASSERT_NE(sprite, nullptr);
        // The lookup follows the creation because creating the node is what registers the program
        // under this name.
        EXPECT_EQ(sprite->getGLProgram(), VKSpriteShader::getShader(kind.name));
        // A kind whose source failed to compile would fall back to the standard program, so a
        // difference here proves that its own one was built.
        EXPECT_NE(sprite->getGLProgram(), standard);
        // The node's uniforms are its own, the program is the kind's.
        EXPECT_FALSE(sprite->getGLProgramState() ==
            engine::GLProgramState::getOrCreateWithGLProgram(sprite->getGLProgram()));
    }
    // The counts cover the whole loop, so they also catch a complaint from a kind whose pointers
    // looked right.
    EXPECT_EQ(m_engine->countLogLines("does not compile"), 0);
    EXPECT_EQ(m_engine->countLogLines("link failed"), 0);
    EXPECT_EQ(VKSpriteShaderHue::create("effects/missing"), nullptr);
}

// Sprite and mask of one colour each; the centre pixel against the formula of the kind.
TEST_F(VKSpriteShaderTest, MaskKindsOnAKnownTexelPair)
{
    // The first rows work in hue, saturation and lightness. Red has lightness 0.5, so with the
    // saturation of a grey mask it becomes grey 128. The mask (0, 0, 64) has lightness 0.125, and
    // fully saturated red at that lightness has a red channel of 2 * 0.125 = 0.25, or 64. In the
    // color row the sprite's lightness of 0.25 is kept and the blue mask supplies hue and
    // saturation, which gives (0, 0, 128).
    const struct
    {
        const char* label;
        std::function<VKSpriteShader*(const char*)> create;
        Color4B sprite;
        Color4B mask;
        // Screen gives 1 - 0.498 * 0.498 = 0.752, or 192. Multiply gives 128 * 128 / 255 = 64 and
        // takes the alpha down to 128 too. For overlay, red is 2 * 64 * 128 / 255 = 64 and green
        // is 1 - 2 * 0.247 * 0.498 = 0.754, or 192. Blue stays 0 although the mask has 255 there,
        // so it is the sprite's channel, not the mask's, that decides between the two formulas.
        Color4B expected;
    } cases[] = {
        {"hue takes the mask's hue", [](const char* f) { return VKSpriteShaderHue::create(f); },
            Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255), Color4B(0, 255, 0, 255)},
        {"saturation takes the mask's", [](const char* f) { return VKSpriteShaderSaturation::create(f); },
            Color4B(255, 0, 0, 255), Color4B(128, 128, 128, 255), Color4B(128, 128, 128, 255)},
        {"luminosity takes the mask's", [](const char* f) { return VKSpriteShaderLuminosity::create(f); },
            Color4B(255, 0, 0, 255), Color4B(0, 0, 64, 255), Color4B(64, 0, 0, 255)},
        {"color keeps the sprite's lightness", [](const char* f) { return VKSpriteShaderColor::create(f); },
            Color4B(128, 0, 0, 255), Color4B(0, 0, 255, 255), Color4B(0, 0, 128, 255)},
        {"hue where the mask is transparent", [](const char* f) { return VKSpriteShaderHue::create(f); },
            Color4B(255, 0, 0, 255), Color4B(0, 0, 0, 0), Color4B(255, 0, 0, 255)},
        {"color where the mask is transparent", [](const char* f) { return VKSpriteShaderColor::create(f); },
            Color4B(128, 0, 0, 255), Color4B(0, 0, 0, 0), Color4B(128, 0, 0, 255)},
        {"luminosity where the sprite is transparent",
            [](const char* f) { return VKSpriteShaderLuminosity::create(f); }, Color4B(0, 0, 0, 0),
            Color4B(255, 255, 255, 255), Color4B(0, 0, 0, 0)},
        {"screen brightens", [](const char* f) { return VKSpriteShaderScreen::create(f); },
            Color4B(128, 128, 128, 255), Color4B(128, 128, 128, 255), Color4B(192, 192, 192, 255)},
        {"multiply darkens, alpha included", [](const char* f) { return VKSpriteShaderMultiply::create(f); },
            Color4B(128, 128, 128, 255), Color4B(128, 128, 128, 128), Color4B(64, 64, 64, 128)},
        {"overlay multiplies below half, screens above", [](const char* f) { return VKSpriteShaderOverlay::create(f); },
            Color4B(64, 192, 0, 255), Color4B(128, 128, 255, 255), Color4B(64, 192, 0, 255)},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Both keys of a row use the same number; the increment sits in the second one, so the
        // order of these two lines matters.
        const std::string spriteKey = "effects/sprite" + std::to_string(n);
        const std::string maskKey = "effects/mask" + std::to_string(n++);
        ASSERT_NE(vktest::solidTexture(spriteKey, c.sprite), nullptr);
        engine::Texture2D* mask = vktest::solidTexture(maskKey, c.mask);
        VKSpriteShader* sprite = c.create(spriteKey.c_str());
        ASSERT_NE(sprite, nullptr);
        sprite->setMaskTexture(mask);
        sprite->setPosition(32, 32);
        // Cleared to transparent black, so the read alpha is the program's.
        renderer()->beginFrame(engine::Color4F(0, 0, 0, 0));
        // The tree is visited by hand instead of through drawTree because this frame needs its own
        // clear colour. Over an opaque background the multiply row would blend back to full alpha
        // and its 128 could not be seen.
        sprite->visit(renderer(), engine::AffineTransform::IDENTITY, true);
        renderer()->render();
        EXPECT_TRUE(engine::colorNear(pixelAt(32, 32), c.expected, 2));
    }
}

TEST_F(VKSpriteShaderTest, MaskTextureIsHeldUntilReplacedAndNullDropsIt)
{
    engine::Texture2D* grey = vktest::solidTexture("effects/grey", Color4B(128, 128, 128, 255));
    engine::Texture2D* black = vktest::solidTexture("effects/black", Color4B(0, 0, 0, 255));
    VKSpriteShaderMultiply* sprite = VKSpriteShaderMultiply::create("effects/grey");
    ASSERT_NE(sprite, nullptr);
    // Taken before the sprite touches the texture, so references held elsewhere, such as the
    // cache's, drop out of the comparison.
    const int count = black->getReferenceCount();
    sprite->setMaskTexture(grey);
    sprite->setMaskTexture(black);
    // Setting the texture that is already in place must leave the count one above the start: a
    // second reference would never be given back by the single release below.
    sprite->setMaskTexture(black);
    EXPECT_EQ(black->getReferenceCount(), count + 1);
    sprite->setMaskTexture(nullptr);
    EXPECT_EQ(black->getReferenceCount(), count);
    sprite->setMaskTexture(grey);
    // Grey times grey is 128 * 128 / 255 = 64.25, stored as 64.
    EXPECT_EQ(drawAndRead(sprite), Color4B(64, 64, 64, 255));
    // Without a mask the sampler reads the sprite itself: grey times grey again, not the mask of the last draw.
    sprite->setMaskTexture(black);
    // Black is drawn just before the mask is dropped because a mask left bound would then give 0,
    // far away from the expected 64.
    EXPECT_EQ(drawAndRead(sprite), Color4B(0, 0, 0, 255));
    sprite->setMaskTexture(nullptr);
    EXPECT_TRUE(engine::colorNear(drawAndRead(sprite), Color4B(64, 64, 64, 255), 1));
}

TEST_F(VKSpriteShaderTest, ColorHSLFromAFixedColour)
{
    ASSERT_NE(vktest::solidTexture("effects/red", Color4B(255, 0, 0, 255)), nullptr);
    // The rows fit a lightness that is the product of the sprite's, the colour's and the scale.
    // Red on red is 0.5 * 0.5 = 0.25, so a scale of 2 is needed to get pure red back at 0.5. White
    // has lightness 1 and no saturation, which leaves the sprite's 0.5 as grey 128, and a
    // saturation scale of 0 gives that same grey.
    const struct
    {
        const char* label;
        bool hasColor;
        Color3B color;
        float saturationScale;
        float luminosityScale;
        Color4B expected;
    } cases[] = {
        {"new node draws black", false, Color3B(), 1.0f, 1.0f, Color4B(0, 0, 0, 255)},
        {"white gives the sprite's lightness as grey", true, Color3B(255, 255, 255), 1.0f, 1.0f,
            Color4B(128, 128, 128, 255)},
        {"red at double lightness", true, Color3B(255, 0, 0), 1.0f, 2.0f, Color4B(255, 0, 0, 255)},
        {"no saturation", true, Color3B(255, 0, 0), 0.0f, 2.0f, Color4B(128, 128, 128, 255)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKSpriteShaderColorHSL* sprite = VKSpriteShaderColorHSL::create("effects/red");
        ASSERT_NE(sprite, nullptr);
        // The first row leaves the setter uncalled on purpose, so that it tests the colour a node
        // starts with and not one passed in.
        if (c.hasColor)
            sprite->setMaskColor(c.color);
        sprite->setSaturationScale(c.saturationScale);
        sprite->setLuminosityScale(c.luminosityScale);
        EXPECT_TRUE(engine::colorNear(drawAndRead(sprite), c.expected, 2));
    }
}

TEST_F(VKSpriteShaderTest, SettersIgnoreValuesOutOfRangeAndInitialisationRestoresDefaults)
{
    engine::Texture2D* texture = vktest::solidTexture("effects/grey", Color4B(128, 128, 128, 255));
    VKSpriteShaderBlur* blur = VKSpriteShaderBlur::create("effects/grey");
    VKSpriteShaderMosaic* mosaic = VKSpriteShaderMosaic::create("effects/grey");
    ASSERT_NE(blur, nullptr);
    ASSERT_NE(mosaic, nullptr);
    EXPECT_FLOAT_EQ(blur->getBlurRadius(), 5.0f);
    EXPECT_FLOAT_EQ(blur->getBlurSampleNum(), 3.0f);
    EXPECT_FLOAT_EQ(mosaic->getMosaic(), 12.0f);

    // Rejected values leave the current one in place and are not clamped to the nearest legal one.
    // Zero is refused for the radius and the block size, and a sample number of 1 is refused while
    // 1.5 is accepted further down.
    blur->setBlurRadius(0.0f);
    blur->setBlurRadius(-1.0f);
    blur->setBlurSampleNum(1.0f);
    mosaic->setMosaic(0.0f);
    EXPECT_FLOAT_EQ(blur->getBlurRadius(), 5.0f);
    EXPECT_FLOAT_EQ(blur->getBlurSampleNum(), 3.0f);
    EXPECT_FLOAT_EQ(mosaic->getMosaic(), 12.0f);

    // Values other than the defaults are set first, because otherwise the reset checked below
    // could not be told from nothing happening.
    blur->setBlurRadius(8.0f);
    blur->setBlurSampleNum(1.5f);
    mosaic->setMosaic(3.0f);
    EXPECT_FLOAT_EQ(blur->getBlurRadius(), 8.0f);
    EXPECT_FLOAT_EQ(blur->getBlurSampleNum(), 1.5f);
    EXPECT_FLOAT_EQ(mosaic->getMosaic(), 3.0f);

    // A new picture (as a lazy load gives one) resets the parameters.
    ASSERT_TRUE(blur->initWithTexture(texture));
    // Whoever wants other parameters has to set them again after initialising with a new texture.
    ASSERT_TRUE(mosaic->initWithTexture(texture));
    EXPECT_FLOAT_EQ(blur->getBlurRadius(), 5.0f);
    EXPECT_FLOAT_EQ(blur->getBlurSampleNum(), 3.0f);
    EXPECT_FLOAT_EQ(mosaic->getMosaic(), 12.0f);
}

TEST_F(VKSpriteShaderTest, DefaultBlurMatchesTheQuickBlur)
{
    // A white square on black: the blurred edge has every shade between.
    const int side = 24;
    // The border starts as zero in all four channels, so it is transparent as well as black.
    std::vector<uint8_t> pixels(side * side * 4, 0);
    for (int y = 8; y < 16; ++y)
    {
        for (int x = 8; x < 16; ++x)
        {
            // Alpha is filled along with the colours, which makes the square opaque. Its first
            // texel, x = 8 and y = 8, starts at byte (8 + 8 * 24) * 4 = 800.
            for (int c = 0; c < 4; ++c)
                pixels[(x + y * side) * 4 + c] = 255;
        }
    }
    auto* image = new engine::Image();
    ASSERT_TRUE(image->initWithRawData(pixels.data(), side, side, true));
    ASSERT_NE(engine::TextureCache::getInstance()->addImage(image, "effects/square"), nullptr);
    // Gives up the reference from new; the sprites below find the texture by its key in the cache.
    image->release();

    VKSpriteShaderBlur* blur = VKSpriteShaderBlur::create("effects/square");
    VKSpriteShaderBlurQuick* quick = VKSpriteShaderBlurQuick::create("effects/square");
    ASSERT_NE(blur, nullptr);
    ASSERT_NE(quick, nullptr);
    engine::Node* root = engine::Node::create();
    // With corner anchors the pictures cover 0 to 24 and 32 to 56 on both axes. They do not
    // overlap, and each readback can start exactly at its picture's corner.
    blur->setAnchorPoint(engine::Vec2::ZERO);
    quick->setAnchorPoint(engine::Vec2::ZERO);
    quick->setPosition(32, 32);
    root->addChild(blur);
    root->addChild(quick);
    drawTree(root);
    const std::vector<uint8_t> a = engine::Renderer::readPixels(0, 0, side, side);
    const std::vector<uint8_t> b = engine::Renderer::readPixels(32, 32, side, side);
    // The loop below indexes both buffers by the size of the first, so the sizes have to agree
    // before it runs.
    ASSERT_EQ(a.size(), b.size());
    int largest = 0;
    // The bytes are promoted to int before the subtraction, so a negative difference does not wrap
    // round.
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    EXPECT_LE(largest, 1);
    // And it is a blur: the square's corner is neither black nor white.
    const Color4B corner = pixelAt(8, 8);
    EXPECT_GT(corner.r, 20);
    EXPECT_LT(corner.r, 235);
}

TEST_F(VKSpriteShaderTest, MosaicDividesCeilingSquaredTexelsByTheBlockArea)
{
    ASSERT_NE(vktest::solidTexture("effects/dark", Color4B(64, 64, 64, 255), 16, 16), nullptr);
    // A block of 2.5 is rounded up to 3 for the number of texels read, but the sum is divided by
    // 2.5 * 2.5: 9 * 64 / 6.25 = 92.16, brighter than the source. Alpha would come to 367 in the
    // same way and is clamped to 255. A whole block gives 4 * 64 / 4 = 64. Since the texture has
    // one colour, it does not matter which texels are read.
    const struct
    {
        const char* label;
        float block;
        Color4B expected;
    } cases[] = {
        {"whole block", 2.0f, Color4B(64, 64, 64, 255)},
        {"2.5 sums 3 x 3 texels over 6.25", 2.5f, Color4B(92, 92, 92, 255)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKSpriteShaderMosaic* sprite = VKSpriteShaderMosaic::create("effects/dark");
        ASSERT_NE(sprite, nullptr);
        sprite->setMosaic(c.block);
        EXPECT_TRUE(engine::colorNear(drawAndRead(sprite), c.expected, 2));
    }
}

TEST_F(VKSpriteShaderTest, EffectSurvivesEveryPictureChange)
{
    // The asynchronous row runs a tick, and with it any texture deletions an earlier test's teardown queued
    // (that context is gone, the names are reused in this one): they must run before this test makes textures.
    m_engine->step();
    // Multiplied by a mask of half grey, every picture shows at half its colour; without the effect it would
    // show at full colour.
    engine::Texture2D* mask = vktest::solidTexture("effects/halfgrey", Color4B(128, 128, 128, 255));
    ASSERT_NE(mask, nullptr);
    // A local pointer, because the lambda of the asynchronous row captures it by value.
    engine::TestEngine* testEngine = m_engine.get();
    const struct
    {
        const char* label;
        bool grey;
        std::function<void(VKSpriteShader*)> change;
        // The name the sprite must report after the change, not the one it is created with.
        const char* file;
        Color4B expected;
    } cases[] = {
        {"lazy load", false,
            [](VKSpriteShader* s) {
                s->unloadSpriteTexture();
                s->loadSpriteTexture(false);
            },
            "framework/a.png", Color4B(128, 0, 0, 255)},
        {"asynchronous load", false,
            [testEngine](VKSpriteShader* s) {
                s->loadSpriteTexture("framework/disabled.png", true, true);
                // The load finishes outside this call, so the row waits for the loader and then
                // runs a tick before anything is checked. A failed assertion returns from the
                // lambda only: the tick is skipped, but the checks in the loop still run.
                ASSERT_TRUE(engine::TextureCache::getInstance()->waitForLoader(5000));
                testEngine->step();
            },
            "framework/disabled.png", Color4B(64, 64, 64, 255)},
        {"suffix swap", false, [](VKSpriteShader* s) { s->loadSpriteTextureAddSuffix("_sel", "", false); },
            "framework/a_sel.png", Color4B(0, 128, 0, 255)},
        {"file by name (texture keyframe)", false, [](VKSpriteShader* s) { s->setTexture("framework/pressed.png"); },
            "framework/pressed.png", Color4B(0, 0, 128, 255)},
        // The grey program ignores the mask: the luminance of green.
        {"grey node, suffix swap", true, [](VKSpriteShader* s) { s->loadSpriteTextureAddSuffix("_sel", "", false); },
            "framework/a_sel.png", Color4B(150, 150, 150, 255)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKSpriteShaderMultiply* sprite = VKSpriteShaderMultiply::create("framework/a.png");
        ASSERT_NE(sprite, nullptr);
        // The sprite has no parent to hold it, and the asynchronous row runs a tick in the middle
        // of the test, so the guard keeps it alive until the row ends.
        engine::RefGuard keep(sprite);
        // Mask and grey state are set before the change, so the change itself has to carry them
        // over to the new picture.
        sprite->setMaskTexture(mask);
        sprite->setGrayEnabled(c.grey, false);
        c.change(sprite);
        EXPECT_EQ(sprite->getSpriteFileName(), c.file);
        // Grey takes precedence over the node's own effect, so a grey multiply node is expected to
        // hold the grey program.
        engine::GLProgram* expected = c.grey ? VKSpriteShaderGray::getShader() : VKSpriteShader::getShader("multiply");
        EXPECT_EQ(sprite->getGLProgram(), expected);
        EXPECT_TRUE(engine::colorNear(drawAndRead(sprite), c.expected, 2));
    }
}

TEST(VKSpriteShaderNodeKind, EffectSpritesAreClickableAndCloneAsPlainSprites)
{
    engine::TestEngine testEngine(engine::Size(200, 200));
    engine::Scene* scene = engine::Scene::create();
    testEngine.runScene(scene);
    const struct
    {
        const char* label;
        std::function<VKSprite*()> create;
    } kinds[] = {
        {"blend equation", [] { return VKSpriteBlendEquation::create("framework/a.png"); }},
        {"shader kind", [] { return VKSpriteShaderMosaic::create("framework/a.png"); }},
        {"grey", [] { return VKSpriteShaderGray::create("framework/a.png"); }},
    };
    // Sprites of earlier rows stay in the scene, so each one stands 50 further right, at 50, 100
    // and 150, and a touch meets the sprite of its own row.
    float x = 50.0f;
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.label);
        VKSprite* sprite = kind.create();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getSpriteFileName(), "framework/a.png");
        int clicks = 0;
        // The counter belongs to this pass of the loop while the sprite and its callback remain in
        // the scene, so later touches must not reach this sprite; the spacing sees to that.
        sprite->setOnClick([&clicks](engine::Node*, VKTouchEvent*) { ++clicks; });
        sprite->setPosition(x, 100);
        scene->addChild(sprite);
        testEngine.step();
        testEngine.touchBegan(0, engine::Vec2(x, 100));
        testEngine.touchEnded(0, engine::Vec2(x, 100));
        EXPECT_EQ(clicks, 1);

        // An opacity other than the default shows that the clone copies the node's settings and
        // not just its picture.
        sprite->setOpacity(90);
        auto* copy = dynamic_cast<VKSprite*>(sprite->clone(true, false));
        ASSERT_NE(copy, nullptr);
        // The cast above would also accept a derived effect class, so the dynamic type is compared
        // to show that the copy is exactly a VKSprite.
        EXPECT_TRUE(typeid(*copy) == typeid(VKSprite));
        EXPECT_EQ(copy->getSpriteFileName(), "framework/a.png");
        EXPECT_EQ(copy->getTexture(), sprite->getTexture());
        EXPECT_EQ(copy->getOpacity(), 90);
        // This matters for the grey kind, which starts out grey: its copy shows the picture in
        // colour.
        EXPECT_FALSE(copy->isGrayEnabled());
        x += 50.0f;
    }
    engine::TextureCache::getInstance()->removeAllTextures();
}

TEST(VKSpriteShaderNoGL, KindsAreMadeWithoutAProgram)
{
    engine::TestEngine testEngine(engine::Size(64, 64));
    ASSERT_NE(vktest::solidTexture("effects/red", Color4B(255, 0, 0, 255)), nullptr);
    VKSpriteShaderHue* sprite = VKSpriteShaderHue::create("effects/red");
    ASSERT_NE(sprite, nullptr);
    // Creation still succeeds, so a node without a program is a valid state that users of
    // getGLProgram() have to expect.
    EXPECT_EQ(sprite->getGLProgram(), nullptr);
    // Without GL the answer is null, not the standard program that a broken source gives.
    EXPECT_EQ(VKSpriteShader::addShader("hue", vkshader_sprite_hue_frag), nullptr);
    engine::TextureCache::getInstance()->removeAllTextures();
}

} // namespace

/*
 * Records drawing into an offscreen texture, runs it and checks the result by reading texels back
 * or by showing the texture on screen. The order is the same throughout: beginWithClear() opens
 * the pass, nodes are visited to queue their drawing, end() closes it, and nothing is drawn until
 * renderer()->render(). Only after that can createImage() return the picture. The tests cover
 * blend pairs used for masking, orientation, a pass nested in a screen frame, the stencil buffer
 * and the lifetime of a queued pass.
 */
#include "platform/nodes/RenderTexture.h"

#include "platform/base/AutoreleasePool.h"
#include "platform/nodes/LayerColor.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/GL.h"
#include "platform/render/Image.h"
#include "platform/scene/Director.h"

#include "tests/platform/render/RenderTestSupport.h"

namespace engine
{
namespace
{

using RenderTextureTest = RenderTest;

// A quarter of the 64-pixel test frame, so a texture shown on screen leaves room around it for
// checking the screen itself.
constexpr int kSide = 16;

// Reads one RGBA texel, counting rows from the top as the image stores them, whereas pixelAt() on
// the screen counts from the bottom. Coordinates are not checked against the size.
Color4B texel(const Image* image, int x, int yFromTop)
{
    // The row is widened to size_t before the multiplication. In a 16-wide image the texel (14, 1)
    // starts at byte (16 + 14) * 4 = 120.
    const uint8_t* p = image->getData() + (static_cast<size_t>(yFromTop) * image->getWidth() + x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

// A sprite of the picture stretched over the lower-left w x h pixels of the render texture.
Sprite* cover(const char* file, float w, float h, const BlendFunc& blend)
{
    Sprite* sprite = Sprite::create(file);
    sprite->setAnchorPoint(Vec2::ZERO);
    // Dividing by the picture's own size makes the result w x h whatever file is used; a 32-pixel
    // picture over 16 pixels gets a scale of 0.5.
    sprite->setScale(w / sprite->getContentSize().width, h / sprite->getContentSize().height);
    sprite->setBlendFunc(blend);
    return sprite;
}

TEST_F(RenderTextureTest, MaskingBlendPairsGiveTheExpectedTexels)
{
    // Each pair gives source * first factor + destination * second factor, applied to alpha as
    // well as colour. With this one the picture appears only where the target already has alpha: 0
    // at x = 2 keeps it out, 1 at x = 12 lets it through.
    const BlendFunc dstAlpha{GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    // The source colour is dropped and the target is multiplied by the source alpha: 255 * 128 /
    // 255 leaves 128 in both green and alpha.
    const BlendFunc cutBySource{GL_ZERO, GL_SRC_ALPHA};
    // The inverse cut: where the picture has alpha 128, 127 of the 255 remains.
    const BlendFunc punch{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA};
    // For the alpha channel a colour factor uses the source's alpha, so the veil of 0.6 * 255 =
    // 153 drops to 153 * 127 / 255, about 76.
    const BlendFunc holes{GL_ZERO, GL_ONE_MINUS_SRC_COLOR};
    const BlendFunc copy{GL_ONE, GL_ZERO};
    struct Probe
    {
        int x, yFromTop;
        Color4B expected;
    };
    struct Case
    {
        const char* label;
        Color4F clear;
        // Lower layer: a coloured rect over the right half (none when width is 0).
        float baseWidth;
        Color4B baseColor;
        // Upper picture over the whole texture with the pair under test.
        const char* picture;
        BlendFunc blend;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"sticker only over opaque body", Color4F(0, 0, 0, 0), 8, Color4B(0, 0, 255, 255), "render/white.png",
         dstAlpha, {{2, 8, Color4B(0, 0, 0, 0)}, {12, 8, Color4B(255, 255, 255, 255)}}},
        {"material cut by the shape", Color4F(0, 1, 0, 1), 0, Color4B(), "render/stencil.png", cutBySource,
         {{4, 1, Color4B(0, 0, 0, 0)}, {12, 12, Color4B(0, 128, 0, 128)}, {2, 12, Color4B(0, 38, 0, 38)}}},
        {"bites punched out", Color4F(1, 0, 0, 1), 0, Color4B(), "render/stencil.png", punch,
         {{4, 1, Color4B(255, 0, 0, 255)}, {12, 12, Color4B(127, 0, 0, 127)}}},
        {"veil with holes", Color4F(0, 0, 0, 0.6f), 0, Color4B(), "render/stencil.png", holes,
         {{4, 1, Color4B(0, 0, 0, 153)}, {12, 12, Color4B(0, 0, 0, 76)}}},
        {"copy replaces alpha too", Color4F(0, 0, 1, 1), 0, Color4B(), "render/half_red.png", copy,
         {{8, 8, Color4B(128, 0, 0, 128)}}},
        {"premultiplied over", Color4F(0, 0, 1, 1), 0, Color4B(), "render/half_red.png", BlendFunc::ALPHA_PREMULTIPLIED,
         {{8, 8, Color4B(128, 0, 127, 255)}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        RenderTexture* target = RenderTexture::create(kSide, kSide);
        ASSERT_NE(target, nullptr);
        target->beginWithClear(c.clear.r, c.clear.g, c.clear.b, c.clear.a);
        if (c.baseWidth > 0)
        {
            LayerColor* base = LayerColor::create(c.baseColor, c.baseWidth, kSide);
            // Placed at x = 8 when the width is 8, so the left half keeps the clear colour and one
            // case can test both halves.
            base->setPosition(kSide - c.baseWidth, 0);
            base->visit(renderer(), AffineTransform::IDENTITY, true);
        }
        // Parentless and never on stage, drawn with its own transform.
        cover(c.picture, kSide, kSide, c.blend)->visit(renderer(), AffineTransform::IDENTITY, true);
        target->end();
        renderer()->render();
        Image* image = target->createImage();
        ASSERT_NE(image, nullptr);
        for (const Probe& probe : c.probes)
        {
            SCOPED_TRACE(::testing::Message() << "texel " << probe.x << "," << probe.yFromTop);
            // A tolerance of 2 absorbs the rounding of 8-bit blending.
            EXPECT_TRUE(colorNear(texel(image, probe.x, probe.yFromTop), probe.expected, 2));
        }
    }
}

TEST_F(RenderTextureTest, ReadsBackUprightAndShowsUpright)
{
    RenderTexture* target = RenderTexture::create(kSide, kSide);
    ASSERT_NE(target, nullptr);
    target->beginWithClear(0, 0, 0, 0);
    cover("render/quadrants.png", kSide, kSide, BlendFunc::ALPHA_PREMULTIPLIED)
        ->visit(renderer(), AffineTransform::IDENTITY, true);
    target->end();
    renderer()->render();

    Image* image = target->createImage();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(colorNear(texel(image, 1, 1), Color4B(255, 0, 0, 255), 0));
    // Two opposite corners are compared because one alone could not reveal a picture that was
    // mirrored in both directions.
    EXPECT_TRUE(colorNear(texel(image, 14, 14), Color4B(255, 255, 255, 255), 0));

    // On screen the node is centred on its position, top left still red.
    target->setPosition(32, 32);
    drawTree(target);
    EXPECT_TRUE(colorNear(pixelAt(25, 39), Color4B(255, 0, 0, 255), 0));
    // The 16-pixel node covers 24 to 40 around (32, 32). Red at the top and blue at the bottom of
    // the left side would change places if the texture were shown upside down.
    EXPECT_TRUE(colorNear(pixelAt(25, 25), Color4B(0, 0, 255, 255), 0));
}

TEST_F(RenderTextureTest, PassInsideTheFrameKeepsTheScreenTarget)
{
    // A pass queued during the frame's visit: the screen around it must still be drawn to the screen.
    RenderTexture* target = RenderTexture::create(kSide, kSide);
    ASSERT_NE(target, nullptr);
    renderer()->beginFrame();
    // This fills the whole 64-pixel screen and is queued before the pass, so it must not end up in
    // the 16-pixel texture.
    LayerColor::create(Color4B(0, 255, 0, 255), 64, 64)->visit(renderer(), AffineTransform::IDENTITY, true);
    target->beginWithClear(1, 0, 0, 1);
    target->end();
    // Centred on (8, 8) the texture covers 0 to 16. The red probe at (4, 4) lies inside it and the
    // green one at (40, 40) outside.
    target->setPosition(8, 8);
    target->visit(renderer(), AffineTransform::IDENTITY, true);
    renderer()->render();
    EXPECT_TRUE(colorNear(pixelAt(4, 4), Color4B(255, 0, 0, 255), 0));
    EXPECT_TRUE(colorNear(pixelAt(40, 40), Color4B(0, 255, 0, 255), 0));
}

TEST_F(RenderTextureTest, DepthStencilBufferClearsAndStencils)
{
    // The extra argument asks for a depth and stencil buffer; without one the stencil bits read
    // below would not be 8.
    RenderTexture* target = RenderTexture::create(kSide, kSide, true);
    ASSERT_NE(target, nullptr);
    GLint stencilBits = 0;
    target->beginWithClear(0, 0, 0, 1, 1.0f, 0);
    // The callback runs during render(), with the texture as the current target, so the bits it
    // reads belong to that buffer. It captures a local by reference, which holds because render()
    // is called before the test ends.
    renderer()->addCustomCommand(0.0f, [&stencilBits]() {
        GL_CHECK(glGetIntegerv(GL_STENCIL_BITS, &stencilBits));
        // Mark the left half in the stencil, then paint only where it is marked.
        GL_CHECK(glEnable(GL_SCISSOR_TEST));
        // glClear() respects the scissor box, so only x from 0 to 8 receives the value 1; the rest
        // keeps the 0 from beginWithClear().
        GL_CHECK(glScissor(0, 0, kSide / 2, kSide));
        GL_CHECK(glClearStencil(1));
        GL_CHECK(glClear(GL_STENCIL_BUFFER_BIT));
        GL_CHECK(glDisable(GL_SCISSOR_TEST));
        GL_CHECK(glEnable(GL_STENCIL_TEST));
        GL_CHECK(glStencilFunc(GL_EQUAL, 1, 0xff));
    });
    cover("render/white.png", kSide, kSide, BlendFunc::ALPHA_PREMULTIPLIED)
        ->visit(renderer(), AffineTransform::IDENTITY, true);
    // The stencil test is global GL state. It is switched off within the same pass, after the
    // sprite, so that it cannot cut into later drawing.
    renderer()->addCustomCommand(0.0f, []() { GL_CHECK(glDisable(GL_STENCIL_TEST)); });
    target->end();
    renderer()->render();
    EXPECT_EQ(stencilBits, 8);
    Image* image = target->createImage();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(colorNear(texel(image, 2, 8), Color4B(255, 255, 255, 255), 0));
    // The unmarked half shows the opaque black of the clear, proof that the white sprite was
    // rejected there.
    EXPECT_TRUE(colorNear(texel(image, 12, 8), Color4B(0, 0, 0, 255), 0));
}

TEST_F(RenderTextureTest, QueuedPassOutlivesItsNode)
{
    WeakPtr<RenderTexture> weak;
    {
        RenderTexture* target = RenderTexture::create(kSide, kSide);
        ASSERT_NE(target, nullptr);
        weak = target;
        target->beginWithClear(1, 0, 0, 1);
        target->end();
    }
    // Draining gives up the pool's reference, so from here only the queued commands can keep the
    // node alive. It must survive until render() has run them and be released right after.
    AutoreleasePool::getInstance().drain();
    EXPECT_NE(weak.get(), nullptr);
    renderer()->render();
    EXPECT_EQ(weak.get(), nullptr);
}

TEST_F(RenderTextureTest, NullGLModeMakesNone)
{
    // Creation must answer null once the fixture's view is gone.
    m_view.reset();
    EXPECT_EQ(RenderTexture::create(kSide, kSide), nullptr);
}

} // namespace
} // namespace engine

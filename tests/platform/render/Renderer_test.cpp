/*
 * Draws small node trees and hand-queued commands on the 64 x 64 headless frame, then checks the
 * pixels, the draw call count or the GL state that come out. Work is queued after beginFrame() and
 * executed by render(), so pixels are read only afterwards, and whatever a queued lambda points to
 * has to live until render() returns. The clip helpers queue their scissor changes in the same
 * stream as the drawing, which makes the order of the calls the order of the nesting. Tests that
 * run a table of cases share one fixture, so each case starts its own frame.
 */
#include "platform/render/Renderer.h"

#include "platform/nodes/LayerColor.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/GL.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramCache.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/Image.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Scene.h"

#include "tests/platform/render/RenderTestSupport.h"

#include <algorithm>
#include <vector>

namespace engine
{
namespace
{

using RendererTest = RenderTest;

// Passes a failed load back as null without touching it, so that the caller's ASSERT_NE reports
// the missing picture.
Sprite* spriteAt(const char* file, float x, float y, bool premultiply = true)
{
    Sprite* sprite = Sprite::create(file, premultiply);
    if (sprite)
        sprite->setPosition(x, y);
    return sprite;
}

// Checks the blend function a sprite picks by itself for each way of loading, then the colour that
// blend leaves on an opaque background.
TEST_F(RendererTest, DefaultBlendMatchesHowThePictureWasLoaded)
{
    // A straight texture drawn with the premultiplied blend (or the reverse) would show here.
    struct Case
    {
        const char* label;
        bool premultiply;
        Color4B background;
        Color4B expected;
    };
    // The picture is red at half alpha. Premultiplied, its texel is about (128, 0, 0, 128): over
    // white that gives 128 + 255 * 0.5 = 255 red and 127 green and blue, with alpha 128 + 127 =
    // 255. The straight blend reaches the same colours by scaling the texel while drawing, so only
    // the alpha tells the two apart.
    const Case cases[] = {
        {"premultiplied over white", true, Color4B(255, 255, 255, 255), Color4B(255, 127, 127, 255)},
        // The straight blend also scales the destination alpha: 0.5 * 0.5 + 1 * 0.5.
        {"straight over white", false, Color4B(255, 255, 255, 255), Color4B(255, 127, 127, 191)},
        {"premultiplied over black", true, Color4B(0, 0, 0, 255), Color4B(128, 0, 0, 255)},
        {"straight over black", false, Color4B(0, 0, 0, 255), Color4B(128, 0, 0, 191)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A cached texture is handed back as it was first loaded, whatever alpha mode is asked
        // for, so without this the second case would get the premultiplied texture of the first.
        TextureCache::getInstance()->removeAllTextures();
        Node* root = Node::create();
        root->addChild(LayerColor::create(c.background));
        Sprite* sprite = spriteAt("render/half_red.png", 32, 32, c.premultiply);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getBlendFunc(),
                  c.premultiply ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED);
        root->addChild(sprite);
        drawTree(root);
        // The tolerance of 3 absorbs the rounding of half alpha to 8 bits.
        EXPECT_TRUE(colorNear(pixelAt(32, 32), c.expected, 3));
    }
}

// Counts draw calls to show that neighbouring quads merge only while their state is equal and
// nothing stands between them.
TEST_F(RendererTest, BatchesOnlyNeighboursWithTheSameState)
{
    Texture2D* texture = TextureCache::getInstance()->addImage("render/white.png");
    ASSERT_NE(texture, nullptr);
    // Corners run bottom left, bottom right, top left, top right. Dividing by the side of 4
    // spreads the texture coordinates over 0 to 1.
    auto quad = [](TexturedVertex* q) {
        const Vec2 corners[4] = {Vec2(0, 0), Vec2(4, 0), Vec2(0, 4), Vec2(4, 4)};
        for (int i = 0; i < 4; ++i)
            q[i] = TexturedVertex{corners[i], Color4B::WHITE, Vec2(corners[i].x / 4, corners[i].y / 4)};
    };
    TexturedVertex q[4];
    quad(q);
    DrawState plain;
    plain.texture = texture;
    // Differs from the plain state in the blend alone, so a split batch can only be due to the
    // blend.
    DrawState additive = plain;
    additive.blend = BlendFunc::ADDITIVE;

    struct Case
    {
        const char* label;
        std::vector<int> sequence; // 0 plain quad, 1 additive quad, 2 custom command
        unsigned int drawCalls;
    };
    // A custom command ends the batch but is not counted itself: {0, 2, 0} gives two quad draws,
    // and {2} gives none. The two plain quads in {0, 1, 0} must not be merged across the additive
    // one, as that would change the drawing order.
    const Case cases[] = {
        {"three alike", {0, 0, 0}, 1},
        {"custom between", {0, 2, 0}, 2},
        {"blend changes", {0, 1, 0}, 3},
        {"custom only", {2}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        renderer()->beginFrame();
        for (int kind : c.sequence)
        {
            // Even an empty command has to split the batch, because the renderer cannot know what
            // GL state a callback touches.
            if (kind == 2)
                renderer()->addCustomCommand(0.0f, []() {});
            else
                renderer()->addQuad(0.0f, kind == 0 ? plain : additive, q, AffineTransform::IDENTITY);
        }
        renderer()->render();
        // The expected numbers are per frame, so the counter has to start again with each
        // beginFrame().
        EXPECT_EQ(renderer()->getDrawCalls(), c.drawCalls);
    }
}

TEST_F(RendererTest, GlobalZSortsAroundTreeOrder)
{
    // Each command paints the whole frame; the last one to execute is what shows. Negative and positive
    // global z sort stably, zero keeps submission order.
    struct Case
    {
        const char* label;
        std::vector<float> zs; // one command per entry, painting colour index i
        // Index into the palette and into zs alike. The palette has three colours, so a case can
        // hold at most three commands.
        int expectedLast;
    };
    // For {5, 0, 0} the commands run in the order 1, 2, 0 and colour 0 stays. For {3, 3, 0} the
    // order is 2, 0, 1: the zero goes first, and the equal values keep their submission order.
    const Case cases[] = {
        {"zero keeps order", {0, 0, 0}, 2},
        {"positive after zero", {5, 0, 0}, 0},
        {"negative before zero", {0, -1}, 0},
        {"equal positive keep order", {3, 3, 0}, 1},
        {"larger positive last", {7, 3}, 0},
    };
    const Color4B palette[3] = {Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255), Color4B(0, 0, 255, 255)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        renderer()->beginFrame();
        for (size_t i = 0; i < c.zs.size(); ++i)
        {
            // Copied into the lambda by value, since the lambda runs in render(), after this
            // variable is gone.
            const Color4B color = palette[i];
            renderer()->addCustomCommand(c.zs[i], [color]() {
                GL_CHECK(glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f));
                // With the scissor test off a clear covers the whole frame, so one probe at any
                // position is enough.
                GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
            });
        }
        renderer()->render();
        EXPECT_TRUE(colorNear(pixelAt(10, 10), palette[c.expectedLast], 0));
    }
}

// What a clipping layer does around its children: intersect with the box already set, restore it after.
struct ScissorScope
{
    // Written when the queued push executes and read when the matching pop executes, not when they
    // are queued. Each nesting level needs a scope of its own.
    bool wasEnabled = false;
    // The GL scissor box as x, y, width and height in framebuffer pixels.
    GLint box[4] = {0, 0, 0, 0};
};

// Reads the GL state inside the command: at queueing time the outer clip has not been applied yet,
// so a box read there would be the wrong one to intersect with and to restore.
void pushClip(Renderer* renderer, ScissorScope* scope, const Rect& worldRect)
{
    renderer->addCustomCommand(0.0f, [renderer, scope, worldRect]() {
        GLboolean wasEnabled = GL_FALSE;
        GL_CHECK(wasEnabled = glIsEnabled(GL_SCISSOR_TEST));
        scope->wasEnabled = wasEnabled == GL_TRUE;
        GL_CHECK(glGetIntegerv(GL_SCISSOR_BOX, scope->box));
        Rect clip = worldRect;
        // GL keeps a box even while the test is off, so the saved one counts only if the test was
        // on. Intersecting it directly with a rectangle in points is valid because one point is
        // one pixel in the tests that use this helper.
        if (scope->wasEnabled)
        {
            const float x0 = std::max(clip.getMinX(), static_cast<float>(scope->box[0]));
            const float y0 = std::max(clip.getMinY(), static_cast<float>(scope->box[1]));
            const float x1 = std::min(clip.getMaxX(), static_cast<float>(scope->box[0] + scope->box[2]));
            const float y1 = std::min(clip.getMaxY(), static_cast<float>(scope->box[1] + scope->box[3]));
            // Disjoint boxes give negative sizes, such as 16 - 40 = -24, which glScissor rejects
            // as an invalid value. Clamped to zero, the box lets nothing through.
            clip = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
        }
        // Has to switch the scissor test on as well as set the box, since the helper itself never
        // enables it.
        renderer->setScissorInPoints(clip);
    });
}

// Puts back the saved box with glScissor because it is already in pixels and needs no conversion
// from points. If the test was off before the push, switching it off is enough and the box left
// behind has no effect.
void popClip(Renderer* renderer, ScissorScope* scope)
{
    renderer->addCustomCommand(0.0f, [scope]() {
        if (scope->wasEnabled)
            GL_CHECK(glScissor(scope->box[0], scope->box[1], scope->box[2], scope->box[3]));
        else
            GL_CHECK(glDisable(GL_SCISSOR_TEST));
    });
}

// Draws red inside both clips, then blue after the inner pop. Blue at (8, 8) shows that the outer
// box came back in full.
TEST_F(RendererTest, NestedScissorDrawsTheIntersectionAndRestoresTheOuterBox)
{
    LayerColor* inner = LayerColor::create(Color4B(255, 0, 0, 255), 64, 64);
    LayerColor* after = LayerColor::create(Color4B(0, 0, 255, 255), 64, 64);
    ScissorScope outerScope;
    ScissorScope innerScope;
    renderer()->beginFrame();
    pushClip(renderer(), &outerScope, Rect(0, 0, 32, 32));
    pushClip(renderer(), &innerScope, Rect(16, 16, 32, 32));
    inner->visit(renderer(), AffineTransform::IDENTITY, true);
    popClip(renderer(), &innerScope);
    after->visit(renderer(), AffineTransform::IDENTITY, true);
    popClip(renderer(), &outerScope);
    renderer()->render();

    struct Case
    {
        const char* label;
        int x, y;
        Color4B expected;
    };
    // Both boxes overlap in 16 to 32 on each axis. The point (40, 40) lies in the inner box only,
    // so it would turn red if the inner push replaced the outer box instead of intersecting with
    // it.
    const Case cases[] = {
        {"intersection shows the inner drawing, overdrawn by the outer one", 20, 20, Color4B(0, 0, 255, 255)},
        {"outer box only", 8, 8, Color4B(0, 0, 255, 255)},
        {"inner box outside the outer", 40, 40, Color4B(0, 0, 0, 255)},
        {"outside both", 60, 2, Color4B(0, 0, 0, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(colorNear(pixelAt(c.x, c.y), c.expected, 0));
    }
    // Starts as GL_TRUE so that the check below fails if the query never writes its result.
    GLboolean isScissorOn = GL_TRUE;
    GL_CHECK(isScissorOn = glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(isScissorOn);
}

// Leaves out the later blue layer of the nested test, which covers the red one, so the area the
// inner clip lets through can be seen directly.
TEST_F(RendererTest, InnerScissorAloneShowsOnlyTheIntersection)
{
    LayerColor* inner = LayerColor::create(Color4B(255, 0, 0, 255), 64, 64);
    struct Case
    {
        const char* label;
        Rect outer;
        Rect innerRect;
        int x, y;
        Color4B expected;
    };
    // In the disjoint cases (44, 44) is inside the inner box and (8, 8) inside the outer one. Both
    // must stay black, because the clamped intersection is empty.
    const Case cases[] = {
        {"inside both", Rect(0, 0, 32, 32), Rect(16, 16, 32, 32), 20, 20, Color4B(255, 0, 0, 255)},
        {"outer only", Rect(0, 0, 32, 32), Rect(16, 16, 32, 32), 8, 8, Color4B(0, 0, 0, 255)},
        {"disjoint boxes draw nothing", Rect(0, 0, 16, 16), Rect(40, 40, 8, 8), 44, 44, Color4B(0, 0, 0, 255)},
        {"disjoint boxes, outer area", Rect(0, 0, 16, 16), Rect(40, 40, 8, 8), 8, 8, Color4B(0, 0, 0, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ScissorScope outerScope;
        ScissorScope innerScope;
        renderer()->beginFrame();
        pushClip(renderer(), &outerScope, c.outer);
        pushClip(renderer(), &innerScope, c.innerRect);
        inner->visit(renderer(), AffineTransform::IDENTITY, true);
        popClip(renderer(), &innerScope);
        popClip(renderer(), &outerScope);
        renderer()->render();
        EXPECT_TRUE(colorNear(pixelAt(c.x, c.y), c.expected, 0));
    }
}

TEST_F(RendererTest, ScissorInPointsFollowsTheTarget)
{
    // Design 128 x 128 on the 64 x 64 frame: half a pixel per point.
    Director::getInstance()->setDesignResolutionSize(Size(128, 128), ResolutionPolicy::FixedHeight);
    // Covers the whole design area, so any black pixel is the work of the scissor.
    LayerColor* fill = LayerColor::create(Color4B(255, 0, 0, 255), 128, 128);
    renderer()->beginFrame();
    // 64 points at half a pixel each make a box of 32 x 32 pixels. The probe at x = 16 is inside
    // it, and x = 33 is just past its right edge at 32.
    renderer()->addCustomCommand(0.0f, [this]() { renderer()->setScissorInPoints(Rect(0, 0, 64, 64)); });
    fill->visit(renderer(), AffineTransform::IDENTITY, true);
    // Queued after the drawing to keep this box from clipping the render texture pass that
    // follows.
    renderer()->addCustomCommand(0.0f, []() { GL_CHECK(glDisable(GL_SCISSOR_TEST)); });
    renderer()->render();
    EXPECT_TRUE(colorNear(pixelAt(16, 16), Color4B(255, 0, 0, 255), 0));
    EXPECT_TRUE(colorNear(pixelAt(40, 40), Color4B(0, 0, 0, 255), 0));
    EXPECT_TRUE(colorNear(pixelAt(33, 16), Color4B(0, 0, 0, 255), 0));

    // Inside a render texture a point is one of its pixels.
    RenderTexture* target = RenderTexture::create(16, 16);
    ASSERT_NE(target, nullptr);
    target->beginWithClear(0, 0, 0, 0);
    // With one pixel per point the box keeps columns 0 to 7 of the target's 16.
    renderer()->addCustomCommand(0.0f, [this]() { renderer()->setScissorInPoints(Rect(0, 0, 8, 16)); });
    LayerColor::create(Color4B(0, 255, 0, 255), 16, 16)->visit(renderer(), AffineTransform::IDENTITY, true);
    // Queued before end(), so the clip is gone by the time the target is left.
    renderer()->addCustomCommand(0.0f, []() { GL_CHECK(glDisable(GL_SCISSOR_TEST)); });
    target->end();
    renderer()->render();
    // Read back after render(), since the drawing into the target is only queued until then.
    Image* image = target->createImage();
    ASSERT_NE(image, nullptr);
    // Four bytes per pixel with green at offset 1: row 8, column 2 is byte (8 * 16 + 2) * 4 + 1 =
    // 521. Column 12, checked next, lies right of the box.
    EXPECT_EQ(image->getData()[(8 * 16 + 2) * 4 + 1], 255);
    EXPECT_EQ(image->getData()[(8 * 16 + 12) * 4 + 1], 0);
}

TEST_F(RendererTest, ProgramStateUniformsReachTheDraw)
{
    // Uses u_texture without declaring it, so the declaration has to come from
    // createWithSources().
    const char* fragment = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform vec4 u_tint;
void main()
{
    gl_FragColor = u_tint * texture2D(u_texture, v_texCoord).a;
}
)";
    GLProgram* program = GLProgram::createWithSources(GLProgram::getStandardVertexSource(), fragment);
    // A source that fails to compile gives the stock sprite program and not null, so it is the
    // green pixel at the end that proves this shader ran.
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    state->setUniformVec4("u_tint", 0.0f, 1.0f, 0.0f, 1.0f);
    // The shader has no such uniform. Setting it must neither fail nor disturb u_tint.
    state->setUniformFloat("u_unknown", 1.0f);
    Sprite* sprite = Sprite::create("render/white.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setGLProgramState(state);
    sprite->setPosition(32, 32);
    renderer()->beginFrame();
    sprite->visit(renderer(), AffineTransform::IDENTITY, true);
    renderer()->render();
    EXPECT_TRUE(colorNear(pixelAt(32, 32), Color4B(0, 255, 0, 255), 0));
}

TEST_F(RendererTest, MaskTextureBindsBesideTheSpriteTexture)
{
    // out = sprite texel * mask texel: the white sprite shows the mask, and the sprite's own texture must
    // still be on unit 0 for a second sprite drawn after it.
    const char* fragment = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_mask;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord) * texture2D(u_mask, v_texCoord);
}
)";
    GLProgram* program = GLProgram::createWithSources(GLProgram::getStandardVertexSource(), fragment);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    state->setUniformTexture("u_mask", TextureCache::getInstance()->addImage("render/quadrants.png"));
    Node* root = Node::create();
    Sprite* masked = Sprite::create("render/white.png");
    masked->setGLProgramState(state);
    // Puts the lower left corner of the 32 x 32 picture at the frame's origin, so the probes below
    // are also positions in the mask, counted from its bottom.
    masked->setAnchorPoint(Vec2::ZERO);
    root->addChild(masked);
    // Has no program state of its own and is drawn second, so it shows whatever the masked draw
    // left bound.
    Sprite* plain = Sprite::create("render/nine.png");
    plain->setPosition(48, 48);
    root->addChild(plain);
    drawTree(root);
    EXPECT_TRUE(colorNear(pixelAt(4, 28), Color4B(255, 0, 0, 255), 0));  // mask's top left
    EXPECT_TRUE(colorNear(pixelAt(28, 4), Color4B(255, 255, 255, 255), 0)); // mask's bottom right
    EXPECT_TRUE(colorNear(pixelAt(43, 43), Color4B(255, 0, 0, 255), 0));  // the nine picture's corner
}

// A failed compile must return the very program object the cache holds, and leave a log line so
// that the fallback does not go unnoticed.
TEST_F(RendererTest, BrokenProgramFallsBackToTheSpriteProgram)
{
    GLProgram* program = GLProgram::createWithSources(GLProgram::getStandardVertexSource(), "void main() { oops }");
    EXPECT_EQ(program, GLProgramCache::getInstance()->getGLProgram(GLProgram::kPositionTextureColorNoMV));
    EXPECT_GE(m_engine->countLogLines("does not compile"), 1);
}

// The 32 pixel picture at scale 0.25 covers 44 to 52 on both axes, so (48, 48) is white and (40,
// 40) black. If the matrix did not reach the shader, the quad would not land there.
TEST_F(RendererTest, ModelViewProgramDrawsUntransformedVerticesThroughTheMatrix)
{
    Sprite* sprite = Sprite::create("render/white.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::kPositionTextureColor));
    sprite->setPosition(48, 48);
    sprite->setScale(0.25f);
    renderer()->beginFrame();
    sprite->visit(renderer(), AffineTransform::IDENTITY, true);
    renderer()->render();
    EXPECT_TRUE(colorNear(pixelAt(48, 48), Color4B(255, 255, 255, 255), 0));
    EXPECT_TRUE(colorNear(pixelAt(40, 40), Color4B(0, 0, 0, 255), 0));
}

} // namespace
} // namespace engine

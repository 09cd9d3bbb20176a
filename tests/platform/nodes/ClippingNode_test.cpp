/*
 * Draws clipped trees into a test frame and reads pixels back to see where the children show. The
 * stencil node is placed under the clipper's transform, and children appear only where it left a
 * mark; an alpha threshold decides which of its texels count. The tests also check what clipping
 * leaves behind: the stencil's program state and parent unchanged, and the GL stencil test off.
 * The last one visits a clipper without a stencil, then without GL.
 */
#include "platform/nodes/ClippingNode.h"

#include "platform/nodes/LayerColor.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/GL.h"

#include "tests/platform/render/RenderTestSupport.h"

namespace engine
{
namespace
{

using ClippingNodeTest = RenderTest;

const Color4B kRed(255, 0, 0, 255);
const Color4B kBlack(0, 0, 0, 255);

TEST_F(ClippingNodeTest, AlphaThresholdDecidesWhichStencilTexelsClip)
{
    // The stencil picture, centred over 16..48: top 8 rows clear, left half alpha 0.15, right half 0.5.
    struct Probe
    {
        const char* label;
        int x, y;
    };
    // Rows count upwards, so the clear top 8 rows are y 40..48 and hold the first probe. The next
    // two lie below that band, left and right of the middle at x = 32.
    const Probe clearBand{"clear band", 40, 46};
    const Probe faintHalf{"faint half", 24, 30};
    const Probe halfCovered{"half-covered half", 40, 30};
    const Probe outside{"outside the stencil", 8, 8};
    struct Case
    {
        const char* label;
        float threshold;
        bool clearBandShows, faintShows, halfShows;
    };
    // Texels above the threshold mark the stencil. Alpha 0.15 passes 0.1 but not 0.2, and 0.5
    // passes both. A threshold of 1 turns the test off, so even the clear band marks.
    const Case cases[] = {
        {"threshold 0.2", 0.2f, false, false, true},
        {"threshold 0.1", 0.1f, false, true, true},
        {"no alpha test", 1.0f, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Sprite* stencil = Sprite::create("render/stencil.png", false);
        ASSERT_NE(stencil, nullptr);
        GLProgramState* ownState = stencil->getGLProgramState();
        stencil->setPosition(32, 32);
        ClippingNode* clipper = ClippingNode::create(stencil);
        clipper->setAlphaThreshold(c.threshold);
        clipper->addChild(LayerColor::create(kRed, 64, 64));
        drawTree(clipper);
        const std::pair<Probe, bool> checks[] = {
            {clearBand, c.clearBandShows}, {faintHalf, c.faintShows}, {halfCovered, c.halfShows}, {outside, false}};
        for (const auto& check : checks)
        {
            SCOPED_TRACE(check.first.label);
            EXPECT_TRUE(colorNear(pixelAt(check.first.x, check.first.y), check.second ? kRed : kBlack, 0));
        }
        // The sprite may be drawn elsewhere too, so clipping has to hand it back with the program
        // state it came with.
        EXPECT_EQ(stencil->getGLProgramState(), ownState);
        // Starts as true so that a query which writes nothing fails the test.
        GLboolean isStencilOn = GL_TRUE;
        GL_CHECK(isStencilOn = glIsEnabled(GL_STENCIL_TEST));
        EXPECT_FALSE(isStencilOn);
    }
}

TEST_F(ClippingNodeTest, StencilThatLivesInTheTreeStillDrawsThere)
{
    Node* root = Node::create();
    Sprite* grass = Sprite::create("render/white.png");
    grass->setPosition(16, 16);
    grass->setScale(0.5f); // 8..24
    root->addChild(grass);
    ClippingNode* clipper = ClippingNode::create(grass);
    clipper->setPosition(32, 32); // the stencil lands at 40..56 under the clipper's transform
    clipper->addChild(LayerColor::create(kRed, 64, 64));
    root->addChild(clipper);
    drawTree(root);
    EXPECT_TRUE(colorNear(pixelAt(16, 16), Color4B(255, 255, 255, 255), 0));
    EXPECT_TRUE(colorNear(pixelAt(48, 48), kRed, 0));
    // Inside the red layer, which starts at 32, but outside the stencil's 40..56, so clipping
    // alone keeps this pixel black.
    EXPECT_TRUE(colorNear(pixelAt(34, 34), kBlack, 0));
    // Serving as a stencil does not move the node to another parent.
    EXPECT_EQ(grass->getParent(), root);
}

TEST_F(ClippingNodeTest, NestedClippersIntersect)
{
    // The outer stencil keeps x < 32 and the inner one y < 32, so green needs both. The blue cover
    // belongs to the outer clipper and is drawn after the inner one, which shows that the outer
    // stencil is in force again by then.
    ClippingNode* outer = ClippingNode::create(LayerColor::create(kRed, 32, 64));
    ClippingNode* inner = ClippingNode::create(LayerColor::create(kRed, 64, 32));
    inner->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 64, 64));
    outer->addChild(inner);
    outer->addChild(LayerColor::create(Color4B(0, 0, 255, 128), 64, 64), 1);
    drawTree(outer);
    struct Case
    {
        const char* label;
        int x, y;
        Color4B expected;
    };
    // The cover's alpha is 128 / 255 = 0.502. Over green this gives green 255 * 0.498 = 127, blue
    // 255 * 0.502 = 128 and alpha 128 * 0.502 + 255 * 0.498 = 191.
    const Case cases[] = {
        // The straight blend of the half-blue cover leaves destination alpha 0.75.
        {"both stencils", 8, 8, Color4B(0, 127, 128, 191)},
        {"outer only", 8, 48, Color4B(0, 0, 128, 191)},
        {"inner only", 48, 8, kBlack},
        {"neither", 48, 48, kBlack},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(colorNear(pixelAt(c.x, c.y), c.expected, 2));
    }
}

TEST_F(ClippingNodeTest, WithoutStencilOrGLTheChildrenStillVisit)
{
    ClippingNode* clipper = ClippingNode::create();
    Node* child = Node::create();
    child->setPosition(5, 6);
    clipper->addChild(child);
    drawTree(clipper);
    // Destroying the view takes GL away, so the visit below runs with a null renderer. The child
    // must still get its transform.
    m_view.reset();
    clipper->setStencil(Sprite::create("render/white.png"));
    clipper->visit(nullptr, AffineTransform::IDENTITY, true);
    EXPECT_EQ(child->convertToWorldSpace(Vec2::ZERO), Vec2(5, 6));
}

} // namespace
} // namespace engine

/*
 * Renders solid and gradient layers and compares probe pixels with blended colours worked out by
 * hand. The RenderTest fixture supplies a 64 x 64 window, which is also the size a layer takes
 * when none is given. The last test draws nothing and checks the class hierarchy on a bare engine.
 */
#include "platform/nodes/LayerColor.h"

#include "platform/nodes/LayerGradient.h"

#include "tests/platform/render/RenderTestSupport.h"

namespace engine
{
namespace
{

using LayerColorTest = RenderTest;

TEST_F(LayerColorTest, FillsItsSizeWithColourAndOpacity)
{
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 255, 255), 32, 16);
    ASSERT_NE(layer, nullptr);
    layer->setPosition(8, 8);
    layer->setOpacity(128);
    drawTree(layer);
    // Opacity 128 is about 0.502, so blue becomes 128. Alpha is weighted by itself too: 0.502 *
    // 0.502 + 0.498 * 1 is 0.75, or 191. The layer covers x 8 to 40 and y 8 to 24, so the next two
    // probes fall above it and to its right.
    EXPECT_TRUE(colorNear(pixelAt(10, 10), Color4B(0, 0, 128, 191), 1));
    EXPECT_TRUE(colorNear(pixelAt(10, 30), Color4B(0, 0, 0, 255), 0));
    EXPECT_TRUE(colorNear(pixelAt(45, 10), Color4B(0, 0, 0, 255), 0));
    // Sized to the window when no size is given.
    EXPECT_EQ(LayerColor::create(Color4B::WHITE)->getContentSize(), Size(64, 64));
}

TEST_F(LayerColorTest, GradientRunsAlongItsVector)
{
    struct Case
    {
        const char* label;
        // The direction from start to end colour with y pointing up, so (0, -1) starts at the top.
        Vec2 vector;
        Color4B nearStart, nearEnd;
        Vec2 startProbe, endProbe;
    };
    const Case cases[] = {
        {"default: top to bottom", Vec2(0, -1), Color4B(247, 0, 8, 255), Color4B(8, 0, 247, 255), Vec2(32, 62),
         Vec2(32, 1)},
        {"left to right", Vec2(1, 0), Color4B(247, 0, 8, 255), Color4B(8, 0, 247, 255), Vec2(1, 32), Vec2(62, 32)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        LayerGradient* layer = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255), c.vector);
        ASSERT_NE(layer, nullptr);
        drawTree(layer);
        EXPECT_TRUE(colorNear(pixelAt(c.startProbe.x, c.startProbe.y), c.nearStart, 4));
        EXPECT_TRUE(colorNear(pixelAt(c.endProbe.x, c.endProbe.y), c.nearEnd, 4));
    }
}

TEST(LayerKinds, GradientIsAColourLayerIsALayer)
{
    TestEngine engine(Size(64, 64));
    Node* node = LayerGradient::create();
    EXPECT_NE(dynamic_cast<LayerColor*>(node), nullptr);
    EXPECT_NE(dynamic_cast<Layer*>(node), nullptr);
    // Going through Node* makes this a runtime check of the object's real type.
    EXPECT_EQ(dynamic_cast<LayerGradient*>(static_cast<Node*>(LayerColor::create())), nullptr);
}

} // namespace
} // namespace engine

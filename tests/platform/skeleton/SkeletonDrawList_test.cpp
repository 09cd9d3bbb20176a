#include "platform/skeleton/SkeletonDrawList.h"

#include "platform/skeleton/Skeleton.h"
#include "tests/platform/skeleton/SkeletonTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using skeleton_test::FakeTextureLoader;

TEST(SkeletonDrawList, TrianglesInSlotOrderWithColourAndBlend)
{
    struct Case
    {
        const char* label;
        bool isPremultiplied;
        BlendFunc normal;
        BlendFunc additive;
        uint8_t bodyRed;
        uint8_t glowRed;
    };
    const Case cases[] = {
        {"premultiplied page", true, BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc{1, 1}, 128, 64},
        {"straight alpha page", false, BlendFunc::ALPHA_NON_PREMULTIPLIED, BlendFunc::ADDITIVE, 255, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        FakeTextureLoader textures(c.isPremultiplied);
        auto loaded = skeleton_test::loadFixture();
        ASSERT_TRUE(loaded.data);
        Skeleton skeleton(*loaded.data);
        SkeletonDrawList list;
        list.build(skeleton, Color4F(1, 1, 1, 0.5f));

        // body, arm, eye, tail (4 each), wtail (3), ltail (4) in normal blend, then glow additive.
        ASSERT_EQ(list.getBatches().size(), 2u);
        const SkeletonDrawBatch& normal = list.getBatches()[0];
        const SkeletonDrawBatch& glow = list.getBatches()[1];
        EXPECT_EQ(normal.texture.texture, textures.texture());
        EXPECT_EQ(normal.blend, c.normal);
        EXPECT_EQ(normal.firstIndex, 0);
        EXPECT_EQ(normal.indexCount, 33);
        EXPECT_EQ(glow.blend, c.additive);
        EXPECT_EQ(glow.firstIndex, 33);
        EXPECT_EQ(glow.indexCount, 6);
        ASSERT_EQ(list.getVertices().size(), 27u);
        ASSERT_EQ(list.getIndices().size(), 39u);

        const SkeletonVertex& bottomLeft = list.getVertices()[0];
        EXPECT_FLOAT_EQ(bottomLeft.x, -8.0f);
        EXPECT_FLOAT_EQ(bottomLeft.y, 2.0f);
        EXPECT_FLOAT_EQ(bottomLeft.u, 0.0f);
        EXPECT_FLOAT_EQ(bottomLeft.v, 0.25f);
        EXPECT_FLOAT_EQ(list.getVertices()[2].u, 0.25f);
        EXPECT_FLOAT_EQ(list.getVertices()[2].v, 0.0f);
        EXPECT_EQ(bottomLeft.color, Color4B(c.bodyRed, c.bodyRed, c.bodyRed, 128));
        // The glow slot's own alpha is 128/255.
        EXPECT_EQ(list.getVertices()[23].color.r, c.glowRed);
        EXPECT_EQ(list.getVertices()[23].color.a, 64);
        // The weighted mesh's one triangle points at its own three vertices (16 to 18).
        EXPECT_EQ(list.getIndices()[24], 16);
        EXPECT_EQ(list.getIndices()[26], 18);
    }
}

TEST(SkeletonDrawList, FollowsSkeletonAndSlotColourAndHiddenSlots)
{
    FakeTextureLoader textures;
    auto loaded = skeleton_test::loadFixture();
    ASSERT_TRUE(loaded.data);
    Skeleton skeleton(*loaded.data);
    for (Slot& slot : skeleton.getSlots())
    {
        if (slot.getData().name != "arm")
            slot.setAttachment(nullptr);
    }
    skeleton.setColor(Color4F(1, 0.5f, 1, 1));
    skeleton.findSlot("arm")->setColor(Color4F(1, 1, 0, 1));
    SkeletonDrawList list;
    list.build(skeleton, Color4F(1, 1, 1, 1));
    ASSERT_EQ(list.getVertices().size(), 4u);
    EXPECT_EQ(list.getVertices()[0].color, Color4B(255, 128, 0, 255));
    EXPECT_FLOAT_EQ(list.getVertices()[0].x, 24.0f);

    for (Slot& slot : skeleton.getSlots())
        slot.setAttachment(nullptr);
    list.build(skeleton, Color4F(1, 1, 1, 1));
    EXPECT_TRUE(list.getBatches().empty());
    EXPECT_TRUE(list.getVertices().empty());
}

TEST(SkeletonDrawList, BlendModesTakeTheirBlendFunctionsAndDrawOrderRules)
{
    FakeTextureLoader textures(true);
    auto loaded = skeleton_test::readInline(R"({"bones": [{"name": "b"}],
        "slots": [{"name": "n", "bone": "b", "attachment": "r"}, {"name": "a", "bone": "b", "attachment": "r",
            "blend": "additive"},
            {"name": "m", "bone": "b", "attachment": "r", "blend": "multiply"},
            {"name": "s", "bone": "b", "attachment": "r", "blend": "screen"}],
        "skins": {"default": {"n": {"r": {}}, "a": {"r": {}}, "m": {"r": {}}, "s": {"r": {}}}},
        "animations": {"swap": {"drawOrder": [{"offsets": [{"slot": "n", "offset": 3}]}]}}})");
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton skeleton(*loaded.data);
    SkeletonDrawList list;
    list.build(skeleton, Color4F(1, 1, 1, 1));
    const BlendFunc expected[] = {{1, 0x0303}, {1, 1}, {0x0306, 0x0303}, {1, 0x0301}};
    ASSERT_EQ(list.getBatches().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.getBatches()[i].blend, expected[i]);
    }
    // The draw-order key moves the normal slot last.
    loaded.data->findAnimation("swap")->apply(skeleton, 0.0f, false, 1.0f);
    list.build(skeleton, Color4F(1, 1, 1, 1));
    ASSERT_EQ(list.getBatches().size(), 4u);
    EXPECT_EQ(list.getBatches()[0].blend, expected[1]);
    EXPECT_EQ(list.getBatches()[3].blend, expected[0]);
}

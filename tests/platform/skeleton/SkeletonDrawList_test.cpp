/*
 * Builds draw lists from skeletons and checks the vertices, indices and batches that come out.
 * Slots are walked in draw order, visible attachments add their vertices and indices, and
 * neighbours with the same blend share a batch. The tests follow colour from skeleton, slot and
 * build tint into the vertices, then blend functions and a changed draw order, and last the
 * texture coordinates of turned and trimmed atlas regions. A list can be built again, and the new
 * result replaces the old one.
 */
#include "platform/skeleton/SkeletonDrawList.h"

#include "platform/skeleton/Skeleton.h"
#include "tests/platform/skeleton/SkeletonTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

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
        // The build tint has alpha 0.5, stored as 128. On a premultiplied page that alpha is
        // multiplied into red too, so white becomes 128; on a straight one red stays 255.
        uint8_t bodyRed;
        // Here alpha is 128/255 * 0.5, about 0.251 or 64 of 255, and red follows it only on the
        // premultiplied page.
        uint8_t glowRed;
    };
    const Case cases[] = {
        {"premultiplied page", true, BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc{1, 1}, 128, 64},
        {"straight alpha page", false, BlendFunc::ALPHA_NON_PREMULTIPLIED, BlendFunc::ADDITIVE, 255, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // No loading call takes this object, yet the atlas page ends up with its texture, so it
        // has to exist before the fixture is loaded.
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
        // The count adds up from the slots: four 4-vertex attachments and the linked mesh take 6
        // indices each and the weighted mesh 3, so 5 * 6 + 3 = 33 come before the glow.
        EXPECT_EQ(normal.indexCount, 33);
        EXPECT_EQ(glow.blend, c.additive);
        EXPECT_EQ(glow.firstIndex, 33);
        EXPECT_EQ(glow.indexCount, 6);
        ASSERT_EQ(list.getVertices().size(), 27u);
        ASSERT_EQ(list.getIndices().size(), 39u);

        // A quad's corners run bottom left, bottom right, top right, top left. v grows downwards,
        // so the bottom corner has the greater v: 0.25 against 0 at vertex 2.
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
        // Indices count from the start of the whole list, not of the attachment: the four
        // attachments before this mesh use vertices 0 to 15 and indices 0 to 23.
        EXPECT_EQ(list.getIndices()[26], 18);
    }
}

TEST(SkeletonDrawList, FollowsSkeletonAndSlotColourAndHiddenSlots)
{
    FakeTextureLoader textures;
    auto loaded = skeleton_test::loadFixture();
    ASSERT_TRUE(loaded.data);
    Skeleton skeleton(*loaded.data);
    // Taking away the other attachments leaves the arm's quad alone at vertex 0, so its colour can
    // be read without knowing the fixture's order.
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
    // Colours multiply per channel: (1, 0.5, 1) times (1, 1, 0) gives (1, 0.5, 0), and 0.5 rounds
    // to 128.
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
    // One entry per slot in setup order n, a, m, s. The four slots share bone and region name but
    // differ in blend, so no two can share a batch.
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
    // Offset 3 moves n from place 0 to place 3 and the others close up, so the order is now a, m,
    // s, n.
    EXPECT_EQ(list.getBatches()[0].blend, expected[1]);
    EXPECT_EQ(list.getBatches()[3].blend, expected[0]);
}

// A region's quad and a mesh over the picture's four corners must sample the same page points, whichever
// way the region is turned in the page and whether or not its whitespace was stripped.
TEST(SkeletonDrawList, RegionsAndMeshesAgreeOnTurnedAndTrimmedRegions)
{
    struct Case
    {
        const char* label;
        const char* regionLines;
        // The picture's corner point (s, t from the top) that lands on the packed rectangle's top-left.
        float s, t;
    };
    // For the trimmed row t is (16 - 4 - 8) / 16 = 0.25: the picture's height less the gap below
    // and the kept height.
    const Case cases[] = {
        {"upright", "  bounds: 8, 4, 16, 8\n", 0, 0},
        {"turned 90", "  bounds: 8, 4, 16, 8\n  rotate: 90\n", 0, 1},
        {"turned 180", "  bounds: 8, 4, 16, 8\n  rotate: 180\n", 1, 1},
        {"turned 270", "  bounds: 8, 4, 16, 8\n  rotate: 270\n", 1, 0},
        // 16 x 8 of a 16 x 16 picture, 4 up from its bottom: the trimmed top-left is at t = 0.25.
        {"trimmed", "  bounds: 8, 4, 16, 8\n  offsets: 0, 4, 16, 16\n", 0, 0.25f},
    };
    FakeTextureLoader textures;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        skeleton_test::LoadedSkeleton loaded;
        loaded.atlas = Atlas::createFromText(std::string("p.png\nsize: 64,64\nr\n") + c.regionLines, "");
        ASSERT_TRUE(loaded.atlas);
        loaded.loader = std::make_unique<AttachmentLoader>(*loaded.atlas);
        SkeletonJson reader(*loaded.loader);
        // Both attachments use region r. The mesh's corners are the point under test, the
        // picture's centre (0.5, 0.5) and a third one that only completes the triangle.
        const std::string json = std::string(R"({"bones": [{"name": "root"}],
            "slots": [{"name": "quad", "bone": "root", "attachment": "r"}, {"name": "mesh", "bone": "root", "attachment": "m"}],
            "skins": {"default": {"quad": {"r": {"width": 16, "height": 16}},
                "mesh": {"m": {"type": "mesh", "path": "r", "uvs": [)") +
                                 std::to_string(c.s) + ", " + std::to_string(c.t) +
                                 R"(, 0.5, 0.5, 0, 0], "triangles": [0, 1, 2], "vertices": [0, 0, 1, 1, 2, 2]}}}}})";
        loaded.data = reader.readSkeletonData(json.data(), json.size());
        ASSERT_TRUE(loaded.data) << reader.getError();
        Skeleton skeleton(*loaded.data);
        SkeletonDrawList list;
        list.build(skeleton, Color4F(1, 1, 1, 1));
        // The quad's four vertices come first, so the mesh's are 4, 5 and 6.
        ASSERT_EQ(list.getVertices().size(), 7u);
        const AtlasRegion& region = *loaded.atlas->findRegion("r");
        // The mesh's first vertex sits on the packed top-left corner.
        EXPECT_NEAR(list.getVertices()[4].u, region.u, 1e-5f);
        EXPECT_NEAR(list.getVertices()[4].v, region.v, 1e-5f);
        // The quad's corner there is the same picture corner: BL (0, 1), BR (1, 1), TR (1, 0), TL (0, 0).
        const float corners[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        // Without this flag the loop would pass when no quad corner matched.
        bool isFound = false;
        for (int i = 0; i < 4; ++i)
        {
            const SkeletonVertex& vertex = list.getVertices()[static_cast<size_t>(i)];
            if (std::fabs(vertex.u - region.u) < 1e-5f && std::fabs(vertex.v - region.v) < 1e-5f)
            {
                isFound = true;
                // The trimmed quad's corner lies at t = 0.25 of the picture, which is none of the
                // four whole-picture corners.
                if (std::string(c.label) != "trimmed")
                {
                    EXPECT_FLOAT_EQ(corners[i][0], c.s);
                    EXPECT_FLOAT_EQ(corners[i][1], c.t);
                }
            }
        }
        EXPECT_TRUE(isFound);
        // The picture's centre is the packed rectangle's centre unless trimmed off-centre.
        if (std::string(c.label) != "trimmed")
        {
            EXPECT_NEAR(list.getVertices()[5].u, (region.u + region.u2) / 2, 1e-5f);
            EXPECT_NEAR(list.getVertices()[5].v, (region.v + region.v2) / 2, 1e-5f);
        }
    }
}

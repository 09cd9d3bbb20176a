/*
 * Checks clipping at two levels. Triangles are first cut by a polygon directly: start takes the
 * corners, clipTriangles cuts, and the result is judged by its total area and by whether corner
 * uvs still match their places. Small skeletons read from inline JSON then go through Skeleton and
 * SkeletonDrawList, where a clip slot must affect the slots after it up to its end slot. The last
 * test covers point attachments, which have a place and a direction but no geometry.
 */
#include "platform/skeleton/SkeletonClipping.h"

#include "platform/skeleton/PointAttachment.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonDrawList.h"
#include "platform/testing/TestFiles.h"
#include "tests/platform/skeleton/SkeletonTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace
{

// Adds up half the absolute cross product of two edges per triangle, so winding does not matter
// but overlapping triangles count twice. For (0, 0), (10, 0), (10, 10) that is |10 * 10 - 0 * 10|
// / 2 = 50.
float areaOf(const std::vector<float>& positions, const std::vector<unsigned short>& triangles)
{
    float area = 0.0f;
    // Written as i + 2 < size because size() is unsigned: size() - 2 would wrap round on an empty
    // list.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        const float* a = &positions[triangles[i] * 2u];
        const float* b = &positions[triangles[i + 1] * 2u];
        const float* c = &positions[triangles[i + 2] * 2u];
        area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2.0f;
    }
    return area;
}

// A 10 x 10 square from (0, 0) as two triangles, its uvs running 0..1 with x and y.
const float kSquare[] = {0, 0, 10, 0, 10, 10, 0, 10};
const float kSquareUVs[] = {0, 0, 1, 0, 1, 1, 0, 1};
const unsigned short kSquareTriangles[] = {0, 1, 2, 2, 3, 0};

} // namespace

TEST(SkeletonClipping, KeepsExactlyTheAreaInsideThePolygon)
{
    struct Case
    {
        const char* label;
        std::vector<float> polygon;
        float area;
    };
    const Case cases[] = {
        {"covering the square", {-5, -5, 20, -5, 20, 20, -5, 20}, 100},
        {"the left half", {-5, -5, 5, -5, 5, 20, -5, 20}, 50},
        {"clockwise corners", {-5, 20, 5, 20, 5, -5, -5, -5}, 50},
        // An L: the square's lower half plus its upper-left quarter.
        {"concave", {-5, -5, 20, -5, 20, 5, 5, 5, 5, 20, -5, 20}, 75},
        {"outside", {20, 20, 30, 20, 30, 30}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        SkeletonClipping clipping;
        ASSERT_TRUE(clipping.start(c.polygon.data(), c.polygon.size()));
        clipping.clipTriangles(kSquare, kSquareUVs, 4, kSquareTriangles, 6);
        // Pieces that overlap would push the sum above the expected area and gaps would pull it
        // below, so this one number checks the cut whichever way the polygon is split.
        EXPECT_NEAR(areaOf(clipping.getPositions(), clipping.getTriangles()), c.area, 1e-3f);
        // Every corner's uv is where it lies in the square.
        const std::vector<float>& positions = clipping.getPositions();
        for (size_t i = 0; i < positions.size() / 2; ++i)
        {
            EXPECT_NEAR(clipping.getUVs()[i * 2], positions[i * 2] / 10.0f, 1e-5f);
            EXPECT_NEAR(clipping.getUVs()[i * 2 + 1], positions[i * 2 + 1] / 10.0f, 1e-5f);
        }
    }
}

TEST(SkeletonClipping, RefusesPolygonsWithoutAreaAndBadTriangles)
{
    SkeletonClipping clipping;
    // Three points on the line y = x enclose nothing. The second call passes only 4 of the floats,
    // which is two corners and no polygon at all.
    const float line[] = {0, 0, 5, 5, 10, 10};
    EXPECT_FALSE(clipping.start(line, 6));
    EXPECT_FALSE(clipping.start(line, 4));
    EXPECT_FALSE(clipping.isClipping());
    const float cover[] = {-5, -5, 20, -5, 20, 20};
    ASSERT_TRUE(clipping.start(cover, 6));
    // Index 7 is past the square's 4 vertices, so the whole triangle must be dropped although its
    // first two corners are valid.
    const unsigned short beyond[] = {0, 1, 7};
    clipping.clipTriangles(kSquare, kSquareUVs, 4, beyond, 3);
    EXPECT_TRUE(clipping.getTriangles().empty());
}

namespace
{

// Three 32 x 32 regions at the origin in slots "a", "b", "c", after a clip slot whose polygon keeps
// x >= 0 and whose end slot the test names.
std::string clippedJson(const std::string& endField)
{
    // endField is pasted between two members, so it must bring its own trailing comma; an empty
    // one leaves the key out. A region spans -16..16 on both axes, so the mask cuts it to x 0..16,
    // an area of 16 x 32 = 512.
    return R"({"bones": [{"name": "root"}],
        "slots": [{"name": "clip", "bone": "root", "attachment": "mask"}, {"name": "a", "bone": "root", "attachment": "r"},
            {"name": "b", "bone": "root", "attachment": "r"}, {"name": "c", "bone": "root", "attachment": "r"}],
        "skins": {"default": {"clip": {"mask": {"type": "clipping", )" + endField + R"( "vertexCount": 4,
                "vertices": [0, -100, 100, -100, 100, 100, 0, 100]}},
            "a": {"r": {"width": 32, "height": 32}}, "b": {"r": {"width": 32, "height": 32}},
            "c": {"r": {"width": 32, "height": 32}}}}})";
}

} // namespace

TEST(SkeletonClipping, TheDrawListClipsUpToTheEndSlot)
{
    struct Case
    {
        const char* label;
        std::string endField;
        // Slots among a, b and c that the clip cuts, the end slot included: 2 gives 2 * 512 + 1024
        // = 2048.
        int clippedSlots;
        const char* log;
    };
    const Case cases[] = {
        {"end at b: a and b clipped", R"("end": "b",)", 2, nullptr},
        {"no end: all three", "", 3, nullptr},
        {"unknown end: all three", R"("end": "zz",)", 3, "end slot zz not found, clips to the end"},
        {"end at its own slot: nothing", R"("end": "clip",)", 0, nullptr},
    };
    skeleton_test::FakeTextureLoader textures;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::test::LogCapture log;
        auto loaded = skeleton_test::readInline(clippedJson(c.endField));
        ASSERT_TRUE(loaded.data) << loaded.error;
        if (c.log)
        {
            // Counted before the list is built: the message comes from reading the JSON.
            EXPECT_EQ(log.count(c.log), 1u);
        }
        Skeleton skeleton(*loaded.data);
        SkeletonDrawList list;
        list.build(skeleton, Color4F(1, 1, 1, 1));
        std::vector<float> positions;
        for (const SkeletonVertex& vertex : list.getVertices())
            positions.insert(positions.end(), {vertex.x, vertex.y});
        // A whole quad is 1024; a clipped one keeps its right half.
        EXPECT_NEAR(areaOf(positions, list.getIndices()), 512.0f * c.clippedSlots + 1024.0f * (3 - c.clippedSlots),
                    1e-2f);
        // The clip itself draws nothing, and the box ignores it.
        EXPECT_FLOAT_EQ(skeleton.getBounds().size.width, 32.0f);
    }
}

TEST(SkeletonClipping, PointAttachmentsReadTheirPlaceThroughTheBone)
{
    skeleton_test::FakeTextureLoader textures;
    auto loaded = skeleton_test::readInline(R"({"bones": [{"name": "root"},
        {"name": "hand", "parent": "root", "x": 10, "rotation": 90, "scaleX": 2}],
        "slots": [{"name": "grip", "bone": "hand", "attachment": "p"}],
        "skins": {"default": {"grip": {"p": {"type": "point", "x": 5, "y": 1, "rotation": 45}}}}})");
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton skeleton(*loaded.data);
    skeleton.updateWorldTransform();
    const Slot& slot = *skeleton.findSlot("grip");
    ASSERT_NE(slot.getAttachment(), nullptr);
    ASSERT_EQ(slot.getAttachment()->getType(), AttachmentType::Point);
    const auto& point = static_cast<const PointAttachment&>(*slot.getAttachment());
    // The bone's x axis points up and is 2 long: x 5 goes 10 up, y 1 goes 1 left.
    const Vec2 place = point.computeWorldPosition(slot.getBone());
    // World x is 10 - 1 = 9 and y is 0 + 5 * 2 = 10, with the root at the origin.
    EXPECT_NEAR(place.x, 9.0f, 1e-4f);
    EXPECT_NEAR(place.y, 10.0f, 1e-4f);
    // 45 degrees in the stretched bone: the direction (2, 1) turned 90.
    EXPECT_NEAR(point.computeWorldRotation(slot.getBone()), 90.0f + std::atan2(1.0f, 2.0f) * 180.0f / M_PI, 1e-3f);
    std::vector<float> vertices;
    // A false answer tells the caller that the slot has no outline; the bounds and the draw list
    // must then pass over it.
    EXPECT_FALSE(skeleton.computeAttachmentVertices(slot, vertices));
    EXPECT_EQ(skeleton.getBounds().size.width, 0.0f);
    SkeletonDrawList list;
    list.build(skeleton, Color4F(1, 1, 1, 1));
    EXPECT_TRUE(list.getIndices().empty());
}

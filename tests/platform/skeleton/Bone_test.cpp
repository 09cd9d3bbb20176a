#include "platform/skeleton/Bone.h"

#include "platform/skeleton/Skeleton.h"
#include "tests/platform/skeleton/SkeletonTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

// The parent turned 90 degrees, scaled 2 along its x axis and mirrored along its y axis: world matrix
// a = 0, b = 1, c = 2, d = 0. The child sits 10 along the parent's x, with no pose of its own.
TEST(Bone, EveryTransformModeTakesWhatItShouldFromAMirroredScaledParent)
{
    struct Case
    {
        const char* label;
        const char* childFields;
        float a, b, c, d;
    };
    const Case cases[] = {
        {"normal", R"("transform": "normal")", 0, 1, 2, 0},
        {"only translation", R"("transform": "onlyTranslation")", 1, 0, 0, 1},
        // The parent's scale stays along its axes (2 along world y, 1 along world x), its turn goes.
        {"no rotation or reflection", R"("transform": "noRotationOrReflection")", 1, 0, 0, 2},
        // Direction through the parent, unit length; noScale keeps the mirror.
        {"no scale", R"("transform": "noScale")", 0, 1, 1, 0},
        {"no scale or reflection", R"("transform": "noScaleOrReflection")", 0, -1, 1, 0},
        {"oldest form: no rotation", R"("inheritRotation": false)", 1, 0, 0, 2},
        {"oldest form: no scale", R"("inheritScale": false)", 0, 1, 1, 0},
        {"oldest form: neither", R"("inheritRotation": false, "inheritScale": false)", 1, 0, 0, 1},
    };
    skeleton_test::FakeTextureLoader textures;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto loaded = skeleton_test::readInline(
            std::string(R"({"bones": [{"name": "p", "rotation": 90, "scaleX": 2, "scaleY": -1},
                {"name": "c", "parent": "p", "x": 10, )") + c.childFields + "}]}");
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton skeleton(*loaded.data);
        skeleton.updateWorldTransform();
        const Bone& child = *skeleton.findBone("c");
        EXPECT_NEAR(child.getA(), c.a, 1e-5f);
        EXPECT_NEAR(child.getB(), c.b, 1e-5f);
        EXPECT_NEAR(child.getC(), c.c, 1e-5f);
        EXPECT_NEAR(child.getD(), c.d, 1e-5f);
        // The position follows the whole parent in every mode.
        EXPECT_NEAR(child.getWorldX(), 0.0f, 1e-4f);
        EXPECT_NEAR(child.getWorldY(), 20.0f, 1e-4f);
    }
}

TEST(Bone, ShearTiltsOneAxis)
{
    struct Case
    {
        const char* label;
        const char* fields;
        float a, b, c, d;
    };
    const Case cases[] = {
        {"none", R"("shearX": 0)", 1, 0, 0, 1},
        {"x axis by 30", R"("shearX": 30)", 0.8660254f, 0, 0.5f, 1},
        {"y axis by 30", R"("shearY": 30)", 1, -0.5f, 0, 0.8660254f},
        // Both axes end up pointing up.
        {"shear under a turn", R"("rotation": 90, "shearY": -90)", 0, 0, 1, 1},
    };
    skeleton_test::FakeTextureLoader textures;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto loaded = skeleton_test::readInline(std::string(R"({"bones": [{"name": "b", )") + c.fields + "}]}");
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton skeleton(*loaded.data);
        const Bone& bone = *skeleton.findBone("b");
        EXPECT_NEAR(bone.getA(), c.a, 1e-5f);
        EXPECT_NEAR(bone.getB(), c.b, 1e-5f);
        EXPECT_NEAR(bone.getC(), c.c, 1e-5f);
        EXPECT_NEAR(bone.getD(), c.d, 1e-5f);
    }
}

// Setting a bone's world transform derives the local pose that gives it back: recomputing from that pose
// lands on the same matrix and position, under a turned and scaled parent too.
TEST(Bone, SetWorldTransformDerivesThePoseThatGivesItBack)
{
    struct Case
    {
        const char* label;
        const char* childFields;
    };
    const Case cases[] = {
        {"turned and scaled", R"("x": 5, "y": -3, "rotation": 30, "scaleX": 2, "scaleY": 3)"},
        {"sheared", R"("rotation": -60, "shearY": 25, "scaleY": 0.5)"},
        {"mirrored", R"("rotation": 135, "scaleX": 1.5, "scaleY": -1)"},
        {"past 180", R"("rotation": 200)"},
    };
    skeleton_test::FakeTextureLoader textures;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto loaded = skeleton_test::readInline(
            std::string(R"({"bones": [{"name": "p", "x": 7, "rotation": 40, "scaleX": 2},
                {"name": "c", "parent": "p", )") + c.childFields + "}]}");
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton skeleton(*loaded.data);
        skeleton.setPosition(3.0f, 4.0f);
        skeleton.updateWorldTransform();
        Bone& child = *skeleton.findBone("c");
        const float a = child.getA(), b = child.getB(), cc = child.getC(), d = child.getD();
        const float x = child.getWorldX(), y = child.getWorldY();
        child.setWorldTransform(a, b, cc, d, x, y, 3.0f, 4.0f);
        child.updateAppliedWorldTransform(3.0f, 4.0f);
        EXPECT_NEAR(child.getA(), a, 1e-4f);
        EXPECT_NEAR(child.getB(), b, 1e-4f);
        EXPECT_NEAR(child.getC(), cc, 1e-4f);
        EXPECT_NEAR(child.getD(), d, 1e-4f);
        EXPECT_NEAR(child.getWorldX(), x, 1e-3f);
        EXPECT_NEAR(child.getWorldY(), y, 1e-3f);
        EXPECT_NEAR(child.getAppliedX(), child.getX(), 1e-3f);
        EXPECT_NEAR(child.getAppliedY(), child.getY(), 1e-3f);
    }
}

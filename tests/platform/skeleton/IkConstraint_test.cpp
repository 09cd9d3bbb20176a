/*
 * Builds small skeletons from JSON, lets updateWorldTransform apply their ik constraint, and
 * compares the world rotation, scale or tip of the bones with values worked out by hand. Each
 * skeleton is made from freshly read data, so no pose carries over from one case to the next. The
 * last test stops at the loaded data and checks that unusable constraints are dropped there.
 */
#include "platform/skeleton/IkConstraint.h"

#include "platform/skeleton/Skeleton.h"
#include "platform/testing/TestFiles.h"
#include "tests/platform/skeleton/SkeletonTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;

namespace
{

// Two bones of length 10 from the origin along x, and a target bone placed by the test.
std::string twoBoneJson(float targetX, float targetY, const std::string& constraintFields)
{
    // The root has no pose, so the target's x and y are also its world position. Unposed, the
    // chain lies straight along x with its tip at (20, 0). The constraint fields follow a comma,
    // so they must hold at least one field and no braces of their own.
    return std::string(R"({"bones": [{"name": "root"}, {"name": "upper", "parent": "root", "length": 10},
        {"name": "lower", "parent": "upper", "x": 10, "length": 10},
        {"name": "target", "parent": "root", "x": )") + std::to_string(targetX) + R"(, "y": )" +
           std::to_string(targetY) + R"(}],
        "ik": [{"name": "reach", "bones": ["upper", "lower"], "target": "target", )" + constraintFields + "}]}";
}

// The end of a bone lies its length along its own x axis. The result depends on the world
// transform, so updateWorldTransform has to run first.
Vec2 tipOf(const Bone& bone)
{
    return bone.localToWorld(Vec2(bone.getData().length, 0.0f));
}

} // namespace

TEST(IkConstraint, TwoBonesReachTheTargetBendingEitherWay)
{
    struct Case
    {
        const char* label;
        float targetX, targetY;
        const char* fields;
        // Both rotations are in world space. Bending one way, the upper bone stays at 0 and the
        // lower one stands at 90: (10, 0) plus (0, 10). Bending the other way swaps the two, and
        // the tip is the same.
        float upperRotation, lowerRotation, tipX, tipY;
    };
    const Case cases[] = {
        // A right-angled triangle: sides 10, 10 and the diagonal to (10, 10).
        {"bend positive", 10, 10, R"("bendPositive": true)", 0, 90, 10, 10},
        {"bend negative", 10, 10, R"("bendPositive": false)", 90, 0, 10, 10},
        {"out of reach lies straight", 30, 0, R"("mix": 1)", 0, 0, 20, 0},
        {"stretch reaches past the lengths", 30, 0, R"("stretch": true)", 0, 0, 30, 0},
        {"mix 0 leaves the pose", 10, 10, R"("mix": 0)", 0, 0, 20, 0},
    };
    skeleton_test::FakeTextureLoader textures;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto loaded = skeleton_test::readInline(twoBoneJson(c.targetX, c.targetY, c.fields));
        ASSERT_TRUE(loaded.data) << loaded.error;
        // The case out of reach and the one with mix 0 expect the tip where it is without a
        // constraint, so they would pass even if none had been read. This line rules that out.
        ASSERT_EQ(loaded.data->getIkConstraints().size(), 1u);
        Skeleton skeleton(*loaded.data);
        skeleton.updateWorldTransform();
        const Bone& upper = *skeleton.findBone("upper");
        const Bone& lower = *skeleton.findBone("lower");
        EXPECT_NEAR(skeleton_test::angleFrom(upper.getWorldRotationX(), c.upperRotation), 0.0f, 1e-2f);
        EXPECT_NEAR(skeleton_test::angleFrom(lower.getWorldRotationX(), c.lowerRotation), 0.0f, 1e-2f);
        EXPECT_NEAR(tipOf(lower).x, c.tipX, 1e-3f);
        EXPECT_NEAR(tipOf(lower).y, c.tipY, 1e-3f);
        // The animated pose is untouched: the constraint only poses the world transforms.
        EXPECT_FLOAT_EQ(upper.getRotation(), 0.0f);
    }
}

// Without softness the chain would snap straight as the target passes full reach; with it the tip
// falls slightly behind the target and comes to rest at full length later.
TEST(IkConstraint, SoftnessEasesTheLastStretchOfReach)
{
    // Full reach 20, softness 2: at 20 the target is 2 past the soft start (18), half of 2 x softness,
    // so the distance used is 18 + 2 x (1 - 0.5^2) = 19.5. Just before the soft start nothing changes.
    struct Case
    {
        const char* label;
        float targetX;
        float tipDistance;
    };
    // At 22 the target is 4 past the soft start, all of 2 x softness, so the distance is 18 + 2 x
    // (1 - 0^2) = 20, the full reach.
    const Case cases[] = {
        {"before the soft start", 17.9f, 17.9f},
        {"at full reach", 20.0f, 19.5f},
        {"2 x softness past the soft start", 22.0f, 20.0f},
    };
    skeleton_test::FakeTextureLoader textures;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto loaded = skeleton_test::readInline(twoBoneJson(c.targetX, 0, R"("softness": 2)"));
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton skeleton(*loaded.data);
        skeleton.updateWorldTransform();
        const Vec2 tip = tipOf(*skeleton.findBone("lower"));
        // The upper bone starts at the origin, so the distance of the tip from there is the length
        // the chain covers.
        EXPECT_NEAR(std::sqrt(tip.x * tip.x + tip.y * tip.y), c.tipDistance, 1e-3f);
    }
}

TEST(IkConstraint, OneBoneTurnsTheShortWayAndCompressesOrStretches)
{
    struct Case
    {
        const char* label;
        const char* boneFields;
        // The target gives both the direction and, against the bone length of 10, the scale: at 5
        // compress gives 5/10 = 0.5, at 20 stretch gives 20/10 = 2. The odd pair in the second
        // case is the point 10 away at 190 degrees.
        float targetX, targetY;
        const char* fields;
        float rotation, scaleX, scaleY;
    };
    // Stretch and compress are separate switches: with stretch alone, a target at 5 leaves the
    // scale at 1. Uniform carries the scale of x over to y.
    const Case cases[] = {
        {"half mix", R"("rotation": 0)", 0, 10, R"("mix": 0.5)", 45, 1, 1},
        // From 170 towards 190 (-170): half way is 180, the short way, not 0.
        {"half mix across 180", R"("rotation": 170)", -9.848078f, -1.736482f, R"("mix": 0.5)", 180, 1, 1},
        {"compress", R"("rotation": 0)", 5, 0, R"("compress": true)", 0, 0.5f, 1},
        {"no compress keeps the length", R"("rotation": 0)", 5, 0, R"("stretch": true)", 0, 1, 1},
        {"stretch", R"("rotation": 0)", 20, 0, R"("stretch": true)", 0, 2, 1},
        {"stretch uniform", R"("rotation": 0)", 20, 0, R"("stretch": true, "uniform": true)", 0, 2, 2},
    };
    skeleton_test::FakeTextureLoader textures;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto loaded = skeleton_test::readInline(
            std::string(R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root", "length": 10, )") +
            c.boneFields + R"(}, {"name": "t", "parent": "root", "x": )" + std::to_string(c.targetX) +
            R"(, "y": )" + std::to_string(c.targetY) + R"(}], "ik": [{"name": "aim", "bones": ["b"], "target": "t", )" +
            c.fields + "}]}");
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton skeleton(*loaded.data);
        skeleton.updateWorldTransform();
        const Bone& bone = *skeleton.findBone("b");
        EXPECT_NEAR(skeleton_test::angleFrom(bone.getWorldRotationX(), c.rotation), 0.0f, 1e-2f);
        EXPECT_NEAR(bone.getWorldScaleX(), c.scaleX, 1e-4f);
        EXPECT_NEAR(bone.getWorldScaleY(), c.scaleY, 1e-4f);
    }
}

TEST(IkConstraint, BrokenChainsAreLeftOutWithALogLine)
{
    skeleton_test::FakeTextureLoader textures;
    // One missing bone, one missing target, and a pair that exists but does not form a chain,
    // since target hangs on root and not on upper.
    const char* cases[] = {
        R"("bones": ["upper", "nope"], "target": "target")",
        R"("bones": ["upper"], "target": "nope")",
        // Not a parent and its child.
        R"("bones": ["upper", "target"], "target": "lower")",
    };
    for (const char* fields : cases)
    {
        SCOPED_TRACE(fields);
        engine::test::LogCapture log;
        auto loaded = skeleton_test::readInline(
            std::string(R"({"bones": [{"name": "root"}, {"name": "upper", "parent": "root"},
                {"name": "lower", "parent": "upper"}, {"name": "target", "parent": "root"}],
                "ik": [{"name": "bad", )") + fields + "}]}");
        // A bad constraint does not fail the whole skeleton: the data still loads, just without
        // it.
        ASSERT_TRUE(loaded.data);
        EXPECT_TRUE(loaded.data->getIkConstraints().empty());
        EXPECT_EQ(log.count("ik constraint bad: bones or target missing, left out"), 1u);
    }
}

/*
 * Builds small skeletons from inline JSON and checks where a transform constraint leaves a bone
 * against angles and positions worked out by hand. The tests share one path: read the text, make a
 * Skeleton from the data, call updateWorldTransform, then compare the bone's world values. They
 * cover world, local and relative mixing, turns across 180 degrees, a mirrored target, the order
 * among IK and transform constraints, keyed mixes and constraints tied to a skin.
 */
#include "platform/skeleton/TransformConstraint.h"

#include "platform/skeleton/Skeleton.h"
#include "platform/testing/TestFiles.h"
#include "tests/platform/skeleton/SkeletonTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;

namespace
{

// "bone" at (10, 0) under the root, with a child "tip" 10 along it; "target" at (100, 50), turned 90 and
// scaled (2, 1), under "holder", which is turned 30 at the origin. So the target's world rotation is 120
// while its local rotation is 90.
std::string constrainedJson(const std::string& constraintFields, const std::string& boneFields = "")
{
    // Both arguments are spliced in as raw JSON. boneFields follows the bone's last field, so it
    // must be empty or start with a comma; constraintFields ends the constraint, so it must not be
    // empty or end with one.
    return R"({"bones": [{"name": "root"}, {"name": "bone", "parent": "root", "x": 10, "length": 10)" + boneFields +
           R"(}, {"name": "tip", "parent": "bone", "x": 10},
        {"name": "holder", "parent": "root", "rotation": 30},
        {"name": "target", "parent": "holder", "x": 100, "y": 50, "rotation": 90, "scaleX": 2}],
        "transform": [{"name": "follow", "bones": ["bone"], "target": "target", )" + constraintFields + "}]}";
}

// Leaves rotation as the one channel at work. There is no comma at either end, so fields put in
// front of it have to bring their own.
const char* const kOnlyRotate = R"("translateMix": 0, "scaleMix": 0, "shearMix": 0)";

} // namespace

TEST(TransformConstraint, EachVariantPosesTheBoneAsWorkedOutByHand)
{
    // The target's world position: (100, 50) turned 30 degrees.
    const float c30 = std::cos(30.0f * static_cast<float>(M_PI) / 180.0f), s30 = 0.5f;
    // The usual rotation, x cos - y sin and x sin + y cos, gives about (61.60, 93.30).
    const float targetX = 100.0f * c30 - 50.0f * s30, targetY = 100.0f * s30 + 50.0f * c30;
    struct Case
    {
        const char* label;
        std::string fields;
        std::string boneFields;
        float rotation, x, y, scaleX;
    };
    // A mix left out counts as full: the first row names just rotateMix yet takes position and
    // scale too. Absolute rows move towards the target, so half of the way from 0 to 120 is 60,
    // and an offset of 15 gives 135. Relative rows add to the bone: 10 + 120 = 130, or 10 + 90 =
    // 100 with the local rotation. Rows with translateMix 0 keep the bone at (10, 0).
    const Case cases[] = {
        {"world: all of the target", R"("rotateMix": 1)", "", 120, targetX, targetY, 2},
        {"world: half the rotation only", std::string(R"("rotateMix": 0.5, )") + kOnlyRotate, "", 60, 10, 0, 1},
        {"world: an offset adds to the target's", std::string(R"("rotation": 15, )") + kOnlyRotate, "", 135, 10, 0, 1},
        {"world relative: adds the target's rotation and position",
         R"("relative": true, "scaleMix": 0, "shearMix": 0)", R"(, "rotation": 10)", 130, 10 + targetX,
         targetY, 1},
        {"world relative: scale 2 doubles", R"("relative": true, "rotateMix": 0, "translateMix": 0, "shearMix": 0)",
         "", 0, 10, 0, 2},
        {"local: the target's local rotation, not its world one", std::string(R"("local": true, )") + kOnlyRotate,
         "", 90, 10, 0, 1},
        {"local: position and scale of the target's own pose",
         R"("local": true, "rotateMix": 0, "shearMix": 0)", "", 0, 100, 50, 2},
        {"local relative: adds to the bone's own pose",
         std::string(R"("local": true, "relative": true, )") + kOnlyRotate, R"(, "rotation": 10)", 100, 10, 0, 1},
    };
    skeleton_test::FakeTextureLoader textures;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto loaded = skeleton_test::readInline(constrainedJson(c.fields, c.boneFields));
        ASSERT_TRUE(loaded.data) << loaded.error;
        // A constraint with a missing bone or target is left out without a read error, and the
        // bone would then just keep its own pose, so the count is checked first.
        ASSERT_EQ(loaded.data->getTransformConstraints().size(), 1u);
        Skeleton skeleton(*loaded.data);
        skeleton.updateWorldTransform();
        const Bone& bone = *skeleton.findBone("bone");
        EXPECT_NEAR(skeleton_test::angleFrom(bone.getWorldRotationX(), c.rotation), 0.0f, 1e-3f);
        EXPECT_NEAR(bone.getWorldX(), c.x, 1e-3f);
        EXPECT_NEAR(bone.getWorldY(), c.y, 1e-3f);
        EXPECT_NEAR(bone.getWorldScaleX(), c.scaleX, 1e-4f);
        // The child follows the moved bone: 10 along its new x axis.
        const Bone& tip = *skeleton.findBone("tip");
        // localToWorld includes the bone's scale, so in the first case, with scale 2, the tip has
        // to sit 20 units away from the bone.
        const Vec2 expected = bone.localToWorld(Vec2(10.0f, 0.0f));
        EXPECT_NEAR(tip.getWorldX(), expected.x, 1e-3f);
        EXPECT_NEAR(tip.getWorldY(), expected.y, 1e-3f);
    }
}

TEST(TransformConstraint, RotationMixesTheShortWayAcross180)
{
    // Bone at 170, target at -170 in the world: half of the 20-degree turn gives 180, not -10 or 0.
    skeleton_test::FakeTextureLoader textures;
    auto loaded = skeleton_test::readInline(R"({"bones": [{"name": "root"},
        {"name": "bone", "parent": "root", "rotation": 170}, {"name": "target", "parent": "root", "rotation": -170}],
        "transform": [{"name": "t", "bones": ["bone"], "target": "target", "rotateMix": 0.5, "translateMix": 0,
            "scaleMix": 0, "shearMix": 0}]})");
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton skeleton(*loaded.data);
    skeleton.updateWorldTransform();
    // 180 and -180 are the same direction, so the check compares a difference with zero instead of
    // the angle with 180.
    EXPECT_NEAR(skeleton_test::angleFrom(skeleton.findBone("bone")->getWorldRotationX(), 180.0f), 0.0f, 1e-3f);
    // The local variant mixes the same way.
    auto local = skeleton_test::readInline(R"({"bones": [{"name": "root"},
        {"name": "bone", "parent": "root", "rotation": 170}, {"name": "target", "parent": "root", "rotation": -170}],
        "transform": [{"name": "t", "bones": ["bone"], "target": "target", "local": true, "rotateMix": 0.5,
            "translateMix": 0, "scaleMix": 0, "shearMix": 0}]})");
    ASSERT_TRUE(local.data) << local.error;
    Skeleton localSkeleton(*local.data);
    localSkeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton_test::angleFrom(localSkeleton.findBone("bone")->getWorldRotationX(), 180.0f), 0.0f, 1e-3f);
}

// A scaleY of -1 flips the target's handedness, so the offset turns the other way. The target
// itself points along 0, which makes an offset of 20 end at 0 - 20 = -20.
TEST(TransformConstraint, AMirroredTargetTurnsTheOffsetTheOtherWay)
{
    skeleton_test::FakeTextureLoader textures;
    auto loaded = skeleton_test::readInline(R"({"bones": [{"name": "root"}, {"name": "bone", "parent": "root"},
        {"name": "target", "parent": "root", "scaleY": -1}],
        "transform": [{"name": "t", "bones": ["bone"], "target": "target", "rotation": 20, "translateMix": 0,
            "scaleMix": 0, "shearMix": 0}]})");
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton skeleton(*loaded.data);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("bone")->getWorldRotationX(), -20.0f, 1e-3f);
}

TEST(TransformConstraint, ConstraintsApplyInTheirOrderAcrossKinds)
{
    // The IK turns "arm" to point up at "goal"; the transform constraint copies "arm"'s rotation to "copy".
    // Applied after the IK it sees 90; applied before, the arm's own 0.
    auto json = [](int ikOrder, int transformOrder) {
        // The IK is listed first whatever the arguments are, so a difference between the two runs
        // can come from the order fields alone.
        return R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "length": 10},
            {"name": "goal", "parent": "root", "y": 50}, {"name": "copy", "parent": "root"}],
            "ik": [{"name": "k", "order": )" + std::to_string(ikOrder) + R"(, "bones": ["arm"], "target": "goal"}],
            "transform": [{"name": "t", "order": )" + std::to_string(transformOrder) + R"(, "bones": ["copy"],
                "target": "arm", "translateMix": 0, "scaleMix": 0, "shearMix": 0}]})";
    };
    struct Case
    {
        int ikOrder, transformOrder;
        float copied;
    };
    skeleton_test::FakeTextureLoader textures;
    for (const Case& c : {Case{0, 1, 90.0f}, Case{1, 0, 0.0f}})
    {
        SCOPED_TRACE(c.ikOrder);
        auto loaded = skeleton_test::readInline(json(c.ikOrder, c.transformOrder));
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton skeleton(*loaded.data);
        skeleton.updateWorldTransform();
        // The arm reaches 90 in both runs, so a copied 0 is down to the order and not to an IK
        // that never ran.
        EXPECT_NEAR(skeleton.findBone("arm")->getWorldRotationX(), 90.0f, 1e-3f);
        EXPECT_NEAR(skeleton.findBone("copy")->getWorldRotationX(), c.copied, 1e-3f);
    }
}

TEST(TransformConstraint, TimelinesKeyTheMixesAndSkinsSwitchTheConstraint)
{
    skeleton_test::FakeTextureLoader textures;
    engine::test::LogCapture log;
    auto loaded = skeleton_test::readInline(R"({"bones": [{"name": "root"}, {"name": "bone", "parent": "root"},
        {"name": "target", "parent": "root", "rotation": 90}],
        "transform": [{"name": "t", "bones": ["bone"], "target": "target", "rotateMix": 0, "translateMix": 0,
            "scaleMix": 0, "shearMix": 0}, {"name": "lost", "bones": ["bone"], "target": "nowhere"}],
        "animations": {"turn": {"transform": {"t": [{"time": 0, "rotateMix": 0, "translateMix": 0,
            "scaleMix": 0, "shearMix": 0}, {"time": 1, "rotateMix": 1, "translateMix": 0, "scaleMix": 0,
            "shearMix": 0}]}}}})");
    ASSERT_TRUE(loaded.data) << loaded.error;
    EXPECT_EQ(log.count("transform constraint lost: bones or target missing, left out"), 1u);
    ASSERT_EQ(loaded.data->getTransformConstraints().size(), 1u);
    // There are no bone timelines here, so the length has to come from the last transform key, at
    // 1.
    EXPECT_FLOAT_EQ(loaded.data->findAnimation("turn")->getDuration(), 1.0f);
    Skeleton skeleton(*loaded.data);
    // Halfway between the two keys rotateMix is 0.5, so the next update gives the bone half of the
    // target's 90.
    loaded.data->findAnimation("turn")->apply(skeleton, 0.5f, false, 1.0f);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("bone")->getWorldRotationX(), 45.0f, 1e-3f);
    // This has to bring back the constraint's mixes too: with the keyed 0.5 still in place, the
    // next update would turn the bone to 45 again.
    skeleton.setBonesToSetupPose();
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("bone")->getWorldRotationX(), 0.0f, 1e-3f);

    // A constraint that needs a skin poses only while that skin is set.
    auto skinned = skeleton_test::readInline(R"({"bones": [{"name": "root"}, {"name": "bone", "parent": "root"},
        {"name": "target", "parent": "root", "rotation": 90}],
        "transform": [{"name": "t", "skin": true, "bones": ["bone"], "target": "target"}],
        "skins": [{"name": "default"}, {"name": "armed", "transform": ["t"]}]})");
    ASSERT_TRUE(skinned.data) << skinned.error;
    // No skin has been chosen yet, and the default one does not list the constraint, so it has to
    // stay idle in the first update.
    Skeleton withSkin(*skinned.data);
    withSkin.updateWorldTransform();
    EXPECT_NEAR(withSkin.findBone("bone")->getWorldRotationX(), 0.0f, 1e-3f);
    ASSERT_TRUE(withSkin.setSkin("armed"));
    withSkin.updateWorldTransform();
    EXPECT_NEAR(withSkin.findBone("bone")->getWorldRotationX(), 90.0f, 1e-3f);
}

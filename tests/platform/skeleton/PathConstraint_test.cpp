/*
 * Lays chains of bones along path attachments and checks where they end up in the world. The JSON
 * ties the parts together: the constraint names a slot, the slot shows the path, and
 * updateWorldTransform moves the bones onto it. Most paths have straight sides, so expected
 * positions can be read off as distances along them. An animation that keys the position has to be
 * applied before that update to have any effect.
 */
#include "platform/skeleton/PathConstraint.h"

#include "platform/skeleton/Animation.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/testing/TestFiles.h"
#include "tests/platform/skeleton/SkeletonTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace
{

// Straight along x from (0, 0) to (100, 0), handles on the line.
const char* const kStraight = R"("vertexCount": 6, "vertices": [-10, 0, 0, 0, 33, 0, 67, 0, 100, 0, 110, 0],
    "lengths": [100])";
// A right angle: (0, 0) to (50, 0), then up to (50, 50).
const char* const kCorner = R"("vertexCount": 9, "vertices": [0, 0, 0, 0, 25, 0, 25, 0, 50, 0, 50, 25, 50, 25,
    50, 50, 50, 50], "lengths": [50, 100])";

// Three bones of length 10 in a chain, starting 40 above the path, and a path slot on the root.
std::string pathJson(const std::string& pathFields, const std::string& constraintFields)
{
    // Slot, skin entry and attachment share the name rail; the constraint's target means the slot.
    // Both arguments are put in after a comma, so neither may be empty. The slide animation moves
    // the position from 0 to 1 within a second and has no effect unless a test applies it.
    return R"({"bones": [{"name": "root"}, {"name": "b0", "parent": "root", "y": 40, "length": 10},
        {"name": "b1", "parent": "b0", "x": 10, "length": 10}, {"name": "b2", "parent": "b1", "x": 10, "length": 10}],
        "slots": [{"name": "rail", "bone": "root", "attachment": "rail"}],
        "skins": {"default": {"rail": {"rail": {"type": "path", )" + pathFields + R"(}}}},
        "path": [{"name": "follow", "bones": ["b0", "b1", "b2"], "target": "rail", )" + constraintFields + "}],"
           R"("animations": {"slide": {"paths": {"follow": {"position": [{"time": 0, "position": 0},
            {"time": 1, "position": 1}]}}}}})";
}

// Where a bone should be in world space, with its rotation in degrees.
struct Placed
{
    float x, y, rotation;
};

} // namespace

TEST(PathConstraint, BonesLieAlongThePathAsEachModeSays)
{
    struct Case
    {
        const char* label;
        const char* path;
        std::string fields;
        Placed bones[3];
    };
    // By default the position is a share of the path and bones are spaced by their length: 0.5 of
    // 100 is 50, then 60 and 70. A spacing of 5 is added to that length, giving steps of 15, while
    // percent spacing takes 0.25 of 100. On the corner, 45 + 10 is 5 past the bend at 50, so the
    // bone sits at (50, 5). Tangents give the first bone 0 degrees there; chain mode aims it from
    // (45, 0) at (50, 5), which is 45.
    const Case cases[] = {
        {"percent position, length spacing", kStraight, R"("position": 0)", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}},
        {"half way", kStraight, R"("position": 0.5)", {{50, 0, 0}, {60, 0, 0}, {70, 0, 0}}},
        {"fixed position", kStraight, R"("positionMode": "fixed", "position": 25)", {{25, 0, 0}, {35, 0, 0}, {45, 0, 0}}},
        {"fixed spacing", kStraight, R"("spacingMode": "fixed", "spacing": 30)", {{0, 0, 0}, {30, 0, 0}, {60, 0, 0}}},
        {"percent spacing", kStraight, R"("spacingMode": "percent", "spacing": 0.25)",
         {{0, 0, 0}, {25, 0, 0}, {50, 0, 0}}},
        {"spacing added to the length", kStraight, R"("spacing": 5)", {{0, 0, 0}, {15, 0, 0}, {30, 0, 0}}},
        {"past the open end, straight on", kStraight, R"("position": 0.95)", {{95, 0, 0}, {105, 0, 0}, {115, 0, 0}}},
        {"before the start, straight back", kStraight, R"("positionMode": "fixed", "position": -15)",
         {{-15, 0, 0}, {-5, 0, 0}, {5, 0, 0}}},
        {"rotation offset", kStraight, R"("rotation": 30)", {{0, 0, 30}, {10, 0, 30}, {20, 0, 30}}},
        {"round the corner: tangents", kCorner, R"("positionMode": "fixed", "position": 45)",
         {{45, 0, 0}, {50, 5, 90}, {50, 15, 90}}},
        {"round the corner: chain aims at the next bone", kCorner,
         R"("positionMode": "fixed", "position": 45, "rotateMode": "chain")", {{45, 0, 45}, {50, 5, 90}, {50, 15, 90}}},
        {"half the translation", kStraight, R"("translateMix": 0.5, "rotateMix": 0)", {{0, 20, 0}, {10, 20, 0}, {20, 20, 0}}},
    };
    skeleton_test::FakeTextureLoader textures;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto loaded = skeleton_test::readInline(pathJson(c.path, c.fields));
        ASSERT_TRUE(loaded.data) << loaded.error;
        // Makes sure that the constraint was read, so that a wrong position below points to the
        // placing and not to the loading.
        ASSERT_EQ(loaded.data->getPathConstraints().size(), 1u);
        Skeleton skeleton(*loaded.data);
        skeleton.updateWorldTransform();
        const char* names[3] = {"b0", "b1", "b2"};
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(names[i]);
            const Bone& bone = *skeleton.findBone(names[i]);
            // The bones start at y = 40, so a constraint that does nothing shows up here. In the
            // case with half the translation the x values already match the path, and y goes half
            // of the way from 40 to 0.
            EXPECT_NEAR(bone.getWorldX(), c.bones[i].x, 0.05f);
            EXPECT_NEAR(bone.getWorldY(), c.bones[i].y, 0.05f);
            EXPECT_NEAR(skeleton_test::angleFrom(bone.getWorldRotationX(), c.bones[i].rotation), 0.0f, 0.5f);
        }
    }
}

TEST(PathConstraint, ChainScaleStretchesBonesToReachTheNext)
{
    skeleton_test::FakeTextureLoader textures;
    auto loaded = skeleton_test::readInline(
        pathJson(kStraight, R"("spacingMode": "fixed", "spacing": 20, "rotateMode": "chainScale")"));
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton skeleton(*loaded.data);
    skeleton.updateWorldTransform();
    // The next bone sits 20 further on and this one is 10 long, so it is scaled by 20/10 = 2 to
    // reach it.
    EXPECT_NEAR(skeleton.findBone("b0")->getWorldScaleX(), 2.0f, 1e-3f);
    EXPECT_NEAR(skeleton.findBone("b1")->getWorldX(), 20.0f, 0.05f);
    // Plain chain keeps the length.
    auto chain = skeleton_test::readInline(
        pathJson(kStraight, R"("spacingMode": "fixed", "spacing": 20, "rotateMode": "chain")"));
    ASSERT_TRUE(chain.data) << chain.error;
    Skeleton plain(*chain.data);
    plain.updateWorldTransform();
    // The gap of 20 is the same, but here the bone is just aimed at the next one and ends half way
    // there.
    EXPECT_NEAR(plain.findBone("b0")->getWorldScaleX(), 1.0f, 1e-3f);
}

TEST(PathConstraint, ConstantSpeedMeasuresTheArcNotTheParameter)
{
    // Both handles on the start point: the curve's parameter runs slowly at first (x = 100 t^3).
    const char* bunched = R"("vertexCount": 6, "vertices": [0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 100, 0], "lengths": [100])";
    // Both cases ask for the middle of the path. Measured along the line that is x = 50; taken as
    // the parameter t = 0.5 it is 100 x 0.5^3 = 12.5.
    struct Case
    {
        const char* label;
        const char* speed;
        float x;
    };
    skeleton_test::FakeTextureLoader textures;
    for (const Case& c : {Case{"constant speed", R"(, "constantSpeed": true)", 50.0f},
                          Case{"by parameter", R"(, "constantSpeed": false)", 12.5f}})
    {
        SCOPED_TRACE(c.label);
        // constantSpeed belongs to the path attachment, not to the constraint, so it is added to
        // the path fields.
        auto loaded = skeleton_test::readInline(pathJson(std::string(bunched) + c.speed, R"("position": 0.5)"));
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton skeleton(*loaded.data);
        skeleton.updateWorldTransform();
        EXPECT_NEAR(skeleton.findBone("b0")->getWorldX(), c.x, 0.5f);
    }
}

TEST(PathConstraint, ClosedPathsWrapAndAnimationsKeyThePosition)
{
    // A closed triangle-ish loop of three straight sides of 100: (0, 0), (100, 0), (100, 100), back.
    const char* loop = R"("closed": true, "vertexCount": 9, "vertices": [0, 0, 0, 0, 0, 0, 100, 0, 100, 0, 100, 0,
        100, 100, 100, 100, 100, 100], "lengths": [100, 200, 341.42])";
    skeleton_test::FakeTextureLoader textures;
    // The sides are 100, 100 and the diagonal of 141.42, which makes a lap of 341.42. So 441.42 is
    // one lap plus 100. An open path would run straight on past its end instead.
    auto loaded = skeleton_test::readInline(pathJson(loop, R"("positionMode": "fixed", "position": 441.42)"));
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton skeleton(*loaded.data);
    skeleton.updateWorldTransform();
    // One lap and 100 more: the second corner.
    EXPECT_NEAR(skeleton.findBone("b0")->getWorldX(), 100.0f, 0.5f);
    EXPECT_NEAR(skeleton.findBone("b0")->getWorldY(), 0.0f, 0.5f);

    // The constraint's own position is 0, so the bone can get away from the start only through the
    // animation.
    auto slid = skeleton_test::readInline(pathJson(kStraight, R"("position": 0)"));
    ASSERT_TRUE(slid.data) << slid.error;
    Skeleton sliding(*slid.data);
    // At 0.5 seconds the keys from 0 to 1 give a position of 0.5, which is x = 50 on the path of
    // length 100.
    slid.data->findAnimation("slide")->apply(sliding, 0.5f, false, 1.0f);
    sliding.updateWorldTransform();
    EXPECT_NEAR(sliding.findBone("b0")->getWorldX(), 50.0f, 0.05f);
}

TEST(PathConstraint, BrokenConstraintsAreLeftOutAndOtherAttachmentsDoNothing)
{
    skeleton_test::FakeTextureLoader textures;
    engine::test::LogCapture log;
    // The first constraint names a slot that does not exist and is dropped on loading. The second
    // names a real slot, so it is kept even though that slot shows no path.
    auto loaded = skeleton_test::readInline(R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root", "y": 7}],
        "slots": [{"name": "s", "bone": "root", "attachment": "r"}],
        "skins": {"default": {"s": {"r": {"width": 4, "height": 4}}}},
        "path": [{"name": "lost", "bones": ["b"], "target": "nowhere"}, {"name": "ok", "bones": ["b"], "target": "s"}]})");
    ASSERT_TRUE(loaded.data) << loaded.error;
    EXPECT_EQ(log.count("path constraint lost: bones or target slot missing, left out"), 1u);
    // The one left is the constraint on the existing slot. What a slot shows can change later, so
    // the kind of attachment is no reason to drop it on loading.
    ASSERT_EQ(loaded.data->getPathConstraints().size(), 1u);
    // The slot shows a region, not a path: the bone stays where it is.
    Skeleton skeleton(*loaded.data);
    // The constraint runs here and finds nothing to follow, so b must keep the y of 7 from its own
    // pose.
    skeleton.updateWorldTransform();
    EXPECT_FLOAT_EQ(skeleton.findBone("b")->getWorldY(), 7.0f);
}

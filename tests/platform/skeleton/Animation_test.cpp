/*
 * Applies animations straight to a skeleton at chosen times, with no AnimationState between, and
 * checks what each kind of timeline leaves behind. The data is written as JSON inside the tests,
 * read into SkeletonData, and an Animation found in it by name then poses a Skeleton built from
 * the same data. The cases cover the direction of rotation, mesh deforms, draw order, shear,
 * two-colour tint, IK values and event fields. Angles are compared as differences, so whole turns
 * do not matter.
 */
#include "platform/skeleton/Animation.h"

#include "platform/skeleton/Skeleton.h"
#include "platform/testing/TestFiles.h"
#include "tests/platform/skeleton/SkeletonTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using skeleton_test::angleFrom;
using skeleton_test::FakeTextureLoader;

namespace
{

// One bone "b" with setup rotation 45 and an animation "turn" of its rotate keys.
class AnimationTest : public ::testing::Test
{
protected:
    // Rotate keys are added to the setup rotation, so expected angles start from here. It has to
    // match the 45 written in the JSON of readTurn.
    static constexpr float kSetupRotation = 45.0f;

    // Wraps the given keys in a minimal skeleton and reads it. A failure is reported here but does
    // not stop the caller, as a fatal assertion needs a function returning void; the result may be
    // null and callers must check it.
    std::unique_ptr<SkeletonData> readTurn(const std::string& rotateKeys)
    {
        const std::string json = R"({"bones": [{"name": "b", "rotation": 45}],
            "animations": {"turn": {"bones": {"b": {"rotate": [)" + rotateKeys + "]}}}}}";
        SkeletonJson reader(m_loader);
        auto data = reader.readSkeletonData(json.data(), json.size());
        EXPECT_TRUE(data && data->findAnimation("turn")) << reader.getError();
        return data;
    }

    FakeTextureLoader m_textures;
    // Declared before the loader, which is built from the dereferenced atlas. The text names one 8
    // by 8 page and no regions, enough for a skeleton of bones only.
    std::unique_ptr<Atlas> m_atlas = Atlas::createFromText("p.png\nsize: 8,8\n", "");
    AttachmentLoader m_loader{*m_atlas};
};

} // namespace

TEST_F(AnimationTest, RotateKeysTurnTheShortWay)
{
    struct Case
    {
        const char* label;
        float from, to;
        float halfWay;
    };
    // The difference between two keys is reduced to at most half a turn either way. From 300 to 0
    // it is -300, which becomes +60, so half way is 330. From 350 to 10 it becomes +20, half way
    // 360, the same as 0. From 0 to 720 nothing is left to turn.
    const Case cases[] = {
        {"179 forwards goes forwards", 0, 179, 89.5f},
        {"181 forwards goes back", 0, 181, -89.5f},
        {"179 back goes back", 0, -179, -89.5f},
        {"181 back goes forwards", 0, -181, 89.5f},
        {"300 then 0 sweeps 60 forwards, not 300 over the head", 300, 0, 330},
        {"0 then 300 sweeps 60 back", 0, 300, -30},
        {"across 360", 350, 10, 0},
        {"from a wound-up key", 360, 120, 60},
        {"whole turns between keys are no turn", 0, 720, 0},
        {"the same angle", 90, 90, 90},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto data = readTurn("{\"time\": 0, \"angle\": " + std::to_string(c.from) + "}, {\"time\": 1, \"angle\": " +
                             std::to_string(c.to) + "}");
        ASSERT_TRUE(data);
        Skeleton skeleton(*data);
        const Animation& turn = *data->findAnimation("turn");
        turn.apply(skeleton, 0.5f, false, 1.0f);
        // The result may come out as -44.5 or 315.5 for the same direction, so the difference is
        // checked against zero rather than the raw angles against each other.
        EXPECT_NEAR(angleFrom(skeleton.findBone("b")->getRotation(), kSetupRotation + c.halfWay), 0.0f, 1e-3);
        // The keys themselves are reached exactly.
        turn.apply(skeleton, 1.0f, false, 1.0f);
        EXPECT_NEAR(angleFrom(skeleton.findBone("b")->getRotation(), kSetupRotation + c.to), 0.0f, 1e-3);
    }
}

// Each key is 120 degrees further on, the last one written as 120 instead of 480. Read literally,
// 360 to 120 would spin the wheel back by 240; the short way is 120 forwards, in step with the
// other keys.
TEST_F(AnimationTest, WheelKeyedPastAFullTurnKeepsTurningForwards)
{
    auto data = readTurn(R"({"time": 0, "angle": 0}, {"time": 1, "angle": 120}, {"time": 2, "angle": 240},
                            {"time": 3, "angle": 360}, {"time": 4, "angle": 120})");
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    const Animation& turn = *data->findAnimation("turn");
    const Bone& wheel = *skeleton.findBone("b");
    float previous = kSetupRotation;
    // 16 steps of 0.25 s cover the 4 s. At 120 degrees per second each step must turn the wheel by
    // 30.
    for (int step = 1; step <= 16; ++step)
    {
        SCOPED_TRACE(step);
        turn.apply(skeleton, step * 0.25f, false, 1.0f);
        // Checks the direction and size of this one step; the next line checks the total, so small
        // errors cannot add up unseen.
        EXPECT_NEAR(angleFrom(wheel.getRotation(), previous), 30.0f, 1e-3);
        EXPECT_NEAR(angleFrom(wheel.getRotation(), kSetupRotation + step * 30.0f), 0.0f, 1e-3);
        previous = wheel.getRotation();
    }
}

namespace
{

// Bones "a" at the origin and "b" at x = 10; a weighted mesh "w" whose one vertex sits half on each, a
// plain mesh "m" on "a", and two linked meshes of "m" (one inheriting deform, one not).
const char* const kDeformSkeleton = R"({"bones": [{"name": "a"}, {"name": "b", "parent": "a", "x": 10}],
    "slots": [{"name": "ws", "bone": "a", "attachment": "w"}, {"name": "ms", "bone": "a", "attachment": "m"},
        {"name": "ls", "bone": "a", "attachment": "linked"}, {"name": "ns", "bone": "a", "attachment": "own"}],
    "skins": {"default": {
        "ws": {"w": {"type": "mesh", "path": "r", "uvs": [0, 0], "triangles": [], "vertices": [2, 0, 0, 0, 0.5,
            1, 0, 0, 0.5]}},
        "ms": {"m": {"type": "mesh", "path": "r", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
            "vertices": [0, 0, 8, 0, 8, 8]}},
        "ls": {"linked": {"type": "linkedmesh", "path": "q", "parent": "m"},
               "m": {"type": "mesh", "path": "r", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                   "vertices": [0, 0, 8, 0, 8, 8]}},
        "ns": {"own": {"type": "linkedmesh", "path": "q", "parent": "m", "deform": false},
               "m": {"type": "mesh", "path": "r", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                   "vertices": [0, 0, 8, 0, 8, 8]}}}},
    "animations": {"bend": {"deform": {"default": {
        "ws": {"w": [{"time": 0}, {"time": 1, "vertices": [4, 0, 4, 2]}]},
        "ms": {"m": [{"time": 0}, {"time": 1, "offset": 4, "vertices": [2, -2]}]},
        "ls": {"m": [{"time": 0}, {"time": 1, "offset": 4, "vertices": [2, -2]}]},
        "ns": {"m": [{"time": 0}, {"time": 1, "offset": 4, "vertices": [2, -2]}]}}}}}})";

// Returns the vertices of the attachment the slot is showing. If the slot is missing or has
// nothing to compute, the failure is reported and the list is empty, which expectNear then rejects
// by its size.
std::vector<float> verticesOf(const Skeleton& skeleton, const char* slotName)
{
    std::vector<float> vertices;
    // The lookup is called on a non-const skeleton, hence the cast; nothing is changed through it
    // here.
    const Slot* slot = const_cast<Skeleton&>(skeleton).findSlot(slotName);
    EXPECT_TRUE(slot && skeleton.computeAttachmentVertices(*slot, vertices));
    return vertices;
}

// Element by element within a rounding step (bone matrices carry cos(90 degrees) of about 4e-8).
void expectNear(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // Fatal so that the loop below cannot index past the shorter list. It leaves only this helper,
    // and the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "at " << i;
}

} // namespace

TEST(AnimationDeform, MovesPlainWeightedAndInheritingLinkedMeshes)
{
    FakeTextureLoader textures;
    auto loaded = skeleton_test::readInline(kDeformSkeleton);
    ASSERT_TRUE(loaded.data) << loaded.error;
    EXPECT_EQ(loaded.error, "");
    Skeleton skeleton(*loaded.data);
    // Undeformed, the weighted vertex sits half way between the bones.
    expectNear(verticesOf(skeleton, "ws"), (std::vector<float>{5, 0}));
    const Animation& bend = *loaded.data->findAnimation("bend");
    EXPECT_FLOAT_EQ(bend.getDuration(), 1.0f);

    struct Case
    {
        const char* label;
        float time;
        float alpha;
        std::vector<float> weighted;
        std::vector<float> plain;
    };
    // Plain: offset 4 skips two vertices of two floats each, so (2, -2) moves only the third, from
    // (8, 8) to (10, 6). Half the time or half the alpha gives half of that, (9, 7).
    const std::vector<Case> cases = {
        // Weighted: each bone entry moves by its offset, (4, 0) and (4, 2), so the vertex by (4, 1).
        {"last key", 1.0f, 1.0f, {9, 1}, {0, 0, 8, 0, 10, 6}},
        {"half way", 0.5f, 1.0f, {7, 0.5f}, {0, 0, 8, 0, 9, 7}},
        {"last key at half alpha", 1.0f, 0.5f, {7, 0.5f}, {0, 0, 8, 0, 9, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Removes the deform of the case before, so that the half-alpha case mixes from the
        // undeformed mesh and not from an already bent one.
        skeleton.setSlotsToSetupPose();
        bend.apply(skeleton, c.time, false, c.alpha);
        expectNear(verticesOf(skeleton, "ws"), c.weighted);
        expectNear(verticesOf(skeleton, "ms"), c.plain);
        // The slot shows the linked mesh while the keys name its parent "m"; inheriting the deform
        // makes them apply all the same.
        expectNear(verticesOf(skeleton, "ls"), c.plain);
        // Keyed in the same way, but linked with deform off, so its vertices must stay where they
        // were.
        expectNear(verticesOf(skeleton, "ns"), (std::vector<float>{0, 0, 8, 0, 8, 8}));
    }
    // Showing another attachment drops the deform; the setup pose clears it too.
    bend.apply(skeleton, 1.0f, false, 1.0f);
    skeleton.setSlotsToSetupPose();
    expectNear(verticesOf(skeleton, "ms"), (std::vector<float>{0, 0, 8, 0, 8, 8}));
}

TEST(AnimationDrawOrder, KeysSwapSlotsAndAKeyWithoutOffsetsRestoresTheSetupOrder)
{
    FakeTextureLoader textures;
    auto loaded = skeleton_test::readInline(R"({"bones": [{"name": "b"}],
        "slots": [{"name": "s0", "bone": "b"}, {"name": "s1", "bone": "b"}, {"name": "s2", "bone": "b"}],
        "animations": {"swap": {"drawOrder": [
            {"time": 0, "offsets": [{"slot": "s0", "offset": 2}]},
            {"time": 1, "offsets": [{"slot": "s1", "offset": 1}, {"slot": "s2", "offset": -2}]},
            {"time": 2},
            {"time": 3, "offsets": [{"slot": "s0", "offset": 3}]}]}}})");
    // A key with an impossible offset does not make the whole read fail: the data is still there,
    // and the length below still includes that key at 3 s.
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton skeleton(*loaded.data);
    const Animation& swap = *loaded.data->findAnimation("swap");
    EXPECT_FLOAT_EQ(swap.getDuration(), 3.0f);
    struct Case
    {
        const char* label;
        float time;
        std::vector<std::string> order;
    };
    // Offsets count from the setup order, not from the key before. At 1 s, s1 moves from 1 to 2
    // and s2 from 2 to 0, and s0, which is not named, takes the free place 1. In the last key s0
    // would go to 3, but the places end at 2.
    const std::vector<Case> cases = {
        {"s0 moved to the back", 0.5f, {"s1", "s2", "s0"}},
        {"s1 and s2 trade places", 1.5f, {"s2", "s0", "s1"}},
        {"no offsets: setup order", 2.5f, {"s0", "s1", "s2"}},
        // Moved past the last slot: the key is refused and reads as the setup order.
        {"moved outside", 3.0f, {"s0", "s1", "s2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Nothing is reset between cases, as each key sets the whole order. Keys are stepped: 0.5
        // s still shows the key at 0.
        swap.apply(skeleton, c.time, false, 1.0f);
        std::vector<std::string> order;
        for (const Slot* slot : skeleton.getDrawOrder())
            order.push_back(slot->getData().name);
        EXPECT_EQ(order, c.order);
    }
}

TEST(AnimationTimelines, LengthCoversEveryTimelineAndEventsCarryEveryField)
{
    FakeTextureLoader textures;
    // Set up before the read, because the warning about the unknown timeline is logged while the
    // data is loaded.
    engine::test::LogCapture log;
    auto loaded = skeleton_test::readInline(R"({"bones": [{"name": "b"}],
        "slots": [{"name": "s", "bone": "b", "dark": "000000"}],
        "ik": [{"name": "k", "bones": ["b"], "target": "b"}],
        "events": {"step": {"int": 1, "float": 0.5, "string": "walk", "audio": "step.ogg", "volume": 0.8,
            "balance": -0.25}},
        "animations": {
            "shear": {"bones": {"b": {"shear": [{"time": 0.5, "x": 10, "y": 20}]}}},
            "tint": {"slots": {"s": {"twoColor": [{"time": 0, "light": "ff000080", "dark": "00ff00"},
                                                  {"time": 2, "light": "ffffffff", "dark": "0000ff"}]}}},
            "ik": {"ik": {"k": [{"time": 0.75, "mix": 0.25, "bendPositive": false}]}},
            "unread": {"bones": {"b": {"wobble": [{"time": 4}]}}},
            "sound": {"events": [{"time": 0.25, "name": "step"}, {"time": 0.5, "name": "step", "int": 2,
                "volume": 0.5, "balance": 1}]}}})");
    ASSERT_TRUE(loaded.data) << loaded.error;
    const SkeletonData& data = *loaded.data;
    // Black is a dark colour too: giving the field is what counts, not its value.
    EXPECT_TRUE(data.findSlot("s")->hasDarkColor);

    struct Length
    {
        const char* animation;
        float duration;
    };
    // The length is the time of the last key, even for a single key, for events alone, or for a
    // timeline kind that is not supported and only logged.
    for (const Length& c : {Length{"shear", 0.5f}, Length{"tint", 2.0f}, Length{"ik", 0.75f},
                            Length{"unread", 4.0f}, Length{"sound", 0.5f}})
    {
        SCOPED_TRACE(c.animation);
        EXPECT_FLOAT_EQ(data.findAnimation(c.animation)->getDuration(), c.duration);
    }
    EXPECT_EQ(log.count("wobble timeline not supported (unread)"), 1u);

    Skeleton skeleton(data);
    // 1 s lies past the only key at 0.5 s, so that key's values are held.
    data.findAnimation("shear")->apply(skeleton, 1.0f, false, 1.0f);
    EXPECT_FLOAT_EQ(skeleton.findBone("b")->getShearX(), 10.0f);
    EXPECT_FLOAT_EQ(skeleton.findBone("b")->getShearY(), 20.0f);

    // Half way between the keys at 0 and 2 s: light green goes from 0 to 1, dark green from 1 to 0
    // and dark blue from 0 to 1, so all three read 0.5. Alpha lies between 128/255 and 1, about
    // 0.751.
    data.findAnimation("tint")->apply(skeleton, 1.0f, false, 1.0f);
    const Slot& slot = *skeleton.findSlot("s");
    EXPECT_NEAR(slot.getColor().g, 0.5f, 1e-6f);
    EXPECT_NEAR(slot.getColor().a, (128.0f / 255.0f + 1.0f) / 2.0f, 1e-6f);
    EXPECT_NEAR(slot.getDarkColor().g, 0.5f, 1e-6f);
    EXPECT_NEAR(slot.getDarkColor().b, 0.5f, 1e-6f);

    data.findAnimation("ik")->apply(skeleton, 1.0f, false, 1.0f);
    EXPECT_FLOAT_EQ(skeleton.getIkConstraints()[0].getMix(), 0.25f);
    // The key's false for bendPositive becomes direction -1.
    EXPECT_EQ(skeleton.getIkConstraints()[0].getBendDirection(), -1);

    // This animation has only events, so its first timeline is the one that holds them.
    const std::vector<Event>& events = data.findAnimation("sound")->getTimelines()[0].events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(data.findEvent("step")->audioPath, "step.ogg");
    // The first key gives only a time and a name, so its values come from the event's definition.
    // The second overrides the int, volume and balance with its own.
    EXPECT_EQ(events[0].intValue, 1);
    EXPECT_FLOAT_EQ(events[0].floatValue, 0.5f);
    EXPECT_EQ(events[0].stringValue, "walk");
    EXPECT_FLOAT_EQ(events[0].volume, 0.8f);
    EXPECT_FLOAT_EQ(events[0].balance, -0.25f);
    EXPECT_EQ(events[1].intValue, 2);
    EXPECT_FLOAT_EQ(events[1].volume, 0.5f);
    EXPECT_FLOAT_EQ(events[1].balance, 1.0f);
}

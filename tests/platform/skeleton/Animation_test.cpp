#include "platform/skeleton/Animation.h"

#include "platform/skeleton/Skeleton.h"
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
    static constexpr float kSetupRotation = 45.0f;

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
        EXPECT_NEAR(angleFrom(skeleton.findBone("b")->getRotation(), kSetupRotation + c.halfWay), 0.0f, 1e-3);
        // The keys themselves are reached exactly.
        turn.apply(skeleton, 1.0f, false, 1.0f);
        EXPECT_NEAR(angleFrom(skeleton.findBone("b")->getRotation(), kSetupRotation + c.to), 0.0f, 1e-3);
    }
}

TEST_F(AnimationTest, WheelKeyedPastAFullTurnKeepsTurningForwards)
{
    auto data = readTurn(R"({"time": 0, "angle": 0}, {"time": 1, "angle": 120}, {"time": 2, "angle": 240},
                            {"time": 3, "angle": 360}, {"time": 4, "angle": 120})");
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    const Animation& turn = *data->findAnimation("turn");
    const Bone& wheel = *skeleton.findBone("b");
    float previous = kSetupRotation;
    for (int step = 1; step <= 16; ++step)
    {
        SCOPED_TRACE(step);
        turn.apply(skeleton, step * 0.25f, false, 1.0f);
        EXPECT_NEAR(angleFrom(wheel.getRotation(), previous), 30.0f, 1e-3);
        EXPECT_NEAR(angleFrom(wheel.getRotation(), kSetupRotation + step * 30.0f), 0.0f, 1e-3);
        previous = wheel.getRotation();
    }
}

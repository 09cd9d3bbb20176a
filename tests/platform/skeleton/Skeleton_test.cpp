/*
 * Poses skeletons and compares the outcome with fixed numbers: world transforms, attachment
 * vertices, hit tests, bounds and skin changes. Most tests share a fixture that loads the same
 * JSON and atlas afresh each time under a fake texture loader, while the last one reads its own
 * JSON. A changed bone or an applied animation reaches the world values and vertices through
 * updateWorldTransform, whereas a changed slot attachment shows at once. Vertices come back as one
 * flat list of x and y, which the hit tests pass on to BoundingBoxAttachment.
 */
#include "platform/skeleton/Skeleton.h"

#include "platform/skeleton/BoundingBoxAttachment.h"
#include "platform/skeleton/RegionAttachment.h"
#include "tests/platform/skeleton/SkeletonTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using skeleton_test::FakeTextureLoader;

namespace
{

// Members are built in declaration order and destroyed in reverse. The texture loader must be in
// place before the atlas loads, and the skeleton must go before the data it was built from.
class SkeletonTest : public ::testing::Test
{
protected:
    // The load is checked here and not in a constructor because ASSERT macros need a function that
    // returns void. A fatal failure here also keeps the test body from running with an empty
    // m_skeleton.
    void SetUp() override
    {
        ASSERT_TRUE(m_loaded.data) << m_loaded.error;
        m_skeleton = std::make_unique<Skeleton>(*m_loaded.data);
    }

    // Gives "-" for a slot that shows nothing. The slot pointer is used unchecked, so pass only
    // names the fixture has. Pictures of two skins can share a name, which is why the skin test
    // also compares paths.
    std::string attachmentOf(const std::string& slot)
    {
        const Attachment* attachment = m_skeleton->findSlot(slot)->getAttachment();
        return attachment ? attachment->getName() : "-";
    }

    FakeTextureLoader m_textures;
    skeleton_test::LoadedSkeleton m_loaded = skeleton_test::loadFixture();
    std::unique_ptr<Skeleton> m_skeleton;
};

// The size check guards the indexing below, but it leaves only this helper, so the calling test
// carries on after a mismatch. The traced index counts floats: 5 is the y of the third vertex.
void expectVertices(const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i], expected[i], 1e-4);
    }
}

} // namespace

TEST_F(SkeletonTest, WorldTransformsFollowParents)
{
    // No update has run in this test yet, so the constructor itself has to leave the world
    // transforms computed.
    Bone* arm = m_skeleton->findBone("arm");
    ASSERT_TRUE(arm);
    EXPECT_EQ(m_skeleton->getRootBone()->getData().name, "root");
    EXPECT_NEAR(arm->getWorldX(), 20.0f, 1e-5);
    EXPECT_NEAR(arm->getWorldY(), 10.0f, 1e-5);
    EXPECT_NEAR(arm->getWorldRotationX(), 90.0f, 1e-4);
    EXPECT_NEAR(arm->getWorldScaleX(), 1.0f, 1e-5);
    // The arm is turned 90 degrees, so one unit along its own x axis goes up in the world: (20,
    // 10) becomes (20, 11).
    Vec2 point = arm->localToWorld(Vec2(1.0f, 0.0f));
    EXPECT_NEAR(point.x, 20.0f, 1e-5);
    EXPECT_NEAR(point.y, 11.0f, 1e-5);

    // The body lies at (0, 10) with the arm 20 along its x axis. Scaling by 2 makes that 40, and
    // the turn of -90 points it down, so the arm lands at 10 - 40 = -30.
    m_skeleton->findBone("body")->setScale(2.0f, 3.0f);
    m_skeleton->findBone("body")->setRotation(-90.0f);
    // Setters change only the local pose; the arm's world values below would still be the old ones
    // without this call.
    m_skeleton->updateWorldTransform();
    EXPECT_NEAR(arm->getWorldX(), 0.0f, 1e-4);
    EXPECT_NEAR(arm->getWorldY(), -30.0f, 1e-4);
    EXPECT_NEAR(arm->getWorldRotationX(), 0.0f, 1e-4);
    // The scales arrive swapped because the arm's own 90 degree turn lays its x axis along the
    // body's y axis, which is scaled by 3.
    EXPECT_NEAR(arm->getWorldScaleX(), 3.0f, 1e-4);
    EXPECT_NEAR(arm->getWorldScaleY(), 2.0f, 1e-4);

    m_skeleton->setBonesToSetupPose();
    m_skeleton->updateWorldTransform();
    EXPECT_NEAR(arm->getWorldX(), 20.0f, 1e-5);
}

TEST_F(SkeletonTest, AttachmentVerticesOfEveryKind)
{
    // One vector serves every call, so each call has to replace its contents and size: 8 floats
    // for the tail, then 6 for the three vertices of wtail.
    std::vector<float> vertices;
    // Trimmed region (16 x 8 of 16 x 16, 4 up) placed 8 along a bone turned 90 degrees at (20, 10).
    ASSERT_TRUE(m_skeleton->computeAttachmentVertices(*m_skeleton->findSlot("arm"), vertices));
    expectVertices(vertices, {24, 10, 24, 26, 16, 26, 16, 10});
    ASSERT_TRUE(m_skeleton->computeAttachmentVertices(*m_skeleton->findSlot("tail"), vertices));
    expectVertices(vertices, {-28, -8, -12, -8, -12, 8, -28, 8});
    ASSERT_TRUE(m_skeleton->computeAttachmentVertices(*m_skeleton->findSlot("wtail"), vertices));
    expectVertices(vertices, {0, 10, 0, 5, -20, 10});
    ASSERT_TRUE(m_skeleton->computeAttachmentVertices(*m_skeleton->findSlot("click"), vertices));
    expectVertices(vertices, {-10, 0, 10, 0, 10, 20, -10, 20});
    // The hat has no attachment until a skin is set. The call must then also empty the vector,
    // which still holds the click box.
    EXPECT_FALSE(m_skeleton->computeAttachmentVertices(*m_skeleton->findSlot("hat"), vertices));
    EXPECT_TRUE(vertices.empty());
}

TEST_F(SkeletonTest, BoundingBoxPolygonHitAndMiss)
{
    std::vector<float> polygon;
    m_skeleton->findBone("body")->setRotation(45.0f);
    m_skeleton->updateWorldTransform();
    ASSERT_TRUE(m_skeleton->computeAttachmentVertices(*m_skeleton->findSlot("click"), polygon));
    // Counts floats, not corners: the four corners give 8.
    const int count = static_cast<int>(polygon.size());
    struct Case
    {
        const char* label;
        Vec2 point;
        bool isInside;
    };
    // The 20 x 20 box turns about its centre (0, 10), so its corners reach 14.14 from there along
    // the axes. (0, 23) is 13 up and inside; (9, 19) was inside before the turn but now fails, as
    // 9 + 9 exceeds 14.14.
    const Case cases[] = {
        {"centre", {0, 10}, true},
        {"inside a turned corner", {0, 23}, true},
        {"outside the unturned corner", {9, 19}, false},
        {"far away", {100, 100}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(BoundingBoxAttachment::containsPoint(polygon.data(), count, c.point), c.isInside);
    }
}

TEST_F(SkeletonTest, BoundsCoverRegionsAndMeshesAndMirrorWithTheNode)
{
    // The tail gives the left and bottom edges, -28 and -8, and the arm the right and top ones, 24
    // and 26, hence 52 x 34.
    const Rect bounds = m_skeleton->getBounds();
    EXPECT_NEAR(bounds.getMinX(), -28.0f, 1e-4);
    EXPECT_NEAR(bounds.getMinY(), -8.0f, 1e-4);
    EXPECT_NEAR(bounds.size.width, 52.0f, 1e-4);
    EXPECT_NEAR(bounds.size.height, 34.0f, 1e-4);

    struct Case
    {
        const char* label;
        float scaleX, scaleY;
        Rect expected;
    };
    // A negative scale swaps the edges, so the origin must come from the opposite side: mirrored,
    // the right edge 24 gives 100 - 24 = 76. Halved and flipped, the top edge 26 gives 50 - 13 =
    // 37.
    const Case cases[] = {
        {"plain", 1, 1, Rect(72, 42, 52, 34)},
        {"mirrored", -1, 1, Rect(76, 42, 52, 34)},
        {"flipped and halved", 0.5f, -0.5f, Rect(86, 37, 26, 17)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const Rect box = Skeleton::boundsInParent(bounds, Vec2(100, 50), c.scaleX, c.scaleY);
        EXPECT_NEAR(box.origin.x, c.expected.origin.x, 1e-4);
        EXPECT_NEAR(box.origin.y, c.expected.origin.y, 1e-4);
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-4);
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-4);
    }
    for (Slot& slot : m_skeleton->getSlots())
        slot.setAttachment(nullptr);
    // With no attachment to measure, the result is the zero rectangle, not one left at its
    // starting extremes.
    EXPECT_EQ(m_skeleton->getBounds(), Rect::ZERO);
}

TEST_F(SkeletonTest, SetSkinSwapsOnlyWhatTheOldSkinShows)
{
    // Without a skin, setup attachments come from the new skin where it has them.
    EXPECT_EQ(attachmentOf("hat"), "-");
    ASSERT_TRUE(m_skeleton->setSkin("front"));
    EXPECT_EQ(static_cast<const RegionAttachment*>(m_skeleton->findSlot("hat")->getAttachment())->getPath(), "hat_red");
    EXPECT_EQ(attachmentOf("cape"), "cape");
    // Hides the cape so that the next skin change meets a slot showing nothing, though the new
    // skin has a cape too.
    ASSERT_TRUE(m_skeleton->setAttachment("cape", ""));

    ASSERT_TRUE(m_skeleton->setSkin("back"));
    EXPECT_EQ(static_cast<const RegionAttachment*>(m_skeleton->findSlot("hat")->getAttachment())->getPath(), "hat_blue");
    // Hidden before: stays hidden. The eye shows the default skin's picture, not the old skin's: it stays.
    EXPECT_EQ(attachmentOf("cape"), "-");
    const Attachment* eye = m_skeleton->findSlot("eye")->getAttachment();
    EXPECT_EQ(eye, m_loaded.data->getDefaultSkin()->getAttachment(m_loaded.data->findSlotIndex("eye"), "eye_open"));
    // Names resolve through the skin first, then the default skin.
    ASSERT_TRUE(m_skeleton->setAttachment("cape", "cape"));
    EXPECT_EQ(static_cast<const RegionAttachment*>(m_skeleton->findSlot("cape")->getAttachment())->getPath(), "cape_blue");
    ASSERT_TRUE(m_skeleton->setAttachment("eye", "eye_open"));
    // Same name, different object: asked for by name, eye_open now comes from the back skin, where
    // the skin change had left the default skin's one in place.
    EXPECT_NE(m_skeleton->findSlot("eye")->getAttachment(), eye);
    ASSERT_TRUE(m_skeleton->setAttachment("eye", "eye_closed"));
    EXPECT_EQ(m_skeleton->getSkin()->getName(), "back");

    // A failed call must leave the state as it was: the skin stays "back" and, below, the eye
    // stays closed.
    EXPECT_FALSE(m_skeleton->setSkin("nope"));
    EXPECT_EQ(m_skeleton->getSkin()->getName(), "back");
    EXPECT_FALSE(m_skeleton->setAttachment("eye", "nope"));
    EXPECT_EQ(attachmentOf("eye"), "eye_closed");
    EXPECT_FALSE(m_skeleton->setAttachment("nope", "eye_open"));
}

TEST_F(SkeletonTest, SlotsToSetupPoseRestoreColourAndAttachment)
{
    Slot& body = *m_skeleton->findSlot("body");
    body.setColor(Color4F(0, 0, 0, 0));
    body.setAttachment(nullptr);
    m_skeleton->setSlotsToSetupPose();
    EXPECT_EQ(body.getColor(), Color4F(1, 1, 1, 1));
    EXPECT_EQ(attachmentOf("body"), "body");
}

// Hit boxes and bounds follow the pose the constraints and deform keys give, not the setup pose.
TEST(Skeleton, BoundsAndHitBoxesFollowConstraintsAndDeform)
{
    skeleton_test::FakeTextureLoader textures;
    // Both slots hang on "holder", which starts at the origin and is carried to "goal" by the
    // constraint. The rotate, scale and shear mixes are 0, so only its position changes.
    auto loaded = skeleton_test::readInline(R"({"bones": [{"name": "root"}, {"name": "holder", "parent": "root"},
        {"name": "goal", "parent": "root", "x": 100}],
        "slots": [{"name": "hit", "bone": "holder", "attachment": "box"}, {"name": "pic", "bone": "holder", "attachment": "r"}],
        "transform": [{"name": "t", "bones": ["holder"], "target": "goal", "rotateMix": 0, "scaleMix": 0, "shearMix": 0}],
        "skins": {"default": {"hit": {"box": {"type": "boundingbox", "vertexCount": 4,
                "vertices": [-5, -5, 5, -5, 5, 5, -5, 5]}},
            "pic": {"r": {"width": 10, "height": 10}}}},
        "animations": {"grow": {"deform": {"default": {"hit": {"box": [{"time": 0,
            "vertices": [-15, -15, 15, -15, 15, 15, -15, 15]}]}}}}}})");
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton skeleton(*loaded.data);
    skeleton.updateWorldTransform();
    std::vector<float> polygon;
    ASSERT_TRUE(skeleton.computeAttachmentVertices(*skeleton.findSlot("hit"), polygon));
    const int count = static_cast<int>(polygon.size());
    // The constraint moved the box to the goal at x 100.
    EXPECT_TRUE(BoundingBoxAttachment::containsPoint(polygon.data(), count, Vec2(100, 0)));
    EXPECT_FALSE(BoundingBoxAttachment::containsPoint(polygon.data(), count, Vec2(0, 0)));
    EXPECT_FLOAT_EQ(skeleton.getBounds().getMidX(), 100.0f);
    // The deform key's offsets widen it to 40 x 40.
    loaded.data->findAnimation("grow")->apply(skeleton, 0.0f, false, 1.0f);
    skeleton.updateWorldTransform();
    ASSERT_TRUE(skeleton.computeAttachmentVertices(*skeleton.findSlot("hit"), polygon));
    // Offsets of 15 on corners 5 from the centre put the edges at 20, so the box spans x 80 to
    // 120: 118 is inside and 122 outside. The earlier count still holds, as a deform moves
    // vertices without adding any.
    EXPECT_TRUE(BoundingBoxAttachment::containsPoint(polygon.data(), count, Vec2(118, 18)));
    EXPECT_FALSE(BoundingBoxAttachment::containsPoint(polygon.data(), count, Vec2(122, 0)));
}

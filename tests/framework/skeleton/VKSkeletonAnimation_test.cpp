/*
 * Runs VKSkeletonAnimation against a small skeleton fixture and checks what it answers, moves and
 * draws. The first group puts nodes into a running scene, advances it in frames of 1/60 s with
 * engine.step and reads poses, opacities, tracks and reference counts, so expected values are
 * frame counts turned into seconds. The second group builds its own narrow atlas page, writes
 * pictures into it through a node and reads the drawn pixels back. The skeleton data and textures
 * sit in singleton caches shared by the whole process, which is why the first group empties them
 * after each test. Many tests walk a table of cases whose label is put on the trace, so a failure
 * names its case.
 */
#include "framework/skeleton/VKSkeletonAnimation.h"

#include "framework/skeleton/VKSkeletonData.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "platform/events/Touch.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Scene.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/Bone.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AtlasTextures.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/Slot.h"
#include "platform/skeleton/SlotPicture.h"
#include "platform/testing/TestEngine.h"
#include "tests/platform/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace
{

// The runtime's fixture: bones root, body (0, 10) and arm (20, 0 on body, turned 90 degrees); "walk" turns
// the body from 0 to 90 degrees over exactly 1 s, "jump" lasts 0.5 s, "idle" 1 s.
const std::string kFixture = std::string(VELLI_TEST_DATA) + "/platform/skeleton/data/fixture";
// Both names are built from kFixture and must stay below it: namespace-scope objects in one file
// are initialised in the order they are written. Nodes made from the bare kFixture path report
// these two full names.
const std::string kFixtureJson = kFixture + ".json";
const std::string kFixtureAtlas = kFixture + ".atlas";
// Used together with the fixture's atlas, for regions whose width or scale is 0.
const std::string kFlatJson = std::string(VELLI_TEST_DATA) + "/framework/data/vkskeleton_flat.json";

::testing::AssertionResult vecNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-3f)
{
    // The axes are judged one by one rather than by distance, and a difference of exactly the
    // tolerance still passes.
    if (std::fabs(actual.x - expected.x) > tolerance || std::fabs(actual.y - expected.y) > tolerance)
    {
        return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") expected (" << expected.x
                                             << ", " << expected.y << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult rectNear(const Rect& actual, const Rect& expected)
{
    ::testing::AssertionResult origin = vecNear(actual.origin, expected.origin);
    // The origin is reported first and alone, so a failure message about a size means that the
    // origin was right.
    if (!origin)
        return origin;
    // The size is passed as a point to reuse the tolerance and the message of vecNear; x stands
    // for the width and y for the height.
    return vecNear(Vec2(actual.size.width, actual.size.height), Vec2(expected.size.width, expected.size.height));
}

// googletest builds a new object of this class for each test, so engine and scene start fresh,
// while the caches do not and have to be emptied by hand.
class VKSkeletonAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = engine::Scene::create();
        engine.runScene(scene);
    }
    void TearDown() override
    {
        // Entries left here would be found by the next test under the same file name and upset its
        // reference counts. This runs before the engine member is destroyed.
        VKSkeletonDataCache::getInstance()->removeAllSkeletonData();
        engine::TextureCache::getInstance()->removeAllTextures();
    }

    // Answers null when the files cannot be loaded, so callers assert on the result before using
    // it. The scene becomes the parent and keeps the node alive over later steps; a node without a
    // parent goes with the autorelease pool unless it is retained.
    VKSkeletonAnimation* addFixture(const Vec2& position = Vec2::ZERO)
    {
        VKSkeletonAnimation* node = VKSkeletonAnimation::createWithFile(kFixture.c_str());
        if (!node)
            return nullptr;
        node->setPosition(position);
        scene->addChild(node);
        return node;
    }

    // Leaves only the body region showing: (-8, 2) to (8, 18) in node space.
    static void showBodyOnly(VKSkeletonAnimation* node)
    {
        for (engine::Slot& slot : node->getSkeleton().getSlots())
        {
            // Slots are emptied rather than removed, so bones and slot order stay as they were.
            // What remains is the 16 x 16 body region centred on the body bone at (0, 10), which
            // gives the box above.
            if (slot.getData().name != "body")
                slot.setAttachment(nullptr);
        }
    }

    // A member and not a local of SetUp, because it has to outlive TearDown, where the caches are
    // still in use.
    engine::TestEngine engine;
    engine::Scene* scene = nullptr;
};

// Sharing is proved by comparing the addresses of the skeleton data, not its contents, since two
// separate loads of one file would hold equal contents.
TEST_F(VKSkeletonAnimationTest, NodesOfOneFileShareTheCachedData)
{
    VKSkeletonAnimation* first = addFixture();
    VKSkeletonAnimation* second = addFixture();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(&first->getSkeletonData(), &second->getSkeletonData());
    EXPECT_FALSE(first->isOwnsSkeletonData());
    EXPECT_EQ(first->getSkeletonDataFile(), kFixtureJson);
    EXPECT_EQ(first->getAtlasFile(), kFixtureAtlas);
    EXPECT_EQ(VKBase::nodeVKInstanceType(first), VKBase::kInstanceSkeleton);
    EXPECT_TRUE(first->isCascadeOpacityEnabled());
    VKSkeletonData* entry = VKSkeletonDataCache::getInstance()->getSkeletonData(kFixtureJson);
    ASSERT_NE(entry, nullptr);
    // The count is read after a step, so references that were waiting in the autorelease pool do
    // not blur it.
    engine.step();
    // The cache's reference and one per node.
    EXPECT_EQ(entry->getReferenceCount(), 3);

    // Giving both file names loads a private copy past the cache, even though the same file is
    // already cached.
    VKSkeletonAnimation* own = VKSkeletonAnimation::create(kFixtureJson.c_str(), kFixtureAtlas.c_str(), 1);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isOwnsSkeletonData());
    EXPECT_NE(&own->getSkeletonData(), &first->getSkeletonData());
    // Reads the JSON for itself but borrows the entry's atlas, so it owns its skeleton data and
    // still depends on the entry staying alive.
    VKSkeletonAnimation* onAtlas = VKSkeletonAnimation::createWithFile(kFixtureJson.c_str(), entry->getAtlas(), 1);
    ASSERT_NE(onAtlas, nullptr);
    EXPECT_TRUE(onAtlas->isOwnsSkeletonData());

    // The log is cleared first so that the count below covers the failing call alone.
    engine.clearLog();
    EXPECT_EQ(VKSkeletonAnimation::createWithFile((kFixture + "_none").c_str()), nullptr);
    EXPECT_EQ(engine.countLogLines("create spine atlas failed"), 1);
    // The cast picks the overload: createWithData also takes a plain engine::SkeletonData pointer,
    // and a bare nullptr would fit both.
    EXPECT_EQ(VKSkeletonAnimation::createWithData(static_cast<VKSkeletonData*>(nullptr)), nullptr);
    EXPECT_EQ(VKSkeletonAnimation::createWithFile(nullptr), nullptr);
    // The node on the entry's atlas goes while the entry is still held.
    engine.step();
}

// Reverse play is a jump to just before the end followed by a time scale of -1. The walk turns 90
// degrees in 1 s, so time 0.99 stands at 89.1 degrees; the looping time 9999.99 is also 0.99 into
// its pass and gives the same angle.
TEST_F(VKSkeletonAnimationTest, ReversePlayStandsJustBeforeTheEndAndRunsBackwards)
{
    struct Case
    {
        const char* label;
        bool loop;
        float time;
        int completes;
    };
    const Case cases[] = {
        {"once", false, 0.99f, 0},
        // One pass of the jump fires one completion however many loops it covers.
        {"looping", true, 9999.99f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKSkeletonAnimation* node = addFixture();
        ASSERT_NE(node, nullptr);
        int completes = 0;
        // The listener holds a reference to a local of this loop pass, so the node must not
        // outlive the pass while it can still fire.
        node->setCompleteListener([&completes](int, int) { ++completes; });
        // Started before the jump on purpose: a jump that went through the node's normal update
        // would carry this 1 s fade forward as well.
        node->slotFadeOut("body", 1.0f);
        engine::TrackEntry* entry = node->playAnimationReverse("walk", c.loop);
        ASSERT_NE(entry, nullptr);
        // The tolerance is wider than for the other times because floats near 10000 lie about
        // 0.001 apart, so 9999.99 cannot be held exactly.
        EXPECT_NEAR(entry->getTime(), c.time, 2e-3);
        EXPECT_NEAR(node->findBone("body")->getRotation(), 89.1f, 0.2f);
        EXPECT_EQ(node->getTimeScale(), -1.0f);
        // The jump is not a frame: the fade has not moved.
        EXPECT_EQ(node->getSlotOpacity("body"), 255);
        EXPECT_EQ(completes, c.completes);

        // 30 frames are 0.5 s, which at 90 degrees a second takes 45 degrees off the starting
        // angle.
        engine.step(30);
        EXPECT_NEAR(node->findBone("body")->getRotation(), 89.1f - 45.0f, 0.2f);
        // Running back past the start fires nothing.
        engine.step(60);
        // By now 1.5 s have run backwards, from 0.99 to below 0 in the first case and over a loop
        // border in the second, and the count is still that of the jump.
        EXPECT_EQ(completes, c.completes);

        engine::TrackEntry* idle = node->playAnimation("idle", true, 0);
        ASSERT_NE(idle, nullptr);
        // Reverse play changed the time scale of the whole node, so a normal start has to put it
        // back to 1; otherwise idle would run backwards too.
        EXPECT_EQ(node->getTimeScale(), 1.0f);
        engine.step(6);
        // Six frames at normal speed make 0.1 s.
        EXPECT_NEAR(idle->getTime(), 0.1f, 1e-3);
        // Its listener counts into this case only.
        node->removeFromParent();
    }
}

// A fade moves the opacity during frame updates, not when it is asked for. Calls made in one start
// function therefore meet with no frame between them, unless the function steps the engine itself.
TEST_F(VKSkeletonAnimationTest, SlotFadesStepWithTheFrames)
{
    struct Case
    {
        const char* label;
        // Sets up the fades of the case; the frames below are stepped afterwards, on top of those
        // it steps itself.
        std::function<void(VKSkeletonAnimation*)> start;
        int frames;
        int opacity;
        int tolerance;
    };
    const Case cases[] = {
        {"a fade out at 0 adds nothing",
         [](VKSkeletonAnimation* n) {
             // At 0 a fade out has nowhere to go and must not be stored. One that was kept would
             // still run for 0.5 s and move the opacity away from the 100 set right after it.
             n->setSlotOpacity("body", 0);
             n->slotFadeOut("body", 0.5f);
             n->setSlotOpacity("body", 100);
         },
         30, 100, 0},
        {"half way to 128", [](VKSkeletonAnimation* n) { n->slotFadeTo("body", 0.5f, 128); }, 15, 191, 2},
        {"stops at 128", [](VKSkeletonAnimation* n) { n->slotFadeTo("body", 0.5f, 128); }, 45, 128, 0},
        {"a second fade replaces the first",
         [](VKSkeletonAnimation* n) {
             // Left running, this first fade would reach 0 after the 60 frames, so ending on
             // exactly 200 shows that it is gone and not merely overlaid.
             n->slotFadeOut("body", 1.0f);
             n->slotFadeTo("body", 0.5f, 200);
         },
         60, 200, 0},
        {"a fade in during a fade out at 255 cancels it",
         [](VKSkeletonAnimation* n) {
             // No frame passes between the two calls, so the opacity is still 255 when the fade in
             // arrives. It has nothing to raise, yet it must drop the pending fade out, which
             // would otherwise end at 0.
             n->slotFadeOut("body", 0.5f);
             n->slotFadeIn("body", 0.5f);
         },
         60, 255, 0},
        {"a duration of 0 does nothing", [](VKSkeletonAnimation* n) { n->slotFadeTo("body", 0.0f, 0); }, 30, 255, 0},
        {"a stopped fade stays where it is",
         [this](VKSkeletonAnimation* n) {
             n->slotFadeOut("body", 1.0f);
             // Half of the 1 s fade takes 255 down to about 127. The 30 frames that follow the
             // stop would bring a live fade to 0.
             engine.step(30);
             n->stopSlotFadeTo("body");
         },
         30, 127, 2},
        {"clearing removes every fade",
         [](VKSkeletonAnimation* n) {
             n->slotFadeOut("body", 1.0f);
             // Two slots fade here so that a clear which drops just one of them is caught by the
             // body check or by the arm check below.
             n->slotFadeOut("arm", 1.0f);
             n->clearSlotFadeTo();
         },
         30, 255, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Each case gets its own node. Those of earlier cases stay in the scene and go on
        // updating, which does no harm because opacities belong to the node.
        VKSkeletonAnimation* node = addFixture();
        ASSERT_NE(node, nullptr);
        c.start(node);
        engine.step(c.frames);
        // Half way from 255 to 128 is 191.5, and the step sums are rounded, hence a tolerance of 2
        // for values caught in mid fade. Finished fades must hit their target exactly.
        EXPECT_NEAR(node->getSlotOpacity("body"), c.opacity, c.tolerance);
        // The arm is never the lone target of a fade, so any change here means that a fade spilled
        // over or outlived its clear.
        EXPECT_EQ(node->getSlotOpacity("arm"), 255);
    }
}

// A bound node is placed on each update: the point in skeleton space goes through the skeleton's
// transform to the world and back through the inverse of the node's own parent. The skeleton at
// (100, 100) with scale 1.5 and a moved, turned and doubled parent make a skipped transform show
// up in the numbers.
TEST_F(VKSkeletonAnimationTest, BoundNodesFollowBonesThroughTheirAncestors)
{
    VKSkeletonAnimation* skeleton = addFixture(Vec2(100, 100));
    ASSERT_NE(skeleton, nullptr);
    skeleton->setScale(1.5f);
    engine::Node* turned = engine::Node::create();
    turned->setPosition(10, 20);
    turned->setRotation(30);
    turned->setScale(2);
    scene->addChild(turned);
    engine::Node* bound = engine::Node::create();
    turned->addChild(bound);
    engine::Node* loose = engine::Node::create();
    // Without a parent nothing else would hold this node over the next step, so the test keeps a
    // reference until the scene takes it.
    loose->retain();
    engine::Node* onRegion = engine::Node::create();
    scene->addChild(onRegion);
    engine::Node* onNamed = engine::Node::create();
    scene->addChild(onNamed);

    // The arm bone's origin is (20, 10) in skeleton space and it points up (90 degrees counter-clockwise).
    EXPECT_TRUE(skeleton->bindNodeToBone(bound, "arm", Vec2::ZERO, true, 5, true, 1));
    // The offset counts along the skeleton's axes, not along the bone, which points up. The target
    // is thus (21, 10), where an offset along the bone would give (20, 11).
    EXPECT_TRUE(skeleton->bindNodeToBone(loose, "arm", Vec2(1, 0), false, 0, false, 1));
    // The arm region sits 8 along the bone: (20, 18).
    EXPECT_TRUE(skeleton->bindNodeToSlotAttachment(onRegion, "arm", true, false, Vec2::ZERO, 0, 1));
    // eye_closed sits 4 above the body bone: (0, 14).
    EXPECT_TRUE(skeleton->bindNodeToSlotAttachment(onNamed, "eye", "eye_closed", false, false, Vec2(2, 0), 0, 1));
    // A refused bind leaves an earlier binding alone: loose is placed by its first binding further
    // down, and so is onNamed after the refusal below.
    EXPECT_FALSE(skeleton->bindNodeToBone(loose, "nope", Vec2::ZERO, false, 0, false, 1));
    EXPECT_FALSE(skeleton->bindNodeToBone(nullptr, "arm", Vec2::ZERO, false, 0, false, 1));
    // The tail slot shows a mesh, which has no placement of its own as a region has.
    EXPECT_FALSE(skeleton->bindNodeToSlotAttachment(onNamed, "tail", false, false, Vec2::ZERO, 0, 1));
    engine.step();

    // The position is stored in the space of the turned parent, so it is taken to the world before
    // comparing: (20, 10) times 1.5 plus (100, 100) gives (130, 115).
    EXPECT_TRUE(vecNear(turned->convertToWorldSpace(bound->getPosition()), Vec2(130, 115)));
    // -90 from the bone, +5 added, -30 for the turned parent.
    EXPECT_NEAR(bound->getRotation(), -115.0f, 1e-3);
    // The skeleton's 1.5 divided by the parent's 2, so that the node appears at the skeleton's
    // scale.
    EXPECT_NEAR(bound->getScaleX(), 0.75f, 1e-4);
    EXPECT_NEAR(bound->getScaleY(), 0.75f, 1e-4);
    EXPECT_TRUE(vecNear(onRegion->getPosition(), Vec2(130, 127)));
    EXPECT_NEAR(onRegion->getRotation(), -90.0f, 1e-3);
    // The slot point (0, 14) plus the offset (2, 0) is (2, 14); scaled by 1.5 it is (3, 21) from
    // the skeleton's position.
    EXPECT_TRUE(vecNear(onNamed->getPosition(), Vec2(103, 121)));
    // Skipped while it has no parent.
    EXPECT_EQ(loose->getPosition(), Vec2::ZERO);
    // The scene must take its reference before the test gives up its own, or the node would be
    // destroyed in between.
    scene->addChild(loose);
    loose->release();
    engine.step();
    // From (21, 10) in skeleton space: 31.5 and 15 added to (100, 100). The binding made before
    // the node had a parent was kept and takes effect now.
    EXPECT_TRUE(vecNear(loose->getPosition(), Vec2(131.5f, 115)));

    skeleton->removeBindNode(bound);
    // Moved away by hand first, so that a binding still in force would be seen pulling the node
    // back to the arm.
    bound->setPosition(0, 0);
    engine.step();
    EXPECT_EQ(bound->getPosition(), Vec2::ZERO);
    // A bound node that goes away drops its binding.
    onRegion->removeFromParent();
    engine.step();
    // The update has to get past the vanished node and still place the ones that remain.
    EXPECT_TRUE(vecNear(loose->getPosition(), Vec2(131.5f, 115)));
}

// The anchor is the point of the region that lies on its bone, as a share of the size: 0.5 minus
// offset over size. For the arm that is 0.5 - 8/16 = 0 along x, and for the eye 0.5 - 4/8 = 0
// along y.
TEST_F(VKSkeletonAnimationTest, SlotAnchorAndInfoOfRegionsOnly)
{
    VKSkeletonAnimation* node = addFixture(Vec2(100, 50));
    // This node is never given a parent; it stays valid because the test does not step the engine.
    VKSkeletonAnimation* flat = VKSkeletonAnimation::create(kFlatJson.c_str(), kFixtureAtlas.c_str(), 1);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(flat, nullptr);
    struct Case
    {
        const char* label;
        VKSkeletonAnimation* node;
        const char* slot;
        bool isRegion;
        Vec2 anchor;
    };
    const Case cases[] = {
        // "arm" is 16 x 16 and placed 8 along its bone; "eye" 8 x 8 and placed 4 above.
        {"region off along x", node, "arm", true, Vec2(0, 0.5f)},
        {"region off along y", node, "eye", true, Vec2(0.5f, 0)},
        {"mesh", node, "tail", false, Vec2::ZERO},
        {"bounding box", node, "click", false, Vec2::ZERO},
        {"slot showing nothing", node, "hat", false, Vec2::ZERO},
        {"missing slot", node, "nope", false, Vec2::ZERO},
        {"zero width", flat, "flat", false, Vec2::ZERO},
        {"zero scale", flat, "squashed", false, Vec2::ZERO},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(vecNear(c.node->getSlotAnchorPoint(c.slot), c.anchor));
        // Values that no region would give. They must come back untouched when the answer is
        // false, so callers can keep their own defaults.
        Vec2 anchor(-1, -1);
        Vec2 position(-1, -1);
        Size size(-1, -1);
        float rotation = -1;
        EXPECT_EQ(c.node->getSlotInfo(c.slot, anchor, position, size, rotation), c.isRegion);
        if (!c.isRegion)
        {
            EXPECT_EQ(anchor, Vec2(-1, -1));
            EXPECT_EQ(position, Vec2(-1, -1));
            EXPECT_EQ(size, Size(-1, -1));
            EXPECT_EQ(rotation, -1);
        }
    }
    Vec2 anchor;
    Vec2 position;
    Size size;
    float rotation = 0;
    ASSERT_TRUE(node->getSlotInfo("arm", anchor, position, size, rotation));
    // The bone's origin (20, 10) moved by the node's (100, 50), and not the centre of the region,
    // which lies 8 further along the bone.
    EXPECT_TRUE(vecNear(position, Vec2(120, 60)));
    EXPECT_EQ(size, Size(16, 16));
    // Counter-clockwise as the skeleton counts, so the sign is the opposite of a node's rotation,
    // where the same arm gives -90.
    EXPECT_NEAR(rotation, 90.0f, 1e-4);
    EXPECT_TRUE(vecNear(node->getSlotPosition("arm"), Vec2(20, 10)));
    EXPECT_TRUE(vecNear(node->getBoneWorldPosition("arm"), Vec2(120, 60)));
    // This too is the place of the bone that carries the slot, the body at (0, 10); the 4 by which
    // the eye region is raised is not in it.
    EXPECT_TRUE(vecNear(node->getSlotWorldPosition("eye"), Vec2(100, 60)));
}

// Unknown names and tracks outside the used range must give a harmless answer instead of failing,
// since the names come from callers and data files.
TEST_F(VKSkeletonAnimationTest, MissingNamesAnswerDefaults)
{
    VKSkeletonAnimation* node = addFixture(Vec2(100, 50));
    ASSERT_NE(node, nullptr);
    node->setSlotOpacity("nope", 3);
    node->slotFadeOut("nope", 1.0f);
    node->stopSlotFadeTo("nope");
    // The 3 set above was dropped and not remembered for the name, so the answer is still the
    // default of full opacity.
    EXPECT_EQ(node->getSlotOpacity("nope"), 255);
    EXPECT_EQ(node->getPlayingAnimationName(0), "");
    EXPECT_EQ(node->getAnimationName(1), "");
    EXPECT_FALSE(node->isAnimationLoop(99));
    EXPECT_FALSE(node->isAnimationLoop(-1));
    // A track with nothing on it counts as completed, so code that waits for the end of an
    // animation does not wait forever.
    EXPECT_TRUE(node->isSkeletonAniCompleted(5));
    EXPECT_EQ(node->getAnimation("nope"), nullptr);
    EXPECT_EQ(node->getEvent("nope"), nullptr);
    // -1 is the answer for not found; 0 could not serve, as an event may sit at the very start.
    EXPECT_EQ(node->getAnimationEventTime("nope", "throw", nullptr, -1), -1.0f);
    EXPECT_EQ(node->playAnimation("nope", true, 0), nullptr);
    EXPECT_EQ(node->playAnimationReverse("nope", false), nullptr);
    EXPECT_EQ(node->getBonePosition("nope"), Vec2::ZERO);
    EXPECT_EQ(node->getBoneWorldPosition("nope"), Vec2::ZERO);
    EXPECT_EQ(node->getSlotPosition("nope"), Vec2::ZERO);
    EXPECT_EQ(node->getSlotWorldPosition("nope"), Vec2::ZERO);
    EXPECT_FALSE(node->bindNodeToSlotAttachment(scene, "nope", false, false, Vec2::ZERO, 0, 1));
}

// Two lookups on the same data: the blend times between animations, and the first time at which an
// event fires, narrowed by its text or by a timeline index.
TEST_F(VKSkeletonAnimationTest, MixesForEveryPairAndEventTimesByTextAndTimeline)
{
    VKSkeletonAnimation* node = addFixture();
    ASSERT_NE(node, nullptr);
    const char* names[] = {"walk", "idle", "jump"};
    node->setAnimationMix(names, 3, 0.2f, 0);
    const engine::SkeletonData& data = node->getSkeletonData();
    int mixes = 0;
    for (const char* from : names)
    {
        for (const char* to : names)
        {
            const float mix = node->getState().getMix(data.findAnimation(from), data.findAnimation(to));
            // Three names make nine ordered pairs, and the three that lead from an animation to
            // itself are left out, which leaves six.
            mixes += mix == 0.2f ? 1 : 0;
            if (from == to)
            {
                EXPECT_EQ(mix, 0.0f);
            }
        }
    }
    EXPECT_EQ(mixes, 6);

    // "aniThrow": arm rotation (timeline 0), then events (timeline 1): "throw" "ball" at 0.2, "step" at 0.4.
    // "jump": "throw" at 0.25 with the event's own text "go".
    struct Case
    {
        const char* label;
        const char* animation;
        const char* event;
        // Null and the empty text both match any text. A given text is compared with that of the
        // keyed event, which for the jump is the one taken over from the event itself.
        const char* text;
        // An index into the animation's timelines, or -1 to search them all. An index that names
        // another kind of timeline, or lies past the end, finds nothing.
        int timeline;
        float time;
    };
    const Case cases[] = {
        {"any text", "aniThrow", "throw", nullptr, -1, 0.2f},
        {"empty text", "aniThrow", "throw", "", -1, 0.2f},
        {"matching text", "aniThrow", "throw", "ball", -1, 0.2f},
        {"other text", "aniThrow", "throw", "go", -1, -1.0f},
        {"text from the event", "jump", "throw", "go", -1, 0.25f},
        {"second event", "aniThrow", "step", nullptr, -1, 0.4f},
        {"in the event timeline", "aniThrow", "throw", nullptr, 1, 0.2f},
        {"in the rotation timeline", "aniThrow", "throw", nullptr, 0, -1.0f},
        {"timeline past the end", "aniThrow", "throw", nullptr, 2, -1.0f},
        {"missing event", "aniThrow", "nope", nullptr, -1, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_FLOAT_EQ(node->getAnimationEventTime(c.animation, c.event, c.text, c.timeline), c.time);
    }
}

// Two names are kept per track: the animation last started, which survives its end, and the one
// playing now, which is empty once the entry is gone.
TEST_F(VKSkeletonAnimationTest, TrackQueriesFollowStartsEndsAndLoops)
{
    VKSkeletonAnimation* node = addFixture();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->playAnimation("walk", false, 1), nullptr);
    EXPECT_EQ(node->getAnimationName(1), "walk");
    EXPECT_EQ(node->getPlayingAnimationName(1), "walk");
    EXPECT_FALSE(node->isAnimationLoop(1));
    EXPECT_FALSE(node->isSkeletonAniCompleted(1));
    // One frame more than the 1 s of the walk, so the end is passed even if 60 summed frame times
    // fall a little short of it.
    engine.step(61);
    EXPECT_TRUE(node->isSkeletonAniCompleted(1));
    // The finished entry leaves its track on the next update; the started name stays.
    engine.step();
    EXPECT_EQ(node->getPlayingAnimationName(1), "");
    EXPECT_EQ(node->getAnimationName(1), "walk");

    engine::TrackEntry* idle = node->playAnimation("idle", true, 1);
    ASSERT_NE(idle, nullptr);
    EXPECT_TRUE(node->isAnimationLoop(1));
    // 66 frames are 1.1 s, past the end of the first 1 s loop.
    engine.step(66);
    // A looping entry counts as completed after its first loop.
    EXPECT_TRUE(node->isSkeletonAniCompleted(1));
    // Queued after a loop that has already passed: it starts on the next update.
    ASSERT_NE(node->addAnimation("jump", false, 1, 0), nullptr);
    // Queueing does not rename the track; the name changes when the queued entry really starts, on
    // the step below.
    EXPECT_EQ(node->getAnimationName(1), "idle");
    engine.step();
    EXPECT_EQ(node->getAnimationName(1), "jump");

    engine::TrackEntry* jump = node->getCurrent(1);
    ASSERT_NE(jump, nullptr);
    // Seeking to a known time before the pause makes the sums below exact, whatever the first
    // update of the jump had added.
    node->seekAnimation(jump, 0.1f);
    node->pauseAnimation(jump);
    engine.step(6);
    EXPECT_NEAR(jump->getTime(), 0.1f, 1e-4);
    node->resumeAnimation(jump, 2.0f);
    // 0.1 s at the entry's speed of 2 adds 0.2 to the 0.1 where it was held.
    engine.step(6);
    EXPECT_NEAR(jump->getTime(), 0.3f, 1e-4);
    // This pause leaves the entry's own speed of 2 alone, as the product below shows.
    node->pauseAllAnimation();
    engine.step(6);
    EXPECT_NEAR(jump->getTime(), 0.3f, 1e-4);
    // The entry's 2 times the node's 0.5.
    node->resumeAllAnimation(0.5f);
    engine.step(6);
    // Again 0.1 s, now at 2 times 0.5, adds 0.1. The sums stay below the 0.5 s at which the jump
    // would end and leave its track.
    EXPECT_NEAR(jump->getTime(), 0.4f, 1e-4);
    node->stopAllAnimation();
    // Stopping empties the tracks at once, with no step needed.
    EXPECT_EQ(node->getPlayingAnimationName(1), "");
}

// The rectangle in node space must not depend on where the node stands or how it is scaled. A
// negative scale swaps the edges of the scaled box, yet the result must have its low corner as
// origin and a positive size.
TEST_F(VKSkeletonAnimationTest, ContentRectUndoesPositionAndScale)
{
    struct Case
    {
        const char* label;
        float scaleX;
        float scaleY;
        // The same box is expected for each scale but 0, which flattens the content and cannot be
        // undone, so the answer there is an empty rectangle.
        Rect inNode;
    };
    const Case cases[] = {
        {"plain", 1, 1, Rect(-8, 2, 16, 16)},
        {"mirrored in x", -1, 1, Rect(-8, 2, 16, 16)},
        {"stretched and mirrored in y", 2, -0.5f, Rect(-8, 2, 16, 16)},
        {"mirrored in both", -1.5f, -1.5f, Rect(-8, 2, 16, 16)},
        {"scale 0", 0, 1, Rect::ZERO},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKSkeletonAnimation* node = addFixture(Vec2(50, 60));
        ASSERT_NE(node, nullptr);
        showBodyOnly(node);
        node->setScale(c.scaleX, c.scaleY);
        EXPECT_TRUE(rectNear(node->getContentRectInNode(), c.inNode));
    }

    engine::Node* parent = engine::Node::create();
    // The parent is shifted along x alone, which sets the node's box in its parent (x 42) apart
    // from the one in the world (x 52).
    parent->setPosition(10, 0);
    scene->addChild(parent);
    // Created directly and not through addFixture, which would already have given it the scene as
    // parent.
    VKSkeletonAnimation* node = VKSkeletonAnimation::createWithFile(kFixture.c_str());
    ASSERT_NE(node, nullptr);
    parent->addChild(node);
    showBodyOnly(node);
    node->setPosition(50, 60);
    // The body box (-8, 2) moved by the position (50, 60).
    EXPECT_TRUE(rectNear(node->getBoundingBox(), Rect(42, 62, 16, 16)));
    EXPECT_TRUE(rectNear(node->getContentRectInWorld(), Rect(52, 62, 16, 16)));
    // Turned 90 degrees clockwise: node (x, y) lands on (y, -x) around the position.
    node->setRotation(90);
    // The box spans x -8 to 8 and y 2 to 18. Turned, x runs from 2 to 18 and y from -8 to 8, so
    // the low corner is at (50 + 2, 60 - 8).
    EXPECT_TRUE(rectNear(node->getBoundingBox(), Rect(52, 52, 16, 16)));
    EXPECT_EQ(node->getContentScaleSize(), node->getBoundingBox().size);
}

// Without a touch size the shown content takes the tap, here x 192 to 208 and y 202 to 218. A
// touch size replaces that area with a box around the node's position, here 180 to 220 both ways.
TEST_F(VKSkeletonAnimationTest, TouchesLandOnTheContentOrTheTouchSize)
{
    VKSkeletonAnimation* node = addFixture(Vec2(200, 200));
    ASSERT_NE(node, nullptr);
    showBodyOnly(node);
    int clicks = 0;
    node->setOnClick([&clicks](engine::Node*, VKTouchEvent*) { ++clicks; });
    struct Case
    {
        const char* label;
        // One node serves all the cases and a touch size once set is never taken off, so cases
        // without one have to come first in the table.
        bool hasTouchSize;
        Vec2 point;
        int clicks;
    };
    const Case cases[] = {
        {"on the body", false, Vec2(200, 210), 1},
        {"above the body", false, Vec2(200, 225), 0},
        {"beside the body, inside the touch size", true, Vec2(215, 200), 1},
        {"outside the touch size", true, Vec2(200, 225), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The listener refers to this counter, so it is put back to 0 in place and not declared
        // anew.
        clicks = 0;
        if (c.hasTouchSize)
        {
            node->setAnchorPoint(Vec2(0.5f, 0.5f));
            node->setTouchAbleSize(Size(40, 40));
        }
        engine.tap(c.point);
        EXPECT_EQ(clicks, c.clicks);
    }
}

// Clones are to point at the same skeleton data where they can: through the cache if the source
// knows its files, otherwise by taking over the source's data pointer.
TEST_F(VKSkeletonAnimationTest, ClonesStayOnTheSameData)
{
    VKSkeletonAnimation* shared = addFixture();
    VKSkeletonAnimation* own = VKSkeletonAnimation::create(kFixtureJson.c_str(), kFixtureAtlas.c_str(), 1);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(own, nullptr);
    // Outlives the nodes on its data.
    own->retain();
    // Borrows the data of own without owning it, so own has to be destroyed last.
    VKSkeletonAnimation* given = VKSkeletonAnimation::createWithData(&own->getSkeletonData());
    ASSERT_NE(given, nullptr);
    EXPECT_FALSE(given->isOwnsSkeletonData());
    shared->setOpacity(100);
    shared->setColor(engine::Color3B(10, 20, 30));
    shared->setUserTag(7);

    auto* copy = dynamic_cast<VKSkeletonAnimation*>(shared->clone(false, false));
    ASSERT_NE(copy, nullptr);
    // Besides the data, this kind of clone carries opacity, colour and tag over without being
    // asked to.
    EXPECT_EQ(&copy->getSkeletonData(), &shared->getSkeletonData());
    EXPECT_EQ(copy->getSkeletonDataFile(), shared->getSkeletonDataFile());
    EXPECT_EQ(copy->getOpacity(), 100);
    EXPECT_EQ(copy->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(copy->getUserTag(), 7);

    // A node that read its files itself is cloned from the same files through the cache.
    auto* ownCopy = dynamic_cast<VKSkeletonAnimation*>(own->clone(false, false));
    ASSERT_NE(ownCopy, nullptr);
    EXPECT_FALSE(ownCopy->isOwnsSkeletonData());
    EXPECT_EQ(&ownCopy->getSkeletonData(), &shared->getSkeletonData());
    auto* givenCopy = dynamic_cast<VKSkeletonAnimation*>(given->clone(false, false));
    ASSERT_NE(givenCopy, nullptr);
    // This source was made from data alone, so its clone uses the very same object, which is why
    // own must outlive the clone as well.
    EXPECT_EQ(&givenCopy->getSkeletonData(), &own->getSkeletonData());

    // Here the first argument decides whether properties come along: without them the opacity is
    // the default 255, with them the 100 of the source.
    auto* plain = dynamic_cast<VKSkeletonAnimation*>(shared->cloneWithSkeletonData(false, false));
    auto* withProperties = dynamic_cast<VKSkeletonAnimation*>(shared->cloneWithSkeletonData(true, false));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(withProperties, nullptr);
    EXPECT_EQ(&plain->getSkeletonData(), &shared->getSkeletonData());
    EXPECT_EQ(plain->getOpacity(), 255);
    EXPECT_EQ(withProperties->getOpacity(), 100);
    EXPECT_EQ(withProperties->getUserTag(), 7);
    VKSkeletonData* entry = VKSkeletonDataCache::getInstance()->getSkeletonData(kFixtureJson);
    ASSERT_NE(entry, nullptr);
    // The cache, the node and the four clones on the shared data.
    EXPECT_EQ(entry->getReferenceCount(), 6);
    // None of the clones has a parent, so the step frees them and leaves the references of the
    // cache and of the one node in the scene. The count of 6 had to be taken before this.
    engine.step();
    EXPECT_EQ(entry->getReferenceCount(), 2);
    // The nodes that borrow its data went with the step above, so the last reference may be given
    // up now.
    own->release();
}

} // namespace

namespace
{

// A lookup under this name in AtlasTextures must find nothing once a slot texture has been set, so
// no picture stays registered for a later atlas to pick up.
const char* const kSlotTextureKey = "_slotTextureKey_";

// Goes through the texture cache, so repeated calls and loads of the same path give one shared
// texture. The reference counts taken below rely on that. The caller gets no reference of its own.
engine::Texture2D* fixturePage()
{
    return engine::TextureCache::getInstance()->addImage(kFixture + ".png");
}

// The picture takes its placement from a reference attachment: the slot's setup attachment if the
// skin has it, otherwise the one shown now. A region passes on offset and size, a mesh its size
// alone, and other kinds leave the slot unchanged.
TEST_F(VKSkeletonAnimationTest, SlotTextureTakesThePlaceOfTheReferenceAttachment)
{
    engine::Texture2D* picture = fixturePage();
    ASSERT_NE(picture, nullptr);
    struct Case
    {
        const char* label;
        const char* slot;
        // Leaves the slot as the case needs it before the picture is set.
        std::function<void(VKSkeletonAnimation*)> prepare;
        bool isSet;
        float x, y, width, height;
    };
    // Returns a function that puts the arm region into the given slot, so that the current
    // attachment differs from the one the setup names. The slot name is held as a pointer, which
    // is fine for literals.
    auto showArm = [](const char* slot) {
        return [slot](VKSkeletonAnimation* node) {
            node->findSlot(slot)->setAttachment(node->getAttachment("arm", "arm"));
        };
    };
    // The body region is centred on its bone and has no offset, so an x of 8 in the result can
    // only have come from the arm.
    auto showBody = [](const char* slot) {
        return [slot](VKSkeletonAnimation* node) {
            node->findSlot(slot)->setAttachment(node->getAttachment("body", "body"));
        };
    };
    auto nothing = [](VKSkeletonAnimation*) {};
    // The arm region sits at x 8 in its 16 x 16 box; the tail mesh is 16 x 16.
    const Case cases[] = {
        {"setup region: its placement", "arm", nothing, true, 8, 0, 16, 16},
        {"setup attachment wins over the current one", "arm", showBody("arm"), true, 8, 0, 16, 16},
        {"setup named but not in the skin: the current one", "hat", showArm("hat"), true, 8, 0, 16, 16},
        {"mesh: its width and height", "tail", nothing, true, 0, 0, 16, 16},
        {"bounding box: no reference", "click", nothing, false, 0, 0, 0, 0},
        {"no attachment at all", "hat", nothing, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKSkeletonAnimation* node = addFixture();
        ASSERT_NE(node, nullptr);
        c.prepare(node);
        // Taken after prepare, as this is the attachment a refused picture has to leave in place.
        const engine::Attachment* before = node->findSlot(c.slot)->getAttachment();
        engine.clearLog();
        node->setSlotTexture(c.slot, picture, false);
        const engine::Attachment* after = node->findSlot(c.slot)->getAttachment();
        // Checked for refused pictures too, so the temporary name is gone whichever way the call
        // ends.
        EXPECT_EQ(engine::AtlasTextures::getNamedTexture(kSlotTextureKey).texture, nullptr);
        if (!c.isSet)
        {
            EXPECT_EQ(after, before);
            EXPECT_EQ(engine.countLogLines("SlotPicture"), 1);
            continue;
        }
        ASSERT_NE(after, nullptr);
        // Has to stop the test on a mismatch, because the cast below does not check the type.
        ASSERT_EQ(after->getType(), engine::AttachmentType::Region);
        const auto* region = static_cast<const engine::RegionAttachment*>(after);
        EXPECT_EQ(region->getName(), "vkattachment");
        EXPECT_EQ(region->getRegion()->page->texture.texture, picture);
        EXPECT_FLOAT_EQ(region->getX(), c.x);
        EXPECT_FLOAT_EQ(region->getY(), c.y);
        EXPECT_FLOAT_EQ(region->getWidth(), c.width);
        EXPECT_FLOAT_EQ(region->getHeight(), c.height);
    }
    engine.clearLog();
    VKSkeletonAnimation* node = addFixture();
    ASSERT_NE(node, nullptr);
    node->setSlotTexture("nope", picture, false);
    node->setSlotTexture("arm", nullptr, false);
    node->clearSlotTexture("nope");
    // One line for each of the three refused calls: unknown slot, no texture, and unknown slot
    // when clearing.
    EXPECT_EQ(engine.countLogLines("VKSkeletonAnimation"), 3);
}

// Follows the picture's reference count through set, replace and clear: one more than at the start
// while shown, and back to the start once cleared.
TEST_F(VKSkeletonAnimationTest, SlotTextureReplacedAndClearedLetsGoOfItsPicture)
{
    engine::Texture2D* picture = fixturePage();
    ASSERT_NE(picture, nullptr);
    VKSkeletonAnimation* node = addFixture();
    ASSERT_NE(node, nullptr);
    // Measured after the node exists, so whatever its atlas holds is part of the base count.
    const int alone = picture->getReferenceCount();
    engine::Slot* arm = node->findSlot("arm");

    // From the file through the texture cache, then from the texture: one picture kept at a time.
    node->setSlotTexture("arm", kFixture + ".png", "RGBA8888", false);
    ASSERT_NE(arm->getAttachment(), nullptr);
    EXPECT_EQ(arm->getAttachment()->getName(), "vkattachment");
    EXPECT_EQ(picture->getReferenceCount(), alone + 1);
    const engine::Attachment* first = arm->getAttachment();
    node->setSlotTexture("arm", picture, true);
    // The old attachment is compared by address and must not be read here, since the replacement
    // may have freed it.
    EXPECT_NE(arm->getAttachment(), first);
    // Still just one more than the base: the second picture took its reference and the first gave
    // its own back.
    EXPECT_EQ(picture->getReferenceCount(), alone + 1);
    node->clearSlotTexture("arm");
    EXPECT_EQ(arm->getAttachment(), nullptr);
    EXPECT_EQ(picture->getReferenceCount(), alone);

    // The skeleton's own attachment is only hidden: it can be shown again.
    engine::Slot* body = node->findSlot("body");
    const engine::Attachment* own = body->getAttachment();
    node->clearSlotTexture("body");
    EXPECT_EQ(body->getAttachment(), nullptr);
    EXPECT_TRUE(node->setAttachment("body", "body"));
    // The same object as before and not a new one, so clearing did not touch the attachment held
    // by the skin.
    EXPECT_EQ(body->getAttachment(), own);

    // A picture file that cannot be loaded leaves the slot as it was.
    node->setSlotTexture("body", "missing.png", "RGBA8888", false);
    EXPECT_EQ(body->getAttachment(), own);
}

TEST_F(VKSkeletonAnimationTest, FlippedSlotTextureIsUpsideDownInTheSamePlace)
{
    engine::Texture2D* picture = fixturePage();
    ASSERT_NE(picture, nullptr);
    VKSkeletonAnimation* node = addFixture();
    ASSERT_NE(node, nullptr);
    // No frame is stepped in this test, so the bones are placed by hand before corner positions
    // are computed from them.
    node->updateWorldTransform();
    const engine::Slot* body = node->findSlot("body");
    std::vector<float> upright;
    std::vector<float> flipped;
    node->setSlotTexture("body", picture, false);
    ASSERT_TRUE(node->getSkeleton().computeAttachmentVertices(*body, upright));
    node->setSlotTexture("body", picture, true);
    ASSERT_TRUE(node->getSkeleton().computeAttachmentVertices(*body, flipped));
    // These two checks guard the loop below, which reads eight values from each list.
    ASSERT_EQ(upright.size(), 8u);
    ASSERT_EQ(flipped.size(), 8u);
    // Corners bottom-left, bottom-right, top-right, top-left of the picture: the body's box (-8, 2)-(8, 18),
    // with the picture's bottom at the top when flipped.
    const float expectedUpright[8] = {-8, 2, 8, 2, 8, 18, -8, 18};
    const float expectedFlipped[8] = {-8, 18, 8, 18, 8, 2, -8, 2};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(upright[i], expectedUpright[i], 1e-4);
        EXPECT_NEAR(flipped[i], expectedFlipped[i], 1e-4);
    }
}

// A skeleton of three 4 x 4 regions on a page 22 px wide, whose width is not a power of two: "mark" at
// x 13, "blank" at x 2 and "edge" at x 20, which runs 2 px past the page's right edge.
const char* const kNarrowAtlas = "narrow.png\nsize: 22, 8\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                                 "mark\n  rotate: false\n  xy: 13, 2\n  size: 4, 4\n"
                                 "blank\n  rotate: false\n  xy: 2, 2\n  size: 4, 4\n"
                                 "edge\n  rotate: false\n  xy: 20, 2\n  size: 4, 4\n";
// mark drawn 6 left of the root, blank 6 right of it.
const char* const kNarrowJson =
    R"({"skeleton": {"spine": "3.7.94"}, "bones": [{"name": "root"}],
 "slots": [{"name": "mark", "bone": "root", "attachment": "mark"},
           {"name": "blank", "bone": "root", "attachment": "blank"},
           {"name": "edge", "bone": "root", "attachment": "edge"}],
 "skins": {"default": {"mark": {"mark": {"x": -6, "width": 4, "height": 4}},
                       "blank": {"blank": {"x": 6, "width": 4, "height": 4}},
                       "edge": {"edge": {"width": 4, "height": 4}}}}})";
// Opaque, and far from red in each of the three colour channels, so a written column cannot be
// mistaken for an untouched one.
const engine::Color4B kPageColour(0, 128, 255, 255);
const engine::Color4B kRed(255, 0, 0, 255);

// Builds an atlas around a page made in memory and a skeleton file in the temporary folder. Nodes
// borrow the atlas, and the atlas keeps the page, so they have to be let go in that order.
class VKSkeletonSlotPictureDrawTest : public engine::RenderTest
{
protected:
    void SetUp() override
    {
        engine::RenderTest::SetUp();
        // A skip or a fatal failure in the base class ends only the base function, so it has to be
        // asked for here before a texture is created.
        if (IsSkipped() || HasFatalFailure())
            return;
        engine::Image pixels;
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 22 * 8; ++i)
            rgba.insert(rgba.end(), {kPageColour.r, kPageColour.g, kPageColour.b, kPageColour.a});
        ASSERT_TRUE(pixels.initWithRawData(rgba.data(), 22, 8, true));
        page = engine::Texture2D::createWithImage(&pixels);
        ASSERT_NE(page, nullptr);
        // The atlas text names its page narrow.png, and no such file exists. The texture must be
        // registered under that name before the text is parsed.
        engine::AtlasTextures::addNamedTexture("narrow.png", {page, 22, 8, page->hasPremultipliedAlpha()});
        atlas = engine::Atlas::createFromText(kNarrowAtlas, "");
        // Taken off before the check below, so the name does not leak into later tests even when
        // the atlas could not be made.
        engine::AtlasTextures::removeNamedTexture("narrow.png");
        ASSERT_TRUE(atlas);
        // Creating a node takes a file name for the skeleton and no text, so the JSON has to be on
        // disk.
        jsonFile = engine::FileUtils::getInstance().getTemporaryPath() + "narrow_skeleton.json";
        ASSERT_TRUE(engine::FileUtils::getInstance().writeStringToFile(kNarrowJson, jsonFile));
    }

    void TearDown() override
    {
        // The nodes go with the pool, then the atlas lets go of the page while the context still exists.
        engine::AutoreleasePool::getInstance().drain();
        // After a skipped SetUp the pointer is empty and this does nothing.
        atlas.reset();
        engine::RenderTest::TearDown();
    }

    // Each call reads the skeleton anew, but the nodes all draw from the one page. The result has
    // no owner besides the autorelease pool, so it is gone after TearDown drains it.
    VKSkeletonAnimation* createNarrow()
    {
        return VKSkeletonAnimation::createWithFile(jsonFile.c_str(), atlas.get(), 1.0f);
    }

    // The page one texel per frame pixel; frame (x, y) shows page column x, row 7 - y.
    engine::Color4B pageAt(int column, int row)
    {
        // Reads the page by drawing it, which shows what the texture really holds after a write.
        // The corner anchor puts its bottom-left texel at frame pixel (0, 0).
        engine::Sprite* sheet = engine::Sprite::createWithTexture(page);
        sheet->setAnchorPoint(Vec2::ZERO);
        drawTree(sheet);
        // Page rows count from the top and frame rows from the bottom. With 8 rows, page row 3 is
        // read at frame y 4.
        return pixelAt(column, 7 - row);
    }

    // Returns nothing because googletest's ASSERT macros need a void function. A failure here ends
    // this helper, not the test that called it.
    static void fill(engine::Image& image, int width, int height, const engine::Color4B& colour)
    {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < width * height; ++i)
            rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
        ASSERT_TRUE(image.initWithRawData(rgba.data(), width, height, false));
    }

    // Not retained here; it is good for as long as the atlas holds it.
    engine::Texture2D* page = nullptr;
    std::unique_ptr<engine::Atlas> atlas;
    std::string jsonFile;
};

// The mark covers columns 13 to 16 and rows 2 to 5. Since 13/22 has no exact float value, a start
// column worked back from texture coordinates and cut off could slip to 12, so the columns on both
// sides are probed.
TEST_F(VKSkeletonSlotPictureDrawTest, PixelWriteLandsOnTheRegionsOwnColumns)
{
    VKSkeletonAnimation* node = createNarrow();
    ASSERT_NE(node, nullptr);
    engine::Image red;
    fill(red, 4, 4, kRed);
    // With no attachment name given, the attachment the slot shows now is the one written to.
    ASSERT_TRUE(node->setSlotAttachmentTexture("mark", nullptr, &red));
    struct Case
    {
        const char* label;
        int column;
        engine::Color4B expected;
    };
    const Case cases[] = {
        {"left neighbour", 12, kPageColour},
        {"first column", 13, kRed},
        {"last column", 16, kRed},
        {"right neighbour", 17, kPageColour},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(engine::colorNear(pageAt(c.column, 3), c.expected));
    }
    // Rows 1 and 6 lie just above and below the region, so neither may have changed.
    EXPECT_TRUE(engine::colorNear(pageAt(14, 1), kPageColour));
    EXPECT_TRUE(engine::colorNear(pageAt(14, 6), kPageColour));
}

// A write answers true only when the pixels went in. The edge region starts at column 20 and is 4
// wide, so it would need columns 22 and 23 of a page that ends at 21, and is refused whole.
TEST_F(VKSkeletonSlotPictureDrawTest, WritesAnswerWhetherThePictureWentIn)
{
    VKSkeletonAnimation* node = createNarrow();
    ASSERT_NE(node, nullptr);
    engine::Image red;
    fill(red, 4, 4, kRed);
    // One column short of the 4 x 4 region, so it has too few pixels to fill it.
    engine::Image narrow;
    fill(narrow, 3, 4, kRed);
    const std::string file = engine::FileUtils::getInstance().getTemporaryPath() + "red4.png";
    // The picture must exist as a file for the case that loads it by name.
    ASSERT_TRUE(red.saveToFile(file, false));
    struct Case
    {
        const char* label;
        std::function<bool()> write;
        bool isWritten;
    };
    const Case cases[] = {
        {"picture", [&] { return node->setSlotAttachmentTexture("mark", nullptr, &red); }, true},
        {"named attachment not in the skin: the current one",
         [&] { return node->setSlotAttachmentTexture("mark", "nope", &red); }, true},
        {"picture file", [&] { return node->setSlotAttachmentTexture("mark", "mark", file); }, true},
        {"blank", [&] { return node->setSlotAttachmentTextureBlank("mark", nullptr); }, true},
        {"picture one column narrower", [&] { return node->setSlotAttachmentTexture("mark", nullptr, &narrow); },
         false},
        {"region past the page edge", [&] { return node->setSlotAttachmentTexture("edge", nullptr, &red); }, false},
        {"blank past the page edge", [&] { return node->setSlotAttachmentTextureBlank("edge", nullptr); }, false},
        {"picture file missing",
         [&] { return node->setSlotAttachmentTexture("mark", nullptr, std::string("missing.png")); }, false},
        {"missing slot", [&] { return node->setSlotAttachmentTexture("nope", nullptr, &red); }, false},
        {"missing slot, blank", [&] { return node->setSlotAttachmentTextureBlank("nope", nullptr); }, false},
    };
    // The cases share one node and one page and overwrite each other's pixels, so only the answers
    // are compared here.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.write(), c.isWritten);
    }
    // Nothing of the refused writes reached the page beyond the edge region's own columns.
    EXPECT_TRUE(engine::colorNear(pageAt(20, 3), kPageColour));
    // Columns 20 and 21 are the part of the edge region that does lie on the page; a write cut
    // down to fit would have turned them red or transparent.
    EXPECT_TRUE(engine::colorNear(pageAt(21, 3), kPageColour));
}

// Pixels are written into the shared page, not into one node's skeleton. Each node makes one of
// the two changes, and both changes must show in both nodes.
TEST_F(VKSkeletonSlotPictureDrawTest, WrittenPixelsShowInEverySkeletonOnThePage)
{
    VKSkeletonAnimation* left = createNarrow();
    VKSkeletonAnimation* right = createNarrow();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    engine::Image red;
    fill(red, 4, 4, kRed);
    ASSERT_TRUE(left->setSlotAttachmentTexture("mark", nullptr, &red));
    ASSERT_TRUE(right->setSlotAttachmentTextureBlank("blank", nullptr));
    // The two positions keep the skeletons apart: the marks are centred at x 10 and 40, the blanks
    // at 22 and 52.
    left->setPosition(16, 40);
    right->setPosition(46, 40);
    engine::Node* root = engine::Node::create();
    root->addChild(left);
    root->addChild(right);
    const engine::Color4F grey(0.25f, 0.25f, 0.25f, 1);
    // The frame is driven by hand, as no scene is running: visiting the tree queues its draws, and
    // render carries them out before the pixels are read.
    renderer()->beginFrame(grey);
    root->visit(renderer(), engine::AffineTransform::IDENTITY, true);
    renderer()->render();
    // mark shows 6 left of each root, blank 6 right of it; the blank region lets the background through.
    const engine::Color4B background(64, 64, 64, 255);
    const PixelProbe probes[] = {
        {"left mark", 10, 40, kRed},
        {"right mark", 40, 40, kRed},
        {"left blank", 22, 40, background},
        {"right blank", 52, 40, background},
    };
    for (const PixelProbe& p : probes)
    {
        SCOPED_TRACE(p.label);
        EXPECT_TRUE(engine::colorNear(pixelAt(p.x, p.y), p.expected));
    }
}

} // namespace

/*
 * Checks a skeleton-animated node from loading through to pixels. The earlier tests run without
 * drawing and look at ownership, track time, listeners, boxes and slot pictures; the later ones
 * render into a small frame and compare chosen pixels. Expected positions come from adding the
 * node position to coordinates inside the skeleton, so moving a node or a fixture bone means
 * working out the numbers again. Nodes arrive autoreleased, so a test that steps the engine
 * retains its node or hangs it in a scene first. Several case tables run on one node, where each
 * row starts from the state the row before left.
 */
#include "platform/nodes/SkeletonNode.h"

#include "platform/render/Image.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Scene.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/SkeletonFileLoader.h"
#include "platform/skeleton/SkeletonJson.h"
#include "platform/skeleton/SlotPicture.h"
#include "platform/testing/TestEngine.h"

#include "tests/platform/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace engine
{
namespace
{

std::string skeletonFile(const std::string& name)
{
    return std::string(VELLI_TEST_DATA) + "/platform/skeleton/data/" + name;
}

// Gives null when loading fails, so callers assert on the result. The node is autoreleased: a test
// that steps the engine has to retain it or give it a parent before that.
SkeletonNode* createFixture()
{
    return SkeletonNode::createWithFile(skeletonFile("fixture.json"), skeletonFile("fixture.atlas"));
}

// Leaves only the named slots showing their attachments.
void showOnly(SkeletonNode* node, const std::set<std::string>& slots)
{
    // Clears only what the slots show now, so a later attachment change can fill a slot again.
    // Tests therefore choose the skin first and call this afterwards. A name that matches no slot
    // is silently ignored.
    for (Slot& slot : node->getSkeleton().getSlots())
    {
        if (!slots.count(slot.getData().name))
            slot.setAttachment(nullptr);
    }
}

// Adds nothing to Ref, so its reference count is all that a test reads from it. An object made
// with new starts with one reference belonging to the test, which has to release it at the end.
class KeepAlive : public Ref
{
};

// A picture of one colour, straight (not premultiplied) alpha.
void fillImage(Image& image, int width, int height, const Color4B& color)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {color.r, color.g, color.b, color.a});
    // ASSERT_TRUE needs a void function, which is why the image is filled through a reference
    // instead of being returned. A failure ends this helper only; the calling test carries on.
    ASSERT_TRUE(image.initWithRawData(pixels.data(), width, height, false));
}

::testing::AssertionResult rectNear(const Rect& actual, const Rect& expected)
{
    // Origin and size are compared number by number with a tolerance of 0.001, since scaled
    // coordinates may carry rounding errors.
    const float d[4] = {actual.origin.x - expected.origin.x, actual.origin.y - expected.origin.y,
                        actual.size.width - expected.size.width, actual.size.height - expected.size.height};
    for (float v : d)
    {
        if (std::fabs(v) > 1e-3f)
        {
            return ::testing::AssertionFailure()
                   << "rect (" << actual.origin.x << ", " << actual.origin.y << ", " << actual.size.width << ", "
                   << actual.size.height << ") expected (" << expected.origin.x << ", " << expected.origin.y << ", "
                   << expected.size.width << ", " << expected.size.height << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Without GL; the atlas pages still fill the texture cache, which is emptied afterwards.
class SkeletonNodeTest : public ::testing::Test
{
protected:
    // Googletest destroys the fixture after TearDown, so the engine member still exists here. The
    // cache is a singleton and would otherwise carry this test's textures into the next one.
    void TearDown() override { TextureCache::getInstance()->removeAllTextures(); }

    TestEngine engine;
};

// The fixture node on a running scene.
class SkeletonNodeOnStage : public SkeletonNodeTest
{
protected:
    void SetUp() override
    {
        scene = Scene::create();
        engine.runScene(scene);
        node = createFixture();
        // A fatal failure in SetUp keeps the test body from running, so the tests on this fixture
        // use node without checking it again.
        ASSERT_NE(node, nullptr);
        scene->addChild(node);
    }

    // Both are plain pointers that hold no reference. Once the node leaves the scene without a
    // retain, the pointer to it dangles.
    Scene* scene = nullptr;
    SkeletonNode* node = nullptr;
};

TEST_F(SkeletonNodeTest, CreatesFromFilesAndRefusesBrokenOnes)
{
    struct Case
    {
        const char* label;
        std::string json;
        std::string atlas;
        bool isMade;
    };
    // The last row passes the atlas as the skeleton: the file exists and can be read, so creation
    // has to fail at parsing and not at opening.
    const Case cases[] = {
        {"both files", skeletonFile("fixture.json"), skeletonFile("fixture.atlas"), true},
        {"missing atlas", skeletonFile("fixture.json"), skeletonFile("no_such.atlas"), false},
        {"missing json", skeletonFile("no_such.json"), skeletonFile("fixture.atlas"), false},
        {"json that is not JSON", skeletonFile("fixture.atlas"), skeletonFile("fixture.atlas"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Cleared for each case, so the count below belongs to this case alone. A failed creation
        // has to log exactly one line that names the node.
        engine.clearLog();
        SkeletonNode* node = SkeletonNode::createWithFile(c.json, c.atlas);
        EXPECT_EQ(node != nullptr, c.isMade);
        if (!node)
        {
            EXPECT_EQ(engine.countLogLines("SkeletonNode"), 1);
            continue;
        }
        EXPECT_TRUE(node->ownsSkeletonData());
        EXPECT_NE(node->getSkeletonData().findAnimation("walk"), nullptr);
        EXPECT_TRUE(node->isCascadeOpacityEnabled());
        EXPECT_TRUE(node->isCascadeColorEnabled());
    }
}

TEST_F(SkeletonNodeTest, SharedDataStaysAliveThroughItsKeeper)
{
    // Declared before the loader, the reader and the data, so it is destroyed after them. The
    // loader refers to the atlas and the reader to the loader, so this order must stay.
    std::unique_ptr<Atlas> atlas = SkeletonFileLoader::loadAtlas(skeletonFile("fixture.atlas"));
    ASSERT_TRUE(atlas);
    AttachmentLoader loader(*atlas);
    SkeletonJson reader(loader);
    std::unique_ptr<SkeletonData> data = SkeletonFileLoader::loadSkeletonData(reader, skeletonFile("fixture.json"));
    ASSERT_TRUE(data);
    // The test owns the first reference and the node takes a second one, which gives the count of
    // 2 below.
    auto* keeper = new KeepAlive();

    SkeletonNode* shared = SkeletonNode::createWithData(data.get(), keeper);
    ASSERT_NE(shared, nullptr);
    EXPECT_FALSE(shared->ownsSkeletonData());
    EXPECT_EQ(&shared->getSkeletonData(), data.get());
    EXPECT_EQ(keeper->getReferenceCount(), 2);
    // The step empties the autorelease pool, leaving this retain as the last reference. The
    // release then destroys the node at a known point, where the keeper's count must fall from 2
    // back to 1 while the data is still there.
    shared->retain();
    engine.step();
    shared->release();
    EXPECT_EQ(keeper->getReferenceCount(), 1);
    keeper->release();

    SkeletonNode* onAtlas = SkeletonNode::createWithFile(skeletonFile("fixture.json"), atlas.get());
    ASSERT_NE(onAtlas, nullptr);
    EXPECT_TRUE(onAtlas->ownsSkeletonData());
    // The cast makes the argument an atlas pointer, so the null reaches the overload that borrows
    // an atlas and not the one that takes a path.
    EXPECT_EQ(SkeletonNode::createWithFile(skeletonFile("fixture.json"), static_cast<const Atlas*>(nullptr)), nullptr);
    EXPECT_EQ(SkeletonNode::createWithData(nullptr), nullptr);
    // The node on the borrowed atlas goes before the atlas does.
    onAtlas->retain();
    engine.step();
    onAtlas->release();
}

TEST_F(SkeletonNodeOnStage, AnimatesAtItsTimeScale)
{
    // "walk" turns the body bone from 0 to 90 degrees over 1 s.
    TrackEntry* walk = node->setAnimation(0, "walk", true);
    ASSERT_NE(walk, nullptr);
    const Bone* body = node->findBone("body");

    // The time field is the track time expected once change has run and the engine has stepped the
    // given frames. Rows build on each other at 60 frames a second: 0.5 plus 15 frames is 0.75, 15
    // more at scale 2 add 0.5 for 1.25, and 6 at scale -1 take 0.1 away for 1.15. Moving a row
    // shifts the expectations after it.
    struct Step
    {
        const char* label;
        std::function<void()> change;
        int frames;
        float time;
    };
    // Leaving the scene would drop the node's last reference, so the off stage row retains it
    // first. The row after it adds the node back before it releases, because the other order would
    // destroy it.
    const Step steps[] = {
        {"seek, then an update of 0 poses at once", [&] { walk->setTime(0.5f); node->update(0.0f); }, 0, 0.5f},
        {"time scale 1", [] {}, 15, 0.75f},
        {"time scale 2", [&] { node->setTimeScale(2.0f); }, 15, 1.25f},
        {"time scale 0 stops", [&] { node->setTimeScale(0.0f); }, 30, 1.25f},
        {"negative runs backwards", [&] { node->setTimeScale(-1.0f); }, 6, 1.15f},
        {"a paused node stands still", [&] { node->setTimeScale(1.0f); node->pause(); }, 30, 1.15f},
        {"resumed", [&] { node->resume(); }, 30, 1.65f},
        {"off stage it stands still", [&] { node->retain(); node->removeFromParentAndCleanup(false); }, 30, 1.65f},
        {"back on stage", [&] { scene->addChild(node); node->release(); }, 6, 1.75f},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.label);
        s.change();
        engine.step(s.frames);
        EXPECT_NEAR(walk->getTime(), s.time, 1e-3);
        // The track time runs on past the end of the loop, so its fraction gives the place within
        // the 1 s animation. A time of 1.25 leaves 0.25, which means a rotation of 22.5 degrees.
        const float local = s.time - static_cast<int>(s.time);
        EXPECT_NEAR(body->getRotation(), 90.0f * local, 0.1f);
    }
}

TEST_F(SkeletonNodeOnStage, CompleteListenerMayReplayItsTrackAndRemoveTheNode)
{
    // The autorelease pool lets go: the scene holds the only reference.
    engine.step();
    // The weak pointer adds no reference, so it can report after the run whether the removal
    // really destroyed the node.
    WeakPtr<Node> watch(node);
    std::vector<std::string> calls;
    // Both listeners are set before the first setAnimation, otherwise the start of "jump" would be
    // missed and the recorded list would be one entry short.
    node->setStartListener([this, &calls](int track) {
        calls.push_back("start " + node->getCurrent(track)->getAnimation().getName());
    });
    // The hard case is that the node loses its last reference inside a callback made from its own
    // update. The removal has to stay the last statement, since node must not be touched after it.
    node->setCompleteListener([this, &calls](int track, int) {
        calls.push_back("complete");
        node->setAnimation(track, "idle", false);
        node->removeFromParent();
    });
    // "jump" lasts 0.5 s.
    node->setAnimation(0, "jump", false);
    // At 60 frames a second "jump" completes after 30 frames. The 10 frames left over run with the
    // node already gone, so anything that still tried to update it would show up here.
    engine.step(40);
    EXPECT_EQ(calls, (std::vector<std::string>{"start jump", "complete", "start idle"}));
    EXPECT_FALSE(watch);
    EXPECT_TRUE(scene->getChildren().empty());
}

TEST_F(SkeletonNodeTest, BoundingBoxFollowsPositionAndScaleNotRotation)
{
    // The body region alone spans (-8, 2) to (8, 18) in skeleton space.
    struct Case
    {
        const char* label;
        float scaleX;
        float scaleY;
        float rotation;
        Rect box;
    };
    // With the node at (100, 50), the region's left edge is 100 - 8 = 92 and its bottom 50 + 2 =
    // 52. At scale 2 these become 84 and 54. A negative scale swaps the edges: mirrored in y the
    // box runs from 50 - 18 = 32 to 48, and its size stays positive. Scale 0 keeps the height and
    // collapses the width onto x = 100.
    const Case cases[] = {
        {"in place", 1, 1, 0, Rect(92, 52, 16, 16)},
        {"scaled 2", 2, 2, 0, Rect(84, 54, 32, 32)},
        {"mirrored in y", 1, -1, 0, Rect(92, 32, 16, 16)},
        {"mirrored in x and stretched", -2, 0.5f, 0, Rect(84, 51, 32, 8)},
        {"rotation ignored", 1, 1, 90, Rect(92, 52, 16, 16)},
        {"scale 0", 0, 1, 0, Rect(100, 52, 0, 16)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        SkeletonNode* node = createFixture();
        ASSERT_NE(node, nullptr);
        // The box merges what the slots show, so the other attachments would widen it beyond the
        // body's 16 x 16.
        showOnly(node, {"body"});
        node->setPosition(100, 50);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        EXPECT_TRUE(rectNear(node->getBoundingBox(), c.box));
    }
}

TEST_F(SkeletonNodeTest, BoundingBoxAttachmentHitsInTheCurrentPose)
{
    SkeletonNode* node = createFixture();
    ASSERT_NE(node, nullptr);
    // "clickBox" is a 20 x 20 square on the body bone: (-10, 0) to (10, 20).
    struct Case
    {
        const char* label;
        const char* slot;
        Vec2 point;
        bool isHit;
    };
    // Points are given in skeleton space, and the misses lie half a unit outside an edge. The
    // point for the region slot lies inside the body picture, yet it must not hit, because only a
    // bounding box attachment counts. An unknown slot is simply a miss.
    const Case setup[] = {
        {"inside", "click", Vec2(0, 10), true},
        {"near a corner", "click", Vec2(9.5f, 19.5f), true},
        {"right of it", "click", Vec2(10.5f, 10), false},
        {"below it", "click", Vec2(0, -0.5f), false},
        {"a region slot", "body", Vec2(0, 10), false},
        {"a missing slot", "nope", Vec2(0, 10), false},
    };
    for (const Case& c : setup)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(node->containsPointInBoundingBox(c.slot, c.point), c.isHit);
    }
    // "idle" at its end moves the body 10 to the right.
    TrackEntry* idle = node->setAnimation(0, "idle", false);
    ASSERT_NE(idle, nullptr);
    // Setting the time moves no bone by itself; the update of 0 seconds applies the pose. The
    // square then runs from x 0 to 20, so 15 becomes a hit while -5, inside it before, becomes a
    // miss.
    idle->setTime(1.0f);
    node->update(0.0f);
    EXPECT_TRUE(node->containsPointInBoundingBox("click", Vec2(15, 10)));
    EXPECT_FALSE(node->containsPointInBoundingBox("click", Vec2(-5, 10)));
}

TEST_F(SkeletonNodeTest, SlotPictureSetTwiceDisposesTheFirst)
{
    // Each picture's atlas holds its page texture while the picture lives, so a texture's reference count
    // tells whether the picture made on it is still there.
    auto* first = new KeepAlive();
    auto* second = new KeepAlive();
    AtlasTextures::addNamedTexture("first.png", {first, 32, 16, false});
    AtlasTextures::addNamedTexture("second.png", {second, 32, 16, false});
    // Taken after the textures are registered, so references held under their names are part of
    // the base. The differences checked later then count pictures only.
    const int firstAlone = first->getReferenceCount();
    const int secondAlone = second->getReferenceCount();

    SkeletonNode* node = createFixture();
    ASSERT_NE(node, nullptr);
    node->retain();
    Slot* arm = node->findSlot("arm");
    const Attachment* armRegion = arm->getAttachment();
    // Placed like whatever the slot shows now, as a caller that has no better reference does.
    auto show = [node, arm](const char* key) {
        // The current attachment is handed to create before setSlotPicture runs. A picture that is
        // about to be replaced is therefore still alive while its successor copies the placement
        // from it.
        return node->setSlotPicture("arm", SlotPicture::create(key, "RGBA8888", false, arm->getAttachment()));
    };
    struct Step
    {
        const char* label;
        std::function<bool()> change;
        bool answer;
        int firstPictures;
        int secondPictures;
        Ref* shownTexture;
    };
    // A picture is disposed when another one replaces it in the slot or on request, but not
    // because the slot turns to a different attachment. That is why the second picture stays at 1
    // from its own row to the end, even while the first is shown again. Disposing acts on the
    // shown picture, so the second attempt answers false and leaves the hidden one alone. A
    // picture refused for a missing slot must not linger either, hence the count of 0 for the
    // first.
    const Step steps[] = {
        {"first picture", [&] { return show("first.png"); }, true, 1, 0, first},
        {"second replaces and disposes it", [&] { return show("second.png"); }, true, 0, 1, second},
        {"the slot shows its own region again", [&] { return node->setAttachment("arm", "arm"); }, true, 0, 1,
         nullptr},
        {"a picture no longer shown stays", [&] { return show("first.png"); }, true, 1, 1, first},
        {"dispose the shown one", [&] { return node->disposeSlotPicture("arm"); }, true, 0, 1, nullptr},
        {"nothing left to dispose", [&] { return node->disposeSlotPicture("arm"); }, false, 0, 1, nullptr},
        {"a missing slot drops the picture",
         [&] { return node->setSlotPicture("nope", SlotPicture::create("first.png", "RGBA8888", false, armRegion)); },
         false, 0, 1, nullptr},
        {"no picture", [&] { return node->setSlotPicture("arm", nullptr); }, false, 0, 1, nullptr},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.label);
        EXPECT_EQ(s.change(), s.answer);
        EXPECT_EQ(first->getReferenceCount() - firstAlone, s.firstPictures);
        EXPECT_EQ(second->getReferenceCount() - secondAlone, s.secondPictures);
        const Attachment* shown = arm->getAttachment();
        if (!s.shownTexture)
        {
            // Without a picture the slot may be empty or show a skeleton attachment. The
            // attachment name is what tells a slot picture from these.
            EXPECT_TRUE(shown == nullptr || shown->getName() != "vkattachment");
            continue;
        }
        // This has to be fatal, since the lines below read through the pointer. The name check
        // that follows backs up the unchecked cast to a region.
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getName(), "vkattachment");
        EXPECT_EQ(static_cast<const RegionAttachment*>(shown)->getRegion()->page->texture.texture, s.shownTexture);
        // Every picture inherits the arm region's placement, also through an earlier picture.
        EXPECT_FLOAT_EQ(static_cast<const RegionAttachment*>(shown)->getX(), 8.0f);
    }
    // A skeleton attachment is never disposed.
    ASSERT_TRUE(node->setAttachment("arm", "arm"));
    EXPECT_FALSE(node->disposeSlotPicture("arm"));
    EXPECT_EQ(arm->getAttachment(), armRegion);

    // The node disposes the pictures it still keeps.
    engine.step();
    // The step has emptied the pool, so this is the last reference. Destroying the node has to
    // return the second texture to its base count, although its picture has not been on show since
    // the third row.
    node->release();
    EXPECT_EQ(second->getReferenceCount(), secondAlone);
    // The names go before the test gives up its own references, so no name is left pointing to a
    // destroyed texture.
    AtlasTextures::clearNamedTextures();
    first->release();
    second->release();
}

using SkeletonNodeDrawTest = RenderTest;

// A frame pixel, (0, 0) at the bottom left, and the colour expected there.
struct Probe
{
    const char* label;
    int x;
    int y;
    Color4B expected;
};

const Color4B kBlack(0, 0, 0, 255);
const Color4B kWhite(255, 255, 255, 255);
const Color4F kDarkGrey(0.25f, 0.25f, 0.25f, 1);

TEST_F(SkeletonNodeDrawTest, AttachmentsDrawInSlotOrderUnderTheNodeTransformAndTint)
{
    // The body picture is white and covers (-8, 2) to (8, 18); the tail bone sits at (-20, 0) with a 16 x 16
    // mesh around it. "glow" shows the body picture at slot alpha 128/255, blending additively.
    struct Case
    {
        const char* label;
        const char* skin;
        std::set<std::string> slots;
        Vec2 position;
        float scale;
        Color3B color;
        uint8_t opacity;
        Color4F background;
        int probeX;
        int probeY;
        Color4B expected;
    };
    const Color3B white(255, 255, 255);
    const Color4F black(0, 0, 0, 1);
    // With the node at (32, 20) the body covers x 24 to 40 and y 22 to 38, so the misses at y 40
    // and x 22 lie two pixels outside. At half opacity white adds 128 and the grey of 64 keeps
    // about half, 32, which gives 160. The additive slot keeps the whole grey: 64 + 128 = 192. The
    // tail bone lands on (40 - 20, 20), and in the two-slot rows the later slot's colour must win.
    const Case cases[] = {
        {"region", nullptr, {"body"}, Vec2(32, 20), 1, white, 255, black, 32, 30, kWhite},
        {"above the region", nullptr, {"body"}, Vec2(32, 20), 1, white, 255, black, 32, 40, kBlack},
        {"left of the region", nullptr, {"body"}, Vec2(32, 20), 1, white, 255, black, 22, 30, kBlack},
        {"region scaled 2", nullptr, {"body"}, Vec2(32, 10), 2, white, 255, black, 18, 44, kWhite},
        {"region tinted", nullptr, {"body"}, Vec2(32, 20), 1, Color3B(255, 0, 128), 255, black, 32, 30,
         Color4B(255, 0, 128, 255)},
        {"region at half opacity covers half", nullptr, {"body"}, Vec2(32, 20), 1, white, 128, kDarkGrey, 32, 30,
         Color4B(160, 160, 160, 255)},
        {"additive slot adds to all", nullptr, {"glow"}, Vec2(32, 20), 1, white, 255, kDarkGrey, 32, 30,
         Color4B(192, 192, 192, 255)},
        {"plain mesh", nullptr, {"tail"}, Vec2(40, 20), 1, white, 255, black, 20, 20, Color4B(0, 255, 255, 255)},
        {"linked mesh after it", nullptr, {"tail", "ltail"}, Vec2(40, 20), 1, white, 255, black, 20, 20,
         Color4B(64, 64, 255, 255)},
        {"the hat slot over the body", "front", {"body", "hat"}, Vec2(32, 20), 1, white, 255, black, 32, 30,
         Color4B(255, 64, 64, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        SkeletonNode* node = createFixture();
        ASSERT_NE(node, nullptr);
        if (c.skin)
        {
            ASSERT_TRUE(node->setSkin(c.skin));
        }
        showOnly(node, c.slots);
        node->setPosition(c.position);
        node->setScale(c.scale);
        node->setColor(c.color);
        node->setOpacity(c.opacity);
        // The frame is built by hand here because each case brings its own background, which the
        // blending cases need to show how much of it remains.
        renderer()->beginFrame(c.background);
        node->visit(renderer(), AffineTransform::IDENTITY, true);
        renderer()->render();
        EXPECT_TRUE(colorNear(pixelAt(c.probeX, c.probeY), c.expected));
    }
}

TEST_F(SkeletonNodeDrawTest, WholeFixtureInItsSetupPoseOnScreenAndInAScreenshot)
{
    SkeletonNode* node = createFixture();
    ASSERT_NE(node, nullptr);
    node->setPosition(32, 24);
    drawTree(node);
    const std::string path = FileUtils::getInstance().getTemporaryPath() + "skeleton_frame.png";
    // The same frame goes through a PNG file and back, so the probes below check the saved picture
    // as well as the frame read directly.
    ASSERT_TRUE(m_view->saveFrameToPng(path));
    Image screenshot;
    ASSERT_TRUE(screenshot.initWithImageFile(path, false));
    ASSERT_EQ(screenshot.getWidth(), kFrameSide);
    ASSERT_EQ(screenshot.getHeight(), kFrameSide);
    // The file's row 0 is the frame's top.
    auto shotAt = [&screenshot](int x, int y) {
        // Turns the row around and takes four bytes for each pixel. With a side of 64, a probe at
        // y = 4 reads row 59.
        const uint8_t* p = screenshot.getData() + (static_cast<size_t>(kFrameSide - 1 - y) * kFrameSide + x) * 4;
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    // Body (-8, 2)-(8, 18) white, the yellow eye on it (-4, 10)-(4, 18), both under the additive half-white
    // glow; the red arm up along its bone at (20, 18); the blue linked mesh over the tail mesh at (-20, 0).
    const Probe probes[] = {
        {"body under the glow", 26, 28, kWhite},
        {"eye under the glow", 32, 38, Color4B(255, 255, 128, 255)},
        {"arm", 52, 42, Color4B(255, 0, 0, 255)},
        {"linked mesh over the tail", 12, 24, Color4B(64, 64, 255, 255)},
        {"nothing", 60, 4, kBlack},
    };
    for (const Probe& p : probes)
    {
        SCOPED_TRACE(p.label);
        EXPECT_TRUE(colorNear(pixelAt(p.x, p.y), p.expected));
        EXPECT_TRUE(colorNear(shotAt(p.x, p.y), p.expected));
    }
}

TEST_F(SkeletonNodeDrawTest, PixelsWrittenIntoAPageShowInEverySkeletonOnIt)
{
    // Two nodes with atlases of their own, whose pages are the one texture the cache holds for the file.
    SkeletonNode* left = createFixture();
    SkeletonNode* right = createFixture();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    const Attachment* body = left->findSlot("body")->getAttachment();
    const Attachment* tail = left->findSlot("tail")->getAttachment();
    AttachmentPixelRect leftRect;
    AttachmentPixelRect rightRect;
    ASSERT_TRUE(SlotPicture::findPixelRect(body, leftRect));
    ASSERT_TRUE(SlotPicture::findPixelRect(right->findSlot("body")->getAttachment(), rightRect));
    ASSERT_NE(dynamic_cast<Texture2D*>(leftRect.texture.texture), nullptr);
    // The sharing has to hold before the writes, because the right node's colours at the end
    // depend on a write made through the left node's attachment.
    EXPECT_EQ(leftRect.texture.texture, rightRect.texture.texture);
    EXPECT_TRUE(leftRect.texture.isPremultiplied);
    ASSERT_TRUE(left->setSkin("back"));
    const Attachment* rotated = left->getAttachment("eye", "eye_open");
    const Attachment* clickBox = left->findSlot("click")->getAttachment();

    // Red at half alpha goes into the premultiplied page as (128, 0, 0, 128).
    Image halfRed;
    fillImage(halfRed, 16, 16, Color4B(255, 0, 0, 128));
    Image blue;
    fillImage(blue, 16, 16, Color4B(0, 0, 255, 255));
    // This picture has the turned region's size as it lies on the page, 8 x 16. A writer that
    // compared against the packed size would wrongly accept it; the attachment wants the upright
    // 16 x 8.
    Image upright;
    fillImage(upright, 8, 16, Color4B(0, 255, 0, 255));
    Image small;
    fillImage(small, 8, 8, Color4B(0, 255, 0, 255));
    struct Case
    {
        const char* label;
        const Attachment* attachment;
        const Image* picture;
        bool isWritten;
    };
    // The two accepted writes come first, and the refused ones aim at the body again among other
    // targets. The drawing below therefore also shows that a refusal left the earlier pixels
    // alone.
    const Case cases[] = {
        {"region", body, &halfRed, true},
        {"mesh", tail, &blue, true},
        {"rotated region, even at its packed size", rotated, &upright, false},
        {"picture of another size", body, &small, false},
        {"no picture", body, nullptr, false},
        {"bounding box", clickBox, &blue, false},
        {"no attachment", nullptr, &blue, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_engine->clearLog();
        EXPECT_EQ(SkeletonNode::writeAttachmentPixels(c.attachment, c.picture), c.isWritten);
        // A write that succeeds stays silent, and a refusal logs exactly one line, whatever its
        // reason.
        EXPECT_EQ(m_engine->countLogLines("SkeletonNode"), c.isWritten ? 0 : 1);
    }

    Node* root = Node::create();
    root->addChild(left);
    root->addChild(right);
    left->setPosition(24, 20);
    right->setPosition(56, 20);
    // Over black: the region shows (128, 0, 0), the mesh blue; the tails lie at x 4 and 36, the bodies
    // (x 16..32 and 48..64, y 22..38) over them.
    const Probe probes[] = {
        {"left body", 24, 30, Color4B(128, 0, 0, 255)},
        {"right body", 56, 30, Color4B(128, 0, 0, 255)},
        {"left tail", 6, 20, Color4B(0, 0, 255, 255)},
        {"right tail", 36, 14, Color4B(0, 0, 255, 255)},
    };
    // The left node had its skin changed to reach the turned region, so both nodes are cut down to
    // the same two slots before they are compared.
    showOnly(left, {"body", "tail"});
    showOnly(right, {"body", "tail"});
    drawTree(root);
    for (const Probe& p : probes)
    {
        SCOPED_TRACE(p.label);
        EXPECT_TRUE(colorNear(pixelAt(p.x, p.y), p.expected));
    }
}

// A picture split into four quarters of distinct colours, straight alpha.
const Color4B kTopLeft(255, 0, 0, 255);
const Color4B kTopRight(0, 255, 0, 255);
const Color4B kBottomLeft(0, 0, 255, 255);
const Color4B kBottomRight(255, 255, 0, 255);

void fillQuarters(Image& image, int width, int height)
{
    std::vector<uint8_t> pixels;
    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
        {
            // Row 0 is the top of the picture. For 16 x 8 the halves meet at row 4 and column 8,
            // so a turned or mirrored copy puts a different colour in at least two quarters.
            const bool isTop = row < height / 2;
            const bool isLeft = column < width / 2;
            const Color4B& c = isTop ? (isLeft ? kTopLeft : kTopRight) : (isLeft ? kBottomLeft : kBottomRight);
            pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
        }
    }
    ASSERT_TRUE(image.initWithRawData(pixels.data(), width, height, false));
}

TEST_F(SkeletonNodeDrawTest, PictureWrittenIntoARotatedRegionDrawsUprightAndLeavesItsNeighbours)
{
    // "rot" shows a 16 x 8 picture; the page packs it turned clockwise as 8 x 16 at (0, 32), under the red
    // hat (0, 16)-(16, 32) and left of unused transparent pixels.
    SkeletonNode* node = createFixture();
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->setSkin("back"));
    const Attachment* rotated = node->getAttachment("eye", "eye_open");
    AttachmentPixelRect rect;
    ASSERT_TRUE(SlotPicture::findPixelRect(rotated, rect));
    // Guards the purpose of the test: if the atlas were repacked without turning this region, the
    // checks below would no longer exercise the turning.
    ASSERT_TRUE(rect.isRotated);
    Image picture;
    fillQuarters(picture, 16, 8);
    ASSERT_TRUE(SkeletonNode::writeAttachmentPixels(rotated, &picture));

    // The page itself, one texel per frame pixel: frame (x, y) shows page (x, 63 - y).
    auto* page = dynamic_cast<Texture2D*>(rect.texture.texture);
    ASSERT_NE(page, nullptr);
    Sprite* sheet = Sprite::createWithTexture(page);
    ASSERT_NE(sheet, nullptr);
    // With the anchor at zero and the sprite at the origin, the page's bottom-left corner falls on
    // the frame's, which the flip between page and frame rows relies on.
    sheet->setAnchorPoint(Vec2::ZERO);
    drawTree(sheet);
    auto expectProbes = [](const std::vector<Probe>& probes, bool isPage) {
        for (const Probe& p : probes)
        {
            SCOPED_TRACE(p.label);
            // Page rows count from the top and frame rows from the bottom, so page row 35 is read
            // at frame row 28.
            EXPECT_TRUE(colorNear(pixelAt(p.x, isPage ? 63 - p.y : p.y), p.expected));
        }
    };
    // Turning clockwise sends picture column c, row r to page x = 7 - r, y = 32 + c. Page (2, 35)
    // thus holds column 3, row 5, from the bottom-left quarter. Writing the picture unturned would
    // cover x 0 to 16 and y 32 to 40, which the probes at (8, 36) and (12, 36) would catch.
    expectProbes({
        {"packed top-left: the picture's bottom-left", 2, 35, kBottomLeft},
        {"packed top-right: the picture's top-left", 6, 35, kTopLeft},
        {"packed bottom-left: the picture's bottom-right", 2, 44, kBottomRight},
        {"packed bottom-right: the picture's top-right", 6, 44, kTopRight},
        {"hat above, untouched", 4, 31, Color4B(255, 64, 64, 255)},
        {"unused right of it, untouched", 8, 36, kBlack},
        {"unused further right, untouched", 12, 36, kBlack},
        {"unused below, untouched", 4, 48, kBlack},
    }, true);

    // Drawn through the attachment (8 x 16 around (0, 14) in the skeleton), the picture stands upright.
    node->findSlot("eye")->setAttachment(rotated);
    showOnly(node, {"eye"});
    node->setPosition(32, 20);
    drawTree(node);
    expectProbes({
        {"top-left", 30, 38, kTopLeft},
        {"top-right", 34, 38, kTopRight},
        {"bottom-left", 30, 30, kBottomLeft},
        {"bottom-right", 34, 30, kBottomRight},
    }, false);
}

} // namespace
} // namespace engine

namespace engine
{
namespace
{

TEST_F(SkeletonNodeDrawTest, BlendModesAndTheDarkColourDrawWithTheirOwnFunctions)
{
    // One slot showing the pure red "arm" picture over a mid-grey frame.
    struct Case
    {
        const char* label;
        const char* slotFields;
        Color4B expected;
    };
    // Each value starts from a frame of 128. Multiply scales the frame by the red picture and
    // leaves (128, 0, 0); screen gives 255 in red and keeps 128 elsewhere. In the last row the
    // light tint halves the red to 128, and the dark green fills the channels by what the picture
    // lacks, so green reaches 255.
    const Case cases[] = {
        {"normal covers", "", Color4B(255, 0, 0, 255)},
        {"multiply darkens by the picture", R"(, "blend": "multiply")", Color4B(128, 0, 0, 255)},
        {"screen lightens", R"(, "blend": "screen")", Color4B(255, 128, 128, 255)},
        // The picture's zero green and blue take the dark colour; its full red keeps the light one.
        {"dark colour fills the picture's black", R"(, "dark": "0000ff")", Color4B(255, 0, 255, 255)},
        {"dark colour under a light tint", R"(, "color": "80ffffff", "dark": "00ff00")", Color4B(128, 255, 0, 255)},
    };
    const std::string path = FileUtils::getInstance().getTemporaryPath() + "blend_skeleton.json";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The extra fields start with a comma because they are spliced in behind the slot's last
        // field. The file is rewritten for each case and loaded at once, so one path serves them
        // all.
        const std::string json = std::string(R"({"bones": [{"name": "root"}],
            "slots": [{"name": "s", "bone": "root", "attachment": "arm")") + c.slotFields + R"(}],
            "skins": {"default": {"s": {"arm": {"width": 16, "height": 16}}}}})";
        ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(json, path));
        SkeletonNode* node = SkeletonNode::createWithFile(path, skeletonFile("fixture.atlas"));
        ASSERT_NE(node, nullptr);
        node->setPosition(32, 32);
        renderer()->beginFrame(Color4F(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1));
        node->visit(renderer(), AffineTransform::IDENTITY, true);
        renderer()->render();
        EXPECT_TRUE(colorNear(pixelAt(32, 32), c.expected));
        // Outside the picture the frame stays grey.
        EXPECT_TRUE(colorNear(pixelAt(4, 4), Color4B(128, 128, 128, 255)));
    }
}

} // namespace
} // namespace engine

namespace engine
{
namespace
{

TEST_F(SkeletonNodeDrawTest, APageTakesTheFilterAndRepeatOfItsAtlasLines)
{
    // The fixture's picture beside an atlas of its own whose page asks for nearest filtering, repeating.
    const std::string folder = FileUtils::getInstance().getTemporaryPath() + "filtered_atlas/";
    // Neither this call nor the overwriting copy fails on files left by an earlier run. Copying
    // the picture to its own path keeps this page's texture apart from the fixture's, whose filter
    // must not change.
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(skeletonFile("fixture.png"), folder + "fixture.png",
                               std::filesystem::copy_options::overwrite_existing);
    // The region bounds pick the red arm out of the copied picture, which gives the colour probed
    // at the end.
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(
        "fixture.png\nsize: 64,64\nfilter: Nearest,Nearest\nrepeat: xy\narm\n  bounds: 16, 0, 16, 8\n",
        folder + "filtered.atlas"));
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(
        R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "arm"}],
            "skins": {"default": {"s": {"arm": {"width": 16, "height": 8}}}}})",
        folder + "filtered.json"));
    SkeletonNode* node = SkeletonNode::createWithFile(folder + "filtered.json", folder + "filtered.atlas");
    ASSERT_NE(node, nullptr);
    auto* texture = dynamic_cast<Texture2D*>(
        static_cast<const RegionAttachment*>(node->findSlot("s")->getAttachment())->getRegion()->page->texture.texture);
    ASSERT_NE(texture, nullptr);
    // The page's settings are not on the texture right after loading. They arrive with the first
    // draw, so this value has to be read before render and the others after it.
    EXPECT_EQ(texture->getTexParameters().magFilter, static_cast<unsigned int>(AtlasPage::kGLLinear));
    node->setPosition(32, 32);
    renderer()->beginFrame(Color4F(0, 0, 0, 1));
    node->visit(renderer(), AffineTransform::IDENTITY, true);
    renderer()->render();
    EXPECT_EQ(texture->getTexParameters().minFilter, static_cast<unsigned int>(AtlasPage::kGLNearest));
    EXPECT_EQ(texture->getTexParameters().magFilter, static_cast<unsigned int>(AtlasPage::kGLNearest));
    EXPECT_EQ(texture->getTexParameters().wrapS, static_cast<unsigned int>(AtlasPage::kGLRepeat));
    EXPECT_EQ(texture->getTexParameters().wrapT, static_cast<unsigned int>(AtlasPage::kGLRepeat));
    // Confirms that the region was really drawn, so the parameters above were read after a draw
    // that used this texture.
    EXPECT_TRUE(colorNear(pixelAt(32, 32), Color4B(255, 0, 0, 255)));
}

} // namespace
} // namespace engine

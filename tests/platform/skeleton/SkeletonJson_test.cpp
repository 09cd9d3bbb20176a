/*
 * Reads skeleton JSON and checks the model it yields: bones, slots, skins, attachments, events and
 * animations. An Atlas supplies regions to an AttachmentLoader, which SkeletonJson uses to make
 * attachments; the resulting SkeletonData is inspected directly or posed through a Skeleton.
 * Failures come in two grades. Broken structure gives null and an error, while a bad attachment,
 * triangle or curve is left out or replaced by a default and reported in the error text or the
 * log. Helpers further down wrap small JSON pieces so that table-driven tests can vary a single
 * value.
 */
#include "platform/skeleton/SkeletonJson.h"

#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/BoundingBoxAttachment.h"
#include "platform/skeleton/MeshAttachment.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/VertexAttachment.h"
#include "platform/testing/TestFiles.h"
#include "tests/platform/skeleton/SkeletonTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace engine;
using skeleton_test::FakeTextureLoader;

TEST(SkeletonJson, LoadsTheFixtureModel)
{
    FakeTextureLoader textures;
    auto loaded = skeleton_test::loadFixture();
    ASSERT_TRUE(loaded.data) << loaded.error;
    EXPECT_EQ(loaded.error, "");
    const SkeletonData& data = *loaded.data;
    EXPECT_EQ(data.getVersion(), "3.7.94");

    ASSERT_EQ(data.getBones().size(), 4u);
    EXPECT_EQ(data.findBone("arm")->parent, data.findBoneIndex("body"));
    EXPECT_FLOAT_EQ(data.findBone("arm")->rotation, 90.0f);
    EXPECT_EQ(data.findBone("nope"), nullptr);

    const SlotData* glow = data.findSlot("glow");
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->blendMode, BlendMode::Additive);
    EXPECT_NEAR(glow->color.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(data.findSlot("eye")->attachmentName, "eye_open");

    ASSERT_TRUE(data.getDefaultSkin());
    ASSERT_TRUE(data.findSkin("front"));
    // Names are matched with case, so Front is not front.
    EXPECT_EQ(data.findSkin("Front"), nullptr);
    const Skin& skin = *data.getDefaultSkin();
    const int tailSlot = data.findSlotIndex("tail");
    // The cast comes before the type is known, so only the null check and getType() make the later
    // mesh calls valid.
    const auto* tail = static_cast<const MeshAttachment*>(skin.getAttachment(tailSlot, "tail"));
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->getType(), AttachmentType::Mesh);
    EXPECT_FALSE(tail->isWeighted());
    EXPECT_EQ(tail->getTriangles().size(), 6u);
    const auto* weighted =
        static_cast<const MeshAttachment*>(skin.getAttachment(data.findSlotIndex("wtail"), "wtail"));
    ASSERT_TRUE(weighted);
    EXPECT_TRUE(weighted->isWeighted());
    EXPECT_EQ(weighted->getVertexCount(), 3);
    const auto* linked =
        static_cast<const MeshAttachment*>(skin.getAttachment(data.findSlotIndex("ltail"), "ltail"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->getType(), AttachmentType::LinkedMesh);
    // The parent is looked up in the linked mesh's own slot.
    const Attachment* base = skin.getAttachment(data.findSlotIndex("ltail"), "base");
    EXPECT_EQ(linked->getParentMesh(), base);
    EXPECT_EQ(linked->getRegion()->name, "hat_blue");
    // A linked mesh takes its parent's triangles and vertices. The parent is base, but base and
    // tail have equal shapes in the fixture, so comparing with tail works.
    EXPECT_EQ(linked->getTriangles(), tail->getTriangles());
    EXPECT_EQ(linked->getVertices(), tail->getVertices());
    // Its uvs are its own, because they are mapped into hat_blue and not into the parent's region.
    EXPECT_NE(linked->getUVs(), tail->getUVs());
    const Attachment* box = skin.getAttachment(data.findSlotIndex("click"), "clickBox");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getType(), AttachmentType::BoundingBox);
    // The attachment is named glow but draws region body: the name under which a skin keeps it
    // need not be the region's.
    const auto* glowRegion = static_cast<const RegionAttachment*>(skin.getAttachment(glow->index, "glow"));
    EXPECT_EQ(glowRegion->getRegion()->name, "body");

    const EventData* event = data.findEvent("throw");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->intValue, 3);
    EXPECT_FLOAT_EQ(event->floatValue, 1.5f);
    EXPECT_EQ(event->stringValue, "go");

    const Animation* animation = data.findAnimation("aniThrow");
    ASSERT_TRUE(animation);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.5f);
    const Timeline& events = animation->getTimelines().back();
    ASSERT_EQ(events.type, TimelineType::Event);
    ASSERT_EQ(events.events.size(), 2u);
    EXPECT_FLOAT_EQ(events.events[0].time, 0.2f);
    // A key's own values win over the event's defaults: 7 replaces 3 and ball replaces go, while
    // the float still equals the default 1.5.
    EXPECT_EQ(events.events[0].intValue, 7);
    EXPECT_FLOAT_EQ(events.events[0].floatValue, 1.5f);
    EXPECT_EQ(events.events[0].stringValue, "ball");
    EXPECT_FLOAT_EQ(data.findAnimation("blink")->getDuration(), 0.4f);
}

TEST(SkeletonJson, BrokenFilesAnswerNullWithError)
{
    FakeTextureLoader textures;
    auto atlas = Atlas::createFromText(skeleton_test::readFile(skeleton_test::dataPath("fixture.atlas")), "");
    ASSERT_TRUE(atlas);
    AttachmentLoader loader(*atlas);
    struct Case
    {
        const char* label;
        const char* json;
        const char* errorPart;
    };
    // The first row is cut off in the middle of an array, the second is valid JSON of the wrong
    // kind, and the last two parse but refer to bones that do not exist.
    const Case cases[] = {
        {"not json", "{\"bones\": [", "invalid json"},
        {"not an object", "[]", "not an object"},
        {"unknown parent", R"({"bones": [{"name": "root"}, {"name": "a", "parent": "b"}]})", "parent bone"},
        {"slot on missing bone", R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "x"}]})",
         "slot bone"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A new reader for each case, so an error text cannot be left over from the case before.
        SkeletonJson reader(loader);
        EXPECT_EQ(reader.readSkeletonData(c.json, std::strlen(c.json)), nullptr);
        EXPECT_NE(reader.getError().find(c.errorPart), std::string::npos) << reader.getError();
    }
}

TEST(SkeletonJson, MissingRegionKeepsDataAndReportsError)
{
    FakeTextureLoader textures;
    auto atlas = Atlas::createFromText("p.png\nsize: 8,8\nthere\n  xy: 0, 0\n  size: 8, 8\n", "");
    AttachmentLoader loader(*atlas);
    SkeletonJson reader(loader);
    const std::string json = R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
        "skins": {"default": {"s": {"there": {"width": 8, "height": 8}, "gone": {}}}}})";
    auto data = reader.readSkeletonData(json.data(), json.size());
    // Data and an error can come back together, so a caller has to test the pointer to learn
    // whether loading failed, not the error text.
    ASSERT_TRUE(data);
    EXPECT_NE(reader.getError().find("region not found: gone"), std::string::npos);
    EXPECT_TRUE(data->getDefaultSkin()->getAttachment(0, "there"));
    EXPECT_FALSE(data->getDefaultSkin()->getAttachment(0, "gone"));
}

TEST(SkeletonJson, WeightsOnBonesTheSkeletonLacksCountForNothing)
{
    FakeTextureLoader textures;
    auto atlas = Atlas::createFromText("p.png\nsize: 8,8\n", "");
    AttachmentLoader loader(*atlas);
    SkeletonJson reader(loader);
    // Vertex 1 is weighted fully on bone 0; vertex 2 half on bone 0 and half on bone 7, which does not exist.
    const std::string json = R"({"bones": [{"name": "root", "x": 10}], "slots": [{"name": "s", "bone": "root"}],
        "skins": {"default": {"s": {"box": {"type": "boundingbox", "vertexCount": 2,
        "vertices": [1, 0, 1, 2, 1, 2, 0, 4, 4, 0.5, 7, 100, 100, 0.5]}}}}})";
    // Each vertex is a bone count followed by bone, x, y and weight per bone. The list is read as
    // weighted because its 14 values are not the 4 that two plain vertices would take.
    auto data = reader.readSkeletonData(json.data(), json.size());
    ASSERT_TRUE(data) << reader.getError();
    Skeleton skeleton(*data);
    skeleton.updateWorldTransform();
    const auto* box = static_cast<const VertexAttachment*>(data->getDefaultSkin()->getAttachment(0, "box"));
    ASSERT_TRUE(box);
    // computeWorldVertices writes through a bare pointer, so the buffer must be sized first: two
    // vertices make 4 floats.
    std::vector<float> world(static_cast<size_t>(box->getWorldVerticesLength()));
    box->computeWorldVertices(skeleton, skeleton.getSlots()[0], world.data());
    EXPECT_FLOAT_EQ(world[0], 11.0f);
    EXPECT_FLOAT_EQ(world[1], 2.0f);
    // The root is at x 10, so (4, 4) becomes (14, 4), and half of it is (7, 2). The missing bone's
    // half is lost and the rest is not scaled up to make good for it.
    EXPECT_FLOAT_EQ(world[2], 7.0f);
    EXPECT_FLOAT_EQ(world[3], 2.0f);
}

TEST(SkeletonJson, LoadsOnWorkerThreadsWithoutGl)
{
    // No GL context exists in this program: a load that touched GL would fail or crash.
    FakeTextureLoader textures;
    // Each worker writes only its own element, and the elements are read after both joins, so the
    // array needs no lock.
    skeleton_test::LoadedSkeleton loaded[2];
    std::thread workers[2];
    for (int i = 0; i < 2; ++i)
        workers[i] = std::thread([&loaded, i]() { loaded[i] = skeleton_test::loadFixture(); });
    for (auto& worker : workers)
        worker.join();
    for (const auto& each : loaded)
    {
        ASSERT_TRUE(each.data) << each.error;
        EXPECT_EQ(each.data->getAnimations().size(), 5u);
        EXPECT_EQ(each.atlas->getPages()[0]->texture.texture, textures.texture());
    }
    EXPECT_EQ(textures.paths().size(), 2u);
    // Both atlases are still alive and share one texture, so a retain lost between the threads
    // would show as a count below 3.
    EXPECT_EQ(textures.texture()->getReferenceCount(), 3);
}

// In the file the key a occurs twice in one slot. A linked mesh is tied to its parent only later,
// so when the second a replaces it that waiting link has to go as well, or it would refer to an
// attachment that no longer exists.
TEST(SkeletonJson, RepeatedKeyAfterLinkedMeshDropsItsLinkBeforeReplacingIt)
{
    FakeTextureLoader textures;
    engine::test::LogCapture log;
    auto loaded = skeleton_test::loadSkeleton(skeleton_test::dataPath("skeleton_linkedmesh_uaf.json"),
                                              skeleton_test::dataPath("fixture.atlas"));
    ASSERT_TRUE(loaded.data) << loaded.error;
    const Attachment* a = loaded.data->getDefaultSkin()->getAttachment(0, "a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getType(), AttachmentType::Region);
    EXPECT_EQ(log.count("skin default slot s: attachment a repeated, the later one kept"), 1u);
}

// The linked mesh stands between the two versions of base, so its parent cannot be settled when it
// is read; that has to wait until the later base has replaced the first.
TEST(SkeletonJson, RepeatedParentKeyLinksToTheLaterMesh)
{
    FakeTextureLoader textures;
    auto atlas = Atlas::createFromText(skeleton_test::readFile(skeleton_test::dataPath("fixture.atlas")), "");
    AttachmentLoader loader(*atlas);
    SkeletonJson reader(loader);
    const std::string json = R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
        "skins": {"default": {"s": {
        "base": {"type": "mesh", "path": "tail", "uvs": [0, 1, 1, 1, 1, 0], "triangles": [0, 1, 2],
                 "vertices": [0, 0, 8, 0, 8, 8]},
        "a": {"type": "linkedmesh", "path": "tail", "parent": "base"},
        "base": {"type": "mesh", "path": "tail", "uvs": [0, 1, 1, 1, 1, 0, 0, 0], "triangles": [0, 1, 2, 2, 3, 0],
                 "vertices": [0, 0, 4, 0, 4, 4, 0, 4]}}}}})";
    auto data = reader.readSkeletonData(json.data(), json.size());
    ASSERT_TRUE(data) << reader.getError();
    const Skin& skin = *data->getDefaultSkin();
    const auto* linked = static_cast<const MeshAttachment*>(skin.getAttachment(0, "a"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->getParentMesh(), skin.getAttachment(0, "base"));
    // The first base has 3 indices and the second 6, so the count tells which one the link
    // reached.
    EXPECT_EQ(linked->getTriangles().size(), 6u);
}

namespace
{

// The default skin's attachment "m" of slot "s" from `attachment` (a JSON object), with the fixture atlas.
struct ReadAttachment
{
    // The reader is local and gone afterwards, while atlas, loader and data stay as members,
    // because attachments go on referring to atlas regions.
    explicit ReadAttachment(const std::string& attachment)
    {
        atlas = Atlas::createFromText(skeleton_test::readFile(skeleton_test::dataPath("fixture.atlas")), "");
        loader = std::make_unique<AttachmentLoader>(*atlas);
        SkeletonJson reader(*loader);
        const std::string json = R"({"bones": [{"name": "b"}], "slots": [{"name": "s", "bone": "b"}],
            "skins": {"default": {"s": {"m": )" + attachment + "}}}}";
        data = reader.readSkeletonData(json.data(), json.size());
    }
    // Null when reading failed or the skin has no m. The cast is unchecked and holds for meshes
    // and bounding boxes, the only kinds the tests pass in.
    const VertexAttachment* get() const
    {
        return data ? static_cast<const VertexAttachment*>(data->getDefaultSkin()->getAttachment(0, "m")) : nullptr;
    }

    // Order matters: members are destroyed in reverse, so the data goes first, then the loader,
    // then the atlas that both depend on.
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<AttachmentLoader> loader;
    std::unique_ptr<SkeletonData> data;
};

} // namespace

// An index must fit 0..65535, and one that does not takes its whole triangle with it. Cut down to
// unsigned short, 65536 would become 0 and -1 would become 65535, which look like ordinary
// corners. Only the type's range is tested: 65535 is kept though the mesh has 3 vertices.
TEST(SkeletonJson, TrianglesWithIndicesOutsideUnsignedShortAreLeftOut)
{
    FakeTextureLoader textures;
    struct Case
    {
        const char* label;
        const char* triangles;
        std::vector<unsigned short> expected;
        bool isLogged;
    };
    // 1e30 does not even fit an int, so the range has to be tested on the floating-point value
    // before any cast.
    const Case cases[] = {
        {"in range", "[0, 1, 2]", {0, 1, 2}, false},
        {"65535 is the last index", "[0, 1, 65535]", {0, 1, 65535}, false},
        {"65536 leaves its triangle out", "[0, 1, 65536, 2, 1, 0]", {2, 1, 0}, true},
        {"-1 leaves its triangle out", "[0, 1, 2, -1, 1, 0]", {0, 1, 2}, true},
        {"beyond int", "[1e30, 0, 1]", {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::test::LogCapture log;
        ReadAttachment read(std::string(R"({"type": "mesh", "path": "tail", "uvs": [0, 0, 1, 0, 1, 1],
            "vertices": [0, 0, 1, 0, 1, 1], "triangles": )") + c.triangles + "}");
        const auto* mesh = static_cast<const MeshAttachment*>(read.get());
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->getTriangles(), c.expected);
        EXPECT_EQ(log.count("mesh m: triangles with a bad vertex index left out"), c.isLogged ? 1u : 0u);
    }
}

// A list shorter than its vertex count cannot be right, since even a vertex on no bone takes one
// value, its bone count. Two vertices in [0, 0] therefore pass and give 4 world floats, while
// three are refused.
TEST(SkeletonJson, VertexListsThatCannotHoldTheirVerticesAreRefused)
{
    FakeTextureLoader textures;
    struct Case
    {
        const char* label;
        const char* attachment;
        int worldLength;
        const char* logPart;
    };
    // The count 1e20 is held at 2147483647, the largest int, and then fails the same test. In the
    // mesh row the vertex count comes from the uvs: 2 values make one vertex, so the single value
    // 1e10 is read as its bone count.
    const Case cases[] = {
        {"two weighted vertices on no bone: two values are enough",
         R"({"type": "boundingbox", "vertexCount": 2, "vertices": [0, 0]})", 4, nullptr},
        {"three vertices in two values", R"({"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0]})", 0,
         "3 vertices in 2 values refused"},
        {"negative vertex count", R"({"type": "boundingbox", "vertexCount": -1, "vertices": [0, 0]})", 0,
         "-1 vertices in 2 values refused"},
        {"vertex count beyond int", R"({"type": "boundingbox", "vertexCount": 1e20, "vertices": [0, 0, 1, 1]})",
         0, "2147483647 vertices in 4 values refused"},
        {"negative bone count", R"({"type": "boundingbox", "vertexCount": 1, "vertices": [-1, 0, 0, 0, 1]})", 0,
         "bad bone count"},
        {"bone index beyond int",
         R"({"type": "boundingbox", "vertexCount": 1, "vertices": [1, 3e9, 0, 0, 1]})", 0, "bad bone index"},
        {"mesh bone count beyond int", R"({"type": "mesh", "path": "tail", "uvs": [0, 0], "vertices": [1e10]})",
         0, "bad bone count"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::test::LogCapture log;
        ReadAttachment read(c.attachment);
        const VertexAttachment* vertices = read.get();
        // A refused list does not remove the attachment; it stays in the skin with a world length
        // of 0.
        ASSERT_TRUE(vertices);
        EXPECT_EQ(vertices->getWorldVerticesLength(), c.worldLength);
        // Rows without a log part must leave the log wholly empty, not just free of one message.
        if (c.logPart)
            EXPECT_EQ(log.count(std::string("SkeletonJson: m: ") + c.logPart), 1u);
        else
            EXPECT_EQ(log.lines().size(), 0u);
    }
}

// Reproducers of numbers cast beyond the range of their integer type: each loads, with a log line.
TEST(SkeletonJson, OutOfRangeCastReproducersLoadWithLogLines)
{
    FakeTextureLoader textures;
    struct Case
    {
        const char* file;
        const char* slot;
        const char* attachment;
        const char* logPart;
    };
    const Case cases[] = {
        {"skeleton_triangle_cast", "tail", "tail", "mesh tail: triangles with a bad vertex index left out"},
        {"skeleton_vertex_cast_handmade.json", "s", "m", "m: bad bone count"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        engine::test::LogCapture log;
        auto loaded = skeleton_test::loadSkeleton(skeleton_test::dataPath(c.file),
                                                  skeleton_test::dataPath("fixture.atlas"));
        ASSERT_TRUE(loaded.data) << loaded.error;
        ASSERT_FALSE(loaded.data->getSkins().empty());
        const auto* mesh = static_cast<const MeshAttachment*>(
            loaded.data->getSkins()[0]->getAttachment(loaded.data->findSlotIndex(c.slot), c.attachment));
        ASSERT_TRUE(mesh);
        // Whichever list held the bad number, the mesh stays in the skin but ends up with nothing
        // to draw.
        EXPECT_TRUE(mesh->getTriangles().empty());
        EXPECT_TRUE(mesh->getBones().empty());
        EXPECT_EQ(mesh->getWorldVerticesLength(), 0);
        EXPECT_EQ(log.count(c.logPart), 1u);
    }
}

namespace
{

// Loads one of the two-form fixtures; both files describe the same skeleton.
skeleton_test::LoadedSkeleton loadForm(const std::string& name)
{
    return skeleton_test::loadSkeleton(skeleton_test::dataPath(name), skeleton_test::dataPath("fixture.atlas"));
}

// The reader and its error text are gone on return, so callers can tell only that reading failed.
std::unique_ptr<SkeletonData> readJson(const AttachmentLoader& loader, const std::string& json)
{
    SkeletonJson reader(loader);
    return reader.readSkeletonData(json.data(), json.size());
}

} // namespace

TEST(SkeletonJson, BothSkinAndCurveFormsLoadToTheSameData)
{
    FakeTextureLoader textures;
    engine::test::LogCapture log;
    auto older = loadForm("forms_object.json");
    auto newer = loadForm("forms_array.json");
    ASSERT_TRUE(older.data) << older.error;
    ASSERT_TRUE(newer.data) << newer.error;
    EXPECT_EQ(older.error, "");
    EXPECT_EQ(newer.error, "");
    // Neither the version nor a curve may be complained about: both forms are read in full, not
    // through a fallback.
    EXPECT_EQ(log.count("version"), 0u);
    EXPECT_EQ(log.count("curve"), 0u);
    for (const SkeletonData* data : {older.data.get(), newer.data.get()})
    {
        SCOPED_TRACE(data->getVersion());
        ASSERT_EQ(data->getSkins().size(), 2u);
        EXPECT_EQ(data->getSkins()[0]->getName(), "default");
        EXPECT_EQ(data->getSkins()[1]->getName(), "red");
        ASSERT_EQ(data->getDefaultSkin(), data->getSkins()[0].get());
        EXPECT_EQ(data->getDefaultSkin()->getAttachmentCount(), 2u);
        const auto* red = static_cast<const RegionAttachment*>(data->findSkin("red")->getAttachment(0, "body"));
        ASSERT_TRUE(red);
        EXPECT_EQ(red->getRegion()->name, "cape_red");

        const Animation* swing = data->findAnimation("swing");
        ASSERT_TRUE(swing);
        EXPECT_FLOAT_EQ(swing->getDuration(), 1.0f);
        ASSERT_EQ(swing->getTimelines().size(), 2u);
        const Timeline& rotate = swing->getTimelines()[0];
        // Each key has a curve describing the way to the next one; the last key has nothing to
        // ease towards and stays linear.
        ASSERT_EQ(rotate.curves.size(), 2u);
        EXPECT_EQ(rotate.curves[0].kind, Curve::Kind::Bezier);
        EXPECT_FLOAT_EQ(rotate.curves[0].cx1, 0.25f);
        EXPECT_FLOAT_EQ(rotate.curves[0].cy1, 0.0f);
        EXPECT_FLOAT_EQ(rotate.curves[0].cx2, 0.75f);
        EXPECT_FLOAT_EQ(rotate.curves[0].cy2, 1.0f);
        EXPECT_EQ(rotate.curves[1].kind, Curve::Kind::Linear);
        // Deform values are stored as full positions, not as offsets: key 0 repeats the setup
        // shape and key 1 has 10 + 4 = 14.
        const Timeline& deform = swing->getTimelines()[1];
        EXPECT_EQ(deform.type, TimelineType::Deform);
        // Setup vertices, then the second key moves vertex 1 (floats 2, 3) by (4, 0).
        EXPECT_EQ(deform.values, (std::vector<float>{0, 0, 10, 0, 10, 10, 0, 0, 14, 0, 10, 10}));
    }
    // The eased rotation crosses 180 the short way: setup 170 plus 10 at the symmetric curve's middle.
    for (SkeletonData* data : {older.data.get(), newer.data.get()})
    {
        Skeleton skeleton(*data);
        data->findAnimation("swing")->apply(skeleton, 0.5f, false, 1.0f);
        // 180 and -180 are the same direction, so the distance from 180 is checked and not the
        // number itself.
        EXPECT_NEAR(skeleton_test::angleFrom(skeleton.findBone("arm")->getRotation(), 180.0f), 0.0f, 1e-3f);
    }
}

TEST(SkeletonJson, CurvesOfEitherFormAndBadOnesLogged)
{
    FakeTextureLoader textures;
    auto atlas = Atlas::createFromText("p.png\nsize: 8,8\n", "");
    AttachmentLoader loader(*atlas);
    struct Case
    {
        const char* label;
        const char* key;
        Curve::Kind kind;
        float cx1, cy1, cx2, cy2;
        bool isLogged;
    };
    // A bare number is cx1, and c2, c3 and c4 follow it with defaults 0, 1 and 1, so 0.5 alone
    // gives (0.5, 0, 1, 1). A control x of 2 is held at 1 because x is time, which must not run
    // backwards within the curve.
    const Case cases[] = {
        {"no curve", R"({"time": 0})", Curve::Kind::Linear, 0, 0, 1, 1, false},
        {"stepped", R"({"time": 0, "curve": "stepped"})", Curve::Kind::Stepped, 0, 0, 1, 1, false},
        {"array", R"({"time": 0, "curve": [0.1, 0.2, 0.3, 0.4]})", Curve::Kind::Bezier, 0.1f, 0.2f, 0.3f, 0.4f, false},
        {"number with all three", R"({"time": 0, "curve": 0.1, "c2": 0.2, "c3": 0.3, "c4": 0.4})",
         Curve::Kind::Bezier, 0.1f, 0.2f, 0.3f, 0.4f, false},
        {"number alone takes the defaults", R"({"time": 0, "curve": 0.5})", Curve::Kind::Bezier, 0.5f, 0, 1, 1,
         false},
        {"control x past 1 held at 1", R"({"time": 0, "curve": [2, 0, 0.5, 1]})", Curve::Kind::Bezier, 1, 0, 0.5f,
         1, false},
        {"unknown word", R"({"time": 0, "curve": "bouncy"})", Curve::Kind::Linear, 0, 0, 1, 1, true},
        {"short array", R"({"time": 0, "curve": [0.1, 0.2]})", Curve::Kind::Linear, 0, 0, 1, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::test::LogCapture log;
        const std::string json = std::string(R"({"bones": [{"name": "b"}], "animations": {"a": {"bones": {"b":
            {"rotate": [)") + c.key + R"(, {"time": 1, "angle": 90}]}}}}})";
        auto data = readJson(loader, json);
        ASSERT_TRUE(data);
        // The curve belongs to the first key; the second exists to give it something to lead to.
        const Curve& curve = data->findAnimation("a")->getTimelines()[0].curves[0];
        EXPECT_EQ(curve.kind, c.kind);
        if (c.kind == Curve::Kind::Bezier)
        {
            EXPECT_FLOAT_EQ(curve.cx1, c.cx1);
            EXPECT_FLOAT_EQ(curve.cy1, c.cy1);
            EXPECT_FLOAT_EQ(curve.cx2, c.cx2);
            EXPECT_FLOAT_EQ(curve.cy2, c.cy2);
        }
        // A bad curve costs only its easing: the key and the animation still load.
        EXPECT_EQ(log.count("curve not understood, read as linear"), c.isLogged ? 1u : 0u);
    }
}

TEST(SkeletonJson, AFileWithNoAttachmentIsLogged)
{
    FakeTextureLoader textures;
    auto atlas = Atlas::createFromText("p.png\nsize: 8,8\nr\n  xy: 0, 0\n  size: 8, 8\n", "");
    AttachmentLoader loader(*atlas);
    struct Case
    {
        const char* label;
        const char* skins;
        bool isLogged;
    };
    // The skins text is pasted after the slots array, so each non-empty row brings its own leading
    // comma.
    const Case cases[] = {
        {"no skins", "", true},
        {"empty object form", R"(, "skins": {"default": {}})", true},
        {"array form without attachments", R"(, "skins": [{"name": "default"}])", true},
        {"one attachment", R"(, "skins": [{"name": "default", "attachments": {"s": {"r": {}}}}])", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::test::LogCapture log;
        const std::string json =
            std::string(R"({"bones": [{"name": "b"}], "slots": [{"name": "s", "bone": "b"}])") + c.skins + "}";
        auto data = readJson(loader, json);
        // A skeleton without attachments still loads but can draw nothing, so the log line is the
        // sign that something may be amiss.
        ASSERT_TRUE(data);
        EXPECT_EQ(log.count("no attachment in any of"), c.isLogged ? 1u : 0u);
    }
}

TEST(SkeletonJson, OlderDeformNameFfdIsRead)
{
    FakeTextureLoader textures;
    auto atlas = Atlas::createFromText("p.png\nsize: 8,8\nr\n  xy: 0, 0\n  size: 8, 8\n", "");
    AttachmentLoader loader(*atlas);
    engine::test::LogCapture log;
    // The ffd block nests skin, slot, attachment and keys. offset counts floats, not vertices: 4
    // skips vertices 0 and 1, so (1, 2) is added to vertex 2, turning (8, 8) into (9, 10).
    const std::string json = R"({"skeleton": {"spine": "3.4.02"}, "bones": [{"name": "b"}],
        "slots": [{"name": "s", "bone": "b", "attachment": "m"}],
        "skins": {"default": {"s": {"m": {"type": "mesh", "path": "r", "uvs": [0, 0, 1, 0, 1, 1],
            "triangles": [0, 1, 2], "vertices": [0, 0, 8, 0, 8, 8]}}}},
        "animations": {"a": {"ffd": {"default": {"s": {"m": [{"time": 0.25, "offset": 4, "vertices": [1, 2]}]}}}}}})";
    auto data = readJson(loader, json);
    ASSERT_TRUE(data);
    EXPECT_EQ(log.count("not supported"), 0u);
    EXPECT_EQ(log.count("version"), 0u);
    const Animation* animation = data->findAnimation("a");
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.25f);
    Skeleton skeleton(*data);
    animation->apply(skeleton, 0.25f, false, 1.0f);
    std::vector<float> vertices;
    ASSERT_TRUE(skeleton.computeAttachmentVertices(*skeleton.findSlot("s"), vertices));
    EXPECT_EQ(vertices, (std::vector<float>{0, 0, 8, 0, 9, 10}));
}

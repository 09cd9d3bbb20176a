/*
 * Feeds OBJ text to ObjLoader::parse() and files to loadFile(), then checks the meshes that come
 * out. Faces are expanded into plain triangle lists, three vertices per triangle, grouped by
 * object or group name with a bounding box. Loading is all or nothing: on failure the output
 * vector is emptied and the log gives the reason, with the line number for a bad statement. Most
 * inputs append statements to one shared block of vertex data, on which the expected indices and
 * line numbers depend.
 */
#include "platform/nodes/ObjLoader.h"

#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Mesh3D;
using engine::ObjLoader;
using engine::Vec3;

namespace
{

const std::string kModels = std::string(VELLI_TEST_DATA) + "/platform/nodes/data/model3d/";

const char* const kSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                            "vt 0.25 0.75\nvt 0.5 0.5\nvt 1 0\nvn 0 0 1\n";

TEST(ObjLoader, ReadsEveryFaceFormAndSplitsPolygonsIntoFans)
{
    engine::TestEngine engine;
    struct Case
    {
        const char* label;
        std::string text;
        size_t vertexCount;
        // The corners of the last triangle, as position indices into kSquare's v list.
        int lastTriangle[3];
        // The texture coordinate of the first corner, t flipped.
        float u;
        float t;
    };
    const Case cases[] = {
        {"v", std::string(kSquare) + "f 1 2 3\n", 3, {0, 1, 2}, 0.0f, 0.0f},
        {"v/vt", std::string(kSquare) + "f 1/1 2/2 3/3\n", 3, {0, 1, 2}, 0.25f, 0.25f},
        {"v/vt/vn", std::string(kSquare) + "f 1/2/1 2/2/1 3/2/1\n", 3, {0, 1, 2}, 0.5f, 0.5f},
        {"v//vn", std::string(kSquare) + "f 1//1 2//1 3//1\n", 3, {0, 1, 2}, 0.0f, 0.0f},
        {"quad as a fan of two", std::string(kSquare) + "f 1 2 3 4\n", 6, {0, 2, 3}, 0.0f, 0.0f},
        {"pentagon as a fan of three", std::string(kSquare) + "v 0.5 2 0\nf 1 2 3 5 4\n", 9, {0, 4, 3}, 0.0f,
         0.0f},
        {"negative indices count back", std::string(kSquare) + "f -4/-3 -3 -2\n", 3, {0, 1, 2}, 0.25f, 0.25f},
        {"statements ignored", std::string("# c\nmtllib a.mtl\n") + kSquare + "usemtl m\ns off\nf 1 2 3\n", 3,
         {0, 1, 2}, 0.0f, 0.0f},
    };
    // Repeats the positions of kSquare, plus the fifth one that the pentagon case adds.
    const Vec3 square[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<Mesh3D> meshes;
        ASSERT_TRUE(ObjLoader::parse(c.text, "test.obj", meshes));
        // Has to stop the test on failure, since meshes[0] is read next.
        ASSERT_EQ(meshes.size(), 1u);
        const Mesh3D& mesh = meshes[0];
        ASSERT_EQ(mesh.vertices.size(), c.vertexCount);
        EXPECT_TRUE(mesh.isVisible);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(mesh.vertices[c.vertexCount - 3 + k].position, square[c.lastTriangle[k]]) << k;
        EXPECT_FLOAT_EQ(mesh.vertices[0].texCoord.x, c.u);
        EXPECT_FLOAT_EQ(mesh.vertices[0].texCoord.y, c.t);
    }
}

TEST(ObjLoader, ObjectsAndGroupsStartMeshesWithTheirOwnBoxes)
{
    engine::TestEngine engine;
    // Indices run through the whole file and do not restart with an object, so the faces under
    // "renamed" still refer to the positions at the top.
    const std::string text = std::string(kSquare) +
                             "o first\nf 1 2 3\ng second\no renamed\nf 1 3 4\nf 4 3 2\no empty\n";
    std::vector<Mesh3D> meshes;
    ASSERT_TRUE(ObjLoader::parse(text, "test.obj", meshes));
    // An object without faces is dropped; one named again before its faces takes the later name.
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0].name, "first");
    EXPECT_EQ(meshes[0].vertices.size(), 3u);
    EXPECT_EQ(meshes[0].box.min, Vec3(0, 0, 0));
    EXPECT_EQ(meshes[0].box.max, Vec3(1, 1, 0));
    EXPECT_EQ(meshes[1].name, "renamed");
    EXPECT_EQ(meshes[1].vertices.size(), 6u);
}

TEST(ObjLoader, BrokenTextLoadsNothingAndNamesTheLine)
{
    engine::TestEngine engine;
    struct Case
    {
        const char* label;
        std::string text;
        const char* logLine;
    };
    const Case cases[] = {
        {"empty", "", "ObjLoader: bad.obj has no faces"},
        {"positions only", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", "ObjLoader: bad.obj has no faces"},
        {"two numbers", "v 0 0\n", "ObjLoader: bad.obj line 1: a position needs three numbers"},
        {"not a number", "v 0 x 0\n", "ObjLoader: bad.obj line 1: a position needs three numbers"},
        {"texture coordinate", "vt a\n", "ObjLoader: bad.obj line 1: a texture coordinate needs a number"},
        {"index 0", std::string(kSquare) + "f 0 1 2\n", "ObjLoader: bad.obj line 9: a face corner names no position"},
        {"index past the end", std::string(kSquare) + "f 1 2 5\n",
         "ObjLoader: bad.obj line 9: a face corner names no position"},
        {"negative past the start", std::string(kSquare) + "f 1 2 -5\n",
         "ObjLoader: bad.obj line 9: a face corner names no position"},
        {"texture index past the end", std::string(kSquare) + "f 1/4 2/1 3/1\n",
         "ObjLoader: bad.obj line 9: a face corner names no texture coordinate"},
        {"two corners", std::string(kSquare) + "f 1 2\n", "ObjLoader: bad.obj line 9: a face needs three corners"},
        // A broken line after good faces still refuses the whole file.
        {"broken after faces", std::string(kSquare) + "f 1 2 3\nf 1 2 x\n",
         "ObjLoader: bad.obj line 10: a face corner names no position"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Several cases expect the same message, so one left from an earlier case would hide a
        // missing one.
        engine.clearLog();
        // Starts with one mesh to show that a failed parse empties the vector rather than leaving
        // it untouched.
        std::vector<Mesh3D> meshes(1);
        EXPECT_FALSE(ObjLoader::parse(c.text, "bad.obj", meshes));
        EXPECT_TRUE(meshes.empty());
        EXPECT_TRUE(engine.hasLogLine(c.logLine));
    }
}

TEST(ObjLoader, LoadsTheCubeFileAndRefusesAMissingOne)
{
    engine::TestEngine engine;
    std::vector<Mesh3D> meshes;
    ASSERT_TRUE(ObjLoader::loadFile(kModels + "cube.obj", meshes));
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0].name, "top");
    EXPECT_EQ(meshes[0].vertices.size(), 6u);
    EXPECT_EQ(meshes[0].box.min, Vec3(-1, 1, -1));
    EXPECT_EQ(meshes[0].box.max, Vec3(1, 1, 1));
    EXPECT_EQ(meshes[1].name, "bottom");
    // A cube has 12 triangles, or 36 vertices: 6 in the top face and 30 in the other five. The
    // side faces reach up to y 1, so this box spans the whole cube, while the top's box is flat.
    EXPECT_EQ(meshes[1].vertices.size(), 30u);
    EXPECT_EQ(meshes[1].box.min, Vec3(-1, -1, -1));
    EXPECT_EQ(meshes[1].box.max, Vec3(1, 1, 1));

    // The vector still holds the two cube meshes, so the check below shows that a file which
    // cannot be read clears them too.
    EXPECT_FALSE(ObjLoader::loadFile(kModels + "missing.obj", meshes));
    EXPECT_TRUE(meshes.empty());
    EXPECT_EQ(engine.countLogLines("ObjLoader: cannot read"), 1);
}

} // namespace

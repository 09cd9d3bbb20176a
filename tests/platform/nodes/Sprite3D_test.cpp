/*
 * Loads a small cube model and checks its failures, its boxes and its pixels. The first two tests
 * need only an engine; the others draw the cube and depend on depth testing, the mesh visibility
 * flags and the renderer's counters. The cube spans -1 to 1 on each axis, so its half size on
 * screen equals the scale.
 */
#include "platform/nodes/Sprite3D.h"

#include "platform/render/Texture2D.h"
#include "tests/platform/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using engine::Color4B;
using engine::Sprite3D;
using engine::Vec3;

namespace
{

const std::string kModels = std::string(VELLI_TEST_DATA) + "/platform/nodes/data/model3d/";

TEST(Sprite3D, MissingOrFacelessModelsGiveNull)
{
    engine::TestEngine engine;
    EXPECT_EQ(Sprite3D::create(kModels + "missing.obj"), nullptr);
    // A picture file exists but yields no faces, so it has to fail just like a missing file, with
    // one log line each.
    EXPECT_EQ(Sprite3D::create(kModels + "cube.png"), nullptr);
    EXPECT_EQ(engine.countLogLines("Sprite3D: no model from"), 2);
}

TEST(Sprite3D, BoxMergesVisibleMeshesAndBoundingBoxFollowsTheTransform)
{
    engine::TestEngine engine;
    Sprite3D* cube = Sprite3D::create(kModels + "cube.obj");
    ASSERT_NE(cube, nullptr);
    EXPECT_NE(cube->getTexture(), nullptr);
    EXPECT_EQ(cube->getAABB().min, Vec3(-1, -1, -1));
    EXPECT_EQ(cube->getAABB().max, Vec3(1, 1, 1));
    cube->setPosition(10, 20);
    cube->setScale(3.0f);
    // The flat box comes from the model's x and y extent: 10 - 3 = 7 and 20 - 3 = 17, with a side
    // of 2 * 3 = 6.
    EXPECT_EQ(cube->getBoundingBox().origin, engine::Vec2(7, 17));
    EXPECT_EQ(cube->getBoundingBox().size, engine::Size(6, 6));
    cube->setMeshVisible(1, false);
    // Only mesh 0 is left, the face at y = 1, so the lower bound rises from -1 to 1.
    EXPECT_EQ(cube->getAABB().min, Vec3(-1, 1, -1));
    cube->setMeshVisible(0, false);
    EXPECT_TRUE(cube->getAABB().isEmpty());
    EXPECT_EQ(cube->getBoundingBox().size, engine::Size(0, 0));
    // The cube has meshes 0 and 1 only. An index past the end just has to return without harm.
    cube->setMeshVisible(2, true);
}

class Sprite3DRender : public engine::RenderTest
{
};

TEST_F(Sprite3DRender, NearerFaceHidesTheFartherOneAndEveryMeshIsOneCountedCall)
{
    Sprite3D* cube = Sprite3D::create(kModels + "cube.obj", kModels + "cube.png");
    ASSERT_NE(cube, nullptr);
    cube->retain();
    cube->setPosition(32, 32);
    cube->setScale(20.0f);
    drawTree(cube);
    // The back face (blue) comes later in the file: only the depth test keeps the front (red) on top.
    EXPECT_TRUE(engine::colorNear(pixelAt(32, 32), Color4B(255, 0, 0, 255)));
    // At scale 20 the front face covers 12 to 52 both ways, so this point lies just inside its
    // corner and the next two lie two pixels outside its sides.
    EXPECT_TRUE(engine::colorNear(pixelAt(13, 13), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(engine::colorNear(pixelAt(10, 32), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(engine::colorNear(pixelAt(54, 32), Color4B(0, 0, 0, 255)));
    // One call for each visible mesh, and 36 vertices for the cube's twelve triangles. Hiding mesh
    // 0 below takes away one call and one face of 6 vertices.
    EXPECT_EQ(renderer()->getDrawCalls(), 2u);
    EXPECT_EQ(renderer()->getDrawnVertices(), 36u);

    cube->setMeshVisible(0, false);
    // The tint multiplies the texture colour, so yellow leaves the red front face as it was.
    cube->setColor(engine::Color3B(255, 255, 0));
    drawTree(cube);
    EXPECT_EQ(renderer()->getDrawCalls(), 1u);
    EXPECT_EQ(renderer()->getDrawnVertices(), 30u);
    EXPECT_TRUE(engine::colorNear(pixelAt(32, 32), Color4B(255, 0, 0, 255)));
    cube->release();
}

TEST_F(Sprite3DRender, TurnedCubeShowsThreeFaces)
{
    Sprite3D* cube = Sprite3D::create(kModels + "cube.obj", kModels + "cube.png");
    ASSERT_NE(cube, nullptr);
    cube->retain();
    cube->setPosition(32, 32);
    cube->setScale(16.0f);
    // Tipped towards the viewer and turned left: the top (green) and the right side (white) come into view.
    cube->setRotation3D(Vec3(30, -40, 0));
    drawTree(cube);
    // One probe for each visible face, since a wrong turning direction would bring a different
    // side into view, and one in the corner for the empty frame.
    expectScreenshot("cube3d.png", {
                                       {"front", 28, 26, Color4B(255, 0, 0, 255)},
                                       {"top", 32, 50, Color4B(0, 255, 0, 255)},
                                       {"right side", 48, 30, Color4B(255, 255, 255, 255)},
                                       {"outside", 2, 2, Color4B(0, 0, 0, 255)},
                                   });
    cube->release();
}

} // namespace

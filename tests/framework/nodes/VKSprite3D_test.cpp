/*
 * Loads a small cube model into VKSprite3D and checks its content size, cloning, camera ownership,
 * touch box and debug outline. Touch tests skip event delivery: they hand a touch straight to
 * containsTouchLocation, which needs both a camera and a non-empty touch box to report a hit. The
 * camera is either the sprite's own or the default one of the running scene. The touch box comes
 * from the visible meshes unless a custom box replaces it, and the debug outline follows whichever
 * is in force.
 */
#include "framework/nodes/VKSprite3D.h"

#include "platform/actions/DelayTime.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/events/Touch.h"
#include "platform/nodes/DrawNode3D.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

using engine::AABB;
using engine::Vec2;
using engine::Vec3;

namespace
{

const std::string kModels = std::string(VELLI_TEST_DATA) + "/platform/nodes/data/model3d/";
const std::string kCube = kModels + "cube.obj";

// Puts the point in the touch's third argument, the world position, and leaves the second at zero.
// The touch lives only for this call.
bool touches(VKSprite3D* sprite, const Vec2& world)
{
    engine::Touch touch(0, Vec2(), world);
    return sprite->containsTouchLocation(&touch);
}

class VKSprite3DTest : public ::testing::Test
{
protected:
    void TearDown() override { engine::TextureCache::getInstance()->removeAllTextures(); }

    engine::TestEngine engine;
};

TEST_F(VKSprite3DTest, CreationRemembersFilesAndSizesTheContentToTheModel)
{
    // A model that cannot be loaded yields null, not an empty sprite.
    EXPECT_EQ(VKSprite3D::create(kModels + "missing.obj", nullptr), nullptr);
    VKSprite3D* plain = VKSprite3D::create(kCube, nullptr);
    ASSERT_NE(plain, nullptr);
    // The cube runs from -1 to 1 on each axis, so its content is 2 x 2, and 6 x 6 once scaled by
    // 3.
    EXPECT_EQ(plain->getContentSize(), engine::Size(2, 2));
    EXPECT_EQ(plain->getMeshes().size(), 2u);
    EXPECT_EQ(plain->getModelFileName(), kCube);
    EXPECT_EQ(plain->getModelTextureFileName(), "");
    EXPECT_EQ(plain->getVKInstanceType(), VKBase::kInstanceSprite3D);
    plain->setScale(3.0f);
    EXPECT_EQ(plain->getContentScaleSize(), engine::Size(6, 6));

    VKSprite3D* textured = VKSprite3D::create(kCube, kModels + "cube.png", nullptr);
    ASSERT_NE(textured, nullptr);
    EXPECT_EQ(textured->getModelTextureFileName(), kModels + "cube.png");
    EXPECT_EQ(textured->getTexture()->getPixelsWide(), 2);
    // A texture named at creation takes the place of the one the model has by itself.
    EXPECT_NE(textured->getTexture(), plain->getTexture());
}

TEST_F(VKSprite3DTest, CloneKeepsModelAndTextureButNoCamera)
{
    engine::Camera* camera = engine::Camera::createOrthographic(100, 100);
    VKSprite3D* sprite = VKSprite3D::create(kCube, kModels + "cube.png", camera);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(30, 40);
    sprite->setOpacity(100);
    sprite->setRotation3D(Vec3(10, 20, 30));
    auto* copy = dynamic_cast<VKSprite3D*>(sprite->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getModelFileName(), kCube);
    EXPECT_EQ(copy->getModelTextureFileName(), kModels + "cube.png");
    EXPECT_EQ(copy->getTexture(), sprite->getTexture());
    // The copy starts without a camera even though the source has one, and cloning leaves the
    // source's camera in place.
    EXPECT_EQ(copy->getCamera3d(), nullptr);
    EXPECT_EQ(sprite->getCamera3d(), camera);
    EXPECT_EQ(copy->getPosition(), Vec2(30, 40));
    EXPECT_EQ(copy->getOpacity(), 100);
    EXPECT_EQ(copy->getRotation3D(), Vec3(10, 20, 30));
}

TEST_F(VKSprite3DTest, CameraIsRetainedUntilReplacedOrTheNodeGoes)
{
    engine::Camera* first = engine::Camera::createOrthographic(100, 100);
    engine::Camera* second = engine::Camera::createOrthographic(100, 100);
    // The test's own references keep both cameras alive to the end, so their counts can still be
    // read after the sprite is gone.
    first->retain();
    second->retain();
    VKSprite3D* sprite = VKSprite3D::create(kCube, first);
    ASSERT_NE(sprite, nullptr);
    sprite->retain();
    // One reference from creation, held by the autorelease pool, one from the test and one from
    // the sprite.
    EXPECT_EQ(first->getReferenceCount(), 3);
    // Setting the same camera again must leave the count balanced.
    sprite->setCamera3d(first);
    EXPECT_EQ(first->getReferenceCount(), 3);
    sprite->setCamera3d(second);
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_EQ(second->getReferenceCount(), 3);
    sprite->release();
    // The pool holds the last reference to the sprite after release(), so draining destroys it and
    // frees its camera. The pool's own camera references go too: 2 - 1 = 1 for the first, 3 - 2 =
    // 1 for the second.
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(second->getReferenceCount(), 1);
    first->release();
    second->release();
}

TEST_F(VKSprite3DTest, AnimationsAnswerNullAndStopNothing)
{
    VKSprite3D* sprite = VKSprite3D::create(kCube, nullptr);
    ASSERT_NE(sprite, nullptr);
    // A witness: a play request that finds no animation must leave the running action alone.
    sprite->runAction(engine::DelayTime::create(5.0f));
    EXPECT_EQ(sprite->playAnimation(0.0f, 1.0f, 1, true), nullptr);
    EXPECT_EQ(sprite->playAnimation("walk.c3b", "walk", 0.0f, 1.0f, 0, true), nullptr);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1);
    EXPECT_TRUE(engine.hasLogLine("VKSprite3D: no animation \"walk\" in walk.c3b"));
}

TEST_F(VKSprite3DTest, TouchBoxMergesVisibleMeshesUnlessACustomOneIsSet)
{
    VKSprite3D* sprite = VKSprite3D::create(kCube, nullptr);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTouchAABB(), AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
    sprite->setMeshVisible(1, false);
    // With mesh 1 hidden only the top face at y = 1 is left. Its box has no height, yet it does
    // not count as empty.
    EXPECT_EQ(sprite->getTouchAABB(), AABB(Vec3(-1, 1, -1), Vec3(1, 1, 1)));
    const AABB custom(Vec3(-5, -5, -5), Vec3(5, 5, 5));
    sprite->setCustomizeTouchAABB(custom);
    EXPECT_EQ(sprite->getTouchAABB(), custom);
    sprite->cancelCustomizeTouchAABB();
    // Mesh 1 is still hidden from before, so now no mesh is left to merge and the box is empty.
    sprite->setMeshVisible(0, false);
    EXPECT_TRUE(sprite->getTouchAABB().isEmpty());
}

TEST_F(VKSprite3DTest, TouchRayUnderTheDefaultCameraHitsTheTurnedScaledBox)
{
    engine::Scene* scene = engine::Scene::create();
    engine.runScene(scene);
    struct Case
    {
        const char* label;
        // At scale 10 the half side is 10. Turned by 45 degrees, the corner reaches 10 * 1.414 =
        // 14.14 above the centre, so y 214 hits. The point (209, 209) is 9 * 1.414 = 12.7 out
        // along the diagonal, past the side at 10, and misses.
        float degrees;
        float scale;
        Vec2 touch;
        bool hits;
    };
    // The cube spans 190..210 at scale 10; the window is taller than 400, so a flipped view y would miss.
    const Case cases[] = {
        {"centre", 0, 10, Vec2(200, 200), true},
        {"inside the right edge", 0, 10, Vec2(209.9f, 200), true},
        {"outside the right edge", 0, 10, Vec2(210.1f, 200), false},
        {"inside the top edge", 0, 10, Vec2(200, 209.9f), true},
        {"outside the top edge", 0, 10, Vec2(200, 210.1f), false},
        {"near a corner", 0, 10, Vec2(209, 209), true},
        {"near the old corner after 45 degrees", 45, 10, Vec2(209, 209), false},
        {"the turned corner", 45, 10, Vec2(200, 214), true},
        {"outside the unscaled box at scale 2", 0, 20, Vec2(215, 200), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKSprite3D* sprite = VKSprite3D::create(kCube, nullptr);
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(200, 200);
        sprite->setScale(c.scale);
        sprite->setRotation(c.degrees);
        // The sprite has no camera of its own, so it must be in the running scene for the touch to
        // be cast through the default camera.
        scene->addChild(sprite);
        EXPECT_EQ(touches(sprite, c.touch), c.hits);
        sprite->removeFromParent();
    }
}

TEST_F(VKSprite3DTest, NoVisibleMeshOrNoCameraMissesEveryTouch)
{
    VKSprite3D* sprite = VKSprite3D::create(kCube, nullptr);
    ASSERT_NE(sprite, nullptr);
    sprite->setScale(10.0f);
    sprite->setPosition(200, 200);
    // No running scene and no camera of its own.
    EXPECT_FALSE(touches(sprite, Vec2(200, 200)));
    // The sprite is still in no scene, so its own camera alone is enough for a hit.
    sprite->setCamera3d(engine::Camera::createOrthographic(engine::Director::kDesignWidth,
                                                           engine::Director::kDesignHeight));
    EXPECT_TRUE(touches(sprite, Vec2(200, 200)));
    sprite->setMeshVisible(0, false);
    sprite->setMeshVisible(1, false);
    // The camera still works here; it is the empty touch box that makes the same point miss.
    EXPECT_FALSE(touches(sprite, Vec2(200, 200)));
}

TEST_F(VKSprite3DTest, DebugBoxIsRedrawnEveryFrameAndGoesWhenSwitchedOff)
{
    engine::Scene* scene = engine::Scene::create();
    VKSprite3D* sprite = VKSprite3D::create(kCube, nullptr);
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    engine.runScene(scene);
    sprite->setDebugDrawEnabled(true);
    engine::DrawNode3D* box = sprite->getDebugDrawNode();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParent(), sprite);
    engine.step(2);
    // A box has 12 edges of two vertices each. Still 24 after two frames, not 48, so the old lines
    // are cleared before each redraw.
    ASSERT_EQ(box->getVertexCount(), 24u);
    EXPECT_EQ(box->getVertices()[0].position, Vec3(-1, 1, 1));
    EXPECT_EQ(box->getVertices()[0].color.g, 255);
    sprite->setCustomizeTouchAABB(AABB(Vec3(-3, -3, -3), Vec3(3, 3, 3)));
    engine.step();
    EXPECT_EQ(box->getVertexCount(), 24u);
    // The outline picks up the custom box on the next frame, moving the first corner from (-1, 1,
    // 1) to (-3, 3, 3).
    EXPECT_EQ(box->getVertices()[0].position, Vec3(-3, 3, 3));

    sprite->setDebugDrawEnabled(false);
    EXPECT_EQ(sprite->getDebugDrawNode(), nullptr);
    EXPECT_EQ(sprite->getChildrenCount(), 0u);
    // Frames must also run with the outline off, when the node the redraw used is gone.
    engine.step(2);
    sprite->setDebugDrawEnabled(true);
    ASSERT_NE(sprite->getDebugDrawNode(), nullptr);
    // Switching on again creates one new outline node and leaves no second one behind.
    EXPECT_EQ(sprite->getChildrenCount(), 1u);
    engine.step();
    EXPECT_EQ(sprite->getDebugDrawNode()->getVertexCount(), 24u);
}

} // namespace

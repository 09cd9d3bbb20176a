/*
 * Checks that cameras turn window positions with a depth into world positions, both for an
 * orthographic camera made directly and for the one a scene makes on demand.
 */
#include "platform/scene/Camera.h"

#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

using engine::Camera;
using engine::Size;
using engine::Vec3;

namespace
{

TEST(Camera, OrthographicUnprojectRunsStraightDownTheViewAxisWithViewYDown)
{
    engine::TestEngine engine(Size(200, 100));
    Camera* camera = Camera::createOrthographic(200, 100);
    struct Case
    {
        const char* label;
        Vec3 view;
        Vec3 world;
    };
    // View y 0 is the top of the window (world y 100); depth 0 is the near plane, in front (z 1024).
    const Case cases[] = {
        {"top left, near", Vec3(0, 0, 0), Vec3(0, 100, 1024)},
        {"bottom right, far", Vec3(200, 100, 1), Vec3(200, 0, -1024)},
        {"a quarter in, middle depth", Vec3(50, 25, 0.5f), Vec3(50, 75, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // For (50, 25, 0.5) x stays 50, y becomes 100 - 25 = 75, and z becomes 1024 - 0.5 * 2048 =
        // 0.
        const Vec3 p = camera->unproject(Size(200, 100), c.view);
        EXPECT_NEAR(p.x, c.world.x, 1e-3f);
        EXPECT_NEAR(p.y, c.world.y, 1e-3f);
        // Looser than x and y because z spans 2048 units, where float rounding is coarser.
        EXPECT_NEAR(p.z, c.world.z, 1e-2f);
    }
    // An empty view has no size to divide by, so the result is the zero vector.
    EXPECT_EQ(camera->unproject(Size(0, 0), Vec3(1, 1, 0)), Vec3());
}

TEST(Camera, SceneMakesItsDefaultCameraOnceOverTheWindow)
{
    engine::TestEngine engine(Size(200, 100));
    engine::Scene* scene = engine::Scene::create();
    Camera* camera = scene->getDefaultCamera();
    ASSERT_NE(camera, nullptr);
    // A second call must return the same camera, not a new one.
    EXPECT_EQ(scene->getDefaultCamera(), camera);
    // The top right corner of the view, which is world (200, 100).
    const Vec3 p = camera->unproject(Size(200, 100), Vec3(200, 0, 0));
    EXPECT_NEAR(p.x, 200.0f, 1e-3f);
    EXPECT_NEAR(p.y, 100.0f, 1e-3f);
}

} // namespace

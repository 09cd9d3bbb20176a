#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "tests/platform/render/RenderTestSupport.h"

#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using engine::Color4B;

// A fixture 2.x layout built with VKLayerJson, shown in a running scene, drawn on the EGL context and saved
// as PNG: a coloured panel, a clipping panel holding a sprite twice its size, and a tinted sprite.
class LayoutScreenshotTest : public engine::RenderTest
{
protected:
    void SetUp() override
    {
        engine::RenderTest::SetUp();
        engine::FileUtils::getInstance().setSearchPaths({std::string(VELLI_TEST_DATA) + "/framework/data/", ""});
    }
};

TEST_F(LayoutScreenshotTest, FixtureLayoutShownAndSaved)
{
    VKLayerJson* layout = VKLayerJson::create("screenshot/scene2x.json");
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->getSubSprite("tinted"), nullptr);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layout);
    m_engine->runScene(scene);
    ASSERT_TRUE(layout->isRunning());

    drawTree(scene);

    // The panel "window" covers x 8..32, y 32..56; unclipped, its 64 x 64 sprite would reach x -12..52,
    // y 12..76.
    const Color4B black(0, 0, 0, 255);
    expectScreenshot("layout_scene.png", {
        {"ground panel's colour", 32, 12, Color4B(0, 0, 255, 255)},
        {"above the ground", 32, 28, black},
        {"sprite inside the clipping panel", 20, 44, Color4B(255, 255, 255, 255)},
        {"sprite right of the clipping panel", 36, 44, black},
        {"sprite below the clipping panel", 20, 29, black},
        {"tinted sprite", 48, 44, Color4B(255, 128, 0, 255)},
        {"empty corner", 60, 60, black},
    });
}

} // namespace

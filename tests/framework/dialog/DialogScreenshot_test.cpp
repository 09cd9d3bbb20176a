#include "framework/dialog/QJSnapshotLayerJson.h"
#include "framework/services/VKUtils.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/files/FileUtils.h"
#include "platform/host/GLView.h"
#include "platform/nodes/LayerColor.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/TestGL.h"
#include "tests/platform/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{

using engine::Color4B;

// The snapshot dialog shown over a small scene on a window of the design size, drawn on the EGL context and
// saved as "dialog_over_scene.png" beside the test program (in the build folder).
TEST(DialogScreenshot, SnapshotDialogOverAScene)
{
    engine::TestEngine engine(engine::Size(1363, 768));
    std::unique_ptr<engine::GLView> view = engine::GLView::createHeadless(engine::Size(1363, 768));
    if (!view)
        VELLI_SKIP_WITHOUT_GL();

    // Sky above, grass below, a sun in the top left.
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(Color4B(120, 190, 240, 255), 1363, 768));
    engine::LayerColor* grass = engine::LayerColor::create(Color4B(60, 170, 60, 255), 1363, 300);
    scene->addChild(grass);
    engine::LayerColor* sun = engine::LayerColor::create(Color4B(250, 220, 40, 255), 120, 120);
    sun->setPosition(80, 560);
    scene->addChild(sun);
    engine.runScene(scene);

    engine::Texture2D* shot = VKUtils::captureScreen(scene, false);
    ASSERT_NE(shot, nullptr);
    QJSnapshotLayerJson* dialog = QJSnapshotLayerJson::snapShow("game/json/snapshot.json", shot, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    engine.stepSeconds(1.0f);
    ASSERT_TRUE(dialog->isShown());

    engine::Renderer* renderer = view->getRenderer();
    renderer->beginFrame();
    scene->visit(renderer, engine::AffineTransform::IDENTITY, true);
    renderer->render();

    const std::string path = (std::filesystem::read_symlink("/proc/self/exe").parent_path()
                                 / "dialog_over_scene.png").string();
    ASSERT_TRUE(view->saveFrameToPng(path));
    engine::Image saved;
    ASSERT_TRUE(saved.initWithImageFile(path, false));
    ASSERT_EQ(saved.getWidth(), 1363);
    ASSERT_EQ(saved.getHeight(), 768);
    const auto pixel = [&saved](int x, int y) {
        // Row 0 of the file is the top of the window.
        // Colour only: the mask's blending also writes the frame's alpha.
        const uint8_t* p = saved.getData() + (static_cast<size_t>(767 - y) * 1363 + x) * 4;
        return Color4B(p[0], p[1], p[2], 255);
    };
    // The mask (black at 150) darkens what lies outside the frame: 255 - 150 = 105 of every colour stays.
    const auto dimmed = [](const Color4B& c) {
        return Color4B(c.r * 105 / 255, c.g * 105 / 255, c.b * 105 / 255, 255);
    };
    EXPECT_TRUE(engine::colorNear(pixel(20, 20), dimmed(Color4B(60, 170, 60, 255)), 3)) << "grass under the mask";
    EXPECT_TRUE(engine::colorNear(pixel(20, 740), dimmed(Color4B(120, 190, 240, 255)), 3)) << "sky under the mask";
    // The frame's background shows between the picture and the frame's edge.
    EXPECT_TRUE(engine::colorNear(pixel(681, 600), Color4B(250, 246, 232, 255), 3)) << "frame";
    // The picture fills "pic" (532 x 300 on screen, centred at (681.5, 400)) with the undimmed screenshot: its
    // bottom quarter is grass, its top sky.
    EXPECT_TRUE(engine::colorNear(pixel(681, 270), Color4B(60, 170, 60, 255), 3)) << "grass in the picture";
    EXPECT_TRUE(engine::colorNear(pixel(681, 520), Color4B(120, 190, 240, 255), 3)) << "sky in the picture";
    // The sun sits in the picture's top left: (80..200, 560..680) scaled by 532/1363 and 300/768.
    EXPECT_TRUE(engine::colorNear(pixel(415 + 55, 250 + 242), Color4B(250, 220, 40, 255), 3)) << "sun";

    dialog->removeFromParent();
    engine::AutoreleasePool::getInstance().drain();
    engine::TextureCache::getInstance()->removeAllTextures();
}

} // namespace

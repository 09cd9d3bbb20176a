/*
 * Runs the scene director against a real off-screen GL view and checks the pixels that come out,
 * either through a PNG of the frame or by reading single pixels back. The fixture builds the
 * engine first and a test then makes its view, which attaches itself to the Director when created
 * and detaches when destroyed. Tests that need the headless view skip when it cannot be made. The
 * last test instead needs a machine with no display and expects window creation to answer null.
 */
#include "platform/host/GLView.h"

#include "platform/files/FileUtils.h"
#include "platform/nodes/LayerColor.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TransitionFade.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/TestGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace engine
{
namespace
{

class GLViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The asset root and search paths live in a singleton that outlasts a test, so both are
        // set again here and no test depends on what ran before it.
        FileUtils::getInstance().setAssetRoot(VELLI_ASSETS);
        FileUtils::getInstance().setSearchPaths({});
    }
    // A wide frame with a design resolution, as the game sets it.
    TestEngine m_engine{Size(200, 100)};
};

TEST_F(GLViewTest, DirectorFrameIsDrawnAndSavedAsPng)
{
    std::unique_ptr<GLView> view = GLView::createHeadless(Size(200, 100));
    if (!view)
        VELLI_SKIP_WITHOUT_GL();
    Director* director = Director::getInstance();
    // Creating the view is enough to install it: the Director reports it and hands out its
    // renderer without a further call.
    EXPECT_TRUE(director->hasView());
    EXPECT_EQ(director->getRenderer(), view->getRenderer());
    // Frame and design are both 100 high, so the scale is 1 and the fixed-height policy widens the
    // visible area to 200 points. That is why a sprite at x = 150 still shows under a design given
    // as 100 wide.
    director->setDesignResolutionSize(Size(100, 100), ResolutionPolicy::FixedHeight);

    Scene* scene = Scene::create();
    LayerColor* left = LayerColor::create(Color4B(255, 0, 0, 255), 50, 100);
    scene->addChild(left);
    Sprite* sprite = Sprite::create("render/white.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(150, 50);
    scene->addChild(sprite);
    m_engine.runScene(scene);

    const std::string path = FileUtils::getInstance().getTemporaryPath() + "frame.png";
    ASSERT_TRUE(view->saveFrameToPng(path));
    Image image;
    ASSERT_TRUE(image.initWithImageFile(path, false));
    // The lambda below indexes with a fixed row width of 200, so a wrong size has to stop the test
    // before any byte is read.
    ASSERT_EQ(image.getWidth(), 200);
    ASSERT_EQ(image.getHeight(), 100);
    // Four bytes per pixel, rows from the top: at(150, 50) starts at byte (50 * 200 + 150) * 4 =
    // 40600.
    auto at = [&image](int x, int yFromTop) {
        const uint8_t* p = image.getData() + (static_cast<size_t>(yFromTop) * 200 + x) * 4;
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    // Window 200 x 100 points at scale 1: the layer covers x < 50, the sprite 134..166 by 34..66.
    EXPECT_EQ(at(10, 10), Color4B(255, 0, 0, 255));
    EXPECT_EQ(at(150, 50), Color4B(255, 255, 255, 255));
    EXPECT_EQ(at(100, 50), Color4B(0, 0, 0, 255));
}

TEST_F(GLViewTest, DesignResolutionMapsWorldPointsToFramePixels)
{
    // A 2:1 frame under a 1363 x 768 design with no border: scale 1536 / 1363 and the visible area centred.
    std::unique_ptr<GLView> view = GLView::createHeadless(Size(1536, 768));
    if (!view)
        VELLI_SKIP_WITHOUT_GL();
    Director* director = Director::getInstance();
    // No border takes the larger ratio, 1.127 over 768 / 768 = 1. Only 768 / 1.127 = 681.5 of the
    // 768 design points then fit vertically, so the visible origin is about (0, 43.25).
    director->setDesignResolutionSize(Size(Director::kDesignWidth, Director::kDesignHeight),
                                      ResolutionPolicy::NoBorder);
    const Vec2 origin = director->getVisibleOrigin();
    Scene* scene = Scene::create();
    LayerColor* corner = LayerColor::create(Color4B(255, 0, 0, 255), 10, 10);
    // At (0, 0) the layer would end at y = 10, wholly below the visible area; at the visible
    // origin its corner meets the frame's corner.
    corner->setPosition(origin);
    scene->addChild(corner);
    m_engine.runScene(scene);
    struct Case
    {
        const char* label;
        int x, y;
        bool isRed;
    };
    // 10 points are 11.3 pixels.
    const Case cases[] = {
        {"frame corner", 1, 1, true},
        {"inside the layer", 10, 10, true},
        {"above the layer", 2, 13, false},
        {"right of the layer", 13, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Here y counts up from the bottom of the frame, unlike the rows of the saved PNG.
        const std::vector<uint8_t> p = Renderer::readPixels(c.x, c.y, 1, 1);
        ASSERT_EQ(p.size(), 4u);
        EXPECT_EQ(p[0], c.isRed ? 255 : 0);
    }
}

TEST_F(GLViewTest, FadeCoverDrawsTheColour)
{
    std::unique_ptr<GLView> view = GLView::createHeadless(Size(200, 100));
    if (!view)
        VELLI_SKIP_WITHOUT_GL();
    m_engine.runScene(Scene::create());
    TransitionFade* fade = TransitionFade::create(1.0f, Scene::create(), Color3B(255, 255, 255));
    Director::getInstance()->replaceScene(fade);
    m_engine.step();
    // Halfway the old scene is fully covered.
    fade->update(0.5f);
    // The manual update only moves the fade's clock; this step draws the frame that is read back.
    m_engine.step();
    const std::vector<uint8_t> p = Renderer::readPixels(100, 50, 1, 1);
    ASSERT_EQ(p.size(), 4u);
    // A lower bound instead of 255 leaves room for the cover being slightly off its peak.
    EXPECT_GE(p[0], 240);
}

TEST_F(GLViewTest, UninstallsOnDestruction)
{
    {
        std::unique_ptr<GLView> view = GLView::createHeadless(Size(64, 64));
        if (!view)
            VELLI_SKIP_WITHOUT_GL();
    }
    // The block above ended the view's only owner, so the Director must have let go of both view
    // and renderer by now.
    EXPECT_EQ(Director::getInstance()->getRenderer(), nullptr);
    EXPECT_FALSE(Director::getInstance()->hasView());
    // The null-GL mode runs on.
    m_engine.runScene(Scene::create());
}

TEST_F(GLViewTest, WindowWithoutDisplayAnswersNull)
{
    // With either variable set a window might really open, and the null expected below would not
    // follow.
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "a display exists";
    EXPECT_EQ(GLView::createWindow("velli", Size(320, 180)), nullptr);
    EXPECT_GE(m_engine.countLogLines("SDLWindow:"), 1);
    EXPECT_EQ(Director::getInstance()->getRenderer(), nullptr);
}

} // namespace
} // namespace engine

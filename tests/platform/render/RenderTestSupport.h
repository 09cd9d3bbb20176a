#pragma once

// Shared by the rendering and node tests: a test engine with a headless GL view and pixel read-back.

#include "platform/base/AutoreleasePool.h"
#include "platform/base/Color.h"
#include "platform/files/FileUtils.h"
#include "platform/host/GLView.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Director.h"
#include "platform/scene/Node.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/TestGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>
#include <string>

namespace engine
{

inline ::testing::AssertionResult colorNear(const Color4B& actual, const Color4B& expected, int tolerance = 2)
{
    const int d[4] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b, actual.a - expected.a};
    for (int v : d)
    {
        if (std::abs(v) > tolerance)
        {
            return ::testing::AssertionFailure()
                   << "pixel (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ","
                   << int(actual.a) << ") expected (" << int(expected.r) << "," << int(expected.g) << ","
                   << int(expected.b) << "," << int(expected.a) << ") +-" << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

// A 64 x 64 frame (one point per pixel) on the EGL context; skips the test when no context can be made.
class RenderTest : public ::testing::Test
{
protected:
    static constexpr int kFrameSide = 64;

    void SetUp() override
    {
        m_engine.reset(new TestEngine(Size(kFrameSide, kFrameSide)));
        FileUtils::getInstance().setAssetRoot(VELLI_ASSETS);
        FileUtils::getInstance().setSearchPaths({});
        m_view = GLView::createHeadless(Size(kFrameSide, kFrameSide));
        if (!m_view)
            VELLI_SKIP_WITHOUT_GL();
    }

    void TearDown() override
    {
        // What the test left in the pool and the caches goes while its context still exists.
        AutoreleasePool::getInstance().drain();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        m_view.reset();
        m_engine.reset();
    }

    Renderer* renderer() const { return m_view->getRenderer(); }

    // One frame of just this tree, drawn the way the director draws a scene.
    void drawTree(Node* root)
    {
        renderer()->beginFrame();
        root->visit(renderer(), AffineTransform::IDENTITY, true);
        renderer()->render();
    }

    // Pixel of the default framebuffer, (0, 0) at the bottom left.
    static Color4B pixelAt(int x, int y)
    {
        const std::vector<uint8_t> p = Renderer::readPixels(x, y, 1, 1);
        if (p.size() < 4)
            return Color4B(0, 0, 0, 0);
        return Color4B(p[0], p[1], p[2], p[3]);
    }

    struct PixelProbe
    {
        const char* label;
        int x;
        int y;
        Color4B expected;
    };
    // Saves the frame as a PNG in the temporary folder, reads the file back and checks every probe (frame
    // pixels, (0, 0) at the bottom left) both in the file and on screen.
    void expectScreenshot(const std::string& fileName, const std::vector<PixelProbe>& probes)
    {
        const std::string path = FileUtils::getInstance().getTemporaryPath() + fileName;
        ASSERT_TRUE(m_view->saveFrameToPng(path));
        Image screenshot;
        ASSERT_TRUE(screenshot.initWithImageFile(path, false));
        ASSERT_EQ(screenshot.getWidth(), kFrameSide);
        ASSERT_EQ(screenshot.getHeight(), kFrameSide);
        for (const PixelProbe& probe : probes)
        {
            SCOPED_TRACE(probe.label);
            // The file's row 0 is the frame's top.
            const uint8_t* p = screenshot.getData() +
                               (static_cast<size_t>(kFrameSide - 1 - probe.y) * kFrameSide + probe.x) * 4;
            EXPECT_TRUE(colorNear(Color4B(p[0], p[1], p[2], p[3]), probe.expected));
            EXPECT_TRUE(colorNear(pixelAt(probe.x, probe.y), probe.expected));
        }
    }

    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<GLView> m_view;
};

} // namespace engine

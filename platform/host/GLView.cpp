/*
 * Makes a GL context, hangs a renderer on it and plugs both into the director, which from then on
 * drives everything through hooks. A factory creates the context first, then install() empties the
 * caches and registers the hooks; a window view also connects its input. Each frame the director's
 * draw hook leads to drawFrame(), which clears, visits the scene, renders and presents. The
 * destructor runs the same path backwards, and GL objects have to go before the context that owns
 * them.
 */
#include "platform/host/GLView.h"

#include "platform/app/Application.h"
#include "platform/events/InputView.h"
#include "platform/host/HeadlessGLContext.h"
#include "platform/host/SDLWindow.h"
#include "platform/log/Log.h"
#include "platform/nodes/LayerColor.h"
#include "platform/render/GL.h"
#include "platform/render/GLProgramCache.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TransitionFade.h"
#include "platform/text/FontFace.h"

#include <cmath>
#include <vector>

namespace engine
{

namespace
{

// Caches made before the context (or under an older one) hold textures without valid GL names.
void emptyGraphicsCaches()
{
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    GLProgramState::removeSharedStates();
    GLProgramCache::getInstance()->removeAll();
}

} // namespace

std::unique_ptr<GLView> GLView::createHeadless(const Size& framePixels)
{
    std::unique_ptr<GLView> view(new GLView());
    view->m_headless = HeadlessGLContext::create(static_cast<int>(std::lround(framePixels.width)),
                                                 static_cast<int>(std::lround(framePixels.height)));
    // The context comes first because install() builds the renderer, which needs one. On failure
    // the half-built view is destroyed here, and the caller gets null.
    if (!view->m_headless || !view->install(framePixels))
        return nullptr;
    return view;
}

std::unique_ptr<GLView> GLView::createWindow(const std::string& title, const Size& framePixels)
{
    std::unique_ptr<GLView> view(new GLView());
    view->m_window = SDLWindow::create(title, static_cast<int>(std::lround(framePixels.width)),
                                       static_cast<int>(std::lround(framePixels.height)));
    if (!view->m_window || !view->install(framePixels))
        return nullptr;
    // Connected only after install() succeeded: the destructor takes the input pump out again only
    // while the director still holds this view's renderer.
    view->connectWindowInput();
    return view;
}

void GLView::connectWindowInput()
{
    m_window->setTouchHandler([](SDLWindow::TouchPhase phase, const Vec2& pixels) {
        // The mouse is a single finger, so each event carries one touch with id 0.
        const std::vector<ViewTouch> touches = {ViewTouch{0, pixels}};
        InputView* input = InputView::getInstance();
        if (phase == SDLWindow::TouchPhase::Began)
            input->handleTouchesBegan(touches);
        else if (phase == SDLWindow::TouchPhase::Moved)
            input->handleTouchesMoved(touches);
        else
            input->handleTouchesEnded(touches);
    });
    m_window->setKeyHandler([](SDLWindow::Key key) {
        InputView::getInstance()->handleKeyReleased(key == SDLWindow::Key::Back ? KeyCode::Back : KeyCode::Menu);
    });
    m_window->setBackgroundHandler([](bool isBackground) {
        if (isBackground)
            Application::hostEnterBackground();
        else
            Application::hostEnterForeground();
    });
    // Window events are handled at the start of each frame, as queued input.
    SDLWindow* window = m_window.get();
    // The pump holds a plain pointer to the window, so it must be removed before the window is
    // destroyed. A closed window makes pollEvents() answer false, which ends the director.
    Director::getInstance()->setInputPump([window]() {
        if (!window->pollEvents())
            Director::getInstance()->end();
    });
}

bool GLView::install(const Size& framePixels)
{
    emptyGraphicsCaches();
    m_framePixels = framePixels;
    m_renderer.reset(new Renderer());
    Director* director = Director::getInstance();
    director->setFrameSize(framePixels);
    director->setHasView(true);
    director->setRenderer(m_renderer.get());
    // The hook captures this view's address, which stays fixed because the view can't be copied
    // and lives behind a unique_ptr.
    director->setDrawHook([this](Scene* scene) { drawFrame(scene); });
    director->setPurgeCachedDataHook([]() {
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        TextureCache::getInstance()->removeUnusedTextures();
        FontFace::purgeCache();
    });
    TextureCache::provideSkeletonPages();
    // Alpha 255 makes the cover fully opaque in the colour asked for.
    TransitionFade::setCoverFactory([](const Color3B& color) -> Node* {
        return LayerColor::create(Color4B(color, 255));
    });
    return true;
}

GLView::~GLView()
{
    Director* director = Director::getInstance();
    // The renderer shows whose installation is in the director. If another view has installed its
    // own since, its hooks stay untouched.
    if (director->getRenderer() == m_renderer.get())
    {
        director->setRenderer(nullptr);
        director->setDrawHook(nullptr);
        if (m_window)
            director->setInputPump(nullptr);
        director->setHasView(false);
    }
    TransitionFade::setCoverFactory(nullptr);
    // The renderer and caches are released while the context still exists, since their GL objects
    // can only be deleted in it; the window or headless context follows.
    m_renderer.reset();
    emptyGraphicsCaches();
    m_window.reset();
    m_headless.reset();
}

void GLView::drawFrame(Scene* scene)
{
    // Cleared even without a scene, so a null scene shows a plain frame in the clear colour.
    m_renderer->beginFrame(m_clearColor);
    if (scene)
        // Every transform is recomputed: a node visited into a render texture cached another one.
        scene->visit(m_renderer.get(), AffineTransform::IDENTITY, true);
    m_renderer->render();
    if (m_window)
        m_window->swapBuffers();
    else if (m_headless)
        m_headless->endFrame();
}

bool GLView::saveFrameToPng(const std::string& fullPath) const
{
    // Rounded as in the factories, so the size matches the surface that was made: a width of 959.6
    // gives 960 in both places.
    const int width = static_cast<int>(std::lround(m_framePixels.width));
    const int height = static_cast<int>(std::lround(m_framePixels.height));
    const std::vector<uint8_t> pixels = readFramePixels();
    Image* image = Image::create();
    if (pixels.empty() || !image->initWithRawData(pixels.data(), width, height, true))
    {
        ENGINE_LOG("GLView: no frame to save to %s", fullPath.c_str());
        return false;
    }
    return image->saveToFile(fullPath, false);
}

std::vector<uint8_t> GLView::readFramePixels() const
{
    // Drawing into a texture may have left another framebuffer bound, and the read would then take
    // its pixels. Framebuffer 0 stays bound afterwards.
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    return Renderer::readPixels(0, 0, static_cast<int>(std::lround(m_framePixels.width)),
                                static_cast<int>(std::lround(m_framePixels.height)));
}

} // namespace engine

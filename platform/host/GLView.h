#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

class HeadlessGLContext;
class Renderer;
class Scene;
class SDLWindow;

// The drawing side of the view: a GL context (headless EGL or an SDL2 window), the renderer, and their
// installation in the director (renderer, frame size, "has a view", the per-frame draw hook, the purge of
// unused textures and frames, the fade transition's colour cover; for a window also the input pump that
// feeds the input view and the application's background and foreground hooks). Without a GLView the engine runs in the
// null-GL mode. One at a time; main thread only. The destructor uninstalls everything and empties the
// texture, sprite-frame and program caches, whose GL objects die with the context.
class GLView
{
public:
    // Null and a log line when no context can be made.
    static std::unique_ptr<GLView> createHeadless(const Size& framePixels);
    static std::unique_ptr<GLView> createWindow(const std::string& title, const Size& framePixels);
    ~GLView();
    GLView(const GLView&) = delete;
    GLView& operator=(const GLView&) = delete;

    Renderer* getRenderer() const { return m_renderer.get(); }
    // Null for a headless view.
    SDLWindow* getWindow() const { return m_window.get(); }

    // The director's draw hook: clear, visit the scene with the renderer, render, and show the frame.
    void drawFrame(Scene* scene);
    void setClearColor(const Color4F& color) { m_clearColor = color; }

    // The default framebuffer as it is now (the last drawn frame), upright, written as PNG with alpha.
    // False and a log line on failure.
    [[nodiscard]] bool saveFrameToPng(const std::string& fullPath) const;
    // The same frame as RGBA rows, top first; empty without GL.
    std::vector<uint8_t> readFramePixels() const;

private:
    GLView() = default;
    bool install(const Size& framePixels);
    // Window events as input: mouse to the input view as finger 0, keys as back and menu releases,
    // minimise and restore to the application object; polled by the director's input pump.
    void connectWindowInput();

    std::unique_ptr<HeadlessGLContext> m_headless;
    std::unique_ptr<SDLWindow> m_window;
    std::unique_ptr<Renderer> m_renderer;
    Size m_framePixels;
    Color4F m_clearColor{0.0f, 0.0f, 0.0f, 1.0f};
};

} // namespace engine

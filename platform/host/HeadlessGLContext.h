#pragma once

#include <memory>

namespace engine
{

// An OpenGL ES 2.0 context without a display: EGL on Mesa's surfaceless platform with a pbuffer of the frame
// size as the default framebuffer, configured by the application's GL context attributes (RGBA 8888, depth
// 24, stencil 8 unless changed). For tests, CI and headless runs. The context is current on the creating
// thread, which becomes the GL thread. Owned by its creator.
class HeadlessGLContext
{
public:
    // Null and a log line when EGL or the config is unavailable.
    static std::unique_ptr<HeadlessGLContext> create(int width, int height);
    ~HeadlessGLContext();
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    // A new pbuffer of the size replaces the old one (its pixels are lost). False and a log line on failure.
    bool resize(int width, int height);
    // Ends a frame: flushes the queued GL work, as a swap would on a window. Without it the driver keeps
    // every frame's commands and grows without bound.
    void endFrame();
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

private:
    HeadlessGLContext() = default;
    bool init(int width, int height);

    void* m_display = nullptr;
    void* m_config = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
};

} // namespace engine

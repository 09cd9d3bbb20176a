/*
 * Builds an EGL context that draws into an off-screen pbuffer, in the order EGL demands: display,
 * config, context, surface. Each handle is stored in its member as soon as it is valid, so when a
 * later step fails the destructor releases just what exists. init() hands the last step to
 * resize(), which makes both the first surface and later replacements and is where the context
 * becomes current. The rest of the engine learns about the context through markGLContextCurrent()
 * and markGLContextGone().
 */
#include "platform/host/HeadlessGLContext.h"

#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/render/GL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace engine
{

namespace
{

// Prefers Mesa's surfaceless platform, which needs no display server, and falls back to the
// default display when the extension, its entry point or the display is missing.
EGLDisplay openDisplay()
{
    // Asked without a display, EGL lists its client extensions; an implementation that has none to
    // report answers null, hence the check before strstr().
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless"))
    {
        // An extension function need not be exported by the EGL library, so its address is looked
        // up at run time.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
        {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY)
                return display;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

} // namespace

std::unique_ptr<HeadlessGLContext> HeadlessGLContext::create(int width, int height)
{
    std::unique_ptr<HeadlessGLContext> context(new HeadlessGLContext());
    if (!context->init(width, height))
        return nullptr;
    return context;
}

bool HeadlessGLContext::init(int width, int height)
{
    EGLDisplay display = openDisplay();
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        ENGINE_LOG("HeadlessGLContext: no EGL display (error 0x%x)", eglGetError());
        return false;
    }
    // Stored only once initialised: a null m_display tells the destructor that there is nothing to
    // release.
    m_display = display;
    // The view's surface as the application asked for it (RGBA 8888, depth 24, stencil 8 by default).
    const GLContextAttributes wanted = Application::getGLContextAttributes();
    // The colour, depth and stencil sizes are minimums, so the config found may have more bits
    // than requested. EGL_NONE ends the list.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE, wanted.redBits, EGL_GREEN_SIZE, wanted.greenBits,
                                       EGL_BLUE_SIZE, wanted.blueBits, EGL_ALPHA_SIZE, wanted.alphaBits,
                                       EGL_DEPTH_SIZE, wanted.depthBits, EGL_STENCIL_SIZE, wanted.stencilBits,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed with no match at all, so the count is checked too.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
    {
        ENGINE_LOG("HeadlessGLContext: no config with RGBA %d%d%d%d, depth %d, stencil %d", wanted.redBits,
                   wanted.greenBits, wanted.blueBits, wanted.alphaBits, wanted.depthBits, wanted.stencilBits);
        return false;
    }
    m_config = config;
    // eglCreateContext() makes a context for the API bound on this thread, so the binding comes
    // first.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        ENGINE_LOG("HeadlessGLContext: no GLES 2 context (error 0x%x)", eglGetError());
        return false;
    }
    m_context = context;
    return resize(width, height);
}

bool HeadlessGLContext::resize(int width, int height)
{
    if (width <= 0 || height <= 0)
    {
        ENGINE_LOG("HeadlessGLContext: bad size %dx%d", width, height);
        return false;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    // The new surface is made beside the old one. Until it is current, the members still describe
    // the old surface, so a failed resize leaves that one and its size in use.
    EGLSurface surface = eglCreatePbufferSurface(m_display, static_cast<EGLConfig>(m_config), surfaceAttributes);
    if (surface == EGL_NO_SURFACE)
    {
        ENGINE_LOG("HeadlessGLContext: no %dx%d pbuffer (error 0x%x)", width, height, eglGetError());
        return false;
    }
    if (!eglMakeCurrent(m_display, surface, surface, static_cast<EGLContext>(m_context)))
    {
        ENGINE_LOG("HeadlessGLContext: can't make the context current (error 0x%x)", eglGetError());
        eglDestroySurface(m_display, surface);
        return false;
    }
    // Released only after the new surface took its place as current. On the first call from init()
    // there is no old one.
    if (m_surface)
        eglDestroySurface(m_display, static_cast<EGLSurface>(m_surface));
    m_surface = surface;
    m_width = width;
    m_height = height;
    markGLContextCurrent();
    return true;
}

HeadlessGLContext::~HeadlessGLContext()
{
    if (!m_display)
        return;
    if (m_context)
        markGLContextGone();
    // EGL puts off destroying a surface or context while it is current, so both are detached from
    // the thread first.
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_surface)
        eglDestroySurface(m_display, static_cast<EGLSurface>(m_surface));
    if (m_context)
        eglDestroyContext(m_display, static_cast<EGLContext>(m_context));
    // The display stays initialised for the run: terminating it unloads the driver, and the next context
    // (tests make one each) would load it again.
    eglReleaseThread();
}

void HeadlessGLContext::endFrame()
{
    GL_CHECK(glFlush());
}

} // namespace engine

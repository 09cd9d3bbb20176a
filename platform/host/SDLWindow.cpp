/*
 * Opens an SDL window with a GLES 2 context and turns SDL's event queue into calls of three
 * handlers: touch, key and background. init() either completes and stores both handles or undoes
 * its own steps, so the destructor needs to test only m_window. pollEvents() drains the queue and
 * keeps the state that filters it: whether the left button is down, and, in the life cycle object,
 * whether the window is in the background. Handlers run inside pollEvents(), on the calling
 * thread.
 */
#include "platform/host/SDLWindow.h"

#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/render/GL.h"

#include <SDL.h>

#include <cstring>

namespace engine
{

std::unique_ptr<SDLWindow> SDLWindow::create(const std::string& title, int width, int height)
{
    std::unique_ptr<SDLWindow> window(new SDLWindow());
    if (!window->init(title, width, height))
        return nullptr;
    return window;
}

bool SDLWindow::init(const std::string& title, int width, int height)
{
    // SDL counts these calls per subsystem, so each failure below and the destructor give back
    // exactly one.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        ENGINE_LOG("SDLWindow: no video: %s", SDL_GetError());
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a person would see no window.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)
    {
        ENGINE_LOG("SDLWindow: no display (video driver %s)", driver ? driver : "none");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // SDL reads the GL attributes when it creates the window and the context, so they are all set
    // before either. The bit sizes are minimums.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    const GLContextAttributes wanted = Application::getGLContextAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, wanted.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, wanted.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, wanted.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, wanted.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, wanted.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, wanted.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window)
    {
        ENGINE_LOG("SDLWindow: no window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
    {
        ENGINE_LOG("SDLWindow: no GLES 2 context: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Stored only when everything succeeded. On the failures above m_window stays null, and the
    // destructor doesn't release anything a second time.
    m_window = window;
    m_context = context;
    // Asks for swaps that wait for the vertical refresh. The result is ignored: where this is
    // unsupported, the window works without the wait.
    SDL_GL_SetSwapInterval(1);
    markGLContextCurrent();
    return true;
}

SDLWindow::~SDLWindow()
{
    if (!m_window)
        return;
    // Announced while the context still exists; then the context goes before its window, and the
    // video subsystem last.
    markGLContextGone();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    SDL_DestroyWindow(static_cast<SDL_Window*>(m_window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SDLWindow::pollEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        switch (event.type)
        {
        case SDL_QUIT:
            // Leaves at once; events queued behind the quit wait for the next call.
            return false;
        case SDL_MOUSEBUTTONDOWN:
            // The flag pairs every Began with one Ended: a second press while the button is down
            // is dropped, and so is a release without a press.
            if (event.button.button == SDL_BUTTON_LEFT && !m_isMouseDown)
            {
                m_isMouseDown = true;
                if (m_onTouch)
                    m_onTouch(TouchPhase::Began, Vec2(static_cast<float>(event.button.x),
                                                      static_cast<float>(event.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            // Movement counts only as a drag; a mouse hovering with the button up is no touch.
            if (m_isMouseDown && m_onTouch)
                m_onTouch(TouchPhase::Moved,
                          Vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && m_isMouseDown)
            {
                // Cleared even when no handler is set, so the next press starts a new touch.
                m_isMouseDown = false;
                if (m_onTouch)
                    m_onTouch(TouchPhase::Ended, Vec2(static_cast<float>(event.button.x),
                                                      static_cast<float>(event.button.y)));
            }
            break;
        case SDL_KEYUP:
            // This break leaves the switch, not the loop, so the remaining events are still
            // handled.
            if (!m_onKey)
                break;
            if (event.key.keysym.sym == SDLK_ESCAPE)
                m_onKey(Key::Back);
            else if (event.key.keysym.sym == SDLK_F1 || event.key.keysym.sym == SDLK_MENU)
                m_onKey(Key::Menu);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED)
                m_lifeCycle.onWindowEvent(WindowEvent::Minimised, m_onBackground);
            // A window minimised while maximised comes back with a maximise, not a restore.
            else if (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                m_lifeCycle.onWindowEvent(WindowEvent::Restored, m_onBackground);
            break;
        default:
            break;
        }
    }
    return true;
}

void SDLWindow::LifeCycle::onWindowEvent(WindowEvent event, const std::function<void(bool isBackground)>& handler)
{
    // SDL also reports a restore when a maximised window goes back to its normal size; the away time would
    // then be measured from a background entry that never happened.
    const bool isBackground = event == WindowEvent::Minimised;
    // Only a change passes. Minimise then maximise gives handler(true) and handler(false);
    // maximising a normal window asks for false while the state is already false, so nothing is
    // called.
    if (isBackground == m_isInBackground)
        return;
    // Updated before the call, so a handler that asks isInBackground() sees the new state; it is
    // also kept up to date when the handler is empty.
    m_isInBackground = isBackground;
    if (handler)
        handler(isBackground);
}

void SDLWindow::swapBuffers()
{
    // Shows the back buffer. With a swap interval of 1 this call may block until the next refresh,
    // which then paces the frame loop.
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
}

} // namespace engine

#pragma once

#include "platform/base/Geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace engine
{

// A desktop window with an OpenGL ES 2.0 context through SDL2, configured by the application's GL context
// attributes (RGBA 8888, depth 24, stencil 8 unless changed), for a person to play. The mouse is finger 0,
// Escape the back key, F1 (or the Menu key) the menu key; minimising and restoring the window are entering
// the background and the foreground. Main thread only; owned by its creator.
class SDLWindow
{
public:
    enum class TouchPhase
    {
        Began,
        Moved,
        Ended,
    };
    enum class Key
    {
        Back,
        Menu,
    };
    enum class WindowEvent
    {
        Minimised,
        Restored,
    };

    // The window's part of the app's life cycle, apart from SDL. Only a restore that follows a minimise is a
    // return to the foreground: a restore out of the maximised state leaves the app where it was.
    class LifeCycle
    {
    public:
        // Calls handler(true) on entering the background and handler(false) on returning; nothing for an
        // event that changes neither. The handler may be empty.
        void onWindowEvent(WindowEvent event, const std::function<void(bool isBackground)>& handler);
        bool isInBackground() const { return m_isInBackground; }

    private:
        bool m_isInBackground = false;
    };

    // View pixels: origin top left, y down.
    using TouchHandler = std::function<void(TouchPhase phase, const Vec2& viewPixels)>;
    using KeyHandler = std::function<void(Key key)>;
    using BackgroundHandler = std::function<void(bool isBackground)>;

    // Null and a log line when there is no display or no GLES 2 context.
    static std::unique_ptr<SDLWindow> create(const std::string& title, int width, int height);
    ~SDLWindow();
    SDLWindow(const SDLWindow&) = delete;
    SDLWindow& operator=(const SDLWindow&) = delete;

    // Handles every pending event through the handlers; false once the window was closed.
    bool pollEvents();
    void swapBuffers();

    void setTouchHandler(const TouchHandler& handler) { m_onTouch = handler; }
    // Keys are reported when released.
    void setKeyHandler(const KeyHandler& handler) { m_onKey = handler; }
    void setBackgroundHandler(const BackgroundHandler& handler) { m_onBackground = handler; }

private:
    SDLWindow() = default;
    bool init(const std::string& title, int width, int height);

    void* m_window = nullptr;
    void* m_context = nullptr;
    bool m_isMouseDown = false;
    LifeCycle m_lifeCycle;
    TouchHandler m_onTouch;
    KeyHandler m_onKey;
    BackgroundHandler m_onBackground;
};

} // namespace engine

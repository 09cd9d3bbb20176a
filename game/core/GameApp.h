#pragma once

#include "game/core/GameAppTimer.h"
#include "platform/app/Application.h"

#include <cstdint>
#include <memory>

namespace engine
{
class GLView;
}

// The reference size over the window's design size, set at launch (1 until then). The reference size is the
// visible size, or exactly the design size on a wide screen. Screenshots of a scene are scaled by them.
extern float TO_SCALE_WIDTH;
extern float TO_SCALE_HEIGHT;

// The game's application object: the engine calls it at launch and around the background. The host makes one
// (it registers itself as the engine's application) and keeps it for the whole run. Main thread only.
class GameApp : public engine::Application
{
public:
    static constexpr const char* kWindowName = "Zentor Game";
    // Away at least this long, the start-up jobs run again after the return.
    static constexpr int64_t kSessionResumeMs = 60000;

    GameApp();
    ~GameApp() override;

    // RGBA 8-8-8-8, depth 24, stencil 8. Call before the view is made.
    void initGLContextAttrs() override;
    // Makes a window only when the host has no view. Sets the design resolution (FixedHeight on a wide screen,
    // else NoBorder), TO_SCALE_WIDTH/HEIGHT, Chinese as the language with its folder first in the search path,
    // the ad switch from the store, channel and new ad rule, 1/60 s frames; runs the splash; starts the bridge,
    // seeds the random generator, reports native version 2, starts the session timer (jobs 2 s later),
    // preloads the common sounds and plays them for the more-games panel's "qjMoreGameEvent" texts "show",
    // "close" and "selected". Answers true.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop (scheduler time stops with it), pauses the playing sounds, remembers the wall time.
    void applicationDidEnterBackground() override;
    // Restarts the frame loop and those sounds. After kSessionResumeMs or more away: on "GOOGLE_PLAY" the
    // resume interstitial, then the start-up jobs 2 s later; a shorter absence only logs
    // "applicationWillEnterForeground: session resume less than: 60000". Only after a background call.
    void applicationWillEnterForeground() override;

private:
    void setUpScreen();
    static void setUpLanguage();
    static void setUpAdSwitch();
    static void listenForMoreGameEvents();

    std::unique_ptr<engine::GLView> m_view;
    // Wall-clock milliseconds (VKUtils::millisecond) of the last background entry.
    int64_t m_backgroundTime = 0;
    GameAppTimer m_timer;
};

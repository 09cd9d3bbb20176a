#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"

#include <functional>

namespace engine
{

class ActionManager;
class EventDispatcher;
class Node;
class Renderer;
class Scene;
class Scheduler;

enum class ResolutionPolicy
{
    NoBorder,
    FixedHeight,
};

// Runs the shown scene: one mainLoop step per frame, driven by the host. Owns the scheduler, the action
// manager and the event dispatcher. Main thread only; lives for the whole run.
class Director
{
public:
    // The game's design size in points; also the frame size until the host sets one.
    static constexpr float kDesignWidth = 1363.0f;
    static constexpr float kDesignHeight = 768.0f;

    static Director* getInstance();

    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher; }
    // Null in the null-GL mode (no context).
    Renderer* getRenderer() const { return m_renderer; }
    void setRenderer(Renderer* renderer) { m_renderer = renderer; }

    // --- View and design resolution. Sizes in points unless named pixels.
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return m_frameSize; }
    bool hasView() const { return m_hasView; }
    void setHasView(bool hasView) { m_hasView = hasView; }
    // NoBorder: scale = max of the two ratios, window = design, visible = frame / scale, centred.
    // FixedHeight: scale = frame height / design height, window width = ceil(frame width / scale).
    void setDesignResolutionSize(const Size& design, ResolutionPolicy policy);
    bool hasDesignResolution() const { return m_hasDesignResolution; }
    const Size& getDesignResolutionSize() const { return m_designSize; }
    // The frame size until a design resolution is set.
    const Size& getWinSize() const { return m_winSize; }
    Size getWinSizeInPixels() const { return m_frameSize; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // In frame pixels.
    Rect getViewportRect() const;
    // View pixels (origin top left, y down) to world points (origin bottom left, y up).
    Vec2 convertViewToWorld(const Vec2& viewPixels) const;

    // --- Scenes. The director retains the shown scene at once; a replaced scene is released (and so
    // destroyed unless kept elsewhere) by the end of its replacement.
    void runWithScene(Scene* scene);
    // Takes effect after this frame's tick; the new scene then gets onEnter and onEnterTransitionDidFinish.
    // The last request of a frame wins; the scene retained until then.
    void replaceScene(Scene* scene);
    // True from a replaceScene until it takes effect.
    bool hasPendingScene() const { return m_nextScene != nullptr; }
    // The shown scene, or during a transition the transition scene; null before the first.
    Scene* getRunningScene() const { return m_runningScene; }
    // True while a transition scene is shown: touch and key input is then not dispatched.
    bool isInTransition() const;

    // --- Loop.
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double getAnimationInterval() const { return m_animationInterval; }
    // While stopped there are no ticks and no drawing; the first frame after a start has dt 0.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return m_isAnimating; }
    // Pauses ticking (drawing goes on) until resume.
    void pause();
    void resume();
    bool isPaused() const { return m_isPaused; }
    // Asks the host to quit after this frame.
    void end();
    bool hasEnded() const { return m_hasEnded; }
    // Frees unused textures, sprite frames and font caches through the hook the renderer installs.
    void purgeCachedData();
    void setPurgeCachedDataHook(const std::function<void()>& hook) { m_purgeHook = hook; }

    // One frame: input queued by the host is dispatched, the scheduler ticks dt, sounds advance (their finish
    // callbacks run), a pending scene replacement takes effect, the scene is visited and drawn, the
    // autorelease pool drains and changed settings are written.
    void mainLoop(float dt);
    // Input waiting for the next frame; the host installs it (touches, keys).
    void setInputPump(const std::function<void()>& pump) { m_inputPump = pump; }
    // Draws the frame (clear, visit with the renderer, flush, swap); without it the scene is visited with no
    // renderer so transforms still update. The scene may be null.
    void setDrawHook(const std::function<void(Scene*)>& hook) { m_drawHook = hook; }
    unsigned long getTotalFrames() const { return m_totalFrames; }

    // Tears the scene down and starts over with empty engine state, for tests.
    void reset();

private:
    Director();
    void setNextScene();
    void updateDesignResolution();

    Scheduler* m_scheduler = nullptr;
    ActionManager* m_actionManager = nullptr;
    EventDispatcher* m_eventDispatcher = nullptr;
    Renderer* m_renderer = nullptr;

    Size m_frameSize{kDesignWidth, kDesignHeight};
    bool m_hasView = false;
    Size m_designSize;
    ResolutionPolicy m_policy = ResolutionPolicy::NoBorder;
    bool m_hasDesignResolution = false;
    Size m_winSize{kDesignWidth, kDesignHeight};
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;

    Scene* m_runningScene = nullptr;
    Scene* m_nextScene = nullptr;
    double m_animationInterval = 1.0 / 60.0;
    bool m_isAnimating = true;
    bool m_isPaused = false;
    bool m_hasEnded = false;
    bool m_isNextDeltaZero = true;
    unsigned long m_totalFrames = 0;

    std::function<void()> m_purgeHook;
    std::function<void()> m_inputPump;
    std::function<void(Scene*)> m_drawHook;
};

} // namespace engine

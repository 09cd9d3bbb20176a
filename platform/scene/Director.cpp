/*
 * Steps the game one frame at a time, and decides which scene is shown and how design points map
 * to frame pixels. The host calls mainLoop; inside it input comes first, then timers, sounds, a
 * waiting scene change and drawing. Scene requests are only stored in m_nextScene and take effect
 * at that one point of the frame. Both size setters end in updateDesignResolution, and the size
 * getters and the touch conversion work from the scale and window size it leaves.
 */
#include "platform/scene/Director.h"

#include "platform/actions/ActionManager.h"
#include "platform/audio/AudioEngine.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/events/EventDispatcher.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TransitionFade.h"
#include "platform/scheduler/Scheduler.h"
#include "platform/store/KeyValueStore.h"

#include <algorithm>
#include <cmath>

namespace engine
{

Director* Director::getInstance()
{
    // Never destroyed: static objects of the game unschedule themselves at exit.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : m_scheduler(new Scheduler()), m_actionManager(new ActionManager()), m_eventDispatcher(new EventDispatcher())
{
    m_scheduler->setActionManager(m_actionManager);
}

void Director::setFrameSize(const Size& pixels)
{
    m_frameSize = pixels;
    updateDesignResolution();
}

void Director::setDesignResolutionSize(const Size& design, ResolutionPolicy policy)
{
    if (design.width <= 0.0f || design.height <= 0.0f)
    {
        ENGINE_LOG("%s: %s %d", __func__, "bad design size", static_cast<int>(design.width));
        return;
    }
    m_designSize = design;
    m_policy = policy;
    m_hasDesignResolution = true;
    updateDesignResolution();
}

void Director::updateDesignResolution()
{
    // Without a usable design or frame size one point is one pixel. The scale is set to 1 and not
    // 0, since convertViewToWorld divides by it.
    if (!m_hasDesignResolution || m_frameSize.width <= 0.0f || m_frameSize.height <= 0.0f)
    {
        m_winSize = m_frameSize;
        m_scaleX = m_scaleY = 1.0f;
        return;
    }
    const Size& f = m_frameSize;
    const Size& d = m_designSize;
    if (m_policy == ResolutionPolicy::NoBorder)
    {
        // The larger ratio fills the frame and lets the design stick out on the other axis. Frame
        // 1000x500 with design 800x600 gives ratios 1.25 and 0.83, so the scale is 1.25 and the
        // visible part is 800x400 of the 800x600 window.
        m_scaleX = m_scaleY = std::max(f.width / d.width, f.height / d.height);
        m_winSize = d;
    }
    else
    {
        m_scaleX = m_scaleY = f.height / d.height;
        // Rounding up keeps the window from being narrower than the frame: a 1001 pixel frame at
        // scale 1.25 is 800.8 points, so the window becomes 801.
        m_winSize = Size(std::ceil(f.width / m_scaleX), d.height);
    }
}

Size Director::getVisibleSize() const
{
    if (m_hasDesignResolution && m_policy == ResolutionPolicy::NoBorder)
        return Size(m_frameSize.width / m_scaleX, m_frameSize.height / m_scaleY);
    return m_winSize;
}

Vec2 Director::getVisibleOrigin() const
{
    if (m_hasDesignResolution && m_policy == ResolutionPolicy::NoBorder)
    {
        const Size visible = getVisibleSize();
        // Half of the hidden part lies on each side: design 800x600 with 800x400 visible starts at
        // (0, 100).
        return Vec2((m_designSize.width - visible.width) * 0.5f, (m_designSize.height - visible.height) * 0.5f);
    }
    return Vec2::ZERO;
}

Rect Director::getViewportRect() const
{
    const float w = m_winSize.width * m_scaleX;
    const float h = m_winSize.height * m_scaleY;
    // The origin goes negative where the scaled window is larger than the frame: 800x600 at 1.25
    // in a 1000x500 frame gives y = (500 - 750) / 2 = -125.
    return Rect((m_frameSize.width - w) * 0.5f, (m_frameSize.height - h) * 0.5f, w, h);
}

Vec2 Director::convertViewToWorld(const Vec2& viewPixels) const
{
    const Rect viewport = getViewportRect();
    const float x = (viewPixels.x - viewport.origin.x) / m_scaleX;
    const float yFromTop = (viewPixels.y - viewport.origin.y) / m_scaleY;
    // In that same case pixel (0, 0) lies 125 / 1.25 = 100 points below the window's top, so it
    // maps to y = 600 - 100 = 500, the upper edge of the visible part.
    return Vec2(x, m_winSize.height - yFromTop);
}

void Director::runWithScene(Scene* scene)
{
    if (!scene)
    {
        ENGINE_LOG("%s: %s", __func__, "null scene");
        return;
    }
    if (m_runningScene)
    {
        ENGINE_LOG("%s: %s", __func__, "a scene is already running; replacing it");
    }
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene)
{
    if (!scene)
    {
        ENGINE_LOG("%s: %s", __func__, "null scene");
        return;
    }
    if (scene == m_nextScene)
        return;
    scene->retain();
    if (m_nextScene)
        m_nextScene->release();
    m_nextScene = scene;
}

bool Director::isInTransition() const
{
    return dynamic_cast<TransitionFade*>(m_runningScene) != nullptr;
}

void Director::setNextScene()
{
    // Cleared before any hook runs, so a replaceScene called from onEnter or onExit is kept for
    // the next frame and not wiped here.
    Scene* next = m_nextScene;
    m_nextScene = nullptr;
    Scene* old = m_runningScene;
    auto* oldTransition = dynamic_cast<TransitionFade*>(old);
    auto* nextTransition = dynamic_cast<TransitionFade*>(next);

    // The reference taken in replaceScene passes to m_runningScene, so next is not retained again.
    m_runningScene = next;
    if (oldTransition && next == oldTransition->getInScene())
    {
        // The end of a fade: the new scene already entered when the fade began.
        oldTransition->finishHandOver();
        oldTransition->onExit();
        oldTransition->cleanup();
        oldTransition->release();
        return;
    }

    // When a fade begins, the old scene gets no exit hooks here and stays entered for now.
    if (old && !nextTransition)
    {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    // A fade holds its own reference to the old scene until it hands over.
    if (old)
        old->release();

    next->onEnter();
    if (!nextTransition)
        next->onEnterTransitionDidFinish();
}

void Director::stopAnimation()
{
    m_isAnimating = false;
}

void Director::startAnimation()
{
    if (!m_isAnimating)
        m_isNextDeltaZero = true;
    m_isAnimating = true;
}

void Director::pause()
{
    m_isPaused = true;
}

void Director::resume()
{
    if (m_isPaused)
        m_isNextDeltaZero = true;
    m_isPaused = false;
}

void Director::end()
{
    m_hasEnded = true;
}

void Director::purgeCachedData()
{
    if (m_purgeHook)
        m_purgeHook();
}

void Director::mainLoop(float dt)
{
    if (!m_isAnimating || m_hasEnded)
        return;
    // The flag drops the time spent stopped or paused; a negative dt also counts as 0.
    const float tickDt = m_isNextDeltaZero ? 0.0f : std::max(0.0f, dt);
    m_isNextDeltaZero = false;

    if (!m_isPaused)
        AudioEngine::getInstance().beginFrame();
    if (m_inputPump)
        m_inputPump();
    if (!m_isPaused)
    {
        m_scheduler->update(tickDt);
        // Sounds advance on the frame clock; their finish callbacks run here, after the timers.
        AudioEngine::getInstance().update(tickDt);
    }
    // After the timers, so a scene replaced from its own timer callback is not torn down while
    // that callback still runs; before drawing, so the new scene shows in this same frame.
    if (m_nextScene)
        setNextScene();

    if (m_drawHook)
        m_drawHook(m_runningScene);
    else if (m_runningScene)
        m_runningScene->visit(nullptr, AffineTransform::IDENTITY, false);

    AutoreleasePool::getInstance().drain();
    // Settings changed during the frame become durable now, at most one write per frame.
    KeyValueStore::getInstance().flushIfDirty();
    ++m_totalFrames;
}

void Director::reset()
{
    if (m_nextScene)
    {
        m_nextScene->release();
        m_nextScene = nullptr;
    }
    if (m_runningScene)
    {
        Scene* old = m_runningScene;
        m_runningScene = nullptr;
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
        old->release();
    }
    AutoreleasePool::getInstance().drain();
    // Nodes released by the old action manager reach for the director's services in their destructors, so
    // the new ones are in place before the old ones go.
    Scheduler* oldScheduler = m_scheduler;
    ActionManager* oldActionManager = m_actionManager;
    EventDispatcher* oldEventDispatcher = m_eventDispatcher;
    m_scheduler = new Scheduler();
    m_actionManager = new ActionManager();
    m_eventDispatcher = new EventDispatcher();
    m_scheduler->setActionManager(m_actionManager);
    delete oldActionManager;
    delete oldScheduler;
    delete oldEventDispatcher;
    // Catches objects handed to the pool while the old services were being deleted.
    AutoreleasePool::getInstance().drain();
    m_frameSize = Size(kDesignWidth, kDesignHeight);
    m_hasDesignResolution = false;
    updateDesignResolution();
    m_animationInterval = 1.0 / 60.0;
    m_isAnimating = true;
    m_isPaused = false;
    m_hasEnded = false;
    m_isNextDeltaZero = true;
    m_totalFrames = 0;
    m_purgeHook = nullptr;
    m_inputPump = nullptr;
    m_drawHook = nullptr;
}

} // namespace engine

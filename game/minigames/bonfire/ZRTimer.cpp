/*
 * Registers a repeating callback with the director's scheduler and removes it on delay() or
 * destruction. The order is create, scheduleCallBack, then start; delay() drops the callback, so
 * the cycle begins again with scheduleCallBack.
 */
#include "game/minigames/bonfire/ZRTimer.h"

#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/scheduler/Scheduler.h"

ZRTimer* ZRTimer::create(int id, float interval)
{
    return engine::autoreleaseIfInitialised(new ZRTimer(id, interval), true);
}

ZRTimer::ZRTimer(int id, float interval) : m_id(id), m_interval(interval), m_key("ZRTime" + std::to_string(id))
{
}

ZRTimer::~ZRTimer()
{
    // The scheduled lambda holds a bare this, so it must not outlive the timer.
    if (m_scheduled)
        engine::Director::getInstance()->getScheduler()->unschedule(m_key, this);
}

void ZRTimer::scheduleCallBack(const Callback& callback)
{
    m_callback = callback;
}

void ZRTimer::start()
{
    if (!m_callback)
    {
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", "ZRTimer::start",
                           ("no callback for " + m_key).c_str());
        return;
    }
    // The callback is read at each run, so a later scheduleCallBack takes effect without a restart.
    engine::Director::getInstance()->getScheduler()->schedule(
        [this](float dt) {
            if (m_callback)
            {
                // Runs a copy, because the callback may call delay(), which empties m_callback and
                // would destroy the function while it executes.
                const Callback callback = m_callback;
                callback(dt);
            }
        },
        this, m_interval, engine::Scheduler::kRepeatForever, 0.0f, false, m_key);
    m_scheduled = true;
}

void ZRTimer::delay()
{
    engine::Director::getInstance()->getScheduler()->unschedule(m_key, this);
    m_scheduled = false;
    m_callback = nullptr;
}

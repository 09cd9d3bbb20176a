#include "framework/services/VKUtilsTimer.h"

#include "framework/services/VKUtils.h"
#include "platform/scene/Director.h"
#include "platform/scheduler/Scheduler.h"

#include <string>
#include <utility>

namespace
{

const char* const kOnTimerKey = "onTimer";
unsigned long g_executeCounter = 0;

} // namespace

VKUtilsTimer* VKUtilsTimer::getInstance()
{
    // Deliberately never released: timers on it may still be due at exit.
    static VKUtilsTimer* s_instance = new VKUtilsTimer();
    return s_instance;
}

void VKUtilsTimer::delayExecute(float delaySeconds, Function fn)
{
    getInstance()->execute(delaySeconds, std::move(fn));
}

void VKUtilsTimer::execute(float delaySeconds, Function fn)
{
    const std::string key = "_utilsTimer" + std::to_string(++g_executeCounter);
    engine::Director::getInstance()->getScheduler()->scheduleOnce(std::move(fn), this, delaySeconds, key);
}

void VKUtilsTimer::start()
{
    // Scheduling again under the same key would replace the waiting run and push it to a later tick, so
    // answers arriving every tick would never be handed over. The run in progress no longer counts as
    // scheduled, so a start made while onTimer runs fires on a later tick.
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    if (!scheduler->isScheduled(kOnTimerKey, this))
        scheduler->scheduleOnce([this](float dt) { onTimer(dt); }, this, 0.0f, kOnTimerKey);
}

void VKUtilsTimer::onTimer(float)
{
    VKUtils::deliverQueuedAnswers();
}

void VKUtilsTimer::resetCounterForTests()
{
    g_executeCounter = 0;
}

#pragma once

#include "platform/base/Ref.h"

#include <functional>

// The framework's one shared timer object: the target under which delayed functions, sound fades and the
// delivery of platform answers are scheduled on the engine's scheduler. Made on first use, never destroyed,
// so its timers outlive every scene. Main thread only.
class VKUtilsTimer : public engine::Ref
{
public:
    using Function = std::function<void(float elapsedSeconds)>;

    // The shared instance, made when missing. Borrowed.
    static VKUtilsTimer* getInstance();
    // getInstance()->execute(delaySeconds, fn).
    static void delayExecute(float delaySeconds, Function fn);

    // Runs fn once after delaySeconds under the key "_utilsTimer" and a counter (1 for the first call of the
    // run), so calls never replace each other. fn gets the time the run stands for.
    void execute(float delaySeconds, Function fn);
    // Schedules onTimer once, for the next tick; starts before it runs (inside that tick too) change nothing,
    // so they never delay it.
    void start();
    // Hands the queued platform answers to the pending callback.
    void onTimer(float dt);

    // The next "_utilsTimer" number starts again at 1. For tests.
    static void resetCounterForTests();

private:
    VKUtilsTimer() = default;
    ~VKUtilsTimer() override = default;
};

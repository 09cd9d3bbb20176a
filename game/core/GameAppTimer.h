#pragma once

#include "platform/base/Ref.h"

// Runs the start-up jobs once, 2 s after it is asked: the more-games data is refreshed and the platform side
// checks whether to ask for a rating; on the store "Huawei_InTouch" the jobs do nothing. Held by value by the
// application object and never retained or released: the scheduler keeps its targets unretained.
// Main thread only.
class GameAppTimer : public engine::Ref
{
public:
    static constexpr float kDelaySeconds = 2.0f;

    GameAppTimer() = default;
    // Unschedules both jobs.
    ~GameAppTimer() override;

    // Schedules onSessionStartTimer / onSessionResumeTimer once, kDelaySeconds of scheduler time from now, on
    // the director's scheduler. A second call before the job ran replaces it, so the jobs still run once.
    void sessionStart();
    void sessionResume();

    // The start-up jobs; the argument is unused.
    void onSessionStartTimer(float dt);
    void onSessionResumeTimer(float dt);

private:
    static void runStartupJobs();
};

/*
 * Puts the start-up jobs off for a moment after launch or a long absence. sessionStart and
 * sessionResume each register a one-shot callback with the director's scheduler, and both
 * callbacks end in runStartupJobs, which reads its settings from the common table only then and
 * hands them to VKUtils.
 */
#include "game/core/GameAppTimer.h"

#include "framework/services/VKUtils.h"
#include "game/core/CommonTemplate.h"
#include "platform/scene/Director.h"
#include "platform/scheduler/Scheduler.h"

#include <string>

namespace
{

const char* const kSessionStartKey = "onSessionStartTimer";
const char* const kSessionResumeKey = "onSessionResumeTimer";

// A missing row gives "", passed on as it is.
std::string settingValue(const std::string& key)
{
    const CommonTemplate* row = CommonTemplate::Tem(key);
    return row ? row->Value : std::string();
}

} // namespace

GameAppTimer::~GameAppTimer()
{
    // The scheduled callbacks capture this, so one left behind would run on a destroyed object.
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

void GameAppTimer::sessionStart()
{
    // Interval 0 and repeat count 0 with a delay mean a single call. The key differs from the
    // resume job's, so neither replaces the other.
    engine::Director::getInstance()->getScheduler()->schedule(
        [this](float dt) { onSessionStartTimer(dt); }, this, 0.0f, 0, kDelaySeconds, false, kSessionStartKey);
}

void GameAppTimer::sessionResume()
{
    engine::Director::getInstance()->getScheduler()->schedule(
        [this](float dt) { onSessionResumeTimer(dt); }, this, 0.0f, 0, kDelaySeconds, false, kSessionResumeKey);
}

void GameAppTimer::onSessionStartTimer(float)
{
    runStartupJobs();
}

void GameAppTimer::onSessionResumeTimer(float)
{
    runStartupJobs();
}

void GameAppTimer::runStartupJobs()
{
    if (VKUtils::getPlatformStoreName() == "Huawei_InTouch")
        return;
    // The temporary string behind c_str() lives until the call returns, so the pointer is valid
    // only during the call.
    VKUtils::updateMoreGameData("", true, settingValue("Google:THIS_APP_ID").c_str());
    VKUtils::checkRatingOnStartup(nullptr, "", settingValue("Google:THIS_APP_STORE_URL").c_str(), false);
}

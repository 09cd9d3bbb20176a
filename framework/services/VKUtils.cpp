/*
 * Carries requests to the platform side and sorts what comes back. An answer is either acted on at
 * once, turned into a delayed custom event, or queued for the pending callback, and nativeCallback
 * tries these in that order. The pending callback, the queue and the started flag share one
 * VKUtilsState object, while VKUtilsTimer supplies the ticks and delays. start() has to run first,
 * because it installs the receiver through which answers arrive.
 */
#include "framework/services/VKUtils.h"

#include "framework/services/VKUtilsState.h"
#include "framework/services/VKUtilsTimer.h"
#include "platform/bridge/PlatformSide.h"
#include "platform/events/EventDispatcher.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/store/KeyValueStore.h"
#include "platform/value/Value.h"

#if __has_include("platform/render/TextureCache.h")
#include "platform/render/TextureCache.h"
#endif

#include <utility>

// Platform answers: the platform side calls nativeCallback on the main thread, possibly several times between
// two ticks and possibly from inside a call form. Answers for the pending callback are queued with their own
// copy of the message and handed over together on the next tick, each to the callback pending at that moment;
// the callback is called through a copy, so it may make a new request (replacing itself) while it runs.

namespace
{

const char* const kTag = "VKUtils";
const float kNotificationDelay = 0.1f;

const int kResultMemoryWarning = 15;
const int kActionNamedEvent = 56;

// Actions whose only handling is a notification carrying the message.
struct MessageNotification
{
    int action;
    const char* name;
};
// handleActionCallback searches this table before its switch, so an action listed here never
// reaches a case there.
const MessageNotification kMessageNotifications[] = {
    {121, "qjInterstitialFailNotif"},
    {122, "qjAdsClick"},
    {141, "qjFeedListShowNotif"},
    {142, "qjFeedListHideNotif"},
};

// The payload is borrowed: callers here pass the address of a local value or null, so a listener
// must copy what it wants to keep.
void dispatchCustomEvent(const std::string& name, engine::Value* payload)
{
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name, payload);
}

void releaseUnusedTextures()
{
#if __has_include("platform/render/TextureCache.h")
    engine::TextureCache::getInstance()->removeUnusedTextures();
#endif
}

// "name,value": the event name at once with the value text; nothing without a name before the first ",".
void dispatchNamedEvent(const std::string& message)
{
    // Only the first comma splits: "coins,5,6" gives the event "coins" with the text "5,6", and
    // "coins," gives an empty text.
    const size_t comma = message.find(',');
    if (comma == std::string::npos || comma == 0)
        return;
    engine::Value value(message.substr(comma + 1));
    dispatchCustomEvent(message.substr(0, comma), &value);
}

} // namespace

VKUtilsState& vkUtilsState()
{
    // Built on first use, so it is ready whichever caller comes first.
    static VKUtilsState s_state;
    return s_state;
}

void vkUtilsLog(const char* function, const std::string& text)
{
    // The text goes in as an argument, so a percent sign in it is printed as it stands.
    engine::Log::print(engine::LogPriority::Debug, kTag, "%s: %s", function, text.c_str());
}

void VKUtils::callaction_void(int code, const std::string& text)
{
    engine::PlatformSide* side = engine::PlatformSide::getCurrent();
    if (side)
        side->callVoid(code, text);
}

void VKUtils::callaction_void_callback(int code, int tag, const std::string& text, ActionCallback callback)
{
    VKUtilsState& state = vkUtilsState();
    state.lastActionCallbackType = code;
    // Stored before the action is sent, because the platform side may answer from inside the call
    // and nativeCallback drops answers while nothing is pending.
    state.pendingCallback = std::move(callback);
    engine::PlatformSide* side = engine::PlatformSide::getCurrent();
    if (side)
        side->callVoidCallback(code, tag, text);
}

std::string VKUtils::callaction_retstr(int code, const std::string& text)
{
    engine::PlatformSide* side = engine::PlatformSide::getCurrent();
    std::string answer;
    if (side == nullptr || !side->callString(code, text, answer))
        return std::string();
    return answer;
}

void VKUtils::clearActionCallback()
{
    // Answers already queued stay in the queue. They are dropped on delivery, unless a new request
    // has set another callback by then.
    vkUtilsState().pendingCallback = nullptr;
}

int VKUtils::getLastActionCallbackType()
{
    return vkUtilsState().lastActionCallbackType;
}

void VKUtils::nativeCallback(int result, const char* message, int action)
{
    const std::string text = message ? message : "";
    // Tested before the action, so this result is handled the same way whatever action comes with
    // it.
    if (result == kResultMemoryWarning)
    {
        releaseUnusedTextures();
        return;
    }
    if (action == kActionNamedEvent)
    {
        dispatchNamedEvent(text);
        return;
    }
    // An action handled by the bridge stops here and is not passed to the pending callback.
    if (handleActionCallback(result, text, action))
        return;
    VKUtilsState& state = vkUtilsState();
    if (!state.pendingCallback)
        return;
    state.queuedAnswers.emplace_back(result, text);
    VKUtilsTimer::getInstance()->start();
}

void VKUtils::deliverQueuedAnswers()
{
    VKUtilsState& state = vkUtilsState();
    std::deque<std::pair<int, std::string>> answers;
    // Emptying the shared queue first keeps the loop valid when a callback causes further answers;
    // those land in the fresh queue and wait for a later delivery.
    answers.swap(state.queuedAnswers);
    for (const auto& [result, message] : answers)
    {
        // Read anew for each answer. With two answers queued, if the first callback makes a new
        // request, the second answer goes to the new callback; if it clears the callback, the
        // second is dropped.
        const ActionCallback callback = state.pendingCallback;
        if (callback)
            callback(result, message);
    }
}

// Returning true keeps the answer from the pending callback, so a new case must return true only
// when it deals with the action completely.
bool VKUtils::handleActionCallback(int result, const std::string& message, int action)
{
    for (const MessageNotification& notification : kMessageNotifications)
    {
        if (notification.action == action)
        {
            postNotification(notification.name, message);
            return true;
        }
    }
    engine::Director* director = engine::Director::getInstance();
    switch (action)
    {
    case 16:
        director->end();
        return true;
    case 68:
    case 69:
    case 70:
    {
        const char* what = action == 68 ? "show" : action == 69 ? "close" : "selected";
        postNotification("qjMoreGameEvent", what);
        return true;
    }
    case 76:
    case 95:
        resumeGameSound();
        return true;
    case 91:
        // Written out instead of using postNotification because this payload is the result as a
        // number, not a text.
        VKUtilsTimer::delayExecute(kNotificationDelay, [result](float) {
            engine::Value value(result);
            dispatchCustomEvent("qjOfferwallNotifi", &value);
        });
        return true;
    case 94:
        pauseGameSound();
        return true;
    // Actions 119 and 120 form a pair: what is paused and stopped here is started again there, so
    // a change to one usually needs its counterpart in the other.
    case 119:
        pauseGameSound();
        VKUtilsTimer::delayExecute(kNotificationDelay, [message](float) {
            // Sent without a payload, so its listeners must accept null. Both events share one
            // delayed function, which fixes their order.
            dispatchCustomEvent("_qjGetFreeStartedVKBase", nullptr);
            engine::Value value(message);
            dispatchCustomEvent("qjInterstitialStartedNotif", &value);
        });
        director->stopAnimation();
        return true;
    case 120:
        director->startAnimation();
        resumeGameSound();
        postNotification("qjInterstitialClosedNotif", message);
        return true;
    case 6002:
        // The answer itself carries only yes or no, so the permissions come from the remembered
        // request: after asking for 1 and 2, "Y" posts "1,2" and anything else posts an empty
        // text.
        postNotification("qjAndroidPermissionNotif",
            message == "Y" ? permission2Str(vkUtilsState().requestedPermissions) : std::string());
        return true;
    default:
        return false;
    }
}

void VKUtils::postNotification(const std::string& name, const std::string& text)
{
    // The text is captured by value: the notification outlives the native callback's message.
    VKUtilsTimer::delayExecute(kNotificationDelay, [name, text](float) {
        engine::Value value(text);
        dispatchCustomEvent(name, &value);
    });
}

void VKUtils::start()
{
    VKUtilsState& state = vkUtilsState();
    // Besides avoiding repeated setup, this guard protects the install settings: a second pass in
    // the first launch would take the else branch and end the first run early.
    if (state.isStarted)
        return;
    state.isStarted = true;
    VKUtilsTimer::getInstance();
    engine::PlatformSide::setNativeCallbackReceiver(&VKUtils::nativeCallback);

    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    // Two flags are needed to tell the launches apart. The first launch finds both at their
    // default true and clears only "isFirstRunAfterInstall2"; the second finds that one false and
    // clears "isFirstRunAfterInstall", which therefore stays true throughout the first launch.
    if (store.getBoolForKey("isFirstRunAfterInstall2", true))
        store.setBoolForKey("isFirstRunAfterInstall2", false);
    else
        store.setBoolForKey("isFirstRunAfterInstall", false);
    store.flush();
}

bool VKUtils::isInstallRun()
{
    // start() clears this flag, so code that needs to see true must ask before it runs.
    return engine::KeyValueStore::getInstance().getBoolForKey("isFirstRunAfterInstall2", true);
}

bool VKUtils::isFirstRunAfterInstall()
{
    return engine::KeyValueStore::getInstance().getBoolForKey("isFirstRunAfterInstall", true);
}

void VKUtils::delayExecute(float delaySeconds, DelayedFunction fn)
{
    VKUtilsTimer::delayExecute(delaySeconds, std::move(fn));
}

void VKUtils::resetForTests()
{
    vkUtilsState() = VKUtilsState();
    // The timer keeps its counters outside VKUtilsState, so replacing the state doesn't reset
    // them.
    VKUtilsTimer::resetCounterForTests();
}

std::vector<std::string> VKUtils::terminatedTexts(std::initializer_list<const char*> texts)
{
    std::vector<std::string> list;
    for (const char* text : texts)
    {
        // A std::string can't be built from null, so the list has to end here: "a", null, "b"
        // gives just "a".
        if (text == nullptr)
            break;
        list.emplace_back(text);
    }
    return list;
}

std::vector<int> VKUtils::terminatedIds(std::initializer_list<int> ids)
{
    std::vector<int> list;
    for (int id : ids)
    {
        // A leading 0 is kept as an id and only a later one ends the list: 0, 3, 0, 5 gives 0 and
        // 3.
        if (id == 0 && !list.empty())
            break;
        list.push_back(id);
    }
    return list;
}

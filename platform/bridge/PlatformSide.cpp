#include "platform/bridge/PlatformSide.h"

#include "platform/log/Log.h"

#include <utility>

namespace engine
{

namespace
{

PlatformSide* g_current = nullptr;

PlatformSide::NativeCallbackReceiver& receiver()
{
    static PlatformSide::NativeCallbackReceiver s_receiver;
    return s_receiver;
}

} // namespace

void PlatformSide::setCurrent(PlatformSide* side)
{
    g_current = side;
}

PlatformSide* PlatformSide::getCurrent()
{
    return g_current;
}

void PlatformSide::setNativeCallbackReceiver(NativeCallbackReceiver callbackReceiver)
{
    receiver() = std::move(callbackReceiver);
}

void PlatformSide::deliverNativeCallback(int result, const char* message, int action)
{
    if (!receiver())
    {
        ENGINE_LOG("PlatformSide: native callback %d for action %d dropped: no receiver", result, action);
        return;
    }
    // A copy, so a receiver replaced from inside the call is not destroyed while it runs.
    const NativeCallbackReceiver current = receiver();
    current(result, message, action);
}

} // namespace engine

#pragma once

#include <functional>
#include <string>

namespace engine
{

// The engine's lookup of the platform side's methods: the three call forms of the app's platform class and
// the way back in for its native callbacks. The host installs one implementation with setCurrent (JNI on the
// device, the desktop side elsewhere); without one, every call answers "method not found".
// Main thread only: the platform side calls back on the main thread too.
class PlatformSide
{
public:
    // (result, message, action); message is null when the platform side sent none.
    using NativeCallbackReceiver = std::function<void(int result, const char* message, int action)>;

    virtual ~PlatformSide() = default;

    // Each answers false when the method cannot be found (nothing was called then).
    // A synchronous answer to a callback request may come back through deliverNativeCallback inside the call.
    virtual bool callVoid(int code, const std::string& text) = 0;
    virtual bool callVoidCallback(int code, int tag, const std::string& text) = 0;
    // answer becomes "" when the platform side answers null.
    virtual bool callString(int code, const std::string& text, std::string& answer) = 0;

    // Not owned; null removes it. The caller keeps it alive while installed.
    static void setCurrent(PlatformSide* side);
    static PlatformSide* getCurrent();

    // The framework's entry point for native callbacks; replaces the previous one, empty removes it.
    static void setNativeCallbackReceiver(NativeCallbackReceiver receiver);
    // Hands a native callback to the receiver; dropped with one log line when none is installed.
    static void deliverNativeCallback(int result, const char* message, int action);

protected:
    PlatformSide() = default;
};

} // namespace engine

#pragma once
// Built only where the JDK's or the NDK's jni.h is on the include path.

#if __has_include(<jni.h>)

#include "platform/bridge/PlatformSide.h"

#include <jni.h>

#include <string>

namespace engine
{

// The platform side on the device: the static methods "cpp_actionvoid", "cpp_actionvoid_callback" and
// "cpp_action_retstring" of the Java class "vk/utils/VKUtils", looked up through JNI on every call. The
// class's native static method cppcallback(int result, String message, int action) is provided below under
// JNI's naming rule and hands its arguments to deliverNativeCallback.
//
// Texts cross as Java strings made from UTF-8 (JNI's modified UTF-8: characters outside the basic plane
// don't survive). A Java exception thrown by a method is logged and cleared; the call then counts as made.
// Main thread only: the thread is attached to the VM on first use if it is not.
class JniPlatformSide : public PlatformSide
{
public:
    static constexpr const char* kClassPath = "vk/utils/VKUtils";

    // The VM is borrowed and must outlive this object.
    explicit JniPlatformSide(JavaVM* vm) : m_vm(vm) {}

    bool callVoid(int code, const std::string& text) override;
    bool callVoidCallback(int code, int tag, const std::string& text) override;
    bool callString(int code, const std::string& text, std::string& answer) override;

private:
    // Null, with one log line, when the thread can't be attached.
    JNIEnv* env() const;

    JavaVM* m_vm;
};

} // namespace engine

extern "C" JNIEXPORT void JNICALL Java_vk_utils_VKUtils_cppcallback(JNIEnv* env, jclass type, jint result,
    jstring message, jint action);

#endif

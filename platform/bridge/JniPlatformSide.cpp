/*
 * Turns each call form into a call of a static Java method and passes Java's callbacks on to the
 * engine. A call gets the thread's environment, looks up the method, wraps its text as a Java
 * string, makes the call and clears any exception before further JNI work. The small wrapper
 * classes delete their local references on every way out, so repeated calls don't pile them up in
 * a long-running native frame.
 */
#include "platform/bridge/JniPlatformSide.h"

#if __has_include(<jni.h>)

#include "platform/log/Log.h"

namespace engine
{

namespace
{

// A class and one of its static methods, found on each call; local references released when it goes.
// Invalid (with the pending exception cleared) when either is missing.
class StaticMethod
{
public:
    StaticMethod(JNIEnv* env, const char* name, const char* signature) : m_env(env)
    {
        m_class = env->FindClass(JniPlatformSide::kClassPath);
        // Looked up only when the class was found, as a failed FindClass leaves an exception
        // pending and no class to search.
        if (m_class)
            m_method = env->GetStaticMethodID(m_class, name, signature);
        if (m_method == nullptr)
        {
            env->ExceptionClear();
            ENGINE_LOG("JniPlatformSide: no method %s%s in %s", name, signature, JniPlatformSide::kClassPath);
        }
    }
    // Only the class is released; a method ID is not a reference and needs no cleanup.
    ~StaticMethod()
    {
        if (m_class)
            m_env->DeleteLocalRef(m_class);
    }
    StaticMethod(const StaticMethod&) = delete;
    StaticMethod& operator=(const StaticMethod&) = delete;

    bool isValid() const { return m_method != nullptr; }
    jclass type() const { return m_class; }
    jmethodID method() const { return m_method; }

private:
    JNIEnv* m_env;
    jclass m_class = nullptr;
    jmethodID m_method = nullptr;
};

// Owns the Java copy of a text argument for the length of one call. The text is read as a C
// string, so it ends at the first zero byte.
class LocalString
{
public:
    LocalString(JNIEnv* env, const std::string& text) : m_env(env), m_string(env->NewStringUTF(text.c_str())) {}
    ~LocalString()
    {
        if (m_string)
            m_env->DeleteLocalRef(m_string);
    }
    LocalString(const LocalString&) = delete;
    LocalString& operator=(const LocalString&) = delete;

    jstring get() const { return m_string; }

private:
    JNIEnv* m_env;
    jstring m_string;
};

std::string toText(JNIEnv* env, jstring string)
{
    if (string == nullptr)
        return std::string();
    const char* chars = env->GetStringUTFChars(string, nullptr);
    if (chars == nullptr)
        return std::string();
    // Copied before the release, after which chars is no longer valid.
    std::string text(chars);
    env->ReleaseStringUTFChars(string, chars);
    return text;
}

// Must run straight after a Java call, because most JNI functions may not be used while an
// exception is pending.
void clearException(JNIEnv* env, int code)
{
    if (!env->ExceptionCheck())
        return;
    env->ExceptionClear();
    ENGINE_LOG("JniPlatformSide: action %d threw", code);
}

} // namespace

JNIEnv* JniPlatformSide::env() const
{
    JNIEnv* env = nullptr;
    if (m_vm == nullptr)
        return nullptr;
    const jint status = m_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // Attaches only when the VM reports the thread as detached; any other failure leaves env null.
    // A failed attach sets it back to null so that callers need just one test.
    if (status == JNI_EDETACHED && m_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
        env = nullptr;
    if (env == nullptr)
        ENGINE_LOG("JniPlatformSide: no JNI environment on this thread");
    return env;
}

bool JniPlatformSide::callVoid(int code, const std::string& text)
{
    JNIEnv* jni = env();
    if (jni == nullptr)
        return false;
    // The signature means an int and a String in, nothing out. It must match the Java declaration
    // exactly or the lookup fails, and the arguments below must follow its order and types, which
    // the variadic call doesn't check.
    const StaticMethod method(jni, "cpp_actionvoid", "(ILjava/lang/String;)V");
    if (!method.isValid())
        return false;
    const LocalString argument(jni, text);
    jni->CallStaticVoidMethod(method.type(), method.method(), static_cast<jint>(code), argument.get());
    clearException(jni, code);
    return true;
}

bool JniPlatformSide::callVoidCallback(int code, int tag, const std::string& text)
{
    JNIEnv* jni = env();
    if (jni == nullptr)
        return false;
    const StaticMethod method(jni, "cpp_actionvoid_callback", "(IILjava/lang/String;)V");
    if (!method.isValid())
        return false;
    const LocalString argument(jni, text);
    jni->CallStaticVoidMethod(method.type(), method.method(), static_cast<jint>(code), static_cast<jint>(tag),
        argument.get());
    clearException(jni, code);
    return true;
}

bool JniPlatformSide::callString(int code, const std::string& text, std::string& answer)
{
    JNIEnv* jni = env();
    if (jni == nullptr)
        return false;
    const StaticMethod method(jni, "cpp_action_retstring", "(ILjava/lang/String;)Ljava/lang/String;");
    if (!method.isValid())
        return false;
    const LocalString argument(jni, text);
    auto result = static_cast<jstring>(
        jni->CallStaticObjectMethod(method.type(), method.method(), static_cast<jint>(code), argument.get()));
    // Cleared before toText, which makes JNI calls of its own. After a throw the result is null,
    // so the answer becomes "" and the method still returns true.
    clearException(jni, code);
    answer = toText(jni, result);
    if (result)
        jni->DeleteLocalRef(result);
    return true;
}

} // namespace engine

extern "C" JNIEXPORT void JNICALL Java_vk_utils_VKUtils_cppcallback(JNIEnv* env, jclass, jint result,
    jstring message, jint action)
{
    // Null is passed through as null, since toText would turn it into "" and the receiver could no
    // longer tell a missing message from an empty one.
    if (message == nullptr)
    {
        engine::PlatformSide::deliverNativeCallback(result, nullptr, action);
        return;
    }
    // Holds the characters until the receiver returns; the pointer passed on is valid only during
    // that call.
    const std::string text = engine::toText(env, message);
    engine::PlatformSide::deliverNativeCallback(result, text.c_str(), action);
}

#endif

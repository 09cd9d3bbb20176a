#include "framework/services/VKUtils.h"

#include "platform/bridge/JniPlatformSide.h"
#include "platform/events/EventCustom.h"
#include "platform/events/EventDispatcher.h"
#include "platform/scene/Director.h"
#include "platform/testing/TestEngine.h"
#include "platform/value/Value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELLI_JNI_UNDER_SANITIZER 1
#endif

// The leak checker can't walk the VM's threads at exit, and the thread checker flags the VM's own
// locking, so sanitizer builds leave the VM out.
#if __has_include(<jni.h>) && defined(VELLI_JNI_CLASSES) && defined(VELLI_JVM_LIBRARY) &&                          \
    !defined(VELLI_JNI_UNDER_SANITIZER)

#include <dlfcn.h>

namespace
{

using CreateJavaVM = jint (*)(JavaVM**, void**, void*);

// One VM per process: a VM can't be made again after it is destroyed, so it lives until exit.
JavaVM* javaVM()
{
    static JavaVM* s_vm = [] {
        void* library = dlopen(VELLI_JVM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
        if (library == nullptr)
            return static_cast<JavaVM*>(nullptr);
        auto create = reinterpret_cast<CreateJavaVM>(dlsym(library, "JNI_CreateJavaVM"));
        if (create == nullptr)
            return static_cast<JavaVM*>(nullptr);
        std::string classPath = std::string("-Djava.class.path=") + VELLI_JNI_CLASSES;
        JavaVMOption options[2];
        options[0].optionString = classPath.data();
        // The VM leaves the process's signals alone.
        options[1].optionString = const_cast<char*>("-Xrs");
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = 2;
        args.options = options;
        JavaVM* vm = nullptr;
        JNIEnv* env = nullptr;
        if (create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            return static_cast<JavaVM*>(nullptr);
        // A library loaded by the app would be searched for the native method by its name; here the test
        // program holds it, so it is registered by hand under the same name and signature.
        jclass type = env->FindClass(engine::JniPlatformSide::kClassPath);
        JNINativeMethod native{const_cast<char*>("cppcallback"), const_cast<char*>("(ILjava/lang/String;I)V"),
            reinterpret_cast<void*>(&Java_vk_utils_VKUtils_cppcallback)};
        if (type == nullptr || env->RegisterNatives(type, &native, 1) != JNI_OK)
            return static_cast<JavaVM*>(nullptr);
        env->DeleteLocalRef(type);
        return vm;
    }();
    return s_vm;
}

} // namespace

TEST(VKUtilsJni, BridgeRoundTripThroughAJavaPlatformClass)
{
    JavaVM* vm = javaVM();
    ASSERT_NE(vm, nullptr) << "the VM could not be started from " << VELLI_JVM_LIBRARY;
    engine::TestEngine testEngine;
    VKUtils::resetForTests();
    engine::JniPlatformSide side(vm);
    engine::PlatformSide::setCurrent(&side);
    VKUtils::start();
    std::vector<std::string> events;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener("evt",
        [&events](engine::EventCustom* event) {
            events.push_back(static_cast<const engine::Value*>(event->getUserData())->asString());
        });

    EXPECT_EQ(VKUtils::callaction_retstr(78, "store?"), "78=store?");
    EXPECT_EQ(VKUtils::callaction_retstr(1, ""), "") << "a null answer";
    EXPECT_EQ(VKUtils::callaction_retstr(2, ""), "") << "an exception is cleared";
    VKUtils::umengEvent("game", "p001", nullptr);
    VKUtils::callaction_void(99, "evt,from java");
    EXPECT_EQ(events, (std::vector<std::string>{"from java"}));

    std::vector<std::string> answers;
    VKUtils::showMessageYesNo("Title", "Leave?", 7, [&answers](int result, const std::string& message) {
        answers.push_back(std::to_string(result) + ":" + message);
    });
    EXPECT_EQ(VKUtils::callaction_retstr(0, ""), "43:game,p001;3/7:Title|Leave?;");
    EXPECT_TRUE(answers.empty()) << "the synchronous answer waits for the next frame";
    testEngine.step();
    EXPECT_EQ(answers, (std::vector<std::string>{"7:answer to Title|Leave?"}));

    engine::PlatformSide::setCurrent(nullptr);
    engine::PlatformSide::setNativeCallbackReceiver(nullptr);
    VKUtils::resetForTests();
}

#else

TEST(VKUtilsJni, BridgeRoundTripThroughAJavaPlatformClass)
{
    GTEST_SKIP() << "built without jni.h, the test classes or the JVM library, or with a sanitizer";
}

#endif

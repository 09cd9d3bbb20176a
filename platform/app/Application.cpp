/*
 * Passes the host's life cycle events on to the game object and the engine's services, and keeps
 * the language and GL surface settings. The game object registers itself in g_instance when
 * constructed; the host functions check that pointer and still do the engine's share of the work
 * without it. Audio is paused after the game's background handler and resumed before its
 * foreground handler, so the two paths mirror each other.
 */
#include "platform/app/Application.h"

#include "platform/audio/AudioEngine.h"
#include "platform/events/EventDispatcher.h"
#include "platform/log/Log.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Director.h"
#include "platform/store/KeyValueStore.h"

#include <cassert>
#include <cctype>
#include <cstdlib>

namespace engine
{

namespace
{

Application* g_instance = nullptr;
GLContextAttributes g_attributes;

} // namespace

Application::Application()
{
    // One application object at a time; the assert is compiled out when NDEBUG is defined, and a
    // later object then takes over the registration.
    assert(!g_instance);
    g_instance = this;
}

Application::~Application()
{
    // An object that has been replaced as the instance must not clear its successor's
    // registration.
    if (g_instance == this)
        g_instance = nullptr;
}

Application* Application::getInstance()
{
    return g_instance;
}

void Application::hostEnterBackground()
{
    if (g_instance)
        g_instance->applicationDidEnterBackground();
    // After the game's own pauses, so they see the sounds as they were; the device then stops mixing.
    AudioEngine::getInstance().pauseForBackground();
    // No frame may follow before the process is killed.
    KeyValueStore::getInstance().flushIfDirty();
}

void Application::hostEnterForeground()
{
    AudioEngine::getInstance().resumeFromBackground();
    if (g_instance)
        g_instance->applicationWillEnterForeground();
    // Posted last, so listeners run after the game's own foreground handler.
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("event_come_to_foreground", nullptr);
}

void Application::hostMemoryWarning()
{
    TextureCache::getInstance()->removeUnusedTextures();
}

void Application::setGLContextAttributes(const GLContextAttributes& attributes)
{
    g_attributes = attributes;
}

GLContextAttributes Application::getGLContextAttributes()
{
    return g_attributes;
}

int Application::languageFromLocaleName(const std::string& localeName)
{
    // The two-letter language code before "_", "." or "@".
    std::string code;
    for (char c : localeName)
    {
        // The cast matters because isalpha is undefined for negative char values other than EOF.
        if (!std::isalpha(static_cast<unsigned char>(c)))
            break;
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    // The position in this table is the language number, so the order must stay as it is.
    // "zh_CN.UTF-8" stops at "_" and gives "zh", index 1; the whole code must match, so "eng"
    // falls through to 0.
    static const char* const kCodes[] = {"en", "zh", "fr", "it", "de", "es", "nl", "ru", "ko", "ja", "hu", "pt", "ar"};
    for (int i = 0; i < static_cast<int>(sizeof(kCodes) / sizeof(kCodes[0])); ++i)
    {
        if (code == kCodes[i])
            return i;
    }
    return 0;
}

int Application::getCurrentLanguage() const
{
    if (m_language >= 0)
        return m_language;
    // The first variable that is set and not empty decides, even if its language is unknown:
    // LC_ALL=C gives 0 without a look at LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (value && *value)
            return languageFromLocaleName(value);
    }
    return 0;
}

void Application::setCurrentLanguage(int language)
{
    // 12 is the last index of kCodes, so a language added there needs this limit raised. Negative
    // values are refused too, so a language once set cannot be unset to return to the
    // environment's.
    if (language < 0 || language > 12)
    {
        ENGINE_LOG("%s: %s %d", __func__, "language out of range, using English", language);
        language = 0;
    }
    m_language = language;
}

} // namespace engine

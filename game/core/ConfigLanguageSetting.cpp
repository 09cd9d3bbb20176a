/*
 * Holds the current language as a number and a name that change together. The first instance()
 * call reads the stored number or falls back to the device language; setCurLanguage stores a
 * choice first and then applies it. Both ways end in setCurrent, which derives the name from the
 * number.
 */
#include "game/core/ConfigLanguageSetting.h"

#include "platform/app/Application.h"
#include "platform/store/KeyValueStore.h"

namespace
{

const char* const kLanguageKey = "LanguageType";
// Zero cannot mark a missing key, since 0 is English.
const int kNotStored = -1;

} // namespace

std::unique_ptr<ConfigLanguageSetting> ConfigLanguageSetting::s_pInstance;

ConfigLanguageSetting* ConfigLanguageSetting::instance()
{
    if (s_pInstance == nullptr)
    {
        s_pInstance.reset(new ConfigLanguageSetting());
        s_pInstance->queryUsedLanguage();
    }
    return s_pInstance.get();
}

void ConfigLanguageSetting::release()
{
    s_pInstance.reset();
}

int ConfigLanguageSetting::queryUsedLanguage()
{
    int number = engine::KeyValueStore::getInstance().getIntegerForKey(kLanguageKey, kNotStored);
    if (number == kNotStored)
    {
        const engine::Application* application = engine::Application::getInstance();
        number = application != nullptr ? application->getCurrentLanguage() : 0;
    }
    setCurrent(number);
    return m_curLanguage;
}

void ConfigLanguageSetting::setCurLanguage(int number)
{
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setIntegerForKey(kLanguageKey, number);
    store.flush();
    setCurrent(number);
}

std::string ConfigLanguageSetting::calcLanguageName(int number)
{
    // The position is the language number, so the "Default" at 6 has to stay: without it 7 would
    // read "Korean" instead of "Russian".
    static const char* const kNames[] = {"English", "Chinese", "French", "Italian", "German", "Spanish",
        "Default", "Russian", "Korean", "Japanese", "Hungarian", "Portuguese", "Arabic"};
    if (number < 0 || number >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
        return "Default";
    return kNames[number];
}

void ConfigLanguageSetting::setCurrent(int number)
{
    m_curLanguage = number;
    m_curLanguageName = calcLanguageName(number);
}

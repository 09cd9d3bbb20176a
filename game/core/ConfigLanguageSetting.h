#pragma once

#include <memory>
#include <string>

// The current language: its number in the engine's numbering (0 English, 1 Chinese, 2 French, 3 Italian,
// 4 German, 5 Spanish, 6 Dutch, 7 Russian, 8 Korean, 9 Japanese, 10 Hungarian, 11 Portuguese, 12 Arabic)
// and its name, which the tables load by. A chosen language is kept in the key-value store as the int
// "LanguageType". One instance for the whole run, made on first use; main thread only.
class ConfigLanguageSetting
{
public:
    // Made on first use, which runs queryUsedLanguage once.
    static ConfigLanguageSetting* instance();
    // Destroys the instance; the next instance() makes a new one. The game never calls it.
    static void release();

    // The language the device reports, as the application host sets it (0 until it does). Read by
    // queryUsedLanguage while "LanguageType" was never stored.
    static void setDeviceLanguage(int number);
    static int getDeviceLanguage();

    // Takes the stored "LanguageType", or the device language when it was never stored (without storing
    // it), as the current language; answers its number.
    int queryUsedLanguage();
    int getCurLanguage() const { return m_curLanguage; }
    const std::string& getCurLanguageName() const { return m_curLanguageName; }
    // Stores the number as "LanguageType", writes the store to disk and makes it the current language.
    // The tables load again on their next lookup when the name changes.
    void setCurLanguage(int number);

    // "English", "Chinese", "French", "Italian", "German", "Spanish", "Russian", "Korean", "Japanese",
    // "Hungarian", "Portuguese", "Arabic" for 0 to 5 and 7 to 12; "Default" for every other number, 6
    // (Dutch) included.
    static std::string calcLanguageName(int number);

private:
    ConfigLanguageSetting() = default;
    void setCurrent(int number);

    static std::unique_ptr<ConfigLanguageSetting> s_pInstance;
    static int s_deviceLanguage;

    int m_curLanguage = 0;
    std::string m_curLanguageName = "English";
};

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

    // Takes the stored "LanguageType" as the current language, or, when it was never stored, the device
    // language that the engine's application object reports (0 while there is none), without storing it.
    // Answers the number.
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

    int m_curLanguage = 0;
    std::string m_curLanguageName = "English";
};

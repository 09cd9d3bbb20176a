/*
 * Checks where the current language number comes from: the number stored under "LanguageType"
 * wins, then the application's device language, and without an application it is 0. The fixture
 * releases the shared instance before each test, so a test puts the store and the application in
 * place first and then asks. The name is derived from the number.
 */
#include "game/core/ConfigLanguageSetting.h"

#include "ConfigTableTest.h"

#include <gtest/gtest.h>

#include <string>

class ConfigLanguageSettingTest : public ConfigTableTest
{
};

TEST_F(ConfigLanguageSettingTest, NamesByNumber)
{
    struct Case
    {
        int number;
        const char* name;
    };
    // A number outside the named range, such as -1, gives "Default", and so do 6 and 13. Different
    // numbers can therefore share one name.
    const Case cases[] = {
        {-1, "Default"}, {0, "English"}, {1, "Chinese"}, {2, "French"}, {3, "Italian"}, {4, "German"},
        {5, "Spanish"}, {6, "Default"}, {7, "Russian"}, {8, "Korean"}, {9, "Japanese"}, {10, "Hungarian"},
        {11, "Portuguese"}, {12, "Arabic"}, {13, "Default"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ConfigLanguageSetting::calcLanguageName(c.number), c.name);
    }
}

TEST_F(ConfigLanguageSettingTest, UnsetLanguageIsTheDeviceLanguageAndStaysUnstored)
{
    DeviceLanguageApp application(8);
    ConfigLanguageSetting* setting = ConfigLanguageSetting::instance();
    EXPECT_EQ(setting->getCurLanguage(), 8);
    EXPECT_EQ(setting->getCurLanguageName(), "Korean");
    // -1 is the fallback for an absent key, so this shows that asking for the language stored
    // nothing.
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("LanguageType", -1), -1);
    // The tables follow the device language too, though no language was ever set.
    EXPECT_EQ(MessageTemplate::Tem("fixture:file")->Text, "korean");

    // The device language is read again on every query while nothing is stored.
    application.setCurrentLanguage(2);
    EXPECT_EQ(setting->queryUsedLanguage(), 2);
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("LanguageType", -1), -1);
}

TEST_F(ConfigLanguageSettingTest, StoredLanguageWinsOverTheDevice)
{
    // The stored 6 and the device's 1 have different names, so the name also shows which of them
    // was used.
    engine::KeyValueStore::getInstance().setIntegerForKey("LanguageType", 6);
    DeviceLanguageApp application(1);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 6);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Default");
}

TEST_F(ConfigLanguageSettingTest, NoApplicationMeansEnglish)
{
    // No application object is made here, so there is neither a stored number nor a device to ask.
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 0);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "English");
}

TEST_F(ConfigLanguageSettingTest, SetLanguageIsStoredAndWrittenAtOnce)
{
    const std::string storeFile = m_engine.scratchFolder() + "settings.plist";
    // The store is moved from memory to a file, as only a file can show that the setting was
    // written.
    engine::KeyValueStore::getInstance().useFile(storeFile);

    ConfigLanguageSetting::instance()->setCurLanguage(2);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 2);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "French");

    // What a restart would find: the file was written without waiting for the end of the frame.
    ConfigLanguageSetting::release();
    // The file is opened again, so the 2 has to come from it. The instance was released just
    // before, so a new one answers the last check.
    engine::KeyValueStore::getInstance().useFile(storeFile);
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("LanguageType", -1), 2);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 2);

    // The store outlives this test, so it is taken off the scratch file here.
    engine::KeyValueStore::getInstance().useMemory();
}

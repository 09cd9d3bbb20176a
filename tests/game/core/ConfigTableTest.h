#pragma once

#include "game/core/CarLevelupTemplate.h"
#include "game/core/CommonTemplate.h"
#include "game/core/ConfigLanguageSetting.h"
#include "game/core/MessageTemplate.h"
#include "game/core/P003EventTemplate.h"
#include "game/core/P003FoodTemplate.h"
#include "game/core/P006Template.h"
#include "game/core/SoundTemplate.h"
#include "platform/app/Application.h"
#include "platform/files/FileUtils.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Stands in for the game's application object where a test needs a device language.
class DeviceLanguageApp : public engine::Application
{
public:
    explicit DeviceLanguageApp(int language) { setCurrentLanguage(language); }
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Tests of the configuration tables start from a fresh program: the test engine (in-memory store, captured
// log, scratch folders), no table loaded, no language instance, no application object (device language 0)
// and files from this folder's data/.
class ConfigTableTest : public ::testing::Test
{
protected:
    static std::string dataFolder() { return std::string(VELLI_TEST_DATA) + "/game/core/data/"; }

    void SetUp() override
    {
        resetTables();
        ConfigLanguageSetting::release();
        useAssetRoot(dataFolder());
    }

    void TearDown() override
    {
        resetTables();
        ConfigLanguageSetting::release();
    }

    static void useAssetRoot(const std::string& folder)
    {
        engine::FileUtils::getInstance().setAssetRoot(folder);
        engine::FileUtils::getInstance().setSearchPaths({});
    }

    static void resetTables()
    {
        SoundTemplate::reset();
        MessageTemplate::reset();
        P003EventTemplate::reset();
        P003FoodTemplate::reset();
        P006Template::reset();
        CommonTemplate::reset();
        CarLevelupTemplate::reset();
    }

    // Lines of the game's tag that contain the fragment.
    int countGameLogLines(const std::string& fragment) const
    {
        int count = 0;
        for (const engine::TestEngine::LogLine& line : m_engine.logLines())
            count += line.tag == "VKUtils" && line.text.find(fragment) != std::string::npos ? 1 : 0;
        return count;
    }

    engine::TestEngine m_engine;
};

#pragma once

#include "game/core/CarLevelupTemplate.h"
#include "game/core/CommonTemplate.h"
#include "game/core/ConfigLanguageSetting.h"
#include "game/core/MessageTemplate.h"
#include "game/core/P003EventTemplate.h"
#include "game/core/P003FoodTemplate.h"
#include "game/core/P006Template.h"
#include "game/core/SoundTemplate.h"
#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/store/KeyValueStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Tests of the configuration tables start from a fresh program: no table loaded, no language instance,
// device language 0, an empty in-memory store, files from this folder's data/ and a captured log.
class ConfigTableTest : public ::testing::Test
{
protected:
    static std::string dataFolder() { return std::string(VELLI_TEST_DATA) + "/game/core/data/"; }

    void SetUp() override
    {
        resetTables();
        ConfigLanguageSetting::release();
        ConfigLanguageSetting::setDeviceLanguage(0);
        engine::KeyValueStore::getInstance().useMemory();
        useAssetRoot(dataFolder());
        engine::Log::setSink([this](engine::LogPriority, const std::string& tag, const std::string& text) {
            m_log.push_back(tag + ": " + text);
        });
    }

    void TearDown() override
    {
        engine::Log::setSink({});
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
        for (const std::string& line : m_log)
            count += line.rfind("VKUtils: ", 0) == 0 && line.find(fragment) != std::string::npos ? 1 : 0;
        return count;
    }

    std::vector<std::string> m_log;
};

#pragma once

#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/ConfigLanguageSetting.h"
#include "game/core/SoundTemplate.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/bridge/PlatformSide.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

// A running scene on the test engine with the sample assets, a fresh sound controller and sound table, and the
// recording platform side.
class HelpersFixture : public ::testing::Test
{
protected:
    HelpersFixture()
    {
        startOver();
        engine::PlatformSide::setCurrent(&m_side);
        m_scene = engine::Scene::create();
        m_engine.runScene(m_scene);
    }
    ~HelpersFixture() override
    {
        engine::PlatformSide::setCurrent(nullptr);
        startOver();
    }

    static void startOver()
    {
        Common::sound.reset();
        VKUtils::resetForTests();
        SoundTemplate::reset();
        ConfigLanguageSetting::release();
    }

    // Whether the sound controller has started the key since the fixture began.
    static bool hasPlayed(const std::string& key) { return Common::sound.getFreeConParam(key)->audioId != -1; }

    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
    engine::Scene* m_scene = nullptr;
};

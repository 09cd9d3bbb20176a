// For the fruit seesaw's tests only: the scene made through its registry entry on the virtual clock, with
// the desktop platform side recording analytics.
#pragma once

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/PLoader.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/minigames/fruitseesaw/P010.h"
#include "platform/audio/AudioEngine.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Random.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

class P010Test : public ::testing::Test
{
protected:
    using TestEngineFingers = engine::TestEngine::Fingers;

    explicit P010Test(const engine::Size& frame = engine::Size(1363.0f, 768.0f)) : m_engine(frame)
    {
        VKUtils::resetForTests();
        Common::sound.reset();
        engine::PlatformSide::setCurrent(&m_side);
        engine::Random::seedEngine(10);
        engine::Random::seed48(10);
        engine::Random::setDeviceSeed(10);
        GameManager::getInstance()->setIsfirstPlayP010(false);
    }
    ~P010Test() override
    {
        Common::sound.reset();
        engine::PlatformSide::setCurrent(nullptr);
        engine::PlatformSide::setNativeCallbackReceiver(nullptr);
        VKUtils::resetForTests();
        GameManager::getInstance()->setIsfirstPlayP010(true);
    }

    // The scene shown, through "GameIn" and "IntroIn" when asked.
    P010* show(bool throughIntro = true)
    {
        const PLoader* loader = PLoader::getLoader(GameNumberFruitSeesaw);
        if (!loader)
            return nullptr;
        auto* layer = dynamic_cast<P010*>(loader->getCreateSceneSelector()(nullptr));
        if (!layer)
            return nullptr;
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        m_engine.runScene(scene);
        m_scene = layer;
        if (throughIntro)
            m_engine.stepSeconds(2.1f);
        return layer;
    }
    engine::Node* node(const std::string& name) const
    {
        return m_scene && m_scene->getSceneLayout() ? m_scene->getSceneLayout()->getSubNode(name) : nullptr;
    }
    static engine::Vec2 centreOf(engine::Node* target)
    {
        const engine::Size size = target->getContentSize();
        return target->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    }
    void tapNode(const std::string& name)
    {
        engine::Node* target = node(name);
        ASSERT_NE(target, nullptr) << name;
        m_engine.tap(centreOf(target));
    }
    // A mode button, then through "IntroOut", the walk and "GameStart".
    void choose(const char* button)
    {
        tapNode(button);
        m_engine.stepSeconds(1.6f);
    }
    // Through the countdown that the first regular items ask for.
    void throughCountDown() { m_engine.stepSeconds(3.8f); }
    // The touch centre of an arrow's hit area in world space.
    engine::Vec2 hitCentre(int side, int direction) const
    {
        const engine::Rect area = m_scene->getArrow(side, direction)->getCustomizeTouchRect();
        return engine::Vec2(area.getMidX(), area.getMidY());
    }
    int countAnalytics(const std::string& text) const
    {
        int count = 0;
        for (const auto& action : m_side.actions())
            count += action.code == VKUtils::kActionUmengEvent && action.text == text;
        return count;
    }
    int countAnalyticsStarting(const std::string& prefix) const
    {
        int count = 0;
        for (const auto& action : m_side.actions())
            count += action.code == VKUtils::kActionUmengEvent && action.text.rfind(prefix, 0) == 0;
        return count;
    }

    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
    P010* m_scene = nullptr;
};

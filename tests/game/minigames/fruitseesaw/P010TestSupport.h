// For the fruit seesaw's tests only: the scene made through its registry entry on the virtual clock, with
// the desktop platform side recording analytics.
#pragma once

#include "framework/nodes/VKSprite.h"
#include "game/core/GameManager.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/minigames/fruitseesaw/P010.h"
#include "platform/audio/AudioEngine.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

#include <gtest/gtest.h>

#include <string>

class P010Test : public minigametest::MiniGameSceneTest<P010, GameNumberFruitSeesaw>
{
protected:
    using TestEngineFingers = engine::TestEngine::Fingers;

    explicit P010Test(const engine::Size& frame = minigametest::kDesignFrame) : MiniGameSceneTest(frame)
    {
        minigametest::seedAll(10);
        GameManager::getInstance()->setIsfirstPlayP010(false);
    }
    ~P010Test() override { GameManager::getInstance()->setIsfirstPlayP010(true); }

    // The scene shown, through "GameIn" and "IntroIn" when asked.
    P010* show(bool throughIntro = true)
    {
        P010* layer = MiniGameSceneTest::show();
        if (layer && throughIntro)
            m_engine.stepSeconds(2.1f);
        return layer;
    }
    using MiniGameSceneTest::tapNode;
    void tapNode(const std::string& name)
    {
        SCOPED_TRACE(name);
        tapNode(node(name));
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
    int countAnalyticsStarting(const std::string& prefix) const
    {
        int count = 0;
        for (const auto& action : m_side.actions())
            count += action.code == VKUtils::kActionUmengEvent && action.text.rfind(prefix, 0) == 0;
        return count;
    }
};

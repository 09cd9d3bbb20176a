// For the bonfire game's tests only: the scene made through its registry entry on the virtual clock, with the
// desktop platform side recording analytics, and touch helpers that play the fire-building steps.
#pragma once

#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/minigames/bonfire/P011.h"
#include "game/minigames/bonfire/ZRP011GameData.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

#include <gtest/gtest.h>

#include <string>

class P011Test : public minigametest::MiniGameSceneTest<P011, GameNumberBonfire>
{
protected:
    explicit P011Test(const engine::Size& frame = minigametest::kDesignFrame) : MiniGameSceneTest(frame)
    {
        minigametest::seedAll(11);
    }

    // The scene shown; with throughIntro, until the stones can be dragged.
    P011* show(bool throughIntro = true)
    {
        P011* layer = MiniGameSceneTest::show();
        if (layer && throughIntro)
            m_engine.stepSeconds(2.1f);
        return layer;
    }
    // A began, six moves over six frames and an end.
    void drag(const engine::Vec2& from, const engine::Vec2& to)
    {
        m_engine.touchBegan(0, from);
        m_engine.step();
        for (int i = 1; i <= 6; ++i)
        {
            m_engine.touchMoved(0, from + (to - from) * (static_cast<float>(i) / 6.0f));
            m_engine.step();
        }
        m_engine.touchEnded(0, to);
        m_engine.step();
    }
    ZRP011EnumClass::GameStepType step() const { return m_scene->getGameData()->getGameStep(); }

    void placeStones()
    {
        for (int i = 1; i <= 8; ++i)
        {
            engine::Node* stone = node("stone" + std::to_string(i));
            ASSERT_NE(stone, nullptr);
            drag(worldOf(stone), centreOf(node("stoneHitLayer")));
            m_engine.stepSeconds(0.7f);
        }
    }
    void placeSticks()
    {
        for (int i = 1; i <= 3; ++i)
        {
            engine::Node* stick = node("stick" + std::to_string(i));
            ASSERT_NE(stick, nullptr);
            drag(worldOf(stick), centreOf(node("stickHitLayer")));
            m_engine.stepSeconds(0.8f);
        }
    }
    engine::Node* headOf(engine::Node* proxy) const
    {
        return engine::TestEngine::findNode(proxy, "matchFire");
    }
    // Presses proxy 1, lights it on the striking strip with strokes of strokeX and leaves the finger down.
    engine::Vec2 pressAndStrike(float strokeX, int strokes)
    {
        VKSprite* proxy = m_scene->getMatchProxies().front();
        engine::Vec2 finger = worldOf(proxy);
        m_engine.touchBegan(0, finger);
        m_engine.stepSeconds(0.3f);
        const engine::Vec2 offset = worldOf(headOf(proxy)) - finger;
        finger = centreOf(node("matchHitLayer")) - offset;
        m_engine.touchMoved(0, finger);
        m_engine.step();
        // A drag step is judged before the match moves: this one finds the head on the strip.
        m_engine.touchMoved(0, finger);
        m_engine.step();
        for (int i = 0; i < strokes; ++i)
        {
            finger.x += strokeX;
            m_engine.touchMoved(0, finger);
            m_engine.step();
        }
        return finger;
    }
    // From the stones to the music step, the match thrown onto the sticks.
    void buildFire()
    {
        // 1 s to step 1, "stonesIn" 1 s.
        m_engine.stepSeconds(2.1f);
        buildFireFromTheStones();
    }
    // The same once the stones can be dragged.
    void buildFireFromTheStones()
    {
        placeStones();
        ASSERT_TRUE(stepUntil([this] { return step() == ZRP011EnumClass::GameStepStick; }, 2.0f));
        m_engine.stepSeconds(2.0f);
        placeSticks();
        ASSERT_TRUE(stepUntil([this] { return step() == ZRP011EnumClass::GameStepMatch; }, 2.0f));
        m_engine.stepSeconds(2.0f);
        engine::Vec2 finger = pressAndStrike(20.0f, 5);
        VKSprite* proxy = m_scene->getMatchProxies().front();
        const engine::Vec2 offset = worldOf(headOf(proxy)) - finger;
        const engine::Vec2 target = worldOf(node("firepoint")) - offset;
        for (int i = 1; i <= 6; ++i)
        {
            m_engine.touchMoved(0, finger + (target - finger) * (static_cast<float>(i) / 6.0f));
            m_engine.step();
        }
        m_engine.touchEnded(0, target);
        ASSERT_TRUE(stepUntil([this] { return step() == ZRP011EnumClass::GameStepMusic; }, 2.0f));
    }
    // From the music step's mode buttons: "mode2", then its tutorial panel shown and closed by its "ok".
    void throughManualPanel()
    {
        tapNode(node("mode2"));
        EXPECT_FALSE(m_scene->getGameData()->isAutoMode());
        ASSERT_TRUE(stepUntil([this] { return m_scene->isTutorialShowing(); }, 3.0f));
        m_engine.stepSeconds(1.2f);
        tapNode(node("tutorial2")->getChildByName("ok"));
        m_engine.stepSeconds(1.6f);
    }
    // From the music step's start through the auto panel and the countdown to the first song's sound.
    void throughAutoPanel()
    {
        VKButton* ok = dynamic_cast<VKButton*>(node("tutorial1")->getChildByName("ok"));
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(stepUntil([this] { return m_scene->isTutorialShowing(); }, 5.0f));
        m_engine.stepSeconds(1.6f);
        tapNode(ok);
        m_engine.stepSeconds(1.6f);
        // The countdown, the 1 s pause and the song's lead-in.
        m_engine.stepSeconds(3.6f + 1.0f + P011::kSongLeadSeconds + 0.2f);
    }
};

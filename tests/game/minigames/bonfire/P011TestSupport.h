// For the bonfire game's tests only: the scene made through its registry entry on the virtual clock, with the
// desktop platform side recording analytics, and touch helpers that play the fire-building steps.
#pragma once

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/PLoader.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/minigames/bonfire/P011.h"
#include "game/minigames/bonfire/ZRP011GameData.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Random.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

class P011Test : public ::testing::Test
{
protected:
    explicit P011Test(const engine::Size& frame = engine::Size(1363.0f, 768.0f)) : m_engine(frame)
    {
        VKUtils::resetForTests();
        Common::sound.reset();
        engine::PlatformSide::setCurrent(&m_side);
        engine::Random::seedEngine(11);
        engine::Random::seed48(11);
        engine::Random::setDeviceSeed(11);
    }
    ~P011Test() override
    {
        Common::sound.reset();
        engine::PlatformSide::setCurrent(nullptr);
        engine::PlatformSide::setNativeCallbackReceiver(nullptr);
        VKUtils::resetForTests();
    }

    // The scene shown; with throughIntro, until the stones can be dragged.
    P011* show(bool throughIntro = true)
    {
        const PLoader* loader = PLoader::getLoader(GameNumberBonfire);
        if (!loader)
            return nullptr;
        auto* layer = dynamic_cast<P011*>(loader->getCreateSceneSelector()(nullptr));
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
    static engine::Vec2 worldOf(engine::Node* target)
    {
        return target->getParent()->convertToWorldSpace(target->getPosition());
    }
    static engine::Vec2 centreOf(engine::Node* target)
    {
        const engine::Size size = target->getContentSize();
        return target->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    }
    void tapNode(engine::Node* target)
    {
        ASSERT_NE(target, nullptr);
        m_engine.tap(centreOf(target));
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
    bool stepUntil(const std::function<bool()>& condition, float seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f) + 1; ++frame)
        {
            if (condition())
                return true;
            m_engine.step();
        }
        return condition();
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
    int countAnalytics(const std::string& text) const
    {
        int count = 0;
        for (const auto& action : m_side.actions())
            count += action.code == VKUtils::kActionUmengEvent && action.text == text;
        return count;
    }

    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
    P011* m_scene = nullptr;
};

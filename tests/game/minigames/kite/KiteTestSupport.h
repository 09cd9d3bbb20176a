#pragma once

// The kite tests' shared fixture: the workshop shown on a headless engine with the sample assets, touch
// helpers in world points, the analytics the desktop platform side recorded and the running scenes.

#include "framework/scroll/VKScrollLayer.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/minigames/kite/P001.h"
#include "platform/store/KeyValueStore.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

class KiteTest : public minigametest::MiniGameSceneTest<P001, GameNumberKiteMaking>
{
protected:
    explicit KiteTest(const engine::Size& frame = minigametest::kDesignFrame) : MiniGameSceneTest(frame)
    {
        engine::Random::seedEngine(1);
        engine::Random::setDeviceSeed(1);
    }
    ~KiteTest() override { P001::setSlotShuffleForTests(nullptr); }

    // After useGL() (the kite's picture and the finish photo need it). Frames are no longer drawn (software GL is slow); the kite's picture and the capture render on their own.
    void stopDrawingFrames()
    {
        engine::Director::getInstance()->setDrawHook(nullptr);
    }

    engine::Node* trayItem(P001::Step step, int number) const
    {
        static const char* const names[] = {"figureicon", "wingicon", "tailicon"};
        VKScrollLayer* scroll = m_scene ? m_scene->trayScroll(step) : nullptr;
        char name[32];
        std::snprintf(name, sizeof name, "%s%02d", names[step - P001::StepMaterial], number);
        return scroll ? scroll->getChildByName(name) : nullptr;
    }
    // The design origin: world = layout + origin.
    engine::Vec2 origin() const { return m_scene ? m_scene->getDesignOrigin() : engine::Vec2::ZERO; }
    engine::Vec2 world(float x, float y) const { return engine::Vec2(x, y) + origin(); }

    // A press held two frames and released at the same point.
    void tap(const engine::Vec2& at)
    {
        m_engine.touchBegan(1, at);
        m_engine.step(2);
        m_engine.touchEnded(1, at);
        m_engine.step();
    }
    // Moves in even steps, one frame apart; the release a frame after the last move.
    void moveTo(const engine::Vec2& from, const engine::Vec2& to, int steps = 6)
    {
        for (int i = 1; i <= steps; ++i)
        {
            m_engine.touchMoved(1, from + (to - from) * (static_cast<float>(i) / steps));
            m_engine.step();
        }
    }
    void press(const engine::Vec2& at)
    {
        m_engine.touchBegan(1, at);
        m_engine.step();
    }
    void release(const engine::Vec2& at)
    {
        m_engine.touchEnded(1, at);
        m_engine.step();
    }
    void wait(float seconds) { m_engine.stepSeconds(seconds); }

    // Chooses a shape (its kite at (200 + 240 (n - 1), 400)) and lays all its bones by dropping each on the
    // kite's centre at its work place; the material tray is then in place.
    void playToMaterialTray(int shape = 1)
    {
        wait(2.0f);
        tap(world(200.0f + 240.0f * static_cast<float>(shape - 1), 400));
        wait(1.3f);
        const int bones = m_scene ? m_scene->getBoneCount() : 0;
        for (int bone = 0; bone < bones; ++bone)
            dropBone(world(560, 370));
        wait(2.5f);
    }
    // Picks the entered bone up at its home, moves it to the point (it then hangs 30 above) and lets go.
    void dropBone(const engine::Vec2& at)
    {
        press(engine::Vec2(1000, 384));
        wait(0.2f);
        moveTo(engine::Vec2(1000, 384), at);
        release(at);
        wait(1.2f);
    }
    // Then material 3 and Next: the wing tray is in place.
    void playToWingTray(int shape = 1)
    {
        playToMaterialTray(shape);
        tap(world(1240, 314));
        wait(1.0f);
        tapNext();
        wait(2.2f);
    }
    void playToTailTray(int shape = 1)
    {
        playToWingTray(shape);
        tapNext();
        wait(2.2f);
    }
    // A tray item's centre in world space (items are at their rest place in the scrolled-in tray).
    engine::Vec2 itemPoint(int row) const { return world(1240, 554 - 120.0f * static_cast<float>(row - 1)); }
    void tapNext() { tap(world(1303, 708)); }

    static engine::KeyValueStore& store() { return engine::KeyValueStore::getInstance(); }
};

// For tests/game/core only: a fixture for code that asks for scene switches, and what a switch was asked for,
// seen from outside the switch.
#pragma once

#include "framework/dialog/QJToolbar.h"
#include "framework/nodes/VKLayer.h"
#include "framework/services/VKUtils.h"
#include "game/core/Loading.h"
#include "game/core/PLoader.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace scene_switch_probe
{

// (game number, data) of every stand-in scene made.
inline std::vector<std::pair<int, intptr_t>>& createdStandIns()
{
    static std::vector<std::pair<int, intptr_t>> created;
    return created;
}

template <int N>
engine::Node* createStandIn(void* data)
{
    createdStandIns().emplace_back(N, reinterpret_cast<intptr_t>(data));
    VKLayer* layer = VKLayer::create();
    if (layer)
        layer->setName("standIn" + std::to_string(N));
    return layer;
}

// Registers a stand-in scene for N unless another test file of the program already registered one; made at
// run time, after every file-scope registration, so it never takes another file's number from it.
template <int N>
void ensureRegistered()
{
    static std::list<PLoader> standIns;
    if (!PLoader::getLoader(static_cast<GameNumber>(N)))
        standIns.emplace_back(static_cast<GameNumber>(N), createStandIn<N>, nullptr);
}

// The switch's layer in the tree under root (the curtain lies over the running scene), or null.
inline Loading* findLoading(engine::Node* root)
{
    if (!root)
        return nullptr;
    if (auto* loading = dynamic_cast<Loading*>(root))
        return loading;
    for (engine::Node* child : root->getChildren())
    {
        if (Loading* found = findLoading(child))
            return found;
    }
    return nullptr;
}

inline Loading* runningSwitch()
{
    return findLoading(engine::Director::getInstance()->getRunningScene());
}

} // namespace scene_switch_probe

// The started bridge over the desktop platform side, with no switch under way and the back key on.
class SceneSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VKUtils::resetForTests();
        engine::PlatformSide::setCurrent(&m_side);
        VKUtils::start();
        Loading::s_isLoading = false;
        QJToolbar::setBackKeyEnabled(true);
    }

    void TearDown() override
    {
        m_engine.step(3);
        engine::PlatformSide::setCurrent(nullptr);
        engine::PlatformSide::setNativeCallbackReceiver(nullptr);
        VKUtils::resetForTests();
        Loading::s_isLoading = false;
        QJToolbar::setBackKeyEnabled(true);
    }

    // Steps until the switch under way has ended.
    void finishSwitch()
    {
        for (int frame = 0; frame < 600 && Loading::s_isLoading; ++frame)
            m_engine.step();
        ASSERT_FALSE(Loading::s_isLoading);
    }

    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
};

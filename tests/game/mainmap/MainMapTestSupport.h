// For tests/game/mainmap only: a fixture for scenes of the main map and the switches between them.
#pragma once

#include "framework/dialog/QJToolbar.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/Loading.h"
#include "game/mainmap/ModelManager.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Clock.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

// The desktop platform side, no switch under way, and every singleton of the map fresh at the end.
class MainMapSceneTest : public ::testing::Test
{
protected:
    MainMapSceneTest()
    {
        // The debounce keys keep their last tap across test engines: start each test later than the last.
        static int s_testsStarted = 0;
        engine::Clock::advanceVirtual(1.0e5 * ++s_testsStarted);
        VKUtils::resetForTests();
        Common::sound.reset();
        Loading::s_isLoading = false;
        QJToolbar::setBackKeyEnabled(true);
        engine::PlatformSide::setCurrent(&m_side);
        m_side.setAnswer(VKUtils::kActionIsMoreGameEnabled, "0");
    }

    ~MainMapSceneTest() override
    {
        m_engine.runScene(engine::Scene::create());
        m_engine.step();
        GameManager::destroy();
        ModelManager::destroy();
        engine::AutoreleasePool::getInstance().drain();
        VKSkeletonDataCache::getInstance()->removeAllSkeletonData();
        Common::sound.reset();
        engine::PlatformSide::setCurrent(nullptr);
        VKUtils::resetForTests();
        Loading::s_isLoading = false;
    }

    // Steps until the switch under way has ended.
    void finishSwitch()
    {
        for (int frame = 0; frame < 1200 && Loading::s_isLoading; ++frame)
            m_engine.step();
    }

    // The first node of the type in the running scene's tree, depth first; null when none.
    template <typename T>
    static T* shown()
    {
        return findInTree<T>(engine::Director::getInstance()->getRunningScene());
    }

    template <typename T>
    static T* findInTree(engine::Node* root)
    {
        if (!root)
            return nullptr;
        if (auto* found = dynamic_cast<T*>(root))
            return found;
        for (engine::Node* child : root->getChildren())
        {
            if (T* found = findInTree<T>(child))
                return found;
        }
        return nullptr;
    }

    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
};

// For the mini-games' tests only: the headless engine and platform side every game's scene test starts from,
// the scene made through its registry entry, the switch in through the loading scene, the finish popup, and
// finding and tapping nodes in world points. Each game's own touches stay in its own support file.
#pragma once

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKLayer.h"
#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/GameNumber.h"
#include "game/core/Loading.h"
#include "game/core/P021.h"
#include "game/core/PLoader.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Random.h"
#include "platform/host/GLView.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace minigametest
{

// The window size the layouts are made for.
inline const engine::Size kDesignFrame(engine::Director::kDesignWidth, engine::Director::kDesignHeight);
// The finish popup's button answers once its entrance is over.
constexpr float kPopupButtonSeconds = 3.0f;
// The name of the layer that stands in for the main map in programs that do not link the real one.
inline const char* const kMainMapStandIn = "mainMapStandIn";

// A node's position in world space (its own position when it has no parent).
inline engine::Vec2 worldOf(const engine::Node* node)
{
    const engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// The middle of a node's content box in world space.
inline engine::Vec2 centreOf(const engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
}

// The first node of type T in the tree under root (root included), depth first; null when none.
template <class T>
T* findKind(engine::Node* root)
{
    if (!root)
        return nullptr;
    if (auto* found = dynamic_cast<T*>(root))
        return found;
    for (engine::Node* child : root->getChildren())
    {
        if (T* inner = findKind<T>(child))
            return inner;
    }
    return nullptr;
}

// The same in the running scene.
template <class T>
T* findShown()
{
    return findKind<T>(engine::Director::getInstance()->getRunningScene());
}

inline bool isMainMapShown()
{
    return engine::TestEngine::findNode(engine::Director::getInstance()->getRunningScene(), kMainMapStandIn)
           != nullptr;
}

inline engine::Node* createMainMapStandIn(void*)
{
    VKLayer* layer = VKLayer::create();
    if (layer)
        layer->setName(kMainMapStandIn);
    return layer;
}

// Registers the stand-in main map unless this program links the real one. Made at run time, after every
// file-scope registration, so a real main map keeps its number.
inline void ensureMainMap()
{
    static std::list<PLoader> standIns;
    if (!PLoader::getLoader(GameNumberMainMap))
        standIns.emplace_back(GameNumberMainMap, createMainMapStandIn, nullptr);
}

// Every random source the games draw from, from one seed.
inline void seedAll(uint32_t seed)
{
    engine::Random::seedEngine(seed);
    engine::Random::seed48(static_cast<long>(seed));
    engine::Random::setDeviceSeed(seed);
}

// A headless engine of the given frame on the virtual clock with the desktop platform side recording what the
// game asks of it, the game's services fresh before and after. Seeds are the game's own fixture's business.
class MiniGameTest : public ::testing::Test
{
protected:
    explicit MiniGameTest(const engine::Size& frame = kDesignFrame) : m_engine(frame)
    {
        VKUtils::resetForTests();
        Common::sound.reset();
        engine::PlatformSide::setCurrent(&m_side);
    }
    ~MiniGameTest() override
    {
        Common::sound.reset();
        engine::PlatformSide::setCurrent(nullptr);
        engine::PlatformSide::setNativeCallbackReceiver(nullptr);
        VKUtils::resetForTests();
    }

    static engine::Vec2 worldOf(const engine::Node* node) { return minigametest::worldOf(node); }
    static engine::Vec2 centreOf(const engine::Node* node) { return minigametest::centreOf(node); }

    // A headless GL context of the frame's size, kept in m_view; false when the machine has none.
    bool useGL()
    {
        m_view = engine::GLView::createHeadless(engine::Director::getInstance()->getFrameSize());
        return m_view != nullptr;
    }

    // Steps frames, calling the frame observer (when set) after each.
    void advance(int frames)
    {
        for (int k = 0; k < frames; ++k)
        {
            m_engine.step();
            if (m_onFrame)
                m_onFrame();
        }
    }
    // Checks the condition before each frame of the time limit and once after it; false when it never held.
    bool stepUntil(const std::function<bool()>& condition, float limitSeconds = 10.0f)
    {
        const int frames = static_cast<int>(limitSeconds * 60.0f);
        for (int frame = 0; frame < frames; ++frame)
        {
            if (condition())
                return true;
            advance(1);
        }
        return condition();
    }

    // The layer that the registry entry of number makes, as the running scene and shown one frame (its enter
    // transition done); null when the entry is missing or makes another kind of layer.
    template <class T>
    T* showLayer(GameNumber number)
    {
        const PLoader* loader = PLoader::getLoader(number);
        auto* layer = loader ? dynamic_cast<T*>(loader->getCreateSceneSelector()(nullptr)) : nullptr;
        if (!layer)
            return nullptr;
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        m_engine.runScene(scene);
        return layer;
    }

    // Down and up on the middle of the node, one frame apart.
    void tapNode(engine::Node* target)
    {
        ASSERT_NE(target, nullptr);
        m_engine.tap(centreOf(target));
    }

    // From a plain running scene through the loading scene, until the game's layer of type T is shown and
    // ready; the layer, or null past the limit.
    template <class T>
    T* enterThroughLoading(GameNumber number, const std::function<bool(T*)>& isReady, float limitSeconds = 15.0f)
    {
        engine::Scene* start = engine::Scene::create();
        start->addChild(VKLayer::create());
        m_engine.runScene(start);
        Loading::gotoScene(number, nullptr);
        T* shown = nullptr;
        const bool isShown = stepUntil([&shown, &isReady] {
            shown = findShown<T>();
            return shown && isReady(shown);
        }, limitSeconds);
        return isShown ? shown : nullptr;
    }
    // Steps until the finish popup shows; null past the limit.
    P021* waitForPopup(float limitSeconds)
    {
        P021* popup = nullptr;
        stepUntil([&popup] {
            popup = findShown<P021>();
            return popup != nullptr;
        }, limitSeconds);
        return popup;
    }
    // The popup's hearts once it shows; 0 when it never does.
    int finishPopupStars(float limitSeconds = 10.0f)
    {
        P021* popup = waitForPopup(limitSeconds);
        return popup ? popup->getStars() : 0;
    }
    // Lets the shown popup's button come in, taps it and steps until the main map is shown.
    void leaveThroughPopup()
    {
        P021* popup = findShown<P021>();
        ASSERT_NE(popup, nullptr);
        m_engine.stepSeconds(kPopupButtonSeconds);
        engine::Node* ok = engine::TestEngine::findNode(popup, "ok");
        ASSERT_NE(ok, nullptr);
        m_engine.tap(centreOf(ok));
        ASSERT_TRUE(stepUntil([] { return isMainMapShown(); }, 10.0f));
    }

    // The analytics events the game sent, in order.
    std::vector<std::string> analytics() const
    {
        std::vector<std::string> events;
        for (const auto& action : m_side.actions())
        {
            if (action.code == VKUtils::kActionUmengEvent)
                events.push_back(action.text);
        }
        return events;
    }
    int countAnalytics(const std::string& text) const
    {
        int count = 0;
        for (const auto& action : m_side.actions())
            count += action.code == VKUtils::kActionUmengEvent && action.text == text;
        return count;
    }

    engine::TestEngine m_engine;
    // Made by useGL; null without GL.
    std::unique_ptr<engine::GLView> m_view;
    engine::DesktopPlatformSide m_side;
    // Called after each frame that advance and stepUntil step.
    std::function<void()> m_onFrame;
};

// The same with the game's scene layer Scene, made through the registry entry of Number.
template <class Scene, GameNumber Number>
class MiniGameSceneTest : public MiniGameTest
{
protected:
    using MiniGameTest::MiniGameTest;

    // The game's layer through showLayer, kept in m_scene.
    Scene* show()
    {
        Scene* layer = showLayer<Scene>(Number);
        if (layer)
            m_scene = layer;
        return layer;
    }
    // A node of the scene's layout by name, at any depth; null when none.
    engine::Node* node(const std::string& name) const
    {
        VKLayerJson* layout = m_scene ? m_scene->getSceneLayout() : nullptr;
        return layout ? layout->getSubNode(name) : nullptr;
    }

    Scene* m_scene = nullptr;
};

} // namespace minigametest

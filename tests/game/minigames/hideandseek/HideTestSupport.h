// The hide-and-seek test fixture: the scene on the headless engine, and the touches of a play.
#pragma once

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKButton.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/P021.h"
#include "game/core/PLoader.h"
#include "game/core/QJAudioControllerT.h"
#include "game/mainmap/HallModel.h"
#include "game/mainmap/HallVelli.h"
#include "game/minigames/hideandseek/P007.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Random.h"
#include "platform/nodes/ParallaxNode.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace hidetest
{

inline engine::Vec2 worldOf(engine::Node* node)
{
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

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

class HideSceneTest : public ::testing::Test
{
protected:
    explicit HideSceneTest(const engine::Size& frame = engine::Size(1363.0f, 768.0f)) : m_engine(frame)
    {
        VKUtils::resetForTests();
        Common::sound.reset();
        engine::PlatformSide::setCurrent(&m_side);
        seed(5);
    }
    ~HideSceneTest() override
    {
        Common::sound.reset();
        engine::PlatformSide::setCurrent(nullptr);
        engine::PlatformSide::setNativeCallbackReceiver(nullptr);
        VKUtils::resetForTests();
    }
    static void seed(uint32_t value)
    {
        engine::Random::seedEngine(value);
        engine::Random::seed48(static_cast<long>(value));
        engine::Random::setDeviceSeed(value);
    }

    // The scene shown with its enter transition done: the intro starts now.
    P007* show()
    {
        const PLoader* loader = PLoader::getLoader(GameNumberHideAndSeek);
        if (!loader)
            return nullptr;
        auto* layer = dynamic_cast<P007*>(loader->getCreateSceneSelector()(nullptr));
        if (!layer)
            return nullptr;
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        m_engine.runScene(scene);
        m_scene = layer;
        return layer;
    }

    engine::Node* node(const std::string& name) const
    {
        VKLayerJson* layout = m_scene ? m_scene->getSceneLayout() : nullptr;
        return layout ? layout->getSubNode(name) : nullptr;
    }
    VKBase* base(const std::string& name) const { return VKBase::convertToVKBase(node(name)); }

    bool waitUntil(const std::function<bool()>& condition, float limitSeconds = 10.0f)
    {
        const int frames = static_cast<int>(limitSeconds * 60.0f);
        for (int i = 0; i < frames; ++i)
        {
            if (condition())
                return true;
            m_engine.step();
        }
        return condition();
    }
    void tapAt(const engine::Vec2& world)
    {
        m_engine.touchBegan(1, world);
        m_engine.step();
        m_engine.touchEnded(1, world);
        m_engine.step();
    }

    // The centre of a target's tappable part in world space: its "click" box (inside "hitlayer" when there is
    // one) or a sprite's bounds.
    engine::Vec2 targetPoint(engine::Node* target) const
    {
        engine::Node* parent = target->getParent();
        if (engine::Node* hit = parent ? parent->getChildByName("hitlayer") : nullptr)
        {
            const engine::Size size = hit->getContentSize();
            return hit->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
        }
        if (dynamic_cast<VKSkeletonAnimation*>(target))
            return target->convertToWorldSpace(engine::Vec2(0.0f, 70.0f));
        const engine::Size size = target->getContentSize();
        return target->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    }
    void tapTarget(engine::Node* target) { tapAt(targetPoint(target)); }

    bool hasHidden() const { return m_scene->getHiddenList().size() == P007::kFriendCount; }
    // Through the run, the countdown and the hiding, until "ok" answers.
    bool playToTutorial()
    {
        return waitUntil([this] {
            VKBase* ok = base("ok");
            return ok && ok->isEnabled() && ok->hasOnClick();
        }, 15.0f);
    }
    // "ok", then until the timer runs.
    bool closeTutorial()
    {
        engine::Node* ok = node("ok");
        if (!ok)
            return false;
        const engine::Size size = ok->getContentSize();
        tapAt(ok->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)));
        return waitUntil([this] { return m_scene->isStarted(); }, 4.0f);
    }
    float originX() const { return m_scene->getDesignOrigin().x; }
    // Walks Velli until the target is well inside the window, then waits for the view to settle.
    bool bringIntoView(engine::Node* target)
    {
        const float left = originX() + 150.0f;
        const float right = originX() + 1213.0f;
        for (int walk = 0; walk < 12; ++walk)
        {
            const float x = worldOf(target).x;
            if (x >= left && x <= right)
                return true;
            tapAt(engine::Vec2(x < left ? originX() + 60.0f : originX() + 1303.0f, 120.0f));
            float last = m_scene->getParallaxNode()->getPositionX();
            int still = 0;
            for (int frame = 0; frame < 60 * 20 && still < 10; ++frame)
            {
                m_engine.step();
                const float now = m_scene->getParallaxNode()->getPositionX();
                const bool walking = m_scene->getVelli()->getActionByTag(MoveBase::kTagWalk) != nullptr;
                still = (!walking && now == last) ? still + 1 : 0;
                last = now;
            }
        }
        return false;
    }
    // Scrolls the view (without Velli) so that node stands in the window's middle.
    bool lookAt(engine::Node* target)
    {
        engine::ParallaxNode* parallax = m_scene->getParallaxNode();
        const float shift = m_scene->getWindowSize().width * 0.5f - worldOf(target).x;
        const float x = std::max(std::min(parallax->getPositionX() + shift, m_scene->getMaxX()), m_scene->getMinX());
        parallax->setPositionX(x);
        m_engine.step();
        const float at = worldOf(target).x;
        return at >= originX() + 150.0f && at <= originX() + 1213.0f;
    }
    // Taps target and waits until the friends it hides have all joined the line.
    void findAndJoin(engine::Node* target)
    {
        size_t expected = m_scene->getFoundList().size();
        for (const auto& entry : m_scene->getHideRecords())
            expected += entry.second.target.get() == target;
        tapTarget(target);
        waitUntil([this, expected] { return m_scene->getFoundList().size() >= expected; }, 6.0f);
    }
    // Finds every friend building by building in friend order; before the last tap waits for lastTapAt.
    void findAll(float lastTapAt = 0.0f)
    {
        for (int n = 0; n < P007::kFriendCount; ++n)
        {
            const P007::HideRecord& record = m_scene->getHideRecords().at(n);
            engine::Node* target = record.target.get();
            if (!target)
                continue;
            SCOPED_TRACE(n);
            ASSERT_TRUE(bringIntoView(target));
            int hiddenThere = 0;
            for (const auto& entry : m_scene->getHideRecords())
                hiddenThere += entry.second.target.get() == target;
            if (lastTapAt > 0.0f && hiddenThere == static_cast<int>(m_scene->getHiddenList().size()))
                waitUntil([this, lastTapAt] { return m_scene->getElapsed() >= lastTapAt; }, lastTapAt + 10.0f);
            tapTarget(target);
            m_engine.stepSeconds(0.1f);
        }
    }
    int finishPopupStars()
    {
        P021* popup = nullptr;
        waitUntil([&popup] {
            popup = findKind<P021>(engine::Director::getInstance()->getRunningScene());
            return popup != nullptr;
        }, 10.0f);
        return popup ? popup->getStars() : 0;
    }

    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
    P007* m_scene = nullptr;
};

} // namespace hidetest

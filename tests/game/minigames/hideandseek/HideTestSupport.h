// The hide-and-seek test fixture: the scene on the headless engine, and the touches of a play.
#pragma once

#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKButton.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/GameManager.h"
#include "game/core/QJAudioControllerT.h"
#include "game/mainmap/HallModel.h"
#include "game/mainmap/HallVelli.h"
#include "game/minigames/hideandseek/P007.h"
#include "platform/nodes/ParallaxNode.h"
#include "platform/store/KeyValueStore.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace hidetest
{

using minigametest::centreOf;
using minigametest::findKind;
using minigametest::worldOf;

class HideSceneTest : public minigametest::MiniGameSceneTest<P007, GameNumberHideAndSeek>
{
protected:
    explicit HideSceneTest(const engine::Size& frame = minigametest::kDesignFrame) : MiniGameSceneTest(frame)
    {
        minigametest::seedAll(5);
    }

    VKBase* base(const std::string& name) const { return VKBase::convertToVKBase(node(name)); }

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
            return centreOf(hit);
        if (dynamic_cast<VKSkeletonAnimation*>(target))
            return target->convertToWorldSpace(engine::Vec2(0.0f, 70.0f));
        return centreOf(target);
    }
    void tapTarget(engine::Node* target) { tapAt(targetPoint(target)); }

    bool hasHidden() const { return m_scene->getHiddenList().size() == P007::kFriendCount; }
    // Through the run, the countdown and the hiding, until "ok" answers.
    bool playToTutorial()
    {
        return stepUntil([this] {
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
        tapAt(centreOf(ok));
        return stepUntil([this] { return m_scene->isStarted(); }, 4.0f);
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
        stepUntil([this, expected] { return m_scene->getFoundList().size() >= expected; }, 6.0f);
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
                stepUntil([this, lastTapAt] { return m_scene->getElapsed() >= lastTapAt; }, lastTapAt + 10.0f);
            tapTarget(target);
            m_engine.stepSeconds(0.1f);
        }
    }
};

} // namespace hidetest

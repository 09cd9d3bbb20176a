// The tent game's test fixture: the scene on the headless engine, and the touches of a whole play.
#pragma once

#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/ZRTools.h"
#include "game/minigames/tent/P005.h"
#include "game/minigames/tent/P005RopeElementMg.h"
#include "game/minigames/tent/ZRP005ObjectCfg.h"
#include "platform/store/KeyValueStore.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tenttest
{

using minigametest::centreOf;
using minigametest::worldOf;

// Presses the nozzle and moves the finger, 20 points a frame at the most, so that the nozzle's tip heads for the
// middle of the valve's catch area, until the nozzle stops taking touches (caught) or 10 s pass. Answers where
// the finger is, still down.
inline engine::Vec2 dragNozzleToValve(engine::TestEngine& engine, VKBase* nozzle, engine::Node* area)
{
    engine::Node* nozzleNode = nozzle->nodeInstance();
    engine::Vec2 finger = centreOf(nozzleNode);
    engine.touchBegan(1, finger);
    for (int frame = 0; frame < 600 && nozzle->isEnabled(); ++frame)
    {
        // The frame runs before the tip is measured, so each move is worked out from where the
        // nozzle has got to, not from where the finger is. That keeps the grip offset between
        // finger and tip out of the sum.
        engine.step();
        const engine::Vec2 tip = worldOf(nozzleNode->getChildByName("layerColor"));
        const engine::Vec2 goal = area->getParent()->convertToWorldSpace(area->getPosition()
            + engine::Vec2(50.0f, 50.0f));
        // The remaining way is added to the finger as a step, cut to 20 points. If the tip follows
        // exactly, a gap of 50 points closes as 20, 20 and 10. A gap of zero skips the scaling, so
        // there is no division by a zero length.
        engine::Vec2 move = goal - tip;
        if (move.length() > 20.0f)
            move = move * (20.0f / move.length());
        finger = finger + move;
        engine.touchMoved(1, finger);
    }
    return finger;
}

// show() leaves the scene with its enter transition done; the intro starts 1 s later.
class TentSceneTest : public minigametest::MiniGameSceneTest<P005, GameNumberTent>
{
protected:
    explicit TentSceneTest(const engine::Size& frame = minigametest::kDesignFrame) : MiniGameSceneTest(frame)
    {
        // Both random sources get a fixed seed before a test shows the scene, so random choices
        // repeat from run to run.
        engine::Random::seedEngine(5);
        engine::Random::setDeviceSeed(5);
    }

    // Looks up a named direct child of the holder belonging to one tent. The holder's name is the
    // prefix with the tent number appended, so "tent_nail_position" and 2 give
    // "tent_nail_position2". A missing holder gives null, which callers have to check.
    engine::Node* tentChild(const char* prefix, int tent, const char* name) const
    {
        engine::Node* holder = node(ZRTools::stringAddInt(prefix, tent));
        return holder ? holder->getChildByName(name) : nullptr;
    }
    VKBase* base(const std::string& name) const { return VKBase::convertToVKBase(node(name)); }

    // A node that does not convert to a VKBase counts as disabled, so a wait on this keeps polling
    // until its timeout instead of dereferencing null.
    static bool isEnabled(engine::Node* target)
    {
        VKBase* framework = VKBase::convertToVKBase(target);
        return framework && framework->isEnabled();
    }

    // --- The play, step by step; each asserts through gtest and answers whether it got there.
    bool chooseTent(int tent)
    {
        engine::Node* icon = node(ZRTools::stringAddInt("tenticon", tent));
        // The icon exists before it can be tapped, so the wait is for its click handler. A tap
        // sent earlier would find no handler and choose nothing.
        if (!icon || !stepUntil([icon] { return VKBase::convertToVKBase(icon)->hasOnClick(); }))
            return false;
        m_engine.step();
        m_engine.tap(centreOf(icon));
        // The tent type is read straight after the tap with no frame between, so the choice must
        // be made while the tap itself is handled.
        return m_scene->getGameData().getTentType() == tent;
    }
    // Opens the roll with an upward swipe or a plain tap. Both ways must bring the game to step 3
    // within 5 s, which is the state the peg helper starts from.
    bool unroll(bool bySwipe)
    {
        engine::Node* roll = node("tent_roll");
        if (!roll || !stepUntil([roll] { return VKBase::convertToVKBase(roll)->hasOnClick() && isEnabled(roll); }))
            return false;
        m_engine.step();
        const engine::Vec2 at = centreOf(roll);
        if (bySwipe)
        {
            m_engine.touchBegan(1, at);
            for (int i = 1; i <= 4; ++i)
            {
                m_engine.step();
                // The finger rises 10 points a frame, to 40 in all, and is released at that same
                // height, so the release adds no movement of its own.
                m_engine.touchMoved(1, at + engine::Vec2(0.0f, 10.0f * i));
            }
            m_engine.step();
            m_engine.touchEnded(1, at + engine::Vec2(0.0f, 40.0f));
        }
        else
        {
            m_engine.tap(at);
        }
        return stepUntil([this] { return m_scene->getGameData().getGameStep() == 3; }, 5.0f);
    }
    // Drags peg k to the mark with the same number on the chosen tent, then strikes it twice.
    // Needs the tent unrolled and k from 1 to 4. The enabled state of the scene's root layout
    // tells when the hammer can take a touch, so each strike waits for it.
    bool placeAndDrivePeg(int k)
    {
        const int tent = m_scene->getGameData().getTentType();
        engine::Node* pegLayer = node("nail");
        engine::Node* peg = pegLayer ? pegLayer->getChildByName(ZRTools::stringAddInt("nail", k)) : nullptr;
        engine::Node* mark = tentChild("tent_nail_position", tent, ZRTools::stringAddInt("nail", k).c_str());
        engine::Node* root = m_scene->getSceneLayout();
        if (!peg || !mark || !stepUntil([peg] { return isEnabled(peg) && VKBase::convertToVKBase(peg)->isMoveAble(); }))
            return false;
        m_engine.step();
        m_engine.touchBegan(1, centreOf(peg));
        m_engine.step();
        // The finger stops 14 points right of the mark and 78 below it. The release uses the same
        // point, so the peg is dropped where the last move left it.
        m_engine.touchMoved(1, worldOf(mark) + engine::Vec2(14.0f, -78.0f));
        m_engine.step();
        m_engine.touchEnded(1, worldOf(mark) + engine::Vec2(14.0f, -78.0f));
        if (!stepUntil([root] { return isEnabled(root); }, 3.0f))
        {
            ADD_FAILURE() << "the hammer never arrived";
            return false;
        }
        m_engine.step(25);
        // The strike point is given in the root layout's space and converted to world space, since
        // touches are sent in world coordinates. Both strikes use it.
        const engine::Vec2 strike = root->convertToWorldSpace(engine::Vec2(681.5f, 700.0f));
        m_engine.tap(strike);
        if (!stepUntil([root] { return isEnabled(root); }, 3.0f))
        {
            ADD_FAILURE() << "the first strike never ended";
            return false;
        }
        m_engine.step();
        m_engine.tap(strike);
        // The result of this wait is ignored on purpose of the checks below: after another 0.3 s
        // the flag is read again, and that later reading decides both the expectation and the
        // answer.
        stepUntil([this] { return !m_scene->getGameData().getSwitchOffTouchNail(); }, 2.0f);
        m_engine.stepSeconds(0.3f);
        EXPECT_FALSE(m_scene->getGameData().getSwitchOffTouchNail()) << "hits " << hammerHits();
        return !m_scene->getGameData().getSwitchOffTouchNail();
    }
    // Reads the hit count kept as the user object of the hammer's copy. It gives -1 when there is
    // no copy or the object is of another type, so a failure message can tell "no counter" from
    // "no hits".
    int hammerHits() const
    {
        VKSprite* copy = m_scene->getHammerCopy();
        auto* hits = copy ? dynamic_cast<ZRP005ObjectCfg::hammerCrashCount*>(copy->getUserObject()) : nullptr;
        return hits ? hits->count : -1;
    }
    bool attachHose()
    {
        P005RopeElementMg* hose = nullptr;
        VKBase* nozzle = base("inflatorMouse");
        // The hose may not exist yet when this is called, so the wait covers both its creation and
        // the nozzle becoming enabled. The pointer is fetched after the wait for that reason.
        if (!nozzle || !stepUntil([this, nozzle] { return m_scene->getHose() && nozzle->isEnabled(); }, 5.0f))
            return false;
        hose = m_scene->getHose();
        engine::Node* area = tentChild("tent_inflator_position", m_scene->getGameData().getTentType(),
            "inflatorTouchLayer");
        if (!area)
            return false;
        const engine::Vec2 finger = dragNozzleToValve(m_engine, nozzle, area);
        m_engine.step();
        // The drag helper leaves the finger down, so the touch must be ended here. Success needs
        // both signs: the nozzle no longer takes touches, and the hose reports that it is pulling.
        m_engine.touchEnded(1, finger);
        return !nozzle->isEnabled() && hose && hose->isPulling();
    }
    // A press on the node's middle, three moves of 10 points down a frame apart, and the release.
    void swipeDown(engine::Node* target)
    {
        const engine::Vec2 at = centreOf(target);
        m_engine.touchBegan(1, at);
        for (int i = 1; i <= 3; ++i)
        {
            m_engine.step();
            m_engine.touchMoved(1, at - engine::Vec2(0.0f, 10.0f * i));
        }
        // One more frame passes before the release, so the last move is processed as a move of its
        // own.
        m_engine.step();
        m_engine.touchEnded(1, at - engine::Vec2(0.0f, 30.0f));
    }
    // Presses the pump three times by tap or downward swipe. The pump needs its click handler
    // first, and the root layout must be enabled again before each press, or the touch would come
    // while the scene is still busy with the previous one.
    bool pumpThreeTimes(bool bySwipe)
    {
        engine::Node* pump = node("inflator");
        if (!pump || !stepUntil([pump] { return VKBase::convertToVKBase(pump)->hasOnClick(); }, 6.0f))
            return false;
        engine::Node* root = m_scene->getSceneLayout();
        for (int press = 0; press < 3; ++press)
        {
            if (!stepUntil([root] { return isEnabled(root); }, 3.0f))
                return false;
            m_engine.step();
            if (bySwipe)
                swipeDown(pump);
            else
                m_engine.tap(centreOf(pump));
            m_engine.step();
            // The counter must read 1, 2 and 3 after the presses. A press that is lost or counted
            // twice stops the helper at once.
            if (m_scene->getGameData().getPumpUpTentNum() != press + 1)
                return false;
        }
        return true;
    }
    // Waits for the flag list to have scrolled in.
    bool waitForFlags()
    {
        if (!stepUntil([this] { return m_scene->getGameData().getGameStep() == 6; }, 6.0f))
            return false;
        engine::Node* list = node("ScrollView");
        if (!list)
            return false;
        // An idle list alone proves little, as it is also idle before it starts to scroll. The
        // touch copies must exist as well before the list counts as arrived.
        const bool isIn = stepUntil([this, list] { return !m_scene->getFlagTouchCopies().empty()
                                                        && list->getNumberOfRunningActions() == 0; }, 4.0f);
        m_engine.step(2);
        return isIn;
    }
    engine::Node* flagContent(int k) const
    {
        engine::Node* list = node("ScrollView");
        return list ? engine::TestEngine::findNode(list, ZRTools::stringAddInt("flag", k)) : nullptr;
    }
    // Taps flag k in the list and checks the selected id right after the tap. The list must have
    // come to rest first, because the tap goes to the flag's position at this moment.
    bool tapFlag(int k)
    {
        engine::Node* content = flagContent(k);
        if (!content)
            return false;
        m_engine.tap(centreOf(content));
        return m_scene->getGameData().getSelectFlagTypeId() == k;
    }
    // Drags flag k from the list to the tent's hit layer. It does not check that the flag was
    // accepted, so the caller must look at the game data. A failed ASSERT leaves this function but
    // not the calling test.
    void dragFlagToTent(int k)
    {
        engine::Node* content = flagContent(k);
        engine::Node* area = tentChild("tent_flag_position", m_scene->getGameData().getTentType(), "hitLayer");
        ASSERT_NE(content, nullptr);
        ASSERT_NE(area, nullptr);
        engine::Vec2 at = centreOf(content);
        m_engine.touchBegan(1, at);
        for (int i = 1; i <= 4; ++i)
        {
            m_engine.step();
            // Four moves of 10 points to the left lead up to the jump onto the tent, so the drag
            // starts gradually and does not begin with one leap.
            m_engine.touchMoved(1, at - engine::Vec2(10.0f * i, 0.0f));
        }
        m_engine.step();
        m_engine.touchMoved(1, centreOf(area));
        m_engine.step();
        m_engine.touchEnded(1, centreOf(area));
    }
    bool waitForNextButton()
    {
        // The button is fetched anew on each poll because it may be created during the wait. It
        // must also be at rest, as tapNext aims at its current position.
        return stepUntil([this] {
            VKButton* next = m_scene->getNextButton();
            return next && next->isEnabled() && next->isVisible() && next->getNumberOfRunningActions() == 0;
        }, 3.0f);
    }
    void tapNext()
    {
        VKButton* next = m_scene->getNextButton();
        ASSERT_NE(next, nullptr);
        m_engine.tap(centreOf(next));
    }
    // From the intro to the flag step: tent, roll, pegs, hose and pump.
    void playToFlags(int tent)
    {
        ASSERT_TRUE(chooseTent(tent));
        ASSERT_TRUE(unroll(false));
        for (int k = 1; k <= 4; ++k)
        {
            // Adds the peg number to failures from the shared helper, which would otherwise look
            // alike for all four pegs.
            SCOPED_TRACE(k);
            ASSERT_TRUE(placeAndDrivePeg(k));
        }
        ASSERT_TRUE(stepUntil([this] { return m_scene->getGameData().getGameStep() == 4; }, 2.0f));
        ASSERT_TRUE(attachHose());
        ASSERT_TRUE(pumpThreeTimes(false));
        ASSERT_TRUE(waitForFlags());
    }
};

} // namespace tenttest

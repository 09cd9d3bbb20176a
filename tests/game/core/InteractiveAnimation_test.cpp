/*
 * Checks the ready-made node animations in InteractiveAnimation: how long they last, where they
 * leave the node, and when their callbacks run. The functions put actions on a node and answer the
 * planned length in seconds, so the length can be compared at once, while end states need the
 * engine to be stepped. Callbacks made by record write their names into m_calls, whose order and
 * size then tell what has run.
 */
#include "game/core/InteractiveAnimation.h"

#include "HelpersTestSupport.h"

#include "framework/nodes/VKLayer.h"
#include "platform/actions/ActionInstant.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Holds a layer inside the running scene, so that its actions advance when the engine is stepped.
// The scene owns m_node, so the pointer is good only until an animation removes the layer.
class InteractiveAnimationTest : public HelpersFixture
{
protected:
    InteractiveAnimationTest()
    {
        m_node = VKLayer::create();
        m_scene->addChild(m_node);
    }
    // The callback keeps a pointer to the fixture, so it may run only while the test object lives.
    engine::CallFunc* record(const std::string& what)
    {
        return engine::CallFunc::create([this, what] { m_calls.push_back(what); });
    }

    VKLayer* m_node = nullptr;
    std::vector<std::string> m_calls;
};

TEST_F(InteractiveAnimationTest, AnsweredDurations)
{
    using IA = InteractiveAnimation;
    struct Case
    {
        const char* label;
        float duration;
        float expected;
    };
    engine::Node* plain = engine::Node::create();
    // The calls run while the table is being built, and the loop below only compares their
    // answers. The length is the delay plus the base time multiplied by the factor: "change 0"
    // gives 0.5 + 0.37 * 2 = 1.24. For move, a length of 0 stands for the type's default, so "move
    // 0 default" gives 0.5 + 0.2 * 2 = 0.9. An unknown type answers 0, and so does show on a node
    // that is not a VKLayer.
    const Case cases[] = {
        {"change 0", IA::change(m_node, 0, 0.5f, 2.0f, nullptr), 0.5f + 0.37f * 2.0f},
        {"change 1", IA::changeDefault(m_node, 1), 0.37f},
        {"change bad type", IA::changeDefault(m_node, 2), 0.0f},
        {"show 0", IA::show(m_node, 0, 1.0f, 2.0f, 0.3f, nullptr, nullptr), 1.0f + 0.6f},
        {"show 1", IA::show(m_node, 1, 1.0f, 2.0f, 0.5f, nullptr, nullptr), 1.0f + 1.0f},
        {"show 2", IA::showDelay(m_node, 2, 0.25f), 0.25f + 0.2f},
        {"hide 0", IA::hide(m_node, 0, 0.5f, 2.0f, IA::kTargetInPlace, false, nullptr, nullptr), 1.5f},
        {"hide 3", IA::hideNotCleanUp(m_node, 3), 0.3f},
        {"hide bad type", IA::hideNotCleanUp(m_node, 5), 0.0f},
        {"move 0 default", IA::move(plain, 0, engine::Vec2::ZERO, 0.5f, 0.0f, engine::Vec2::ZERO, 2.0f, nullptr, nullptr), 0.9f},
        {"move 1 with D", IA::move(plain, 1, engine::Vec2::ZERO, 0.0f, 3.0f, engine::Vec2::ZERO, 0.5f, nullptr, nullptr), 1.5f},
        {"move 2", IA::moveWithEndFunc(plain, 2, engine::Vec2::ZERO, nullptr), 0.1f},
        {"move 3", IA::moveWithEndFunc(plain, 3, engine::Vec2::ZERO, nullptr), 0.3f},
        {"move 4", IA::move(plain, 4, engine::Vec2::ZERO, 1.0f, 0.0f, engine::Vec2::ZERO, 2.0f, nullptr, nullptr), 1.0f + 1.1f},
        {"move 5", IA::move(plain, 5, engine::Vec2::ZERO, 0.0f, 0.0f, engine::Vec2::ZERO, 2.0f, nullptr, nullptr), 1.0f},
        {"move bad type", IA::moveWithEndFunc(plain, 7, engine::Vec2::ZERO, nullptr), 0.0f},
        {"plain node show", IA::showDelay(plain, 0, 0.0f), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_NEAR(c.duration, c.expected, 1e-4f);
    }
}

TEST_F(InteractiveAnimationTest, ChangeEndsAtTheRightScale)
{
    // Starting from 2 rather than 1 shows that type 0 shrinks relative to the node's own scale:
    // 2.0 * 0.9 = 1.8. The saved scale stays 2.0, and type 1 ends there again.
    m_node->setScale(2.0f);
    InteractiveAnimation::changeWithFunc(m_node, 0, record("end"));
    m_engine.stepSeconds(0.5f);
    EXPECT_NEAR(m_node->getScale(), 1.8f, 1e-4f);
    EXPECT_FLOAT_EQ(m_node->getSavedScale(), 2.0f);
    EXPECT_EQ(m_calls, std::vector<std::string>{"end"});
    InteractiveAnimation::changeDefault(m_node, 1);
    m_engine.stepSeconds(0.5f);
    EXPECT_NEAR(m_node->getScale(), 2.0f, 1e-4f);
}

TEST_F(InteractiveAnimationTest, SecondIdleResetsTheScaleFirst)
{
    InteractiveAnimation::idleWithFunc(m_node, 0, record("each"));
    m_engine.stepSeconds(3.1f);
    EXPECT_EQ(m_calls.size(), 1u);
    // This stops in the middle of a pulse, when the scale is off 1. The next idle must put it back
    // before it starts, or its pulses would build on the wrong size.
    m_engine.stepSeconds(0.7f);
    EXPECT_NE(m_node->getScale(), 1.0f);
    InteractiveAnimation::idleDefault(m_node, 1);
    EXPECT_FLOAT_EQ(m_node->getScale(), 1.0f);
    InteractiveAnimation::stopIdle(m_node);
    EXPECT_EQ(m_node->getActionByTag(InteractiveAnimation::kTagIdle), nullptr);
}

TEST_F(InteractiveAnimationTest, ShowStartCallbackAndTheDelay)
{
    InteractiveAnimation::show(m_node, 2, 1.0f, 1.0f, 0.3f, record("start2"), nullptr);
    // Two frames are far less than the delay of one second, so the start callback of type 2 cannot
    // have waited for it.
    m_engine.step(2);
    EXPECT_EQ(m_calls, std::vector<std::string>{"start2"}) << "type 2 starts before the delay";
    m_calls.clear();
    InteractiveAnimation::show(m_node, 1, 1.0f, 1.0f, 0.3f, record("start1"), record("end1"));
    m_engine.stepSeconds(0.5f);
    EXPECT_TRUE(m_calls.empty());
    // The total is now 1.5 s, past the end at 1.0 + 0.3 = 1.3 s, so both callbacks have run in
    // order.
    m_engine.stepSeconds(1.0f);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"start1", "end1"}));
    EXPECT_TRUE(m_node->isVisible());
}

TEST_F(InteractiveAnimationTest, HideInPlaceRemovesWhenAsked)
{
    m_node->setPosition(40.0f, 50.0f);
    // The weak pointer notices the removal without keeping the layer alive. After the end at 0.5 s
    // m_node must not be used any more.
    engine::WeakPtr<VKLayer> node(m_node);
    InteractiveAnimation::hideWithEndFunc(m_node, 0, record("end"));
    m_engine.stepSeconds(0.4f);
    EXPECT_EQ(m_node->getPosition(), engine::Vec2(40.0f, 50.0f)) << "shrinks in place";
    m_engine.stepSeconds(0.2f);
    EXPECT_EQ(m_calls, std::vector<std::string>{"end"});
    EXPECT_FALSE(node) << "removed with the scene's last reference";
}

TEST_F(InteractiveAnimationTest, TipRoundsForeverAndStop)
{
    struct Case
    {
        int preset;
        int rounds;
    };
    // Preset 0 with count 0 pulses three times (0.3 s each); preset 4 wiggles four times (0.22 s each).
    const Case cases[] = {{0, 3}, {4, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.preset);
        m_calls.clear();
        InteractiveAnimation::tip(m_node, c.preset, 0.0f, 0, false, 5.0f, 1.0f, nullptr, record("end"));
        // Preset 0 lasts 0.3 * 3 = 0.9 s and preset 4 lasts 0.12 + 0.22 * 4 = 1.0 s. The two steps
        // look 0.05 s before and after that moment.
        const float length = c.preset == 0 ? 0.3f * c.rounds : 0.12f + 0.22f * c.rounds;
        m_engine.stepSeconds(length - 0.05f);
        EXPECT_TRUE(m_calls.empty());
        m_engine.stepSeconds(0.1f);
        EXPECT_EQ(m_calls, std::vector<std::string>{"end"});
    }
    m_calls.clear();
    // Repeating without end calls the start callback again for each round, and the end callback
    // does not come.
    InteractiveAnimation::tip(m_node, 0, 0.0f, 1, true, 0.2f, 1.0f, record("start"), record("end"));
    m_engine.stepSeconds(2.0f);
    EXPECT_GE(m_calls.size(), 3u);
    EXPECT_EQ(std::count(m_calls.begin(), m_calls.end(), std::string("end")), 0);
    InteractiveAnimation::stopTip(m_node);
    EXPECT_FLOAT_EQ(m_node->getScale(), 1.0f);

    m_calls.clear();
    m_node->setRotation(10.0f);
    // The saved rotation now equals the current 10 degrees, which is the angle expected after the
    // stop.
    m_node->saveCurrentRotation();
    InteractiveAnimation::tip(m_node, 5, 1.0f, 0, false, 5.0f, 1.0f, record("start"), nullptr);
    m_engine.stepSeconds(0.5f);
    InteractiveAnimation::stopTip(m_node);
    m_engine.stepSeconds(2.0f);
    EXPECT_TRUE(m_calls.empty()) << "stopped during the delay";
    EXPECT_FLOAT_EQ(m_node->getRotation(), 10.0f);
}

TEST_F(InteractiveAnimationTest, ScoreLabelsOneAfterAnother)
{
    InteractiveAnimation::score(m_node, engine::Vec2(10.0f, 10.0f), 0, "fonts/num.fnt", "+1", 3, record("each"));
    // The three labels are added at once, and only their animations are staggered by about half a
    // second.
    EXPECT_EQ(m_node->getChildrenCount(), 3u);
    m_engine.stepSeconds(0.15f);
    EXPECT_EQ(m_calls.size(), 1u);
    m_engine.stepSeconds(0.5f);
    EXPECT_EQ(m_calls.size(), 2u);
    m_engine.stepSeconds(0.5f);
    EXPECT_EQ(m_calls.size(), 3u);
    m_engine.stepSeconds(1.5f);
    EXPECT_EQ(m_node->getChildrenCount(), 0u);

    // Type 1 adds no label at all, even with a count of 3.
    InteractiveAnimation::score(m_node, engine::Vec2::ZERO, 1, "fonts/num.fnt", "+1", 3, nullptr);
    EXPECT_EQ(m_node->getChildrenCount(), 0u);
    engine::Node* plain = engine::Node::create();
    InteractiveAnimation::scoreDefault(plain);
    EXPECT_EQ(plain->getChildrenCount(), 1u) << "score works on plain nodes";
}

} // namespace

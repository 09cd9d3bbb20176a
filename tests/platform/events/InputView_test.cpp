/*
 * Plays the platform's part by calling InputView's handle functions with raw fingers and keys,
 * then checks what reaches the listeners and which touches are still held down. Listeners on the
 * director's dispatcher write short text lines into one trace in the fixture, so a single string
 * comparison covers ids, phases and calling order. InputView is one instance for the whole
 * process, so the fixture resets it before and after each test; a finger left down would shift the
 * ids the next test expects.
 */
#include "platform/events/InputView.h"

#include "platform/events/EventCustom.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerKeyboard.h"
#include "platform/events/EventListenerTouchAllAtOnce.h"
#include "platform/events/EventListenerTouchOneByOne.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TransitionFade.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{

class InputViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        input()->reset();
        m_scene = Scene::create();
        m_engine.runScene(m_scene);
    }
    void TearDown() override { input()->reset(); }

    static InputView* input() { return InputView::getInstance(); }
    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    // Records "phase #id" for every touch of every event.
    void recordAllTouches()
    {
        auto* listener = EventListenerTouchAllAtOnce::create();
        // Makes one callback per phase. The inner lambda keeps only the phase pointer, which stays
        // valid because string literals are passed in.
        auto record = [this](const char* phase) {
            return [this, phase](const std::vector<Touch*>& touches, EventTouch*) {
                for (Touch* touch : touches)
                    m_trace.push_back(std::string(phase) + " #" + std::to_string(touch->getId()));
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        listener->onTouchesCancelled = record("cancelled");
        // A fixed priority ties the listener to no node, so it goes on recording after a test
        // replaces the scene.
        dispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }

    // Joins the recorded lines with commas and empties the trace, so the next call reports only
    // what came after this one.
    std::string takeTrace()
    {
        std::string text;
        for (const std::string& line : m_trace)
            text += (text.empty() ? "" : ", ") + line;
        m_trace.clear();
        return text;
    }

    static std::vector<ViewTouch> finger(intptr_t platformId, float x = 0.0f, float y = 0.0f)
    {
        return {{platformId, Vec2(x, y)}};
    }

    TestEngine m_engine;
    Scene* m_scene = nullptr;
    // Filled by all listeners of a test in the order they are called, so it also shows the order
    // between listeners.
    std::vector<std::string> m_trace;
};

TEST_F(InputViewTest, EachNewFingerTakesTheSmallestFreeId)
{
    // One finger going down or lifting, named by the platform's id, which is not the id the Touch
    // gets.
    struct Op
    {
        bool isDown;
        intptr_t platformId;
    };
    struct Case
    {
        const char* label;
        std::vector<Op> ops;
        const char* expectedBegan;
    };
    // In the fourth case fingers 1, 2 and 3 get ids 0, 1 and 2. Lifting 3 and then 1 frees 2 and
    // then 0; finger 4 takes 0 although 2 was freed earlier, and finger 5 takes 2.
    const Case cases[] = {
        {"first finger", {{true, 7}}, "began #0"},
        {"second finger", {{true, 7}, {true, 3}}, "began #0, began #1"},
        {"a lifted id is reused", {{true, 7}, {true, 3}, {false, 7}, {true, 9}}, "began #0, began #1, began #0"},
        {"the smallest free one first",
         {{true, 1}, {true, 2}, {true, 3}, {false, 3}, {false, 1}, {true, 4}, {true, 5}},
         "began #0, began #1, began #2, began #0, began #2"},
        {"a platform id already down is ignored", {{true, 7}, {true, 7}, {true, 8}}, "began #0, began #1"},
    };
    // Registered once for all cases: the reset at the end of a case drops touches but not
    // listeners, and a second registration would record each touch twice.
    recordAllTouches();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string began;
        for (const Op& op : c.ops)
        {
            if (op.isDown)
                input()->handleTouchesBegan(finger(op.platformId));
            else
                input()->handleTouchesEnded(finger(op.platformId));
        }
        // Lifted fingers leave "ended" lines in the trace as well, so only the "began" ones are
        // joined.
        for (const std::string& line : m_trace)
        {
            if (line.rfind("began", 0) == 0)
                began += (began.empty() ? "" : ", ") + line;
        }
        m_trace.clear();
        EXPECT_EQ(c.expectedBegan, began);
        // Most cases end with fingers still down; without this the next case would not start at id
        // 0.
        input()->reset();
    }
}

TEST_F(InputViewTest, TouchCarriesWorldViewPreviousAndStartLocations)
{
    Director* director = Director::getInstance();
    director->setFrameSize(Size(1536.0f, 768.0f));
    director->setDesignResolutionSize(Size(Director::kDesignWidth, Director::kDesignHeight),
                                      ResolutionPolicy::NoBorder);
    Touch copy;
    auto* listener = EventListenerTouchOneByOne::create();
    // The touch must be claimed here, or this listener would get no moves for it.
    listener->onTouchBegan = [](Touch*, EventTouch*) { return true; };
    // Each move overwrites the copy, so the checks below see the touch as it was at the second
    // move.
    listener->onTouchMoved = [&copy](Touch* touch, EventTouch*) { copy = *touch; };
    dispatcher()->addEventListenerWithFixedPriority(listener, 1);

    const Vec2 start(100.0f, 700.0f);
    const Vec2 middle(300.0f, 500.0f);
    const Vec2 end(320.0f, 20.0f);
    input()->handleTouchesBegan(finger(5, start.x, start.y));
    input()->handleTouchesMoved(finger(5, middle.x, middle.y));
    input()->handleTouchesMoved(finger(5, end.x, end.y));

    EXPECT_EQ(0, copy.getId());
    // Expected values come from the director's own conversion, so these lines check which position
    // each getter returns: after two moves the previous one is middle, while start stays the
    // first.
    EXPECT_EQ(director->convertViewToWorld(end), copy.getLocation());
    EXPECT_EQ(director->convertViewToWorld(middle), copy.getPreviousLocation());
    EXPECT_EQ(director->convertViewToWorld(start), copy.getStartLocation());
    EXPECT_EQ(end, copy.getLocationInView());
    EXPECT_NE(start, copy.getStartLocation()); // y flips: world is y up
}

TEST_F(InputViewTest, KeepsTheTouchesDownByAscendingId)
{
    // Fingers 40, 41 and 42 get ids 0, 1 and 2; lifting 40 frees 0 and 43 takes it. The last
    // finger to arrive is thus listed first, which shows that the list goes by id and not by
    // arrival.
    input()->handleTouchesBegan({{40, Vec2(1.0f, 1.0f)}, {41, Vec2(2.0f, 2.0f)}, {42, Vec2(3.0f, 3.0f)}});
    input()->handleTouchesEnded(finger(40, 1.0f, 1.0f));
    input()->handleTouchesBegan(finger(43));

    std::vector<int> ids;
    for (Touch* touch : input()->getAllTouches())
        ids.push_back(touch->getId());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), ids);
    // Touches are matched by platform id, so default positions are enough to cancel them.
    input()->handleTouchesCancelled({{41, Vec2()}, {42, Vec2()}, {43, Vec2()}});
    EXPECT_TRUE(input()->getAllTouches().empty());
}

TEST_F(InputViewTest, FingersBeyondTheLimitAreIgnoredAndLogged)
{
    recordAllTouches();
    // Runs one step past the limit, so the last finger is the one too many. With a limit of 10
    // that is 100 + 10, the 110 in the log text.
    for (int i = 0; i <= InputView::kMaxTouches; ++i)
        input()->handleTouchesBegan(finger(100 + i));
    EXPECT_EQ(static_cast<size_t>(InputView::kMaxTouches), input()->getAllTouches().size());
    EXPECT_EQ(1, m_engine.countLogLines("touch 110 ignored"));
    m_trace.clear();
    input()->handleTouchesMoved(finger(110));
    EXPECT_EQ("", takeTrace());
}

TEST_F(InputViewTest, TwoFingersOwnedByTwoListeners)
{
    // Claims touches whose world x is in [minX, maxX). The upper end is left out, so a touch at
    // exactly 600 belongs to the right listener alone.
    auto owner = [this](const std::string& name, float minX, float maxX) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [minX, maxX](Touch* touch, EventTouch*) {
            return touch->getLocation().x >= minX && touch->getLocation().x < maxX;
        };
        auto record = [this, name](Touch* touch, EventTouch* event) {
            const bool isMove = event->getEventCode() == EventTouch::EventCode::Moved;
            m_trace.push_back(name + (isMove ? " moved #" : " ended #") + std::to_string(touch->getId()));
        };
        listener->onTouchMoved = record;
        listener->onTouchEnded = record;
        dispatcher()->addEventListenerWithFixedPriority(listener, 1);
    };
    owner("left", 0.0f, 600.0f);
    owner("right", 600.0f, 1363.0f);

    // Finger 1 lands right as #0 and finger 2 left as #1. The joint move reports right first
    // although left was registered first, so delivery goes touch by touch. Lifting #0 does not
    // renumber #1.
    input()->handleTouchesBegan(finger(1, 900.0f, 400.0f));
    input()->handleTouchesBegan(finger(2, 100.0f, 400.0f));
    input()->handleTouchesMoved({{1, Vec2(910.0f, 400.0f)}, {2, Vec2(110.0f, 400.0f)}});
    input()->handleTouchesEnded(finger(1, 910.0f, 400.0f));
    input()->handleTouchesMoved(finger(2, 120.0f, 400.0f));
    EXPECT_EQ("right moved #0, left moved #1, right ended #0, left moved #1", takeTrace());
}

TEST_F(InputViewTest, NoTouchOrKeyInputDuringATransitionButCustomEventsGo)
{
    recordAllTouches();
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode, EventKeyboard*) { m_trace.push_back("key"); };
    dispatcher()->addEventListenerWithFixedPriority(keys, 1);
    dispatcher()->addCustomEventListener("carInLandNotifi", [this](EventCustom*) { m_trace.push_back("custom"); });

    TransitionFade* fade = TransitionFade::create(0.8f, Scene::create(), Color3B::BLACK);
    Director::getInstance()->replaceScene(fade);
    m_engine.step();
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    input()->handleTouchesBegan(finger(1));
    input()->handleKeyReleased(KeyCode::Back);
    dispatcher()->dispatchCustomEvent("carInLandNotifi");
    EXPECT_EQ("custom", takeTrace());
    // The touch is tracked although no listener heard of it, so InputView still knows which
    // fingers are down.
    EXPECT_EQ(1u, input()->getAllTouches().size());
    // Frees id 0 without a trace line, as the transition is still on; that is why finger 2 below
    // begins as #0 and no "ended" comes before it.
    input()->handleTouchesEnded(finger(1));

    // Ends the fade without depending on the scheduler's timing; the hand-over comes at the next frame.
    fade->update(fade->getDuration());
    m_engine.step();
    ASSERT_FALSE(Director::getInstance()->isInTransition());
    input()->handleTouchesBegan(finger(2));
    input()->handleKeyReleased(KeyCode::Menu);
    EXPECT_EQ("began #0, key", takeTrace());
}

} // namespace

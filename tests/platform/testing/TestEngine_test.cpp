#include "platform/testing/TestEngine.h"

#include "platform/clock/Clock.h"
#include "platform/clock/Random.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerTouchAllAtOnce.h"
#include "platform/events/EventListenerTouchOneByOne.h"
#include "platform/events/EventTouch.h"
#include "platform/events/Touch.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

using namespace engine;

TEST(TestEngine, TouchesArriveAtTheirWorldPointsUnderEveryDesignPolicy)
{
    const struct
    {
        const char* label;
        Size frame;
        ResolutionPolicy policy;
    } cases[] = {
        {"no border, 16:9", Size(1920, 1080), ResolutionPolicy::NoBorder},
        {"no border, 4:3", Size(1024, 768), ResolutionPolicy::NoBorder},
        {"fixed height, 2:1", Size(3072, 1536), ResolutionPolicy::FixedHeight},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        TestEngine engine(c.frame);
        Director::getInstance()->setDesignResolutionSize(Size(Director::kDesignWidth, Director::kDesignHeight),
                                                         c.policy);
        engine.runScene(Scene::create());
        Vec2 began, ended;
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&](Touch* touch, EventTouch*) {
            began = touch->getLocation();
            return true;
        };
        listener->onTouchEnded = [&](Touch* touch, EventTouch*) { ended = touch->getLocation(); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

        engine.drag(Vec2(300, 200), Vec2(600, 100), 3);
        EXPECT_NEAR(began.x, 300.0f, 0.01f);
        EXPECT_NEAR(began.y, 200.0f, 0.01f);
        EXPECT_NEAR(ended.x, 600.0f, 0.01f);
        EXPECT_NEAR(ended.y, 100.0f, 0.01f);
    }
}

TEST(TestEngine, ClocksAdvanceWithTheFramesAndRandomSourcesAreSeeded)
{
    int first = 0;
    {
        TestEngine engine;
        const long long wall = Clock::wallMilliseconds();
        const long long monotonic = Clock::monotonicMilliseconds();
        EXPECT_EQ(wall, TestEngine::kStartWallMs);
        first = Random::randomInt(0, 1000000);
        engine.step(60);
        EXPECT_EQ(Clock::wallMilliseconds() - wall, 1000);
        EXPECT_EQ(Clock::monotonicMilliseconds() - monotonic, 1000);
        const std::tm local = Clock::localTime();
        EXPECT_EQ(local.tm_year + 1900, 2026);
        EXPECT_EQ(local.tm_sec, 1);
        // Time passes in the background even though no frame runs.
        engine.enterBackground();
        engine.step(60);
        engine.enterForeground();
        EXPECT_EQ(Clock::wallMilliseconds() - wall, 2000);
    }
    TestEngine again;
    EXPECT_EQ(Random::randomInt(0, 1000000), first) << "every harness starts from the same seeds";
    EXPECT_EQ(Random::deviceSeed(), Random::deviceSeed());
}

TEST(TestEngine, OneEventCarriesSeveralFingersAndNodesAreFoundByName)
{
    TestEngine engine;
    Scene* scene = Scene::create();
    engine.runScene(scene);
    Node* holder = Node::create();
    Node* deep = Node::create();
    deep->setName("deep");
    holder->addChild(deep);
    scene->addChild(holder);
    EXPECT_EQ(TestEngine::findNode(scene, "deep"), deep);
    EXPECT_EQ(TestEngine::findNode(scene, "none"), nullptr);

    std::vector<size_t> touchesPerEvent;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>& touches, EventTouch*) {
        touchesPerEvent.push_back(touches.size());
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    engine.touchesBegan({{0, Vec2(10, 10)}, {1, Vec2(20, 20)}});
    EXPECT_EQ(touchesPerEvent, (std::vector<size_t>{2}));
}

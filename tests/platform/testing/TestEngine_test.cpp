#include "platform/testing/TestEngine.h"

#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerTouchOneByOne.h"
#include "platform/events/EventTouch.h"
#include "platform/events/Touch.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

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
        Director::getInstance()->setDesignResolutionSize(Size(1363, 768), c.policy);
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

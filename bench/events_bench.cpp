/*
 * Measures how long the dispatcher takes to offer one touch to many listeners tied to nodes. The
 * scene is built and made the running one before the timed loop, which dispatches the same event
 * again and again. A counter shared by the callbacks then proves that no listener was left out.
 */
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerTouchOneByOne.h"
#include "platform/events/EventTouch.h"
#include "platform/events/Touch.h"
#include "platform/scene/Director.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace
{

constexpr int kLayers = 50;
constexpr int kNodesPerLayer = 10;

// One touch offered to 500 scene-graph listeners on nodes (50 layers of 10), none of which claims it: the
// worst case, where the order is worked out and every listener is asked.
void BM_TouchBeganThrough500Listeners(benchmark::State& state)
{
    TestEngine engine;
    Scene* scene = Scene::create();
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    int asked = 0;
    for (int layer = 0; layer < kLayers; ++layer)
    {
        Node* parent = Node::create();
        // Layers take the orders 0, 1 and 2 in turn, so drawing order differs from the order of
        // adding.
        scene->addChild(parent, layer % 3);
        for (int i = 0; i < kNodesPerLayer; ++i)
        {
            Node* node = Node::create();
            node->setPosition(static_cast<float>(i * 40), static_cast<float>(layer * 10));
            // Even nodes lie in front of their parent and odd ones behind it.
            parent->addChild(node, i % 2 == 0 ? 1 : -1);
            auto* listener = EventListenerTouchOneByOne::create();
            // A claimed touch would be swallowed and end the offering early, so the callback must
            // refuse it.
            listener->setSwallowTouches(true);
            listener->onTouchBegan = [&asked](Touch* touch, EventTouch*) {
                ++asked;
                // The touch lies at x 500, so this is false while still reading the touch.
                return touch->getLocation().x < 0.0f;
            };
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        }
    }
    engine.runScene(scene);

    Touch touch(0, Vec2(500.0f, 300.0f), Vec2(500.0f, 468.0f));
    EventTouch event(EventTouch::EventCode::Began, {&touch});
    for (auto _ : state)
        dispatcher->dispatchTouchEvent(&event);
    // 1,000 iterations must give 500,000 calls.
    if (asked != static_cast<int>(state.iterations()) * kLayers * kNodesPerLayer)
        state.SkipWithError("not every listener was asked");
}
BENCHMARK(BM_TouchBeganThrough500Listeners);

} // namespace

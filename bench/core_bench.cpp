/*
 * Measures the processor cost of one scheduler update that drives many timers and actions, with no
 * scene or drawing involved. The nodes, their actions and their timers are built first, the timed
 * loop only calls Scheduler::update, and the teardown stays outside the timing.
 */
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/ActionManager.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/scene/Node.h"
#include "platform/scheduler/Scheduler.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace engine;

constexpr int kNodeCount = 2000;
constexpr float kFrame = 1.0f / 60.0f;

// One frame of the scheduler ticking the action manager: 2,000 nodes, each running an endless eased bob
// (a sequence of two moves and a call) and a scale pulse, and each with a keyed 0.1 s timer.
void BM_SchedulerAndActionsFrame(benchmark::State& state)
{
    ActionManager actions;
    Scheduler scheduler;
    // Connects the two, so the single update call in the loop advances the actions as well as the
    // timers.
    scheduler.setActionManager(&actions);
    std::vector<Node*> nodes;
    int calls = 0;
    for (int i = 0; i < kNodeCount; ++i)
    {
        Node* node = Node::create();
        // Keeps the node alive when the pool is drained below; the release at the end matches it.
        node->retain();
        nodes.push_back(node);
        // Periods run from 0.5 s for node 0 to 0.999 s for node 499 and then repeat, which spreads
        // the ends of the moves over different frames.
        const float period = 0.5f + 0.001f * static_cast<float>(i % 500);
        actions.addAction(RepeatForever::create(Sequence::create(
                              EaseSineInOut::create(MoveBy::create(period, Vec2(0.0f, 12.0f))),
                              EaseSineInOut::create(MoveBy::create(period, Vec2(0.0f, -12.0f))),
                              CallFunc::create([&calls] { ++calls; }), nullptr)),
                          node, false);
        actions.addAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.3f, 1.0f),
                                                                 DelayTime::create(0.2f), nullptr)),
                          node, false);
        scheduler.schedule([&calls](float) { ++calls; }, node, 0.1f, false, "tick");
    }
    // Drops the pool's references from the set-up before timing starts.
    AutoreleasePool::getInstance().drain();
    for (auto _ : state)
        scheduler.update(kFrame);
    benchmark::DoNotOptimize(calls);
    for (Node* node : nodes)
    {
        // Actions and timers go first, while their target is still alive.
        actions.removeAllActionsFromTarget(node);
        scheduler.unscheduleAllForTarget(node);
        node->release();
    }
}
BENCHMARK(BM_SchedulerAndActionsFrame)->Unit(benchmark::kMicrosecond);

} // namespace

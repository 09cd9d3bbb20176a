#include "platform/scene/TransitionFade.h"

#include "platform/base/Ref.h"
#include "platform/scene/Director.h"
#include "platform/scheduler/Scheduler.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace engine;

namespace
{

// "name.hook" -> how often it ran.
std::map<std::string, int> g_hooks;

class CountedScene : public Scene
{
public:
    static CountedScene* create(const std::string& name)
    {
        auto* scene = new CountedScene();
        scene->setName(name);
        return autoreleaseIfInitialised(scene, scene->init());
    }
    ~CountedScene() override { ++g_hooks[getName() + ".destroyed"]; }
    void onEnter() override
    {
        ++g_hooks[getName() + ".onEnter"];
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        ++g_hooks[getName() + ".onEnterTransitionDidFinish"];
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        ++g_hooks[getName() + ".onExitTransitionDidStart"];
        Scene::onExitTransitionDidStart();
    }
    void onExit() override
    {
        ++g_hooks[getName() + ".onExit"];
        Scene::onExit();
    }
    void cleanup() override
    {
        ++g_hooks[getName() + ".cleanup"];
        Scene::cleanup();
    }
};

constexpr float kFadeSeconds = 0.8f;

int liveOfKind(const std::string& fragment)
{
    int count = 0;
    for (const auto& kind : Ref::liveCountsByKind())
        count += kind.first.find(fragment) != std::string::npos ? kind.second : 0;
    return count;
}

// Frames from the first fade's start until it asks to hand over.
int framesUntilHandOver()
{
    TestEngine engine;
    engine.runScene(CountedScene::create("old"));
    Director* director = Director::getInstance();
    director->replaceScene(TransitionFade::create(kFadeSeconds, CountedScene::create("first"), Color3B::BLACK));
    engine.step();
    int frames = 0;
    int handOver = 0;
    int probe = 0;
    // After every node's update: the request is pending until the end of the frame.
    director->getScheduler()->scheduleUpdate(
        [&](float) {
            ++frames;
            if (!handOver && director->hasPendingScene())
                handOver = frames;
        },
        &probe, 1, false);
    engine.step(120);
    director->getScheduler()->unscheduleUpdate(&probe);
    g_hooks.clear();
    return handOver;
}

} // namespace

// A second switch asked for while a fade runs: the later request wins, the first fade never brings its scene
// back, and every scene of the first switch leaves the stage once and is destroyed.
TEST(TransitionFade, SceneAskedForDuringAFadeWinsAndLeavesNothingBehind)
{
    const int handOverFrame = framesUntilHandOver();
    ASSERT_GT(handOverFrame, 40);
    ASSERT_LT(handOverFrame, 60);
    struct Case
    {
        const char* label;
        // Frames into the first fade; the request on the hand-over frame comes before the fade's own tick.
        int frames;
        bool isFade;
    };
    const Case cases[] = {
        {"fade in the first half", 12, true},
        {"fade in the second half", 30, true},
        {"fade on the frame the first one ends", handOverFrame, true},
        {"plain scene on the frame the first fade ends", handOverFrame, false},
        {"fade one frame after the first one ended", handOverFrame + 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        g_hooks.clear();
        Ref::setLiveTracking(true);
        {
            TestEngine engine;
            Director* director = Director::getInstance();
            engine.runScene(CountedScene::create("old"));
            director->replaceScene(
                TransitionFade::create(kFadeSeconds, CountedScene::create("first"), Color3B::BLACK));
            engine.step();
            ASSERT_TRUE(director->isInTransition());

            int frame = 0;
            int requester = 0;
            // Before every node's update, so the request comes ahead of the fade's tick in that frame.
            director->getScheduler()->scheduleUpdate(
                [&](float) {
                    if (++frame != c.frames)
                        return;
                    Scene* second = CountedScene::create("second");
                    director->replaceScene(c.isFade ? TransitionFade::create(kFadeSeconds, second, Color3B::WHITE)
                                                    : second);
                },
                &requester, -1, false);
            engine.stepSeconds(c.frames / 60.0f + 1.0f);
            director->getScheduler()->unscheduleUpdate(&requester);
            engine.stepSeconds(2.0f);

            ASSERT_NE(director->getRunningScene(), nullptr);
            EXPECT_EQ(director->getRunningScene()->getName(), "second");
            EXPECT_FALSE(director->isInTransition());
            for (const char* hook : {"old.onEnter", "old.onExit", "old.cleanup", "old.destroyed", "first.onEnter",
                                     "first.onExit", "first.cleanup", "first.destroyed", "second.onEnter",
                                     "second.onEnterTransitionDidFinish"})
            {
                SCOPED_TRACE(hook);
                EXPECT_EQ(g_hooks[hook], 1);
            }
            EXPECT_EQ(g_hooks["second.onExit"], 0);
            EXPECT_EQ(liveOfKind("TransitionFade"), 0);
            EXPECT_EQ(liveOfKind("CountedScene"), 1);
        }
        Ref::setLiveTracking(false);
    }
}

#pragma once

#include "platform/scene/Layer.h"

#include <cstdint>

namespace engine
{
class Scene;
}

// The first scene of the run. Once it is on screen it builds the home scene off stage, through the create
// function registered under GameNumberHome, and replaces itself with it (no transition) no earlier than
// kMinimumShowMs after its initialisation, or at once when building took longer. Then it sends bridge action 14.
// Kept by its scene; main thread only.
class Splash : public engine::Layer
{
public:
    static constexpr int64_t kMinimumShowMs = 3000;

    // Autoreleased: a new scene holding one new Splash, or nothing when the splash's initialisation fails.
    // Null only when the scene itself can't be made.
    static engine::Scene* createScene();
    // Autoreleased; null when the initialisation fails.
    static Splash* create();

    // Remembers the start time (VKUtils::millisecond).
    bool init() override;
    // Builds the home scene on the next tick.
    void onEnterTransitionDidFinish() override;

protected:
    Splash() = default;
    // Releases a home scene that was built but never shown.
    ~Splash() override;

private:
    // The home scene is kept retained until it has replaced the splash. Without a registered create function
    // (one log line) or when it answers null, the next scene is empty.
    void onCreateNextScene(float dt);
    void onGotoNextScene(float dt);

    int64_t m_startTime = 0;
    engine::Scene* m_nextScene = nullptr;
};

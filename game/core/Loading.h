#pragma once

#include "framework/nodes/VKLayer.h"
#include "game/core/GameNumber.h"

#include <cstdint>

namespace engine
{
class EventListenerCustom;
class Node;
class Scene;
} // namespace engine

class VKActionTimeline;
class VKLayerJson;

// The scene switch and the loading layer. gotoScene opens a registered scene one of three ways: the kite-flying
// scene (16) at once with a white fade; the main map and the home scene (14, 15) through a loading scene with a
// black fade; every other scene (1 to 13) under a curtain laid over the running scene. The loading layer swallows
// every touch, frees the old scene's caches, preloads the next scene in the background, creates it and shows it
// no earlier than 0.5 s after the load phase began. The hardware back key is off from the request until the new
// scene is shown (for the curtain: until it has opened). Reference counted (create()); main thread only.
class Loading : public VKLayer
{
public:
    enum Phase : int
    {
        PhaseIn = 0,   // the curtain closes over the old scene
        PhaseLoad = 1, // free, preload, create
        PhaseOut = 2,  // the curtain opens over the new scene
    };

    // A switch is under way: set by the request, cleared when the new scene is shown (see above).
    static bool s_isLoading;
    // The way of the current or last switch: 1 direct fade, 2 loading scene, 3 curtain.
    static int s_loadingType;

    // The entry point of every scene switch. data is opaque: it is passed unchanged to the scene's create
    // function and compared only as an integer, never dereferenced. Ignored, with a log line, while a switch is
    // under way and for a number without a registry entry; nothing is stopped or changed then.
    static void gotoScene(int gameNumber, void* data);

    // One phase of a switch (the ways above); answers the layer made for it (owned by the scene it went into;
    // for PhaseOut autoreleased and not yet placed), or null for the direct fade, a refused curtain and a bad
    // phase.
    static Loading* gotoPhase(GameNumber gameNumber, void* data, Phase phase);
    // The registry entry's create function applied to data: the scene layer (autoreleased), or null with a log
    // line for an unregistered number.
    static engine::Node* createNextSceneNode(GameNumber gameNumber, void* data);
    // A new engine scene (autoreleased) holding that layer; null when the layer is.
    static engine::Scene* createNextScene(GameNumber gameNumber, void* data);

    // Autoreleased; null when the layer cannot be made. A missing loading layout is logged and the layer still
    // works (without its pictures).
    static Loading* create(GameNumber gameNumber, void* data, Phase phase);

    GameNumber getNextGameNumber() const { return m_gameNumber; }
    Phase getPhase() const { return m_phase; }
    // Null when the loading layout failed to load.
    VKLayerJson* getLayout() const { return m_layout; }

    // --- The steps of a switch, in the order they run.
    // What the layer does in its phase once its enter transition has finished.
    void doLoading();
    // Frees unused skeleton data, the last screenshot, the engine's caches and every loaded sound.
    void releaseResources();
    // Asks the registry entry to preload the next scene and waits for the preloader, giving up after ten
    // one-second ticks without a completion.
    void loadNextSceneResources();
    void loadNextSceneSound();
    // Creates the next scene layer and shows it no earlier than 0.5 s after the load phase began. Runs once
    // per load phase; a later call does nothing.
    void createAndShowNextScene();
    // node is borrowed; the scene it goes into keeps it.
    void showNextScene(engine::Node* node);
    // The opened curtain removes itself and the switch ends.
    void onLoadScene3StepCompleted();

    void onEnterTransitionDidFinish() override;
    void onExit() override;

protected:
    Loading();
    ~Loading() override;
    bool init(GameNumber gameNumber, void* data, Phase phase);

private:
    void removePreloadListeners();
    void showNextSceneAfterDelay(float seconds);

    GameNumber m_gameNumber = GameNumberMainMap;
    void* m_data = nullptr;
    Phase m_phase = PhaseLoad;
    // Engine monotonic milliseconds when the load phase began; 0 until then.
    int64_t m_startTimeMs = 0;
    int m_pendingPreloads = 0;
    int m_quietTicks = 0;
    bool m_hasCreatedNextScene = false;
    engine::EventListenerCustom* m_startListener = nullptr;
    engine::EventListenerCustom* m_completeListener = nullptr;
    VKLayerJson* m_layout = nullptr;
    // The opening curtain's timeline, retained until the curtain goes.
    VKActionTimeline* m_outTimeline = nullptr;
    // The created next scene layer, retained while it waits for the minimum loading time.
    engine::Node* m_nextSceneNode = nullptr;
};

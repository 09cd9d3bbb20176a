#pragma once

#include "game/core/GameNumber.h"

namespace engine
{
class Node;
}

// One entry of the scene registry: how to create a scene's layer and how to preload its resources.
// Each scene unit defines one at file scope; the first entry for a number wins. Entries are never destroyed.
// Registration runs during static initialisation; lookups on the main thread.
class PLoader
{
public:
    // Takes the opaque data of the scene switch; answers the scene layer (autoreleased).
    using CreateSceneSelector = engine::Node* (*)(void* data);
    // Queues the scene's resources on the background preloader and returns at once.
    using AsyncLoadSceneSelector = void (*)();

    // Registers this entry unless the number already has one (then it stays unregistered, silently).
    PLoader(GameNumber gameNumber, CreateSceneSelector create, AsyncLoadSceneSelector preload);
    PLoader(const PLoader&) = delete;
    PLoader& operator=(const PLoader&) = delete;

    // Null for an unregistered number.
    static PLoader* getLoader(GameNumber gameNumber);

    GameNumber getGameNumber() const { return m_gameNumber; }
    CreateSceneSelector getCreateSceneSelector() const { return m_create; }
    // May be null.
    AsyncLoadSceneSelector getAsyncLoadSceneSelector() const { return m_preload; }

private:
    GameNumber m_gameNumber;
    CreateSceneSelector m_create;
    AsyncLoadSceneSelector m_preload;
};

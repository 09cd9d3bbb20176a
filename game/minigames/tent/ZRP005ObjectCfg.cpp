/*
 * Builds small reference-counted records and leaves each to the autorelease pool, so a record that
 * nothing retains is gone once the pool drains.
 */
#include "game/minigames/tent/ZRP005ObjectCfg.h"

#include "framework/nodes/VKSprite.h"

namespace ZRP005ObjectCfg
{

selectTentConfig* selectTentConfig::create(int id)
{
    auto* config = new selectTentConfig();
    config->id = id;
    config->autorelease();
    return config;
}

nailCfg* nailCfg::create()
{
    auto* config = new nailCfg();
    config->autorelease();
    return config;
}

flagCfg* flagCfg::create(int id, VKSprite* dragCopy, engine::Node* content)
{
    auto* config = new flagCfg();
    config->id = id;
    // The record does not own these two nodes, so holding it does not keep them alive.
    config->dragCopy = dragCopy;
    config->content = content;
    config->autorelease();
    return config;
}

hammerCrashCount* hammerCrashCount::create()
{
    auto* config = new hammerCrashCount();
    config->autorelease();
    return config;
}

} // namespace ZRP005ObjectCfg

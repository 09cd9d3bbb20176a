#include "game/core/PLoader.h"

#include <map>

namespace
{

// Made by the first registration, so it exists whatever order the units' static objects start in.
std::map<int, PLoader*>& loaderMap()
{
    static std::map<int, PLoader*>* map = new std::map<int, PLoader*>();
    return *map;
}

} // namespace

PLoader::PLoader(GameNumber gameNumber, CreateSceneSelector create, AsyncLoadSceneSelector preload)
    : m_gameNumber(gameNumber), m_create(create), m_preload(preload)
{
    loaderMap().emplace(static_cast<int>(gameNumber), this);
}

PLoader* PLoader::getLoader(GameNumber gameNumber)
{
    auto& map = loaderMap();
    auto it = map.lower_bound(static_cast<int>(gameNumber));
    if (it == map.end() || it->first != static_cast<int>(gameNumber))
        return nullptr;
    return it->second;
}

/*
 * Keeps the player's progress in the key-value store and the main map's state in memory. Hearts
 * and level are read from the store on every use, and addHeartNum stores the new sum before
 * gameLevelUp spends from it. createMainMap has to succeed before findPath can answer: it builds
 * the grid that findPath searches after turning map points into tiles. It also collects the npc
 * point names, which getEmptyIdlePoint checks against the friends' points written by fillPoint and
 * emptyPoint. destroyMainMap drops the grid and the names, so the map can be built again.
 */
#include "game/core/GameManager.h"

#include "game/core/VelliUtils.h"

#include "framework/services/VKUtils.h"
#include "game/core/ANode.h"
#include "game/core/AStar.h"
#include "game/core/CarLevelupTemplate.h"
#include "game/core/NodeGrid2.h"
#include "game/core/TiledMapHelper.h"
#include "platform/clock/Random.h"
#include "platform/log/Log.h"
#include "platform/nodes/TMXObjectGroup.h"
#include "platform/nodes/TMXTiledMap.h"
#include "platform/store/KeyValueStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace
{

GameManager* s_instance = nullptr;

constexpr int kFriendCount = 7;
// The chance in setVelliThoughtShow is drawn in steps of 1 / 10000.
constexpr int kThoughtDraws = 10000;
const char* const kThoughtKinds[] = {"cloth", "hat", "head", "item"};

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

engine::KeyValueStore& store()
{
    return engine::KeyValueStore::getInstance();
}

} // namespace

GameManager* GameManager::getInstance()
{
    if (!s_instance)
        s_instance = new GameManager();
    return s_instance;
}

void GameManager::destroy()
{
    if (!s_instance)
        return;
    GameManager* manager = s_instance;
    // Cleared before the release, so that getInstance() can no longer hand out the object being
    // destroyed.
    s_instance = nullptr;
    manager->release();
}

GameManager::GameManager()
{
    VKUtils::randomize();
}

GameManager::~GameManager()
{
    // The grid was retained by createMainMap, so it has to be released here if the map is still
    // loaded.
    destroyMainMap();
}

int GameManager::getHeartNum() const
{
    const int stored = store().getIntegerForKey("heartNum", 0);
    if (stored < 0)
    {
        logLine(__func__, "stored heartNum below 0: " + std::to_string(stored));
        return 0;
    }
    // Only the answer is capped; the stored number stays as it is.
    return std::min(stored, kMaxHeartNum);
}

void GameManager::setHeartNum(int hearts)
{
    store().setIntegerForKey("heartNum", hearts);
}

void GameManager::addHeartNum(int hearts)
{
    // The sum starts from the held value, not the raw one: a stored 1200 reads as 999, so adding 5
    // stores 1004, and a stored -3 reads as 0, so adding 5 stores 5.
    store().setIntegerForKey("heartNum", getHeartNum() + hearts);
    gameLevelUp();
}

void GameManager::addHeartNumTemp(int hearts)
{
    m_tempHeartNum = hearts;
}

void GameManager::finishGame(GameNumber game, int hearts)
{
    lastFinishedGame = game;
    m_tempHeartNum = hearts;
}

int GameManager::getGameLevel() const
{
    const int stored = store().getIntegerForKey("gameLevel", kMinGameLevel);
    if (stored < kMinGameLevel || stored > kMaxGameLevel)
    {
        logLine(__func__, "stored gameLevel out of range: " + std::to_string(stored));
        // A stored 9 reads as 5 and a stored 0 as 1, so callers can rely on the range.
        return std::clamp(stored, kMinGameLevel, kMaxGameLevel);
    }
    return stored;
}

bool GameManager::canGameLevelUp() const
{
    const int level = getGameLevel();
    if (level >= kMaxGameLevel)
        return false;
    // Rows are keyed by the level to be reached: at level 2 the need is in row "3". A missing row
    // means no level up.
    const CarLevelupTemplate* row = CarLevelupTemplate::Tem(std::to_string(level + 1));
    return row && getHeartNum() >= row->NeedHeartNum;
}

void GameManager::gameLevelUp()
{
    const int level = getGameLevel();
    if (level >= kMaxGameLevel)
        return;
    const CarLevelupTemplate* row = CarLevelupTemplate::Tem(std::to_string(level + 1));
    if (!row)
    {
        logLine(__func__, "no level row " + std::to_string(level + 1));
        return;
    }
    const int hearts = getHeartNum();
    if (hearts < row->NeedHeartNum)
        return;
    // With 50 hearts and a need of 30, the level rises by one and 20 hearts stay. Hearts that
    // would pay for a further level wait for the next call.
    store().setIntegerForKey("gameLevel", level + 1);
    store().setIntegerForKey("heartNum", hearts - row->NeedHeartNum);
}

GameNumber GameManager::getGameNumber(int buildingNumber)
{
    // The cast relies on the building numbers being equal to the enum values from kite making to
    // bonfire, so renumbering either side would open the wrong scene.
    if (buildingNumber >= GameNumberKiteMaking && buildingNumber <= GameNumberBonfire)
        return static_cast<GameNumber>(buildingNumber);
    if (buildingNumber == 31)
        return GameNumberCostume;
    return GameNumberHome;
}

int GameManager::getTentType() const
{
    return store().getIntegerForKey("tentType", 1);
}

void GameManager::setTentType(int tentType)
{
    store().setIntegerForKey("tentType", tentType);
}

int GameManager::getTentFlagType() const
{
    return store().getIntegerForKey("tentflagType", 1);
}

void GameManager::setTentFlagType(int flagType)
{
    store().setIntegerForKey("tentflagType", flagType);
}

int GameManager::getCurDecoCarId() const
{
    return store().getIntegerForKey("curDecoCarID", 1);
}

void GameManager::setVelliThoughtShow()
{
    m_isVelliThoughtShow = false;
    const int count = store().getIntegerForKey("velliThoughtFlag", 0);
    int next = count + 1;
    // Stored counts 0, 1 and 2 only move the count on. From 3 the chance is 1/2, at 4 it is 2/3,
    // at 5 it is 3/4: it keeps growing but stays below 1.
    if (count > 2)
    {
        const float draw = static_cast<float>(VKUtils::randomInt(kThoughtDraws)) / static_cast<float>(kThoughtDraws);
        const float chance = static_cast<float>(count - 2) / static_cast<float>(count - 1);
        if (draw <= chance)
        {
            m_isVelliThoughtShow = true;
            m_velliThoughtFilename.clear();
            // A shown thought starts the count over, so the next three checks show none.
            next = 0;
        }
    }
    // Written on each call, so the count carries on in the next run.
    store().setIntegerForKey("velliThoughtFlag", next);
}

std::string GameManager::getVelliThoughtFilename()
{
    const char* kind = kThoughtKinds[VKUtils::randomInt(4)];
    // Picture numbers start at 1 and are padded to two digits: "hat" with 3 gives
    // "game/p031_costume/hat/icon/hat03.png". The longest kind, "cloth", stays well inside the 96
    // bytes.
    const int number = VKUtils::randomInt(9) + 1;
    char path[96];
    std::snprintf(path, sizeof(path), "game/p031_costume/%s/icon/%s%02d.png", kind, kind, number);
    m_velliThoughtFilename = path;
    return m_velliThoughtFilename;
}

void GameManager::createMainMap(const std::string& tmxFile)
{
    // The grid doubles as the sign that a map is loaded. Asking for another file changes nothing
    // until destroyMainMap has run.
    if (walkGrid)
        return;
    TiledMapHelper* helper = TiledMapHelper::getInstance();
    if (!helper->initTmxData(tmxFile))
        return;
    engine::TMXTiledMap* map = helper->getTmxMap();
    const int cols = static_cast<int>(map->getMapSize().width);
    const int rows = static_cast<int>(map->getMapSize().height);
    walkGrid = NodeGrid2::create(cols, rows);
    // This reference keeps the grid alive between scenes; destroyMainMap gives it back.
    walkGrid->retain();
    // Roads and the river are walkable; crossing between them is the walkers' business.
    for (int x = 0; x < cols; ++x)
    {
        for (int y = 0; y < rows; ++y)
        {
            // Tiles are addressed by column and row here, the same x and y that the grid uses.
            const int road = helper->getRoadType(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
            walkGrid->setWalkable(x, y, road != TiledMapHelper::kRoadOther);
        }
    }
    // Filled only once: the entries outlive destroyMainMap, so friends still hold their points
    // when the map is built again.
    if (m_modelPoints.empty())
        for (int model = ModelNameBoy; model < kFriendCount; ++model)
            m_modelPoints[static_cast<ModelName>(model)] = std::string();
    if (const engine::TMXObjectGroup* npc = map->getObjectGroup("npc"))
    {
        for (const engine::Value& object : npc->getObjects())
        {
            const engine::ValueMap& fields = object.asValueMap();
            const auto name = fields.find("name");
            // An object without a name adds an empty string. getEmptyIdlePoint passes over it,
            // because it does not begin with "idle".
            m_npcPointNames.push_back(name == fields.end() ? std::string() : name->second.asString());
        }
    }
}

void GameManager::destroyMainMap()
{
    if (!walkGrid)
        return;
    // createMainMap appends to this list, so names left here would appear twice after the next
    // load.
    m_npcPointNames.clear();
    walkGrid->release();
    // Without the null, createMainMap would take the released grid for a loaded map, and findPath
    // would search it.
    walkGrid = nullptr;
    TiledMapHelper::destroy();
}

void GameManager::findPath(const engine::Vec2& from, const engine::Vec2& to, std::vector<engine::Vec2>& out)
{
    if (!walkGrid)
        return;
    const TiledMapHelper* helper = TiledMapHelper::getInstance();
    // The search works on whole tiles, so both points are turned into tile coordinates first and
    // the nodes found are turned back into positions below.
    const engine::Vec2 fromTile = helper->tileCoordForPosition(from);
    const engine::Vec2 toTile = helper->tileCoordForPosition(to);
    walkGrid->setStartNode(static_cast<int>(fromTile.x), static_cast<int>(fromTile.y));
    walkGrid->setEndNode(static_cast<int>(toTile.x), static_cast<int>(toTile.y));
    const std::vector<ANode*> path = AStar::create()->findPath(walkGrid, true);
    for (const ANode* node : path)
        out.push_back(
            helper->positionForTileCoord(engine::Vec2(static_cast<float>(node->x), static_cast<float>(node->y))));
    // The walk then ends on the exact point asked for and not on its tile's centre. The test
    // matters because out may be empty or hold the caller's earlier points, whose last one must
    // not be overwritten.
    if (!path.empty())
        out.back() = to;
}

void GameManager::fillPoint(ModelName model, const std::string& pointName)
{
    // Looked up with find and not with [], which would add an entry for a model that is not meant
    // to have one.
    const auto entry = m_modelPoints.find(model);
    if (entry != m_modelPoints.end())
        entry->second = pointName;
}

void GameManager::emptyPoint(ModelName model)
{
    fillPoint(model, std::string());
}

std::string GameManager::getModelCurrentPoint(ModelName model) const
{
    const auto entry = m_modelPoints.find(model);
    return entry == m_modelPoints.end() ? std::string() : entry->second;
}

ModelName GameManager::getModelByPosName(const std::string& pointName) const
{
    // An empty name means "holds nothing", never a point.
    if (pointName.empty())
        return ModelNameNone;
    // The map is sorted by model, so the first match is the lowest one when several hold the same
    // point.
    for (const auto& [model, name] : m_modelPoints)
        if (name == pointName)
            return model;
    return ModelNameNone;
}

std::string GameManager::getEmptyIdlePoint()
{
    // Shuffling first makes the first free match a random one.
    VelliUtils::randomShuffleVector(m_npcPointNames);
    for (const std::string& name : m_npcPointNames)
        if (name.rfind("idle", 0) == 0 && getModelByPosName(name) == ModelNameNone)
            return name;
    return std::string();
}

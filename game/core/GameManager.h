#pragma once

#include "game/core/GameNumber.h"
#include "game/core/ModelName.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class NodeGrid2;

// The game's state from scene to scene: stored hearts and level, the last finished game and its hearts,
// tent, flag and car, whether Velli rides in the car, first-time flags for the run, the friends' points on
// the main map, and the walk grid of the loaded tiled map with path finding over it. A singleton that lives
// for the run; main thread only.
//
// Stored settings (written at once, durable without a flush): "heartNum", "gameLevel", "tentType",
// "tentflagType", "velliThoughtFlag"; "curDecoCarID" is only read.
class GameManager : public engine::Ref
{
public:
    static constexpr int kMaxHeartNum = 999;
    static constexpr int kMinGameLevel = 1;
    static constexpr int kMaxGameLevel = 5;

    // Made on first use; the constructor seeds the random generator from the clock.
    static GameManager* getInstance();
    // Deletes the singleton with its map state; the next getInstance() makes a fresh one. For tests.
    static void destroy();

    // Stored "heartNum" (0 when absent) held into 0..999; a negative stored value is logged.
    int getHeartNum() const;
    // Stored unchanged, without the cap.
    void setHeartNum(int hearts);
    // Stores getHeartNum() + hearts, then gains at most one level.
    void addHeartNum(int hearts);
    // Sets (does not add to) the hearts of the last finished game not yet shown on the main map.
    void addHeartNumTemp(int hearts);
    int getTempHeartNum() const { return m_tempHeartNum; }
    // Called when the finish popup closes, before the switch to the main map.
    void finishGame(GameNumber game, int hearts);

    // Stored "gameLevel" (1 when absent) held into 1..5; a stored value outside is logged and left as it is.
    int getGameLevel() const;
    // When the hearts reach the next level's need: one level up and the need spent. Nothing at level 5 or
    // when the level table lacks the row (logged).
    void gameLevelUp();
    bool canGameLevelUp() const;
    // The scene a main-map building opens: 1..11 the mini-games, 31 the costume scene, anything else home.
    static GameNumber getGameNumber(int buildingNumber);

    // Stored "tentType" / "tentflagType" / "curDecoCarID", each 1 when absent.
    int getTentType() const;
    void setTentType(int tentType);
    int getTentFlagType() const;
    void setTentFlagType(int flagType);
    int getCurDecoCarId() const;
    // For the run only.
    bool isVelliInCar() const { return m_isVelliInCar; }
    void setVelliIsInCar(bool isInCar) { m_isVelliInCar = isInCar; }

    // Decides whether Velli shows a thought now: never in the first three checks since the last thought,
    // then with chance (n - 2) / (n - 1) at the n-th. Stores the count as "velliThoughtFlag".
    void setVelliThoughtShow();
    void setVelliThoughtHide() { m_isVelliThoughtShow = false; }
    bool isVelliThoughtShow() const { return m_isVelliThoughtShow; }
    // Picks, keeps and answers a new thought picture: "game/p031_costume/<kind>/icon/<kind>NN.png".
    std::string getVelliThoughtFilename();
    // Wall-clock milliseconds (VKUtils::millisecond) of the last "Velli:cloth" of a Velli idle step, shared by
    // every Velli for the run; 0 before the first.
    int64_t getIdleClothSoundTime() const { return m_idleClothSoundTime; }
    void setIdleClothSoundTime(int64_t ms) { m_idleClothSoundTime = ms; }

    // Loads the tiled map, builds walkGrid from its "ground" layer and collects the "npc" point names; nothing
    // while a grid exists. A map that does not load leaves no grid (the helper logs it), so a later call tries
    // again.
    void createMainMap(const std::string& tmxFile);
    // When a grid exists: forgets the npc point names, releases walkGrid and the map helper. The friends'
    // points stay.
    void destroyMainMap();
    // Appends the walking path between two map points over walkGrid: tile centres, the last one replaced by
    // `to` itself. Appends nothing without a grid, for a start or target outside the map, a target that is
    // not walkable or one that cannot be reached. Out is not cleared.
    void findPath(const engine::Vec2& from, const engine::Vec2& to, std::vector<engine::Vec2>& out);

    // The friends' points: an entry per friend 0..6 exists once a map was built. A friend without an entry
    // (or Velli) reads as empty and cannot be given a point.
    void fillPoint(ModelName model, const std::string& pointName);
    void emptyPoint(ModelName model);
    std::string getModelCurrentPoint(ModelName model) const;
    // The lowest friend holding the point; ModelNameNone when none, and for the empty name.
    ModelName getModelByPosName(const std::string& pointName) const;
    // Shuffles the npc point names (the new order stays) and answers the first that begins with "idle" and
    // that no friend holds; empty when there is none.
    std::string getEmptyIdlePoint();
    // In group order until getEmptyIdlePoint shuffles them.
    const std::vector<std::string>& getNpcPointNames() const { return m_npcPointNames; }

    // Scroll position of the main map's scrolling layer, kept for the next entry.
    engine::Vec2 getHallPosition() const { return m_hallPosition; }
    void setHallPosition(const engine::Vec2& position) { m_hallPosition = position; }
    // First-time flags for the run, true at start.
    bool getIsfirstInHall() const { return m_isFirstInHall; }
    void setIsfirstInHall(bool isFirst) { m_isFirstInHall = isFirst; }
    bool getIsfirstPlayBoat() const { return m_isFirstPlayBoat; }
    void setIsfirstPlayBoat(bool isFirst) { m_isFirstPlayBoat = isFirst; }
    bool getIsfirstPlayP010() const { return m_isFirstPlayP010; }
    void setIsfirstPlayP010(bool isFirst) { m_isFirstPlayP010 = isFirst; }
    bool getIsFirstPlayP002() const { return m_isFirstPlayP002; }
    void setIsFirstPlayP002(bool isFirst) { m_isFirstPlayP002 = isFirst; }

    // The game that finished last; GameNumberMainMap means none. The main map reads it and sets it back.
    GameNumber lastFinishedGame = GameNumberMainMap;
    // Handlers that took the current touch on the main map or the hide-and-seek ground; a new touch sets it
    // to 0, and each tap handler acts only while it is 0 and then raises it.
    int touchClaimCount = 0;
    // The walk grid of the loaded map, retained; null while none is loaded. Its nodes stay valid until
    // destroyMainMap, so no walker may keep one past it.
    NodeGrid2* walkGrid = nullptr;

protected:
    GameManager();
    ~GameManager() override;

private:
    engine::Vec2 m_hallPosition;
    bool m_isFirstInHall = true;
    bool m_isFirstPlayBoat = true;
    bool m_isFirstPlayP010 = true;
    bool m_isFirstPlayP002 = true;
    bool m_isVelliThoughtShow = false;
    std::string m_velliThoughtFilename;
    int64_t m_idleClothSoundTime = 0;
    int m_tempHeartNum = 0;
    bool m_isVelliInCar = false;
    std::vector<std::string> m_npcPointNames;
    std::map<ModelName, std::string> m_modelPoints;
};

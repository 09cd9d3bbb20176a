#pragma once

#include "game/core/PBase.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HallCar;
class HallVelli;
class MoveBase;
class VKLayer;
class VKLayerJson;
class VKSkeletonAnimation;
class VKSprite;
class VKTouchEvent;

namespace engine
{
class EventListenerCustom;
class EventListenerTouchOneByOne;
class Node;
class ParallaxNode;
class ProgressTimer;
} // namespace engine

// The main map: the campsite by the river that the child drags sideways, with Velli walking (or driving the
// car) wherever the child taps, the seven friends walking about, and the buildings that open the mini-games
// and the costume scene. On return from a game it flies the won hearts to the level bar and announces a new
// level. Made by its registry entry under GameNumberMainMap; kept by its engine scene; main thread only.
//
// Space: "middle", "moveLayer" and the tiled map share one space (map points, y up), so taps, walkers and
// buildings agree. The four picture layers scroll in a parallax node whose position is the scroll position.
// One touch is handled by one tap handler: a touch listener of fixed negative priority resets
// GameManager::touchClaimCount as each touch begins, before any node's handler, and claims nothing.
//
// Every named layout node is optional: an operation whose node is missing skips that node. A layout timeline
// that cannot play runs its last-frame step at once, with a log line.
class P101 : public PBase
{
public:
    static constexpr const char* kLayoutFile = "game/json/p101_main.json";
    static constexpr const char* kLevelUpFile = "game/json/levelup.json";
    static constexpr const char* kMapFile = "game/p101_main/main.tmx";
    static constexpr const char* kFirstInGameKey = "isFirstInGame";
    static constexpr const char* kFirstClickLevelKey = "isFirstClickMainLevel";
    // Action tags: the fling ease on the parallax node, the board's idle loop on the scene layout.
    static constexpr int kFlingTag = 777;
    static constexpr int kLevelBoardIdleTag = 778;
    // Runs before every scene-graph listener.
    static constexpr int kTouchClaimResetPriority = -1;
    static constexpr int kHeartZOrder = 1001;
    static constexpr int kPopupZOrder = 1001;
    static constexpr int kButterflyZOrder = 9999;
    static constexpr int kMapNodeZOrder = 999;
    // Scrolling (points, seconds, milliseconds).
    static constexpr float kEdgeInset = 100.0f;
    static constexpr float kScrollEaseSeconds = 0.5f;
    static constexpr int64_t kFlingMaxMs = 300;
    static constexpr float kFlingMinOffset = 100.0f;
    static constexpr float kFlingFactorMs = 200.0f;
    static constexpr float kFollowEdge = 400.0f;
    static constexpr float kFollowMaxStep = 5.0f;
    static constexpr float kIntroPanSeconds = 5.0f;
    static constexpr float kWorldHeight = 768.0f;
    // Buildings and the car.
    static constexpr int kTentGame = 5;
    static constexpr int kTentDataOffset = 10;
    static constexpr int kCostumeBuilding = 31;
    static constexpr float kButterflySpeed = 200.0f;
    static constexpr float kButterflyScale = 0.25f;

    // The registry's create function: the data becomes the scene's user data (not used). Autoreleased; null
    // when the scene base cannot be initialised.
    static engine::Node* createSceneNode(void* data);
    // Queues the layout, the friends' side skeletons and Velli's skeleton on the background preloaders.
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return GameNumberMainMap; }
    void initSceneJson(const char* file) override;
    // The scene base's, then the whole map (false, with nothing built, when the base fails).
    bool init() override;
    void onEnter() override;
    // The scene base's handling, then the sounds, the intro pan (first visit) or the return to view and the
    // hearts of the last game, the map's loop, the fish and the butterflies.
    void onEnterTransitionDidFinish() override;

    // --- Touch on the map (nodes and records borrowed for the call).
    // Stops the map's scrolling and the camera follow and closes the level board; always true.
    bool onScreenTouchAble(engine::Node* node, VKTouchEvent* event);
    // Moves the map by the finger's world change, held in its limits; always false (the layout stays).
    bool onScreenWillMoveTo(engine::Node* node, VKTouchEvent* event);
    // A drag released: back inside an edge, a fling, or the walker back into view. Nothing after a click.
    void onScreenTouchEnd(engine::Node* node, VKTouchEvent* event);
    // A tap on the ground, when no other handler claimed the touch: the walker goes there.
    void onScreenClick(engine::Node* node, VKTouchEvent* event);
    // A previous ring fades out; the new one loops at point (move layer space).
    void showClickTip(const engine::Vec2& point);
    // The ring fades out and the selected building returns to idle; both forgotten.
    void cancelClickEffect();
    // Scrolls at most 5 points a frame while the walker heads for a near screen edge.
    void updateBg(float dt);

    // --- Buildings and the car.
    void onBuildingClick(engine::Node* building, VKTouchEvent* event);
    void onBoardClick(engine::Node* board, VKTouchEvent* event);
    void onStopCarClick(engine::Node* car, VKTouchEvent* event);
    void onOffcarBtnClick(engine::Node* button, VKTouchEvent* event);
    void playBuildingIdle(engine::Node* building);
    void getOnCar(bool effects);
    void getOffCar();
    // A butterfly flies one of the map's paths; none when no path has two points.
    void playButterFlyAni();
    // Flies node along points (shifted to start on it) at speed points per second, facing each leg, then
    // removes it. Nothing for fewer than two points.
    void playButterFlyMoveAni(engine::Node* node, std::vector<engine::Vec2> points, float speed);
    void playFishAni();
    // The fifteen body pictures of set s (2 when a is 4 or 5, else 3) and the two wings of (b, a).
    static std::vector<std::string> butterflyPictures(int a, int b);

    // --- Hearts and level.
    // With a finished game to show: the hearts fly from Velli, the game's particle plays 1 s later, and the
    // game is forgotten.
    void checkFinishGame();
    // Stores count hearts at once, then flies them from the node after delay seconds. Nothing for a null node.
    void playHeartFlyAni(engine::Node* from, int count, float delay);
    void setLevelValue();
    void addLevelValue();
    void onLevelBoardClick(engine::Node* node, VKTouchEvent* event);
    void showLevelUpPop();
    // The table text with the number in place of its first "%d" and "%%" as "%"; every other character as it
    // stands, so a text is never used as a format.
    static std::string fillNumber(const std::string& text, int number);

    // --- State, for tests and the walkers.
    engine::ParallaxNode* getParallaxNode() const { return m_parallax; }
    VKLayer* getMoveLayer() const { return m_moveLayer; }
    HallVelli* getVelli() const { return m_velli; }
    HallCar* getCar() const { return m_car; }
    engine::Node* getSelectedBuilding() const { return m_selectedBuilding.get(); }
    VKSkeletonAnimation* getClickTip() const { return m_clickTip.get(); }
    float getMinX() const;
    float getMaxX() const;
    float getMinY() const;
    float getWorldWidth() const { return m_worldWidth; }
    bool isVelliInCar() const { return m_isVelliInCar; }
    bool isLevelBoardShown() const { return m_isLevelBoardShown; }
    int getShownLevel() const { return m_shownLevel; }
    engine::ProgressTimer* getProgressTimer() const { return m_progress; }
    float getButterflyPause() const { return m_butterflyPause; }
    VKLayerJson* getLevelUpPopup() const { return m_levelUpPopup.get(); }
    bool isFollowingWalker() const;

protected:
    P101() = default;
    // Saves Velli's place and the scroll position, removes the listeners and releases the map.
    ~P101() override;

private:
    // One debug line under the scene's tag.
    static void logLine(const char* function, const std::string& text);
    void initParallaxNode();
    void changeToParallaxLayer(engine::Node* layer, const engine::Vec2& ratio);
    void initBuilding();
    void initUI();
    void initLevelBar();
    void initVelli();
    void initModels();
    void addListeners();
    void setSceneControlsEnabled(bool enabled);
    engine::Node* layoutNode(const std::string& name) const;
    MoveBase* walker() const;
    // findPathToCenter of the walker at the current scroll position.
    void recentre();
    void setParallaxPosition(const engine::Vec2& position);
    engine::Vec2 clampScroll(const engine::Vec2& position) const;
    void easeParallaxTo(const engine::Vec2& target, int tag);
    void scheduleFollow();
    void unscheduleFollow();
    void walkToCar();
    void popOffcarButton(const char* picture);
    void popCar();
    void arriveAtBuilding(int gameNo, int itemNo);
    void startButterflies();
    void closeLevelBoard();
    void onLevelUpNext();
    void onLevelUpOk();
    void onLevelUpCancel();
    void closeLevelUpBoard(bool toWorkshop);
    void onCarInLand(bool isOnLand);
    static float needHearts(int level);

    engine::ParallaxNode* m_parallax = nullptr;
    VKLayer* m_moveLayer = nullptr;
    HallVelli* m_velli = nullptr;
    HallCar* m_car = nullptr;
    engine::WeakPtr<engine::Node> m_selectedBuilding;
    engine::WeakPtr<VKSkeletonAnimation> m_clickTip;
    engine::EventListenerCustom* m_carInLandListener = nullptr;
    engine::EventListenerCustom* m_velliStopListener = nullptr;
    engine::EventListenerTouchOneByOne* m_touchClaimListener = nullptr;
    float m_worldWidth = 0.0f;
    bool m_isVelliInCar = false;
    int64_t m_tapTimeMs = 0;
    int m_nameSoundId = -1;
    float m_butterflyPause = 0.0f;

    bool m_isLevelBoardShown = false;
    int m_shownLevel = 1;
    int m_shownHearts = 0;
    engine::ProgressTimer* m_progress = nullptr;
    VKSprite* m_levelNum = nullptr;
    engine::WeakPtr<VKLayerJson> m_levelUpPopup;
    engine::WeakPtr<engine::Node> m_levelUpParticle;
};

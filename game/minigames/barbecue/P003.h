#pragma once

#include "game/core/PBase.h"
#include "game/minigames/barbecue/P003Config.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <functional>
#include <string>
#include <vector>

class P003Grid;
class P003Shape;
class ParticleSystemQuadEx;
class QdHintNode;
class VKSkeletonAnimation;
class VKSprite;
class VKTouchEvent;

namespace engine
{
class Node;
}

// The barbecue: three friends walk up to a grill and each wishes one big or middle food and two small ones.
// The child drags copies of six raw foods onto the grill, turns them, seasons them with two shakers and a
// brush when they ask, serves the done foods on the visitors' plates and throws burnt or unwanted ones away.
// When the last visitor has walked off the game ends with 1 to 3 hearts by the time taken. Made by its
// registry entry under GameNumberBarbecue; kept by its engine scene; main thread only.
//
// Layout "game/json/p003_bbq.json". The event and food tables are read once at set-up; a missing row, a bad
// grid or too few foods leave the scene unplayable (logged): layout and back button only, no grid, foods,
// visitors or intro. Positions named "design" are in the layout root's space.
class P003 : public PBase
{
public:
    static constexpr const char* kLayoutFile = "game/json/p003_bbq.json";
    static constexpr int kHintZOrder = 1000;
    static constexpr int kGridZOrder = 140;
    static constexpr int kFoodZOrder = 140;
    static constexpr int kHeldZOrder = 190;
    static constexpr int kBubbleZOrder = 150;
    static constexpr int kArrowZOrder = 160;
    static constexpr int kVisitorBaseZOrder = 139;
    // The trash lid's tag: its state, and the tag of the rotation that leads there.
    static constexpr int kLidOpen = 1001;
    static constexpr int kLidClosed = 1002;
    static constexpr float kWalkSpeed = 200.0f;
    static constexpr float kLeaveSpeed = 300.0f;
    static constexpr float kThreeHeartsSeconds = 150.0f;
    static constexpr float kTwoHeartsSeconds = 200.0f;
    static constexpr float kTrashZoneLeft = 100.0f;
    static constexpr float kMoveBackDistance = 100.0f;
    static constexpr int kTrackIdle = 0;
    static constexpr int kTrackWalk = 1;
    static constexpr int kTrackLeave = 2;
    static constexpr int kTrackCheer = 10;

    struct FoodConfig
    {
        int type = 0;
        int id = 0;
        VKSprite* sprite = nullptr;
    };
    struct NpcConfig
    {
        VKSkeletonAnimation* skeleton = nullptr;
        VKSprite* bubble = nullptr;
        VKSprite* plate = nullptr;
        VKSprite* arrow = nullptr;
        std::vector<FoodConfig> wishes;
        bool hasLeft = false;
    };

    // The registry's create function: the scene with data as its user data, autoreleased, returned whatever
    // its set-up answered.
    static engine::Node* createSceneNode(void* data);
    // Queues the layout on the background preloader.
    static void asyncLoadSceneResource();
    // 3 up to 150 s, 2 up to 200 s, else 1.
    static int heartsForTime(float totalSeconds);

    GameNumber getGameNumber() const override { return GameNumberBarbecue; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    // Every source food stops following its plate and is enabled.
    void startGame() override;
    // The base's back, then "p003back" with "food_%02d" of the served count.
    void onBackClick() override;

    // --- Steps and finish.
    void loadStep(int step);
    void setGameStep(int step) { m_gameStep = step; }
    int getGameStep() const { return m_gameStep; }
    void onFinishedGame();
    void gameTips();

    // --- Grid and hints.
    // The design position where a dropped food lands so that its cells fill grid cells.
    engine::Vec2 getToCellPoint(P003Shape* shape) const;
    void updateHintCell();
    void stopTorrefyFoodTips();

    // --- Seasoning tools.
    void updateSeasoningInfo(float dt);
    void seasoningAction(engine::Node* tool, int recipe, VKTouchEvent* event, const engine::Vec2& offset, int z,
        const std::function<void()>& callback);
    void seasoningAni(engine::Node* tool, int kind, float dt, const std::function<void()>& callback);
    void playSeasoningParticle(int id);
    void stopSeasoningParticle(const std::string& name, bool keepVisible);

    // --- Food handling.
    // Recipes: 1 pick up, 2 place, 3 return at once, 4 return, 5 turn, 6 to a plate. The food's actions stop
    // first; target and scale are used by 1, 2 and 6 (1 takes the touch instead of target).
    void playAction(engine::Node* food, int recipe, VKTouchEvent* event, const engine::Vec2& target, float scale,
        int z, const std::function<void()>& first, const std::function<void()>& second);
    void playTrashAni(const std::string& text);
    void playLoseAni(engine::Node* food);
    void showBubble(engine::Node* bubble, bool show);
    bool isEatInAllModel(int type, int id) const;
    bool isEatInCurrentModel(engine::Node* plate, int type, int id) const;
    // The plate of the first visitor whose grown plate rectangle or bubble meets the food; null when none.
    VKSprite* findPlateByFood(engine::Node* food) const;
    // rectMode: 2 when the content rectangles meet in world, else 1; otherwise 2 when a's rectangle holds b.
    static int impactTest(engine::Node* a, engine::Node* b, bool rectMode);
    void playBackSound(engine::Node* node);

    bool onTouchFoodBegan(engine::Node* food, VKTouchEvent* event);
    bool onTouchFoodMoved(engine::Node* food, VKTouchEvent* event);
    void onTouchFoodEnded(engine::Node* food, VKTouchEvent* event);
    bool onTouchSeasoningBegan(engine::Node* tool, VKTouchEvent* event);
    bool onTouchSeasoningMoved(engine::Node* tool, VKTouchEvent* event);
    void onTouchSeasoningEnded(engine::Node* tool, VKTouchEvent* event);
    void onAniComplateCallback(int trackIndex, int loopCount, VKSkeletonAnimation* skeleton);

    // --- State, for tests and the scripted play (borrowed).
    bool isPlayable() const { return m_isPlayable; }
    P003Grid* getGrid() const { return m_grid; }
    QdHintNode* getHintNode() const { return m_hintNode; }
    const std::vector<FoodConfig>& getFoods() const { return m_foods; }
    const std::vector<NpcConfig>& getVisitors() const { return m_visitors; }
    const P003Config& getConfig() const { return m_config; }
    float getTotalTime() const { return m_totalTime; }
    void setTotalTime(float seconds) { m_totalTime = seconds; }
    int getServedCount() const { return m_servedCount; }
    int getSeasoningCount() const { return m_seasoningCount; }
    bool isScreenshotPending() const { return m_isScreenshotPending; }
    engine::Node* getHeldFood() const { return m_heldFood.get(); }
    engine::Node* getCurrentTool() const { return m_currentTool.get(); }
    ParticleSystemQuadEx* getSeasoningParticle(int id) const;
    // Layout nodes by name; null when missing.
    engine::Node* getLayoutNode(const std::string& name) const;

protected:
    P003() = default;

private:
    void initQdData();
    bool initGrid();
    bool initFood();
    void initNPC();
    void initWishes();
    void initSeasoningParticle();
    void initData();
    void initEvent();
    // The three touch callbacks of a food or tool, bound to this scene weakly.
    void wireTouches(engine::Node* node, bool (P003::*began)(engine::Node*, VKTouchEvent*),
        bool (P003::*moved)(engine::Node*, VKTouchEvent*), void (P003::*ended)(engine::Node*, VKTouchEvent*));
    void playIntroSchedule();
    void onIntroEnd();
    void onVisitorLeft(VKSkeletonAnimation* skeleton);
    // The place recipe to the snap point; at its end the food covers the cells under it and cooks.
    void placeOnCells(engine::Node* food, P003Shape* shape);
    void serveFood(engine::Node* food, P003Shape* shape, VKSprite* plate);
    void applyCellZ(engine::Node* food, P003Shape* shape);
    void disableTools();
    void disableEverything();
    void releaseToolFood(P003Shape* food);
    bool tryStartSeasoning(engine::Node* tool, P003Shape* food, float dt);
    engine::Vec2 toDesign(const engine::Vec2& world) const;
    NpcConfig* visitorOfPlate(engine::Node* plate);
    NpcConfig* visitorOfSkeleton(VKSkeletonAnimation* skeleton);
    std::vector<engine::Node*> tools() const;
    static P003Shape* shapeOf(engine::Node* food);

    P003Config m_config;
    bool m_isPlayable = false;
    // Children of the layout (watched through the scene's lifetime by the layout).
    QdHintNode* m_hintNode = nullptr;
    int m_gameStep = 0;
    P003Grid* m_grid = nullptr;
    engine::WeakPtr<engine::Node> m_currentTool;
    engine::WeakPtr<P003Shape> m_toolFood;
    engine::WeakPtr<engine::Node> m_heldFood;
    std::vector<engine::WeakPtr<engine::Node>> m_hintList;
    ParticleSystemQuadEx* m_seasoningParticles[2] = {nullptr, nullptr};
    ParticleSystemQuadEx* m_sceneSmoke = nullptr;
    bool m_isScreenshotPending = true;
    int m_seasoningCount = 0;
    std::vector<FoodConfig> m_foods;
    std::vector<NpcConfig> m_visitors;
    float m_totalTime = 0.0f;
    bool m_isWalkSoundShared = true;
    int m_servedCount = 0;
};

#pragma once

#include "game/core/PBase.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <box2d/b2_world_callbacks.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class P002Fish;
class ParticleSystemQuadEx;
class QdHintNode;
class VKActionTimeline;
class VKSkeletonAnimation;
class VKSprite;
class VKTouchEvent;
class Velli;
class b2Body;
class b2World;

namespace engine
{
class FiniteTimeAction;
class Label;
class Node;
class ProgressTimer;
struct Event;
} // namespace engine

// The fishing game, GameNumberFishing: Velli in a bobbing boat first decorates the boat, rod, bait and bucket
// from two sliding boards, then fishes for 90 seconds. A swipe to the right casts the bait, fish of ten kinds
// swim across a Box2D river and come to bite, holding the finger reels in, a tension bar snaps the line when it
// fills, and a fish brought to the rod tip jumps into the bucket. The number of fish landed gives one to three
// hearts. The first visit since the app started runs a voiced tutorial through the first catch before the
// timer starts. Made by its registry entry; kept by its engine scene; main thread only.
//
// The world lives in the space of the layout's "main" layer at 32 points per metre; "main" is the camera.
// The world is deleted in the destructor, before the child nodes go: nothing here touches a body on
// destruction, and every destroyed body's pointer is cleared at once. Missing layout nodes skip what uses them.
class P002 : public PBase, public b2ContactListener
{
public:
    enum GameStep : int
    {
        GameStepBuilt = 0,
        GameStepDecorate = 1,
        GameStepLeaveBoards = 2,
        GameStepLineOut = 3,
        GameStepReady = 4,
        GameStepCheer = 6,
        GameStepCastEnded = 7,
    };
    enum FishingStatus : int
    {
        FishingStatusNone = 0,
        FishingStatusReady = 1,
        FishingStatusCast = 2,
        FishingStatusWaiting = 3,
        FishingStatusHooked = 4,
        FishingStatusUnused = 5,
        FishingStatusOver = 6,
    };

    static constexpr const char* kLayoutFile = "game/json/p002_fishing.json";
    static constexpr const char* kPhysicsFile = "game/p002_fishing/physics_file.plist";
    static constexpr const char* kFishShapeFile = "game/p002_fishing/fish/FishShape.plist";
    static constexpr float kPixelsPerMetre = 32.0f;
    static constexpr float kPlaySeconds = 90.0f;
    static constexpr float kSnapshotSeconds = 30.0f;
    // The bait's water line in the model layer's space.
    static constexpr float kBaitWaterLineY = 468.0f;
    static constexpr float kSplashY = 458.0f;
    static constexpr float kSwipeLimitSeconds = 2.0f;
    static constexpr float kLandingDistance = 1.0f;
    static constexpr int kZoomActionTag = 15632;
    static constexpr int kHintZOrder = 1000;
    static constexpr int kBoard01ZOrder = 150;
    static constexpr int kBoard02ZOrder = 140;
    static constexpr int kFishZOrder = 140;
    static constexpr int kBarZOrder = 1000;
    static constexpr int kCircleZOrder = 9998;
    static constexpr int kSplashZOrder = 9999;

    // The registry's create function: the data becomes the scene's user data. Autoreleased; null only when
    // the node cannot be allocated.
    static engine::Node* createSceneNode(void* data);
    // Queues the scene layout on the background preloader.
    static void asyncLoadSceneResource();

    P002(const P002&) = delete;
    P002& operator=(const P002&) = delete;

    GameNumber getGameNumber() const override { return GameNumberFishing; }
    bool init() override;
    // The base's handling, then the intro (step 1) and "P002:vo_01".
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;

    // --- Scene base hooks.
    void onNextButtonClick(engine::Node* node, VKTouchEvent* event) override;
    void onBackClick() override;
    void onCountDownActionFinish() override;
    void onScreenSnapShotBefore() override;
    void onScreenSnapShotAfter() override;

    // --- Steps, camera and finish.
    virtual void onFinishedGame();
    virtual void gotoNextScene(GameNumber) {}
    virtual void initQdData();
    virtual void initData();
    virtual void initPhysical();
    virtual void initEvent();
    virtual void initKeyBoard() {}
    virtual void loadStep(int step);
    virtual void setGameStep(int step) { m_gameStep = step; }
    // Moves and scales the layout in 0.8 s after delay (tag 15632): type 1 zooms on the boat, 2 back to the
    // saved state, any other to (0, 0) at scale 1. Answers delay + 0.8.
    virtual float pullScene(int type, float delay);
    virtual void showUI();
    virtual void playBoatAni();
    virtual void runScreen();
    virtual void gameTips();

    // --- Decoration boards.
    // state 1 the normal picture ("A.png"), 2 the highlighted one ("B.png"): the first occurrence of the other
    // ending is replaced and the picture reloaded.
    virtual void loadSelectedTexture(engine::Node* node, int state);
    virtual void loadFaceFirstMenuTexture(engine::Node* item);
    virtual void setPreTouchFaceFirstMenuItem(engine::Node* item);
    virtual void showSecondMenu(engine::Node* item);
    // Slides board02 back behind board01 at 700 points per second, loads the item's options, then calls then.
    virtual void hideSecondMenu(engine::Node* item, const std::function<void()>& then);
    // The same without loading options or sounds; board02 removes itself afterwards. Answers the slide's
    // seconds.
    virtual float hideSecondMenu(const std::function<void()>& then);
    virtual void loadSecondMenuItem(engine::Node* item);
    virtual void hideCorrect(engine::Node*) {}
    virtual void showCorrect(engine::Node*) {}
    // The part and option number come from the option's picture file name.
    virtual void loadModelData(engine::Node* option);
    // Touch-able callbacks of board01's items and board02's options; both act and answer false.
    virtual bool onClickItem(engine::Node* item, VKTouchEvent* event);
    virtual bool onClickIcon(engine::Node* option, VKTouchEvent* event);

    // --- Line, cast and landing.
    virtual void setFishingStatus(int status) { m_fishingStatus = status; }
    virtual void bindBox2dSprite(float dt);
    virtual void bindBaitToRod();
    virtual void initLine();
    virtual void updateLine();
    virtual void initBaitPhysical();
    virtual void throwBait();
    virtual void updateBaitPhysicalData();
    virtual void catchFish();
    virtual void fishing();
    virtual void throwFish();
    virtual void addFishNum();
    virtual void showProgress();
    virtual void hideProgress();
    virtual void cutLine();
    virtual void playStruggleAni(float scale);
    virtual void stopStruggleAni();
    virtual void resetFishing();
    virtual void addScrollTime(float dt);
    // The layout root's touch callbacks. onTouchBegan always accepts; onTouchMoved always answers false, so
    // the layout never drags.
    virtual bool onTouchBegan(engine::Node* node, VKTouchEvent* event);
    virtual bool onTouchMoved(engine::Node* node, VKTouchEvent* event);
    virtual void onTouchEnded(engine::Node* node, VKTouchEvent* event);
    virtual void onAniComplateCallback(int, int) {}
    virtual void onAniEventCallback(int track, const engine::Event& event);
    void PreSolve(b2Contact*, const b2Manifold*) override {}

    // --- Fish population.
    virtual void addFish(float dt);
    // At most one fish beyond the band leaves per call.
    virtual void removeFish();
    virtual void attractFish(float dt, int chance);
    virtual void eatBait(float dt);

    // --- State, for the driver and tests.
    int getGameStep() const { return m_gameStep; }
    int getFishingStatus() const { return m_fishingStatus; }
    int getFishCount() const { return m_fishCount; }
    int getCutCount() const { return m_cutCount; }
    float getElapsed() const { return m_elapsed; }
    bool isRunning() const { return m_isRunning; }
    bool isTouching() const { return m_isTouching; }
    float getSwipeTime() const { return m_swipeTime; }
    bool isTutorialReeled() const { return m_isTutorialReeled; }
    // The tension bar's percentage; 0 before the bar is made.
    float getTension() const;
    b2World* getWorld() const { return m_world.get(); }
    b2Body* getBaitBody() const { return m_baitBody; }
    b2Body* getRodTipBody() const { return m_rodTipBody; }
    P002Fish* getTargetFish() const;
    const std::vector<P002Fish*>& getFishList() const { return m_fishList; }
    const std::vector<P002Fish*>& getCandidates() const { return m_candidates; }
    int getSelection(const std::string& part) const;
    bool isItemChanged() const { return m_isItemChanged; }
    engine::Node* getOpenPart() const { return m_openPart; }
    const engine::Vec2& getCameraOffset() const { return m_cameraOffset; }
    // Named nodes: the layout's first node of the name, or for the model's parts and " lint" the child of
    // that name of its parent (board01's items share the parts' names).
    engine::Node* getModelPart(const std::string& name) const;
    engine::Node* getBoard01() const { return m_board01; }
    engine::Node* getBoard02() const { return m_board02.get(); }
    engine::Node* getMainLayer() const { return m_main; }
    VKSkeletonAnimation* getSplash() const { return m_splash; }
    engine::Node* getStruggleCircle() const;
    VKSprite* getLineSprite() const { return m_lineSprite.get(); }
    Velli* getVelli() const { return m_velli; }
    QdHintNode* getHintNode() const { return m_hintNode; }

protected:
    P002();
    ~P002() override;

private:
    engine::Node* layoutNode(const std::string& name) const;
    engine::Node* hintStep(int number) const;
    void setLayoutEnabled(bool enabled);
    void setBoardItemsEnabled(engine::Node* board, bool enabled);
    // Slides board02 back behind board01 at 700 points per second, then runs then (may be null) and, when
    // leaving, removes the board. Answers the slide's seconds; without the board, then runs on the scene.
    float parkBoard02(engine::FiniteTimeAction* then, bool isLeaving);
    // The scene's visible-area offset that the Parts call ox.
    float designOriginX() const;
    bool isWide() const;
    engine::Vec2 worldToMain(const engine::Vec2& world) const;
    engine::Vec2 lintWorld() const;
    void startCast();
    // The target gives up its bite: swims on, not eaten, passes the other fish, the target cleared.
    void releaseTarget();
    void destroyBaitBody();
    void destroyFishBody(P002Fish* fish);
    // Removes the fish from the list and the candidates, and drops the list's hold on it.
    void forgetFish(P002Fish* fish);
    void stepLineOut(float dt);
    void updateTimer(float dt);
    void playSplashAt(float mainX);
    void showHint(int number, bool visible);
    void resumeHintTimeline();

    std::unique_ptr<b2World> m_world;
    b2Body* m_rodTipBody = nullptr;
    b2Body* m_baitBody = nullptr;
    engine::Vec2 m_touchStart;
    engine::Vec2 m_touchPoint;
    float m_swipeTime = -1.0f;
    int m_fishingStatus = FishingStatusNone;
    bool m_isTouching = false;
    bool m_isBaitAboveWater = true;
    engine::WeakPtr<P002Fish> m_targetFish;
    std::vector<P002Fish*> m_candidates;
    // Retained while listed.
    std::vector<P002Fish*> m_fishList;
    int m_fishCount = 0;
    int m_cutCount = 0;
    engine::WeakPtr<VKSprite> m_lineSprite;
    VKSprite* m_barSprite = nullptr;
    engine::ProgressTimer* m_progress = nullptr;
    VKSprite* m_struggleCircle = nullptr;
    ParticleSystemQuadEx* m_struggleParticle = nullptr;
    VKSkeletonAnimation* m_splash = nullptr;

    std::map<std::string, int> m_selection;
    engine::Node* m_openPart = nullptr;
    bool m_isItemChanged = false;

    float m_elapsed = 0.0f;
    int m_gameStep = GameStepBuilt;
    bool m_isRunning = false;
    bool m_isSnapshotPending = true;
    bool m_isTutorialReeled = false;
    bool m_isCountdownPending = true;
    bool m_isTimeUp = false;
    // The whole seconds "timetxt" shows.
    int m_shownSeconds = static_cast<int>(kPlaySeconds);
    QdHintNode* m_hintNode = nullptr;
    engine::WeakPtr<VKActionTimeline> m_hintTimeline;
    engine::Vec2 m_cameraOffset;
    engine::Vec2 m_bandOrigin;
    float m_cameraLowerX = 0.0f;
    float m_cameraUpperX = 0.0f;
    Velli* m_velli = nullptr;

    // Layout nodes, kept by the layout or, for the boards, by the scene.
    engine::Node* m_main = nullptr;
    engine::Node* m_model = nullptr;
    engine::Node* m_fishLayer = nullptr;
    engine::Node* m_bubble = nullptr;
    engine::Node* m_board01 = nullptr;
    engine::WeakPtr<engine::Node> m_board02;
    engine::Node* m_time = nullptr;
    engine::Node* m_fishIcon = nullptr;
    engine::Label* m_timeText = nullptr;
    engine::Label* m_fishText = nullptr;
};

#pragma once

#include "game/core/PBase.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class QdHintNode;
class VKSkeletonAnimation;
class VKSprite;
class VKTouchEvent;

namespace engine
{
class Node;
class RenderTexture;
class Touch;
} // namespace engine

// The picnic: the child lays a cloth, four plates, four cups, two juice bottles and four food plates from a
// board that comes up from the bottom edge, then four visitors (Velli and three friends) walk in, wish three
// foods and one juice each, and are fed by dragging. Ends with three hearts once all are fed. Made by its
// registry entry under GameNumberPicnic; kept by its engine scene; main thread only.
//
// Layout "game/json/p004_picnic.json". Layout nodes are borrowed from the layout, which lives as long as the
// scene. Missing nodes are skipped; the game then may not be finishable, but nothing crashes. Points named
// "root" are in the layout root's space, "world" in the scene's.
class P004 : public PBase
{
public:
    static constexpr const char* kLayoutFile = "game/json/p004_picnic.json";
    static constexpr int kHintZOrder = 1000;
    static constexpr int kCopyZOrder = 150;
    static constexpr int kBubbleZOrder = 150;
    static constexpr int kContainerZOrder = 10;
    static constexpr int kVisitorBaseZOrder = 139;
    static constexpr int kButterflyZOrder = 140;
    static constexpr int kParticleZOrder = 9999;
    static constexpr int kBoardPictureCount = 27;
    static constexpr int kTrackIdle = 1;
    static constexpr int kTrackEat = 4;
    static constexpr int kTrackWalk = 5;
    static constexpr int kTrackAngry = 6;
    static constexpr int kTrackCheer = 10;
    static constexpr int kTrackDrink = 99;
    static constexpr int kStepEating = 8;
    static constexpr float kButterflyInterval = 10.0f;
    static constexpr float kFinishDelay = 2.0f;
    static constexpr float kPanDistance = 200.0f;
    static constexpr float kScrollDistance = 200.0f;
    static constexpr float kMoveBackDistance = 100.0f;

    using Callback = std::function<void()>;

    // One visitor. Callbacks keep the seat and look the record up again.
    struct Config
    {
        int seat = 0;
        engine::Node* model = nullptr;
        engine::Node* impact = nullptr;
        VKSprite* bubble = nullptr;
        engine::Node* plate = nullptr;
        engine::Node* cup = nullptr;
        std::string wish;
        bool eating = false;
        bool finished = false;
        bool wishShown = false;
        // Velli's skeleton member for "velli", else the model itself; null when none.
        VKSkeletonAnimation* getSkeleton() const;
    };

    // The registry's create function: the scene with data as its user data, autoreleased.
    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return GameNumberPicnic; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onBackClick() override;
    void onScreenSnapShotBefore() override;

    // --- Steps.
    void loadStep(int step);
    void setGameStep(int step) { m_gameStep = step; }
    int getGameStep() const { return m_gameStep; }
    void setGameStepToNext();
    void showUI(bool show, const Callback& start, const Callback& end);
    void loadUI(int step);
    void onFinishedGame();
    std::string findContentKey() const;

    // --- Laying.
    // Modes: 1 lift, 2 return, 3 fly and remove, 4 reset at once, 5 fade in, 6 serve, 7 tilt, 8 put back.
    void playAction(engine::Node* node, int mode, const engine::Vec2& point, float scale, const Callback& first,
        const Callback& second);
    void cloneShowNode(engine::Node* item, engine::Node* parent);
    void removeShowNode(engine::Node* item);
    // 1 when the world rectangles meet (mode 1); 2 when b's world point is in a (mode 2), or a's in b (mode 3).
    static int impactTest(engine::Node* a, engine::Node* b, int mode);
    engine::Node* findImpactNode(const std::string& key, engine::Node* item) const;
    // A target counts only once shown, so a step ends at its last landing.
    bool isFinishedPut() const;
    void replaceDesktop(int step, engine::Node* copy, engine::Node* target);
    void showShadow(int step, const std::string& picture);
    void playShadowAni(int mode);
    void hideShadow();
    void changeIconShadow(engine::Node* item, bool show);
    void playBackSound(engine::Node* item);
    void gameTips();

    // --- Board.
    void scroll(int direction, const Callback& end);
    void rollback();
    bool isScrolling() const { return m_pendingPages > 0 || m_isJumpPending; }

    // --- Visitors and wishes.
    void initNpc();
    void buildIdeaFoodList();
    void showBubble(int mode, VKSprite* bubble, const Callback& callback);
    void replaceIdea(VKSprite* bubble);
    void resetBubble();
    void markEatStatus(int seat);

    // --- Feeding.
    void onComplateModelAni(int track, int loopCount, VKSkeletonAnimation* skeleton);
    void onEatAniCallback(VKSkeletonAnimation* skeleton);
    static engine::Vec2 buildEatPos(int pattern, int bitesLeft, const engine::Size& size);
    void eatFood(const engine::Vec2& point, engine::RenderTexture* texture);
    static engine::Vec2 buildPutWaterPos(int bottle, engine::Node* cup);
    static int findFoodTypeByName(engine::Node* item);
    static int findFoodID(engine::Node* item);
    void hideBottleShadow(engine::Node* item);
    void showBottleShadow(engine::Node* item);

    // --- Butterflies.
    void playButterFlyAni();
    // Answers the flight's duration, or 0 when the node does not fly (fewer than two points).
    static float playButterFlyMoveAni(engine::Node* node, const std::vector<engine::Vec2>& points, float speed);

    // --- Touch callbacks.
    bool onTouchBegan(engine::Node* item, VKTouchEvent* event);
    bool onTouchMoved(engine::Node* item, VKTouchEvent* event);
    void onTouchEnded(engine::Node* item, VKTouchEvent* event);
    bool onTouchEatFoodBegan(engine::Node* item, VKTouchEvent* event);
    void onTouchEatFoddEnded(engine::Node* item, VKTouchEvent* event);
    bool onTouchScrollMoved(engine::Node* layer, VKTouchEvent* event);
    void onTouchScrollEnded(engine::Node* layer, VKTouchEvent* event);
    bool onTouchArrowBegan(engine::Node* arrow, VKTouchEvent* event);

    // --- State, for tests (borrowed).
    engine::Node* getLayoutNode(const std::string& name) const;
    engine::Node* getBoard(int page) const;
    QdHintNode* getHintNode() const { return m_hintNode; }
    const std::vector<Config>& getVisitors() const { return m_visitors; }
    Config* findVisitor(int seat);
    const std::map<std::string, std::vector<std::string>>& getWishLists() const { return m_wishLists; }
    std::vector<std::string>& wishListOf(int seat) { return m_wishLists[std::to_string(seat)]; }
    engine::Node* getHeldItem() const { return m_heldItem.get(); }
    engine::Touch* getHeldTouch() const { return m_heldTouch; }
    const std::vector<int>& getBoardFoods() const { return m_boardFoods; }
    const std::vector<engine::Vec2>& getCarouselPlaces() const { return m_places; }
    int getFinishCalls() const { return m_finishCalls; }
    // Every food picture of the food plates, in order.
    std::vector<engine::Node*> foodPictures() const;
    // The visible bottles under "bottle".
    std::vector<engine::Node*> shownBottles() const;
    // The item code of a food picture or bottle: "1NN" or "20N"; empty when it cannot be read.
    static std::string itemCode(engine::Node* item);
    // A world point in the layout root's space.
    engine::Vec2 toRoot(const engine::Vec2& world) const;

protected:
    P004() = default;

private:
    void initQdData();
    void initData();
    void initEvent();
    void wireItem(engine::Node* item, int kind);
    void onPlaced(engine::Node* item, engine::Node* target, engine::Node* copy, int step);
    void endStep();
    void goBackEatItem(engine::Node* item, bool withSound);
    void takeItem(Config& receiver, engine::Node* item);
    void onFoodLanded(int seat, engine::Node* item);
    void onJuicePoured(int seat, engine::Node* item, engine::Node* copy);
    void onDrunk(int seat, const std::string& code);
    void playOpenCapAni(engine::Node* cap, const Callback& callback);
    void playWaterAni(engine::Node* cup, int bottle);
    void playPutWaterAni(engine::Node* copy, int bottle, engine::Node* cup);
    void stopPutWaterAni(engine::Node* copy, engine::Node* cup);
    void drink(engine::Node* cup, const Callback& callback);
    Config* visitorOfBubble(engine::Node* bubble);
    std::vector<std::string> availableFoods() const;
    void sendPressedGroupBack();
    void enableScrollLayer();
    void lift(engine::Node* item, VKTouchEvent* event, float offsetFactor);
    void setBottleShadowVisible(engine::Node* item, bool isVisible);
    // The board page's "iconFood" holder of food groups; null when the page or holder is missing.
    engine::Node* boardFoodIcons(int page) const;
    // How many of "plateFood"'s plates hold a laid food.
    int takenFoodPlates() const;

    QdHintNode* m_hintNode = nullptr;
    int m_gameStep = 0;
    std::vector<engine::WeakPtr<engine::Node>> m_shadows;
    std::map<std::string, std::vector<std::string>> m_wishLists;
    std::vector<Config> m_visitors;
    engine::WeakPtr<engine::Node> m_heldItem;
    engine::Touch* m_heldTouch = nullptr;
    // The touch of the pressed food group; only handed back to cancelThisTouch, never read.
    engine::Touch* m_pressedTouch = nullptr;
    std::vector<int> m_boardFoods;
    std::vector<engine::Vec2> m_places;
    int m_pagePlace[3] = {0, 1, 2};
    int m_pendingPages = 0;
    bool m_isJumpPending = false;
    int m_scrollSerial = 0;
    std::vector<std::vector<engine::Vec2>> m_butterflyPaths;
    bool m_arePathsRead = false;
    bool m_isFinished = false;
    int m_finishCalls = 0;
};

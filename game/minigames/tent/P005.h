#pragma once

#include "framework/nodes/VKBase.h"
#include "game/core/PBase.h"
#include "game/core/ZRFilter.h"
#include "game/minigames/tent/ZRP005GameData.h"
#include "platform/base/Ref.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ModelBase;
class P005RopeElementMg;
class TipArrowSprite;
class VKLayerJson;
class VKScrollLayer;
class VKSkeletonAnimation;
class VKSprite;
class VKTouchEvent;
class Velli;

namespace engine
{
class EventListenerCustom;
class LayerColor;
class Node;
} // namespace engine

// The tent-pitching game (game number 5): choose one of five tents, unroll it, drive in four pegs with a
// swinging hammer, drag the pump's hose to the valve, pump three times with the vampire, put one of six flags on
// the tent, then the boy and Velli cheer and the game ends with 1 to 3 hearts by the time taken. The tent and
// flag are stored in the game manager before the finish. Made by its registry entry; kept by its engine scene;
// main thread only.
//
// Layout "game/json/p005_tent.json". Every node is optional: a step whose node is missing skips that node, and
// a layout animation that is missing lasts 0 s, so the game moves on. The step machine never goes back.
class P005 : public PBase
{
public:
    // Tags, z orders and times.
    static constexpr int kRolledTag = 299;
    static constexpr int kHammerZOrder = 1000;
    static constexpr int kSwingCopyZOrder = 1001;
    static constexpr int kArrowZOrder = 1000;
    static constexpr int kHandZOrder = 9999;
    static constexpr int kFingerZOrder = 99999;
    static constexpr int kFadeLayerZOrder = 99999;
    static constexpr int kDragCopyZOrder = 999;
    static constexpr int kBoyZOrder = 99999;
    static constexpr int kVelliZOrder = 1000;
    static constexpr int kHoseItems = 13;
    static constexpr float kIntroDelay = 1.0f;
    static constexpr float kParkedHammerY = 384.0f;
    static constexpr int kNextButtonDebounceMs = 500;
    static constexpr float kFinishDelay = 2.0f;

    static engine::Node* createSceneNode(void* data);
    // Queues the layout and the five tent and six flag skeletons on the background preloaders.
    static void asyncLoadSceneResource();
    // 3 below 90 s, 1 above 120 s, else 2.
    static int starsForMilliseconds(int64_t elapsedMs);
    // "step1" to "step5" for the back event of a step; null in step 7 (no event).
    static const char* backStepName(int step);

    GameNumber getGameNumber() const override { return GameNumberTent; }
    bool init() override;
    void initSceneJson(const char* file) override;
    // The base's handling, the intro 1 s later and the hose's event listener.
    void onEnterTransitionDidFinish() override;
    // Removes the hose's event listener and stops "Common:walk".
    void onExit() override;
    void update(float dt) override;
    // Debounced by "nextButton" (500 ms): the base's, the end step and the button hidden.
    void onNextButtonClick(engine::Node* node, VKTouchEvent* event) override;
    // The base's, then "p005back" with the step's name.
    void onBackClick() override;

    void initGameData();
    void initUIGameStatus();
    void gameStep(int step);
    void initTouch();
    // Stores the tent and flag now; 2 s later the capture and the finish with the hearts of the time taken.
    void gotoNextGame();
    void playFingerAmn(const engine::Vec2& pos);

    // Steps 1 and 2.
    void playSelectTentAmn();
    void playRollTentAmn();
    void playTentExtend(VKTouchEvent* event);
    // Step 3.
    void playNailInAmn();
    void playHintRandPosAmn();
    void playHintArrowNailPos();
    void logicalNailPosRandValue(engine::Vec2& markPos, engine::Vec2& pilePos, int mark);
    // Steps 4 and 5.
    void playPumpUpAmn();
    void initRopleElment();
    void initRopleElmentBox2d();
    void playPumpUpTentAmn();
    void pumpUpForTent();
    // Steps 6 and 7.
    void playFlagAmn();
    void hideCorrect();
    void showCorrect();
    void gameWillOver();

    // Touch callbacks; each looks at the step first. Nodes and records borrowed for the call.
    bool nodeElementTouchBegin(engine::Node* node, VKTouchEvent* event);
    bool nodeElementTouchWillMove(engine::Node* node, VKTouchEvent* event);
    void nodeElementTouchEnd(engine::Node* node, VKTouchEvent* event);
    void nodeElementOnClick(engine::Node* node, VKTouchEvent* event);
    // Flag touches act in step 6 only; a touch outside the list's window is refused.
    bool scrollItemTouchBegin(engine::Node* node, VKTouchEvent* event);
    bool scrollItemTouchWillMove(engine::Node* node, VKTouchEvent* event);
    void scrollItemTouchEnd(engine::Node* node, VKTouchEvent* event);
    void scrollItemOnClick(engine::Node* node, VKTouchEvent* event);

    // --- State, for tests.
    ZRP005GameData& getGameData() { return m_gameData; }
    const ZRP005GameData& getGameData() const { return m_gameData; }
    P005RopeElementMg* getHose() const { return m_hose; }
    VKSprite* getHammer() const { return m_hammer.get(); }
    VKSprite* getHammerCopy() const { return m_hammerCopy.get(); }
    VKSprite* getHand() const { return m_hand.get(); }
    TipArrowSprite* getArrow() const { return m_arrow.get(); }
    VKSkeletonAnimation* getTentSkeleton() const;
    VKSkeletonAnimation* getFlagSkeleton() const { return m_flagSkeleton.get(); }
    ModelBase* getVampire() const { return m_vampire.get(); }
    VKSprite* getCurrentNail() const { return m_currentNail.get(); }
    // Live nodes in order; null for one that is gone.
    std::vector<VKSprite*> getHoseItems() const { return live(m_hoseItems); }
    std::vector<VKSprite*> getFlagTouchCopies() const { return live(m_flagTouchCopies); }
    std::vector<VKSprite*> getNails() const { return live(m_nails); }
    int getHintedMark() const { return m_hintedMark; }
    const std::vector<int>& getUsedMarks() const { return m_usedMarks; }
    bool isEnded() const { return m_ended; }
    int getGameWillOverCount() const { return m_gameWillOverCount; }
    int64_t getStartTime() const { return m_startTime; }
    engine::LayerColor* getFadeLayer() const { return m_fadeLayer.get(); }

protected:
    P005() = default;
    ~P005() override;

private:
    using SpriteList = std::vector<engine::WeakPtr<VKSprite>>;
    static std::vector<VKSprite*> live(const SpriteList& list);
    engine::Node* layoutNode(const std::string& name) const;
    // A node's world position in the layout root's space.
    engine::Vec2 rootPosition(engine::Node* node) const;
    // The child name of the chosen tent's "prefix" + T layer.
    engine::Node* tentChild(const char* prefix, const char* name) const;
    float animationDuration(const char* name) const;
    void playLayoutAnimation(const char* name, bool stopOthers, bool loop);
    // Runs the callback after the delay on node (or on the scene without it), held weakly.
    void runDelay(engine::Node* node, float delay, const std::function<void()>& callback);
    bool isWide() const;
    VKSprite* ensureHand();
    TipArrowSprite* ensureArrow();
    void createHammer();
    void onTentChosen(engine::Node* icon);
    void onNailPlaced(VKSprite* peg, int mark);
    void onHammerArrived(int mark);
    void startStrike();
    void onStrikeEnded();
    void hammerHitTest();
    void onPressEnded(int count);
    void playPumpHandTip();
    void onCurtainClosed();
    void setFlag(engine::Node* touchCopy, bool afterDrag);
    void jumpFlagToTent(engine::Node* touchCopy, bool afterDrag);
    void startCheer();
    bool nailTouchBegin(engine::Node* node, VKTouchEvent* event);
    bool nailTouchWillMove(engine::Node* node, VKTouchEvent* event);
    void nailTouchEnd(engine::Node* node, VKTouchEvent* event);
    // The tent and the layout root (with their children) until the press ends.
    void disablePressTargets();
    void onFlagBoardIn();
    // A transparent touch copy over each list item and a drag copy in the root that follows it.
    void initFlagCopies(VKScrollLayer* list, const VKBase::TouchAbleCallback& begin,
                        const VKBase::TouchAbleCallback& move, const VKBase::TouchCallback& end,
                        const VKBase::TouchCallback& click);

    SpriteList m_tentIcons;
    SpriteList m_tentNames;
    SpriteList m_nails;
    SpriteList m_hoseItems;
    SpriteList m_flagTouchCopies;
    std::map<std::string, engine::WeakPtr<VKSkeletonAnimation>> m_skeletons;
    ZRP005GameData m_gameData;
    // Retained; released by the destructor.
    P005RopeElementMg* m_hose = nullptr;
    ZRFilter m_markPool;
    // The marks taken from the pool, so hints can draw among the free ones without changing it.
    std::vector<int> m_usedMarks;
    int m_hintedMark = 0;
    engine::WeakPtr<VKSprite> m_hand;
    engine::WeakPtr<TipArrowSprite> m_arrow;
    engine::WeakPtr<VKSkeletonAnimation> m_finger;
    engine::WeakPtr<VKSprite> m_hammer;
    engine::WeakPtr<VKSprite> m_hammerCopy;
    engine::WeakPtr<VKSprite> m_currentNail;
    int m_currentMark = 0;
    bool m_isStriking = false;
    bool m_hasStrikeHit = false;
    engine::WeakPtr<VKSkeletonAnimation> m_flagSkeleton;
    engine::WeakPtr<ModelBase> m_vampire;
    engine::WeakPtr<VKScrollLayer> m_flagList;
    engine::WeakPtr<engine::LayerColor> m_fadeLayer;
    engine::WeakPtr<ModelBase> m_boy;
    engine::WeakPtr<Velli> m_velli;
    int64_t m_startTime = 0;
    bool m_ended = false;
    int m_gameWillOverCount = 0;
};

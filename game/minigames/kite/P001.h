#pragma once

#include "game/core/PBase.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <functional>
#include <string>
#include <vector>

class KiteMaterial;
class VKActionTimeline;
class VKLayer;
class VKScrollLayer;
class VKSprite;
class VKTouchEvent;

namespace engine
{
class Node;
}

// The kite workshop: the child picks one of five shapes, drags its bones onto their marks one after another,
// turns the kite over, covers it with one of six materials and hangs wings and tails into its slots, by a tap
// or a drop. Next in the tail step stores the kite (KiteMaterial) and opens the kite-flying scene, which
// finishes the game. Made by its registry entry under GameNumberKiteMaking; kept by its engine scene; main
// thread only.
//
// Layout "game/json/p001_makekite.json". The per-kite names ("bonds%02d", "wing%02d", "tail%02d", "hint...")
// and the trays' "icon" are looked up as direct children of their kite layer or tray; a missing node is
// skipped. Layout animations play in the frames-only form; one the layout cannot play runs its last-frame step
// on the next frame. Points are in the layout root's space unless a name says world.
class P001 : public PBase
{
public:
    enum Step : int
    {
        StepChooseShape = 0,
        StepBones = 1,
        StepMaterial = 2,
        StepWings = 3,
        StepTails = 4,
        StepDone = 5,
    };

    static constexpr const char* kLayoutFile = "game/json/p001_makekite.json";
    static constexpr int kShapeCount = 5;
    static constexpr int kMaxBones = 4;
    static constexpr int kMaxSlots = 5;
    static constexpr int kItemCount = 6;
    static constexpr int kHandZOrder = 999;
    static constexpr int kFlyingZOrder = 999;
    static constexpr int kDragCopyZOrder = 100;
    static constexpr int kHintZOrder = 999;
    // Tags of a slot's hint marker: 1 may show, 2 never again in this visit.
    static constexpr int kHintMayShow = 1;
    static constexpr int kHintRetired = 2;

    // The registry's create function: the data becomes the scene's user data. Autoreleased; null when the
    // scene base cannot be initialised.
    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return GameNumberKiteMaking; }
    bool init() override;
    // The base's handling; 1 s later "mainIn" with its sounds, and the shapes take touches at its end.
    void onEnterTransitionDidFinish() override;
    // Acts at most once per 1000 ms ("next"), and never while an item flies or fades.
    void onNextButtonClick(engine::Node* node, VKTouchEvent* event) override;
    // The base's handling, then "p001back" with "step1" to "step5" for steps 0 to 4.
    void onBackClick() override;
    // The base's handling with the tail tray hidden.
    void onScreenSnapShotBefore() override;
    void onScreenSnapShotAfter() override;

    // --- Shapes.
    void initChooseShape();
    // Only on a coloured texel of the shape's picture.
    bool onShapeTouchAble(engine::Node* node, VKTouchEvent* event);
    void onShapeClick(engine::Node* node, VKTouchEvent* event);

    // --- Bones and flip.
    void initBone();
    // Offers the next bone target; after the last, the flip 0.5 s later (once).
    void showBone();
    bool onBoneTouchAble(engine::Node* node, VKTouchEvent* event);
    bool onBoneWillMoveTo(engine::Node* node, VKTouchEvent* event);
    void onBoneTouchEnd(engine::Node* node, VKTouchEvent* event);
    void turnBackKite();

    // --- Trays (steps 2 to 4).
    void initItem(Step step);
    void showItem(Step step);
    // Plays the current tray's out-animation; its seconds, 0 outside steps 2 to 4.
    float hideItem();
    bool onItemTouchAble(engine::Node* node, VKTouchEvent* event);
    // Always false: a drag moves the item itself.
    bool onItemWillMoveTo(engine::Node* node, VKTouchEvent* event);
    void onItemTouchEnd(engine::Node* node, VKTouchEvent* event);
    void onItemClick(engine::Node* node, VKTouchEvent* event);

    // --- Placing. item's tag is the item number; nothing outside steps 2 to 4.
    void dragOrClickItem(engine::Node* item, bool drag);
    void dragItem(engine::Node* item) { dragOrClickItem(item, true); }
    void clickItem(engine::Node* item) { dragOrClickItem(item, false); }
    bool onOutItemTouchAble(engine::Node* node, VKTouchEvent* event);
    bool onOutItemWillMoveTo(engine::Node* node, VKTouchEvent* event);
    void onOutItemTouchEnd(engine::Node* node, VKTouchEvent* event);

    // --- Next, hints and tone.
    void checkShowNextButton();
    // Per slot of the current step: hides the marker of a filled slot (or all with hideAll) for good, else
    // shows it blinking.
    void showItemHintTip(bool hideAll);
    // The hand from one point to another, three passes and 3 s rest, for ever, after delay seconds.
    void playHandMoveTip(const engine::Vec2& from, const engine::Vec2& to, float delay);
    void stopHandMoveTip();
    void playVelliTone();

    // --- State.
    Step getStep() const { return m_step; }
    int getShapeNumber() const { return m_shapeNumber; }
    int getBoneCount() const { return m_boneCount; }
    int getBoneIndex() const { return m_boneIndex; }
    int getWingSlotCount() const { return m_wingSlotCount; }
    int getTailSlotCount() const { return m_tailSlotCount; }
    int getToneCount() const { return m_toneCount; }
    // Items flying to the kite or fading after a removal; Next waits for 0.
    int getBusyCount() const { return m_busyCount; }
    KiteMaterial* getKite() const { return m_kite.get(); }
    VKLayer* getKiteLayer() const { return m_kiteLayer.get(); }
    engine::Node* getLastSlot() const { return m_lastSlot.get(); }
    VKSprite* getHand() const { return m_hand.get(); }
    // The slot list Next would store for "wing" or "tail": per slot 1..count, 0 when empty, else its tag.
    std::vector<int> slotList(const char* kind) const;
    // A direct child of the chosen kite layer; null before the choice.
    engine::Node* kiteChild(const std::string& name) const;
    // The tray of a step (2 to 4) and its scrolling list.
    VKLayer* trayLayer(Step step) const;
    VKScrollLayer* trayScroll(Step step) const;

    // Replaces the list shuffle of the tap rule (tests); empty restores the uniform shuffle.
    using SlotShuffle = std::function<void(std::vector<engine::Node*>&)>;
    static void setSlotShuffleForTests(const SlotShuffle& shuffle);

protected:
    P001() = default;

private:
    engine::Node* root() const;
    VKSprite* shapeSprite() const;
    // Plays a range in the frames-only form; afterLastFrame (may be empty) at its last frame, or on the next
    // frame when the layout cannot play it. prepare (may be empty) gets the running timeline.
    void playRange(const char* name, const std::function<void()>& afterLastFrame,
        const std::function<void(VKActionTimeline*)>& prepare = nullptr);
    int countChildren(const char* pattern, int maximum) const;
    void onKiteArrived();
    void onBoneLanded(engine::Node* target);
    void swapToBackSide();
    void onTrayArrived();
    void onItemLanded(engine::Node* item, engine::Node* slot);
    void setNextClickable(bool clickable);
    void finishItemDrag(engine::Node* item);
    // A point of the touch in node's parent space.
    static engine::Vec2 touchInParent(engine::Node* node, VKTouchEvent* event);
    // Whether a world rectangle meets the kite layer and the world point lies on the shape's colour.
    bool isOverKite(const engine::Rect& worldRect, const engine::Vec2& worldPoint) const;
    void setOneTimeFlag(const char* key, const char* value);

    Step m_step = StepChooseShape;
    engine::WeakPtr<KiteMaterial> m_kite;
    engine::WeakPtr<VKLayer> m_kiteLayer;
    engine::WeakPtr<engine::Node> m_lastSlot;
    engine::WeakPtr<VKSprite> m_hand;
    engine::WeakPtr<VKSprite> m_bone;
    int m_shapeNumber = -1;
    int m_boneCount = 0;
    int m_boneIndex = 0;
    int m_wingSlotCount = 0;
    int m_tailSlotCount = 0;
    int m_toneCount = 0;
    int m_busyCount = 0;
    bool m_hasFlipped = false;
    bool m_isWingVoicePending = true;
    bool m_isWingPlaced = false;
    bool m_isTailPlaced = false;
    bool m_wasTailTrayVisible = false;
};

#pragma once

#include "game/core/PBase.h"
#include "game/minigames/carworkshop/ZRP008DataCf.h"
#include "platform/base/Ref.h"

#include <memory>
#include <string>
#include <vector>

class HDrawLine;
class VKLayer;
class VKScrollLayer;
class VKSprite;
class VKTouchEvent;
class ZRCarDeco;
class ZRP008CarIterator;
class ZRP008GameData;

namespace engine
{
class Node;
class ProgressTimer;
} // namespace engine

namespace ZRP008ObjectCfg
{
class carItemColorInfo;
}

// The car workshop, game 8: choose one of five cars (only those the player's level opens), paint it, change
// its wheels, put stickers on it (moved, turned, resized and deleted inside a red frame, at most 50) and
// decorations on its points; then the car is saved, Velli walks in and a board asks whether she rides in it
// on the main map. Always three hearts. Made by its registry entry; kept by its engine scene; main thread only.
//
// Layout "game/json/p008_car.json". Every named node is optional: an operation whose node is missing skips it
// (and a missing "ok" or "cancel" is logged, since the game cannot end without them). Names that repeat in the
// layout ("car1", "carback", "ScrollView", "Text" ...) are always fetched as the child of their parent.
// Positions "in the root" are in the scene layout's own space.
class P008 : public PBase
{
public:
    // The z order every new sticker takes, plus one; the floating copy of a carried item takes its value.
    static int s_stickerZ;

    // The registry's create function: data becomes the scene's user data (not read). Autoreleased; null when
    // the scene base cannot be initialised.
    static engine::Node* createSceneNode(void* data);
    // Queues the layout on the background preloader.
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return GameNumberCarWorkshop; }
    bool init() override;
    void initSceneJson(const char* file) override;
    // The base's handling, "P008:vo_01", step 1 and the slide from car 1 to the starting car.
    void onEnterTransitionDidFinish() override;
    // Debounced by "nextButtonClick" (500 ms); the next step.
    void onNextButtonClick(engine::Node* node, VKTouchEvent* event) override;
    // The base's handling, then "p008back" with "step1" to "step5" (none in step 6).
    void onBackClick() override;
    // Hide and show the finishing board and the back button around the capture.
    void onScreenSnapShotBefore() override;
    void onScreenSnapShotAfter() override;
    // Redraws the selected sticker's frame.
    void update(float dt) override;

    // --- Steps. Values outside 1 to 6 do nothing.
    void gameStep(int step);
    void initTouch();
    ZRP008GameData* getGameData() const { return m_gameData.get(); }
    ZRP008CarIterator* getCars() const { return m_cars.get(); }
    // The chosen car's view; null before a car is chosen.
    ZRCarDeco* getSelectedCar() const;
    VKScrollLayer* getCurrentList() const { return m_currentList.get(); }
    bool isSlideAllowed() const { return m_slideAllowed; }
    engine::ProgressTimer* getLevelRing() const { return m_levelRing.get(); }
    VKSprite* getSelectedSticker() const { return m_selectedSticker.get(); }
    HDrawLine* getFrameLine() const { return m_frameLine.get(); }
    VKSprite* getHand() const { return m_hand.get(); }
    // The touch targets of the current list, in list order (removed items have none).
    std::vector<VKSprite*> getDisplayNodes() const;

    // --- Car choice (step 1).
    void initGameData();
    void initGameStatus();
    void initCarList();
    void initCurMoveCarID();
    void refreshArrowShow(int n);
    void slideCarToHallCar();
    // Refused while a slide runs; nothing beyond car 1 or 5.
    void slideMoveCar(ZRP008EnumClass::MoveDirection direction);
    void showOrCloseCarInfo(int n, bool close);
    void showOrCloseLock(int level, bool show, bool refresh);
    void refreshUnCanClickCar();
    bool nodeTouchBegin(engine::Node* node, VKTouchEvent* event);
    bool nodeTouchWillMove(engine::Node* node, VKTouchEvent* event);
    void nodeTouchEnd(engine::Node* node, VKTouchEvent* event);
    void onClickNode(engine::Node* node, VKTouchEvent* event);

    // --- Item lists (steps 2 to 5).
    void intScrollLayer(int step);
    void initTouchBefore();
    bool scrollItemTouchBegin(engine::Node* node, VKTouchEvent* event);
    bool scrollItemTouchMove(engine::Node* node, VKTouchEvent* event);
    void scrollItemTouchEnd(engine::Node* node, VKTouchEvent* event);
    void onClickScrollItem(engine::Node* node, VKTouchEvent* event);
    void itemInfoReStore(ZRP008ObjectCfg::carItemColorInfo* record, engine::Node* displayNode);
    void showCorrect();
    void hideCorrect();
    void playHandTip();
    void initHintList();

    // --- Stickers (step 4).
    void addExistPaster();
    void initPasterCloneTouch(VKSprite* handle);
    bool scrollItemCloneBegin(engine::Node* handle, VKTouchEvent* event);
    bool scrollItemCloneMoveTo(engine::Node* handle, VKTouchEvent* event);
    void scrollITemCloneEnd(engine::Node* handle, VKTouchEvent* event);
    void showLine(VKSprite* handle);
    void showDrawLine(VKSprite* handle);
    void initDrawLine();
    void drawLine(VKSprite* handle);
    void updateDrawLine();
    void removeLine();
    void createScaleButton(VKSprite* handle);
    void createDeleteButton(VKSprite* handle);
    bool onScaleTouchBegin(engine::Node* button, VKTouchEvent* event);
    bool onScaleWillMove(engine::Node* button, VKTouchEvent* event);
    void onScaleTouchEnd(engine::Node* button, VKTouchEvent* event);
    bool onDeleteTouchBegin(engine::Node* button, VKTouchEvent* event);
    bool onDeleteWillMove(engine::Node* button, VKTouchEvent* event);
    void onDeleteTouchEnd(engine::Node* button, VKTouchEvent* event);
    // Clockwise degrees in [0, 360) of a direction (y up).
    static float clockwiseDegrees(const engine::Vec2& direction);

    // --- Decorations (step 5).
    void initIsHaveDecoTouch(int step);
    void initNewDeco(engine::Node* base, VKLayer* point, int decoId);
    void onPasterClick(engine::Node* deco, VKTouchEvent* event);

    // --- Finish (step 6).
    void writeCarInfo();
    void gameWillOver();
    bool onBoardOkTouchBegin(engine::Node* button, VKTouchEvent* event);
    bool onBoardOkWillMove(engine::Node* button, VKTouchEvent* event);
    void onBoardOkTouchEnd(engine::Node* button, VKTouchEvent* event);
    bool onBoardCancelTouchBegin(engine::Node* button, VKTouchEvent* event);
    bool onBoardCancelWillMove(engine::Node* button, VKTouchEvent* event);
    void onBoardCancelTouchEnd(engine::Node* button, VKTouchEvent* event);
    void gotoNextGame();

protected:
    P008();
    ~P008() override;

private:
    VKLayerJson* root() const { return getSceneLayout(); }
    engine::Node* sub(const char* name) const;
    // A node's position converted into the root; its plain position without a root or parent.
    engine::Vec2 positionInRoot(engine::Node* node) const;
    engine::Vec2 touchInRoot(const engine::Vec2& world) const;
    // The holder's saved position, less the design origin on a screen not wider than 16:9.
    engine::Vec2 holderStartPosition() const;
    float animationDuration(const char* name) const;
    void playAnimation(const char* name);
    void setText(engine::Node* owner, const std::string& text);
    std::string message(const char* key) const;
    void wireStepOne();
    void clearStepOneTouch();
    void scrollListIn(int step, VKSprite* panel);
    void afterScrollIn(int step);
    void setListUsable(bool usable);
    // The carried item's rest state, its wheel, sticker, colour or decoration dropped on the car.
    void dropColor(ZRP008ObjectCfg::carItemColorInfo* record, engine::Node* displayNode);
    void dropWheel(ZRP008ObjectCfg::carItemColorInfo* record, engine::Node* displayNode, int pair);
    void dropSticker(ZRP008ObjectCfg::carItemColorInfo* record, engine::Node* displayNode);
    void dropDeco(ZRP008ObjectCfg::carItemColorInfo* record, engine::Node* displayNode, int pointIndex);
    void tapColor(ZRP008ObjectCfg::carItemColorInfo* record);
    void tapWheel(ZRP008ObjectCfg::carItemColorInfo* record, engine::Node* displayNode);
    void tapSticker(ZRP008ObjectCfg::carItemColorInfo* record, engine::Node* displayNode);
    void tapDeco(ZRP008ObjectCfg::carItemColorInfo* record, engine::Node* displayNode);
    void changeWheelPair(int pair, int wheelType);
    VKSprite* makeFlyingCopy(VKSprite* floatingCopy);
    VKSprite* makeStickerHandle(engine::Node* displayNode);
    void answerBoard(engine::Node* button, bool isVelliInCar);
    engine::WeakPtr<P008> weakThis() { return engine::WeakPtr<P008>(this); }

    std::unique_ptr<ZRP008GameData> m_gameData;
    std::unique_ptr<ZRP008CarIterator> m_cars;
    engine::WeakPtr<VKSprite> m_leftArrow;
    engine::WeakPtr<VKSprite> m_rightArrow;
    engine::WeakPtr<engine::ProgressTimer> m_levelRing;
    engine::WeakPtr<VKScrollLayer> m_currentList;
    std::vector<engine::WeakPtr<VKSprite>> m_displayNodes;
    std::vector<engine::WeakPtr<VKSprite>> m_floatingCopies;
    std::vector<engine::WeakPtr<VKSprite>> m_allDisplayNodes;
    std::vector<engine::WeakPtr<VKSprite>> m_allFloatingCopies;
    std::vector<engine::WeakPtr<VKSprite>> m_hintList;
    engine::WeakPtr<VKSprite> m_hand;
    int m_wheelTapCount = 0;
    int m_decoCursor = 0;
    bool m_slideAllowed = true;
    engine::WeakPtr<HDrawLine> m_frameLine;
    engine::WeakPtr<VKSprite> m_selectedSticker;
};

#pragma once

#include "game/core/ModelName.h"
#include "game/core/PBase.h"
#include "platform/base/Ref.h"

#include <functional>
#include <map>
#include <string>

class ModelBase;
class VKButton;
class VKLayer;
class VKSkeletonAnimation;
class VKTouchEvent;
class Velli;

namespace engine
{
class Node;
}

// The costume scene: a row of head buttons picks one of the seven friends or Velli, a type button opens a board
// of costume pieces (hat, head, cloth or item), and a tap on a piece or a drag onto the character dresses it.
// A random button dresses the character at random in every type, a camera button shares a picture. Every choice
// is stored at once through ModelBase or Velli. Made by its registry entry under GameNumberCostume; kept by its
// engine scene; main thread only.
//
// Layout "game/json/p031_costume.json". Every named node is optional: an operation whose node is missing skips
// that node. A board or character animation the layout cannot play runs its last-frame step at once, with a log
// line, so the user interface is never left locked.
class P031 : public PBase
{
public:
    enum ItemType : int
    {
        ItemTypeNone = 0,
        ItemTypeHat = 1,
        ItemTypeHead = 2,
        ItemTypeCloth = 3,
        ItemTypeItem = 4,
    };

    static constexpr const char* kLayoutFile = "game/json/p031_costume.json";
    // The drag copy of a piece, a child of the scene.
    static constexpr int kDragCopyTag = 999;
    static constexpr int kDragCopyZOrder = 10000;
    static constexpr const char* kFirstRandomKey = "isFirstCostumeRandom";

    // The registry's create function: the data becomes the scene's user data. Autoreleased; null when the
    // scene base cannot be initialised.
    static engine::Node* createSceneNode(void* data);
    // Queues the scene layout and Velli's layout on the background preloader.
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return GameNumberCostume; }
    bool init() override;
    // The scene base's handling, then "Velli:cloth".
    void onEnterTransitionDidFinish() override;
    // Hide and show the board, the head-button row, the top layer and the back button around the share picture.
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // --- Touch handlers (nodes borrowed for the call).
    // Nothing for the shown character. Otherwise closes the board and swaps the character between
    // "ChangeCharacterIn" and "ChangeCharacterOut"; the head buttons, the board and the top layer are disabled
    // in between.
    void onHeadBtnClick(engine::Node* button, VKTouchEvent* event);
    // Opens the board of the button's tag (1 to 4), closes it when it is the open one, or switches boards
    // 0.3 s apart. Debounced by "type" (500 ms); a friend has no head board, so tag 2 is ignored for one.
    void onTypeButtonClick(engine::Node* button, VKTouchEvent* event);
    void onCloseClick(engine::Node* button, VKTouchEvent* event);
    // The share dialog without an overlay; debounced by "camera" (2000 ms).
    void onCameraClick(engine::Node* button, VKTouchEvent* event);
    // Dresses the character at random in every type it has; debounced by "random" (500 ms).
    void onRandomClick(engine::Node* button, VKTouchEvent* event);
    // A tap on a piece while a board is open puts it on; debounced by "item" (500 ms).
    void onItemClick(engine::Node* piece, VKTouchEvent* event);
    // True exactly while a board is open.
    bool onItemTouchAble(engine::Node* piece, VKTouchEvent* event);
    // Moves a copy of a piece that is not worn with the finger; always false, so the piece stays in the board.
    bool onItemWillMoveTo(engine::Node* piece, VKTouchEvent* event);
    // Dresses the character when the copy meets it, else sends the copy back to the board.
    void onItemMoveEnded(engine::Node* piece, VKTouchEvent* event);

    // --- Steps.
    // Replaces the shown character: a friend's side-view model or Velli, idling.
    void loadModel(ModelName name);
    // Fills the list of the type's board with the character's icons and marks the worn piece.
    void loadFrameItems(ItemType type);
    // Puts the piece whose tag is its number on the character, in the open type; nothing without an open type.
    void loadSelectedItems(engine::Node* piece);
    // The worn piece of the open type; -1 without an open type or when nothing is worn.
    int getSelectedItemNo() const;
    // Shows the tick mark of piece n in the shown list and hides the others; -1 shows none.
    void showCorrect(int n);
    void setFrameBtnVisible(ItemType type, bool visible);
    void playOpenFrameAni();
    void playCloseFrameAni();
    void playChangeHappySound();

    // --- State.
    ItemType getOpenType() const { return m_openType; }
    ModelName getCharacter() const { return m_character; }
    bool isBoardOpen() const { return m_isBoardOpen; }
    // How many new pieces the character received in this visit.
    int getDressCount(ModelName name) const;
    // The shown friend, or the shown Velli; null when the other is shown or it could not be made.
    ModelBase* getFriend() const { return m_friend.get(); }
    Velli* getVelli() const { return m_velli.get(); }

protected:
    P031();
    // Sends "costume_characters" for every character dressed in this visit.
    ~P031() override;

private:
    static const char* typeName(ItemType type);
    static std::string lowerName(ModelName name);
    bool isFriend() const { return m_character >= ModelNameBoy && m_character < ModelNameVelli; }
    engine::Node* layoutNode(const std::string& name) const;
    // The type-button layer of the shown character.
    engine::Node* typeLayer() const;
    void initBoard();
    void setHeadButtonsClickAble(bool clickAble);
    void setControlsEnabled(bool enabled);
    // Plays a layout animation once; afterLastFrame (may be empty) runs at its last frame, or at once with a
    // log line when the layout cannot play it.
    void playLayoutAnimation(const char* name, const std::function<void()>& afterLastFrame);
    void onChangeCharacterInEnd(ModelName name);
    void onChangeCharacterOutEnd();
    // Forgets the drag copy at once, so a new drag makes a fresh one, then fades, hides and removes it.
    static void dismissDragCopy(engine::Node* copy, float fadeSeconds);

    ItemType m_openType = ItemTypeNone;
    ItemType m_randomSavedType = ItemTypeNone;
    ModelName m_character = ModelNameNone;
    engine::WeakPtr<engine::Node> m_holder;
    engine::WeakPtr<engine::Node> m_wearer;
    engine::WeakPtr<ModelBase> m_friend;
    engine::WeakPtr<Velli> m_velli;
    engine::WeakPtr<VKSkeletonAnimation> m_wearerSkeleton;
    engine::WeakPtr<VKButton> m_closeButton;
    engine::WeakPtr<engine::Node> m_shownList;
    bool m_isMoveCharacter = true;
    bool m_isBoardOpen = false;
    std::map<ModelName, int> m_dressCounts;
};

#pragma once

#include "framework/nodes/VKLayer.h"
#include "game/core/GameNumber.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

class QJModalDialogEx;
class VKLayerJson;

namespace engine
{
class Node;
}

// The popup that ends every game: Velli, the won hearts with their sounds, the game's name picture and a text
// by game and result, the last screenshot with share, e-mail and photo-album buttons, and an OK button that
// stores the result (GameManager::finishGame) and switches to the main map. Made by create(), shown once by
// show() inside a modal dialog that the parent keeps; it lives until the finished scene is replaced.
// Main thread only.
//
// Layout "game/json/p021_finish.json": button "ok"; node "velli"; layers "heart1" to "heart3"; label
// "finishText"; sprite "gameName"; labels "text1" to "text3"; sprites "button1" to "button3"; layer "photo";
// timelines "finishIn", "finishIdle" and "finishOut". Missing nodes are skipped.
class P021 : public VKLayer
{
public:
    static constexpr const char* kLayoutFile = "game/json/p021_finish.json";
    static constexpr const char* kNoScreenshotFile = "base/none.png";
    static constexpr const char* kScreenshotFile = "screenshot.png";
    static constexpr const char* kOkKey = "ok";
    static constexpr const char* kPhotosKey = "photos";
    // One accepted OK per 20 s, across every popup; one album save per 2 s.
    static constexpr int kOkIntervalMs = 20000;
    static constexpr int kPhotosIntervalMs = 2000;
    static constexpr const char* kAlbumName = "Velli at the campsite";
    // The dialog's show animation.
    static constexpr int kShowAnimation = 3;

    // Autoreleased. stars outside 1 to 3 is held into that range (logged). Null with a log line when the layout
    // cannot be loaded.
    static P021* create(int stars, GameNumber game);

    // Wraps the popup in a dialog, adds the dialog to parent at z and shows it; the hearts play once it is
    // shown. Once only: later calls and a null parent do nothing (logged).
    void show(engine::Node* parent, int z);

    // OK: at most once per kOkIntervalMs (key "ok"); plays "finishOut", then stores the result and switches to
    // the main map.
    void onOkButtonClick(engine::Node* node, VKTouchEvent* event);
    // "button1" shares the screenshot, "button2" sends it by e-mail, "button3" saves it to the album.
    void onSnapShotBtnClick(engine::Node* node, VKTouchEvent* event);
    // The hearts of the result with their sounds, then "finishIn"; "finishIdle" and OK once it has ended.
    void playAnimation();

    // The largest rectangle of 4:3 proportions centred in a picture of that size (points, y up); a zero or
    // negative side gives an empty rectangle.
    static engine::Rect centredCropRect(const engine::Size& picture);

    int getStars() const { return m_stars; }
    GameNumber getGameNumber() const { return m_gameNumber; }
    // Null before show and once gone.
    QJModalDialogEx* getDialog() const { return m_dialog.get(); }
    VKLayerJson* getLayout() const { return m_layout.get(); }

protected:
    P021() = default;
    ~P021() override;
    bool init(int stars, GameNumber game);

private:
    void initButtons(VKLayerJson* layout);
    void initPhoto(VKLayerJson* layout);
    void enableOkButton(bool enabled);

    int m_stars = 1;
    GameNumber m_gameNumber = GameNumberKiteMaking;
    // Retained from init until show (then the dialog's tree keeps it); watched afterwards.
    VKLayerJson* m_retainedLayout = nullptr;
    engine::WeakPtr<VKLayerJson> m_layout;
    engine::WeakPtr<QJModalDialogEx> m_dialog;
};

#pragma once

#include "framework/nodes/VKLayer.h"
#include "game/core/GameNumber.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <string>

class QJPopupMenu;
class VKButton;
class VKLayerJson;
class VKTouchEvent;

namespace engine
{
class LayerColor;
}

// The common base of every registered scene: the design area the scene lays out in (1363 x 768 centred on a
// wide screen), three user-interface layers above the scene's content, the back button (or the main map's
// popup menu, or the home scene's back key), an optional next button, a 3-2-1 countdown, a capture for the
// finish popup, the background music, the game counters, analytics, the ad banner placeholder and the share
// and info dialogs. A derived scene is made by its registry create function: constructed, given the switch's
// data (Node::setUserData), then initialised, so the set-up may ask the virtual getGameNumber(). Kept by its
// engine scene; main thread only.
//
// Optional nodes (layout, menu, placeholder, buttons) are watched weakly; each operation that uses one does
// nothing without it. Callbacks hold the scene weakly, so a scene gone before a delay ends is never touched.
class PBase : public VKLayer
{
public:
    // Node tags.
    static constexpr int kBackButtonTag = 3103;
    static constexpr int kMenuButtonTag = 3101;
    static constexpr int kMenuHomeTag = 3105;
    static constexpr int kMenuMusicTag = 3102;
    static constexpr int kMenuCameraTag = 109;
    static constexpr int kMenuRateTag = 111;
    static constexpr int kMenuMoreGamesTag = 125;
    // Action tags of the banner check and of the banner and UI slides.
    static constexpr int kBannerCheckTag = 2547;
    static constexpr int kBannerMoveTag = 2548;
    static constexpr float kBannerCheckSeconds = 0.2f;
    // Z orders in the scene and in its layers.
    static constexpr int kTopLayerZOrder = 1000;
    static constexpr int kTopButtonLayerZOrder = 1002;
    static constexpr int kBottomLayerZOrder = 1000;
    static constexpr int kBannerZOrder = 8000;
    static constexpr int kCaptureOverlayZOrder = 9000;
    static constexpr int kCountDownZOrder = 9999;
    static constexpr int kBackButtonZOrder = 1000;
    static constexpr int kMenuZOrder = 1000;
    static constexpr int kNextButtonZOrder = 6;
    static constexpr const char* kCountDownFile = "game/json/countDown.json";
    static constexpr const char* kSnapshotFile = "game/json/snapshot.json";
    static constexpr const char* kInfoDialogFile = "game/json/infoDialog.json";

    // Answers the scene's number. Called from init, so a derived scene must answer it from its construction on.
    virtual GameNumber getGameNumber() const = 0;
    // "p001_makekite" and so on (Common::getGameName).
    std::string getGameName() const;

    // --- Scene frame.
    // Loads the scene layout once: centred on the window at z 0. Later calls do nothing; a file that does not
    // load leaves no layout (logged).
    virtual void initSceneJson(const char* file);
    // The main map's popup menu in the top button layer; nothing when it exists or cannot be made.
    virtual void initPopupMenu();
    // Empty hooks. A scene that overrides startGame calls it itself when its play begins.
    virtual void startGame() {}
    virtual void pauseGame() {}
    virtual void resumeGame() {}
    // By game number; numbers outside 1 to 16 (and 12) play nothing.
    virtual void playGameBgMusic();
    // Plays "Common:button1".
    virtual void onNextButtonClick(engine::Node* node, VKTouchEvent* event);
    // Debounced by "back" (500 ms): stops every sound but the music, plays "Common:button1", reports the
    // back event and switches to the main map (on the next frame).
    virtual void onBackClick();
    // Called once the countdown has ended, or on the next step when it cannot play.
    virtual void onCountDownActionFinish() {}
    // Hide and show the menu, the placeholder, the back button and the next button around a capture.
    virtual void onScreenSnapShotBefore();
    virtual void onScreenSnapShotAfter();
    // Items of the popup menu by tag; event may be null.
    virtual void onPopupMenuClick(engine::Node* node, VKTouchEvent* event);

    // The back button in the top left of the design area, and a back key that does what it does: the key
    // calls onBackClick only while the button exists, is enabled and is visible with its ancestors, and never
    // after finishGame. Nothing more when the picture does not load (logged; the key then does nothing).
    void initBackButton();
    // Disabled, slides 400 points up in 0.2 s and hides.
    void hideBackButton();
    // The hidden next button in the top right; a scene calls it during its initialisation.
    void initNextButton();
    // Slides the next button in and wiggles it, with the skip particles; false (nothing changed) while it is
    // shown and enabled, without a next button, or within 500 ms of the last accepted show ("nextShow").
    bool showNextButton();
    // A shrinking, fading ring on the next button's place for 1 s.
    void showNextHint();
    void showNextButtonWithTip();
    // When shown and enabled: disabled, slides 400 points up in 0.2 s and hides.
    void hideNextButton();
    // The countdown layout over the scene layout's centre: "Common:countdown", then "Common:12" at 0, 1, 2 and
    // 3 s; at the animation's last frame the layout goes and onCountDownActionFinish runs. Without a scene
    // layout, a countdown layout or its timeline, one log line and onCountDownActionFinish on the next step.
    void countDownAction();
    // position is not used.
    void countDownAction(const char* file, const engine::Vec2& position);
    // Captures the scene with the app icon, the UI hidden, as the last screenshot; saved by finishGame or when
    // the scene leaves the stage.
    void screenSnapShot();
    // Ends the game with 1 to 3 stars (3: won): analytics, the pending capture saved, the finish popup shown
    // above the top button layer, "finishGameTimeCount" and the day's "dayCount" raised, the banner hidden.
    // From then on the back key does nothing.
    void finishGame(int stars);
    void testKeyBoard() {}

    // --- Banner placeholder and dialogs.
    // The grey placeholder (out of sight above the design area) with its check every 0.2 s (tag 2547);
    // nothing when it exists.
    virtual void initAdsBanner();
    // Asks the platform for the banner by game number; nothing without a placeholder.
    virtual void showGameAds();
    // Moves the placeholder and the UI layers to follow the platform's banner, in d seconds (tag 2548); with
    // d = 0 at once. Nothing without a placeholder or when the banner's state did not change.
    void refreshAdBanner(float d);
    // The share dialog over a capture of the scene, with overlay (a picture file, may be null) drawn over the
    // capture and the app icon as a watermark. When the dialog cannot be shown, one log line and
    // onSnapshotClosed, so everything hidden comes back.
    virtual void showSnapshot(const char* overlay);
    // The share dialog's buttons by name ("button1" share, "button2" mail, "button3" album, "close").
    virtual void onSnapshotClick(engine::Node* node, VKTouchEvent* event);
    // Hides the menu, the placeholder and the banner.
    virtual void onSnapshotBefore();
    virtual void onSnapshotAfter() {}
    // Shows the menu and the placeholder again, asks for the banner and the location-0 interstitial.
    virtual void onSnapshotClosed();
    // The contact, like and rate dialog; without its layout one log line and nothing shown.
    virtual void showInfoDialog();

    // --- State, for the scenes.
    const engine::Size& getWindowSize() const { return m_windowSize; }
    const engine::Size& getDesignSize() const { return m_designSize; }
    const engine::Vec2& getDesignOrigin() const { return m_designOrigin; }
    const engine::Rect& getDesignRect() const { return m_designRect; }
    // Children of the scene, made by init.
    VKLayer* getTopLayer() const { return m_topLayer; }
    VKLayer* getTopButtonLayer() const { return m_topButtonLayer; }
    VKLayer* getBottomLayer() const { return m_bottomLayer; }
    // Null when absent.
    VKLayerJson* getSceneLayout() const { return m_sceneLayout.get(); }
    QJPopupMenu* getPopupMenu() const { return m_popupMenu.get(); }
    engine::LayerColor* getBannerPlaceholder() const { return m_bannerPlaceholder.get(); }
    VKButton* getBackButton() const { return m_backButton.get(); }
    VKButton* getNextButton() const { return m_nextButton.get(); }
    bool isBannerShown() const { return m_bannerShown; }
    bool isScreenshotTaken() const { return m_screenshotTaken; }
    bool hasFinishedGame() const { return m_hasFinishedGame; }

    // --- Engine hooks.
    // The UI layers, the design area, and by game number the home back key, or the banner and the menu or
    // back button. False when the layer cannot be initialised.
    bool init() override;
    // Banner, music, the 0.1 s cache purge, "gameInCount" and the entry event.
    void onEnterTransitionDidFinish() override;
    // Saves a pending capture and hides the banner.
    void onExit() override;

protected:
    PBase() = default;

private:
    // The finish popup over the scene's buttons.
    void showFinishPopup(int stars, GameNumber popupGame);
    void runCountDownFinishNextStep();
    // Stops the node's slide and moves it in d seconds (at once for d = 0).
    static void moveBannerNode(engine::Node* node, const engine::Vec2& position, float d);
    void layoutText(VKLayerJson* layout, const char* nodeName, const char* messageKey);

    engine::Size m_windowSize;
    engine::Size m_designSize;
    engine::Vec2 m_designOrigin;
    engine::Rect m_designRect;
    // Children of the scene.
    VKLayer* m_topLayer = nullptr;
    VKLayer* m_topButtonLayer = nullptr;
    VKLayer* m_bottomLayer = nullptr;
    engine::WeakPtr<VKLayerJson> m_sceneLayout;
    engine::WeakPtr<QJPopupMenu> m_popupMenu;
    engine::WeakPtr<engine::LayerColor> m_bannerPlaceholder;
    engine::WeakPtr<VKButton> m_nextButton;
    engine::WeakPtr<VKButton> m_backButton;
    bool m_bannerShown = false;
    // The side the banner was at when the layers moved, so they move back from there.
    bool m_bannerAtTop = true;
    bool m_screenshotTaken = false;
    bool m_hasFinishedGame = false;
};

#pragma once

#include "game/core/PBase.h"
#include "game/minigames/fruitseesaw/FruitSprite.h"
#include "platform/base/Ref.h"

#include <deque>
#include <functional>
#include <string>

class ModelBase;
class VKSkeletonAnimation;
class VKSprite;
class VKTouchEvent;
class Velli;

namespace engine
{
class EventListenerCustom;
class Label;
class Node;
class RenderTexture;
} // namespace engine

// The fruit seesaw game: fruits, branches and worms fall onto two seesaw boards, and each side tips its board
// with two arrows to send fruit into its own basket and branches and worms into the centre one. One player
// against the computer, or two players on one screen; 60 s of play, the side with more points wins. The
// first one-player game after launch opens with a guided tutorial of three items.
//
// Made by its registry entry under GameNumberFruitSeesaw; kept by its engine scene; main thread only.
// Layout "game/json/p010_catchfruit.json": a missing named node is logged and skipped.
//
// Timed steps (next releases, the computer's decisions, the tutorial pause, the finish) are delayed calls on
// the scene layout, so they wait while the tutorial pauses the layout; the boards turn in a per-frame update
// of the scene itself, which that pause does not stop.
class P010 : public PBase
{
public:
    static constexpr const char* kLayoutFile = "game/json/p010_catchfruit.json";
    static constexpr float kGameSeconds = 60.0f;
    static constexpr float kMaxTilt = 30.0f;
    // Degrees a second.
    static constexpr float kTiltSpeed = 300.0f;
    static constexpr float kHoldSeconds = 0.2f;
    static constexpr int kOverlayZOrder = 9999;
    static constexpr int kLightFinishZOrder = 99999;
    static constexpr int kFingerZOrder = 999;

    // Board states per side.
    enum BoardState : int
    {
        BoardReleased = 0,
        BoardArrow1Held = 1,
        BoardArrow2Held = 2,
        BoardArrow1Released = 3,
        BoardArrow2Released = 4,
        BoardHold = 5,
    };

    // The registry's create function. Autoreleased; null when the scene base cannot be initialised.
    static engine::Node* createSceneNode(void* data);
    // Queues the layout on the background preloader.
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return GameNumberFruitSeesaw; }
    bool init() override;
    // The base's; "TimeBoard" moved by the wide-screen offset follows the top layer; "Time" shows "60".
    void initSceneJson(const char* file) override;
    // The base's, "P010:vo_01", then "GameIn" and "IntroIn"; the mode buttons answer from the end of "IntroIn".
    void onEnterTransitionDidFinish() override;
    // Starts play once: the first releases after the countdown and the timer. Later calls do nothing.
    void onCountDownActionFinish() override;
    // The base's, then the time board and the arrows are hidden (and shown again).
    void onScreenSnapShotBefore() override;
    void onScreenSnapShotAfter() override;

    // --- Set-up steps, in the order init runs them.
    void initNpc();
    void initUIBoard();
    void initControlUI();
    void initSeesaw();
    // Both sides' queues: 25 items (12 to 17 fruits, the rest branches, 3 worms) with gaps of 1.5, 2.5 and
    // 3.5 s that add up to 57.5 s, the same mix on both sides in independent orders.
    void initFruit();
    void initMask();
    // Tutorial items at the front of the queues, in the first one-player game since launch only.
    void initLearning();

    // --- Play.
    // The mode buttons: "onePlayBtn", "twoPlayBtn", "change" (node borrowed; debounced by "uibtn", 500 ms).
    void onUIBtnClick(engine::Node* button, VKTouchEvent* event);
    // Releases the side's next item, asks for the countdown before play has started, and schedules the next
    // release after the item's delay. Nothing once the game is over.
    void createFruit(int side);
    void startCountDown() { m_started = true; }
    // The board state table of both sides (dt in seconds).
    void updateSeesaw(float dt);
    // A press on an arrow (tag side * 10 + direction); event null when the computer presses. False refuses
    // the press: so does a press while the tutorial's last voice plays, which starts the countdown instead.
    bool onArrowTouchAble(engine::Node* arrow, VKTouchEvent* event);
    bool onArrowWillMoveTo(engine::Node* arrow, VKTouchEvent* event);
    void onArrowTouchEnd(engine::Node* arrow, VKTouchEvent* event);
    // The computer's move for an item dropped on its side (ItemTypeEmpty lets go of both arrows).
    void updateAI(ItemType item);
    // A score event's payload turned into points, reactions and the score animation.
    void onScoreEvent(int payload);
    void playNpcAnimation(int side, const std::string& animation);
    void playScoreAni(engine::Node* basket, engine::Label* scoreLabel, int points);
    void updateTimeLbl(float dt);
    void gameFinish();
    void showLight();

    // --- Tutorial.
    void playMaskTip(VKSprite* item, VKSprite* arrow);
    void stopMaskTip();
    // Pauses every sound record and effect and the node with all its descendants (actions, timers,
    // listeners); resumeGame undoes it.
    using PBase::pauseGame;
    using PBase::resumeGame;
    void pauseGame(engine::Node* node);
    void resumeGame(engine::Node* node);
    // The overlay passes: masks (tutorial) and lights (finish) cut bright holes in a dark veil.
    void visitNode(float dt);
    void visitLightNode(float dt);

    // --- State, for tests and the finish.
    int getBoardState(int side) const;
    float getHoldTime(int side) const;
    VKSprite* getBoard(int side) const;
    VKSprite* getArrow(int side, int direction) const;
    engine::Label* getScoreLabel(int side) const;
    int getScore(int side) const;
    const std::deque<FruitData>& getQueue(int side) const;
    bool isOnePlayer() const { return m_onePlayer; }
    int getPlayerSide() const { return m_playerSide; }
    bool isTutorial() const { return m_isTutorial; }
    bool isPaused() const { return m_paused; }
    bool isGameOver() const { return m_gameOver; }
    bool isStarted() const { return m_started; }
    bool isLastVoicePlaying() const { return m_lastVoicePlaying; }
    float getTimeLeft() const { return m_timeLeft; }
    int getTutorialStep() const { return m_tutorialStep; }
    // The hearts gameFinish asked for; 0 before.
    int getFinishHearts() const { return m_finishHearts; }
    engine::RenderTexture* getOverlay() const { return m_overlay; }
    VKSprite* getMask(int index) const { return index == 1 ? m_mask1 : index == 2 ? m_mask2 : nullptr; }
    VKSprite* getLight(int index) const { return index == 1 ? m_light1 : index == 2 ? m_light2 : nullptr; }
    Velli* getVelli() const { return m_velli.get(); }
    ModelBase* getOpponent() const { return m_opponent.get(); }

protected:
    P010();
    ~P010() override;

private:
    engine::Node* layoutNode(const std::string& name) const;
    VKSprite* layoutSprite(const std::string& name) const;
    void playLayoutAnimation(const char* name, const std::function<void()>& afterLastFrame);
    // A delayed call on the scene layout, holding the scene weakly.
    void runOnLayout(float seconds, const std::function<void()>& step);
    void setArrowsEnabled(bool enabled);
    void setModeButtonsEnabled(bool enabled);
    void walkToSeesaws();
    void onGameStartFinished();
    void startTutorialPause(FruitSprite* item);
    void endTutorialPause();
    void playWormDemonstration(int pressedSide);
    void playLastVoice();
    void onLastVoiceFinished();
    // The countdown once, whoever asks first.
    void requestCountDown();
    void addToLabel(engine::Label* label, int change);
    void takeScreenshotOnce();
    int computerSide() const { return m_playerSide == 1 ? 2 : 1; }
    void pressArrow(int side, int direction);
    void releaseBothArrows(int side);

    engine::WeakPtr<ModelBase> m_opponent;
    engine::WeakPtr<Velli> m_velli;
    // By side and direction; index 0 unused.
    VKSprite* m_arrows[3][3] = {};
    VKSprite* m_board1 = nullptr;
    VKSprite* m_board2 = nullptr;
    engine::Label* m_score1 = nullptr;
    engine::Label* m_score2 = nullptr;
    engine::WeakPtr<ModelBase> m_spectator1;
    engine::WeakPtr<ModelBase> m_spectator2;
    float m_holdTime[3] = {0.0f, 0.0f, 0.0f};
    int m_state[3] = {0, 0, 0};
    std::deque<FruitData> m_queue[3];
    engine::EventListenerCustom* m_scoreListener = nullptr;
    bool m_isTutorial = false;
    int m_tutorialStep = 0;
    VKSkeletonAnimation* m_finger = nullptr;
    VKSprite* m_mask1 = nullptr;
    VKSprite* m_mask2 = nullptr;
    VKSprite* m_light1 = nullptr;
    VKSprite* m_light2 = nullptr;
    engine::RenderTexture* m_overlay = nullptr;
    bool m_paused = false;
    bool m_gameOver = false;
    bool m_screenshotTaken = false;
    bool m_started = false;
    bool m_countDownRequested = false;
    float m_timeLeft = kGameSeconds;
    engine::Label* m_timeLabel = nullptr;
    int m_lastVoice = -1;
    bool m_lastVoicePlaying = false;
    bool m_onePlayer = false;
    int m_playerSide = 2;
    int m_finishHearts = 0;
};

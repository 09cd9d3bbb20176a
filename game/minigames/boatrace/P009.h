#pragma once

#include "game/core/ModelName.h"
#include "game/core/PBase.h"

#include <cstdint>
#include <string>
#include <vector>

class Boat;
class Obstacle;
class VKLayer;
class VKSkeletonAnimation;
class VKSprite;

namespace engine
{
class EventListenerCustom;
class Label;
class ProgressTimer;
} // namespace engine

// The boat race (game 9): Velli and two friends row down a three-lane river, dodging rocks, piers, wood and
// bridges, collecting coins and power-ups from the start gate to the finish gate; the race time gives one to
// three hearts. The first race after launch begins with a tutorial stretch that freezes in front of each
// obstacle until the child picks the lane a hand shows. Made by the registry; kept by its engine scene; main
// thread only.
//
// Course positions are x values in the layout's "moveLayer", which holds the lanes, the obstacles and the
// boat; the boat advances in it by its speed each frame and the layer scrolls back by the same amount.
class P009 : public PBase
{
public:
    static constexpr const char* kLayoutFile = "game/json/p009_boating.json";
    static constexpr const char* kStageFile = "game/p009_boating/p009config.plist";
    static constexpr const char* kUpdateKey = "updateBg";
    static constexpr int kHintActionTag = 888;
    static constexpr float kStartX = -300.0f;
    static constexpr float kEntryScale = 0.8f;
    static constexpr float kFinishBraking = -600.0f;
    static constexpr float kGateBraking = -200.0f;
    static constexpr float kHintReach = 400.0f;
    static constexpr float kContactReach = 600.0f;
    static constexpr float kLeftBehind = -1000.0f;
    static constexpr float kMagnetReachSquared = 250000.0f;
    static constexpr float kScrollStopSeconds = 0.5f;
    static constexpr float kFinishCaptureSeconds = 1.0f;
    static constexpr float kDodgeExtraSeconds = 0.3f;
    static constexpr float kCrashTiltBackDelay = 0.25f;
    static constexpr int kCoinStreakMs = 500;
    static constexpr int kCoinSoundMs = 100;
    static constexpr int kCheerEveryCoins = 25;
    static constexpr int kCrashPictureZ = 1000000000;
    static constexpr int kCrashParticleZ = 1000000001;
    static constexpr int kCoinParticleZ = 1410065407;
    static constexpr int kBreakParticleZ = 9999;

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    // Hearts for a race time in seconds: under 101 gives 3, under 121 gives 2, else 1.
    static int starsForTime(float seconds);
    // "slide" when swipes outnumber taps, "click" when taps do, null when equal.
    static const char* controlEventValue(int swipes, int taps);

    ~P009() override;

    GameNumber getGameNumber() const override { return GameNumberBoatRace; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onCountDownActionFinish() override;
    void onScreenSnapShotBefore() override;
    void onScreenSnapShotAfter() override;

    // Builds the course of a random stage; when it cannot be raced, stages 1 to 7 in order (each rejection
    // logged). With none the river stays empty.
    void initObstacle();
    // The course of one stage; false (logged, nothing built) when the stage cannot be raced or its gates
    // cannot be built. An entry whose picture is missing is skipped.
    bool loadObstacle(int stage);

    void updateBg(float dt);
    // A band whose x fell below minus its width jumps forward by twice its width.
    static void scrollBgLayer(engine::Node* layer);
    void updateCollide(float dt);
    void updateProgress(float dt);
    void setTimeLabel();
    void getOneCoin();
    void playHandTip(int lane);
    void stopHandTip();
    void playUiInAni();
    // Answers the shake's duration in seconds.
    float playScreenShake();

    bool onScreenTouchAble(engine::Node* node, VKTouchEvent* event);
    bool onScreenWillMoveTo(engine::Node* node, VKTouchEvent* event);
    void onScreenTouchEnd(engine::Node* node, VKTouchEvent* event);

    // --- State, for tests and the finish.
    Boat* getBoat() const { return m_boat; }
    const std::vector<Obstacle*>& getObstacles() const { return m_obstacles; }
    bool isReached() const { return m_reached; }
    bool isStarted() const { return m_started; }
    bool isFinished() const { return m_finished; }
    bool isScrollStopped() const { return m_scrollStopped; }
    float getRaceTime() const { return m_raceTime; }
    void setRaceTime(float seconds) { m_raceTime = seconds; }
    int getCoinCount() const { return m_coinCount; }
    int getCoinStreak() const { return m_coinStreak; }
    int getCrashCount() const { return m_crashCount; }
    int getHintLine() const { return m_hintLine; }
    int getSwipeCount() const { return m_swipeCount; }
    int getTapCount() const { return m_tapCount; }
    float getStartPosition() const { return m_startPosition; }
    float getFinishPosition() const { return m_finishPosition; }
    float getRaceLength() const { return m_raceLength; }
    engine::ProgressTimer* getProgressBar() const { return m_progressBar; }
    engine::Node* getMoveLayer() const { return m_moveLayer; }
    engine::Node* layoutNode(const std::string& name) const;

protected:
    P009();

private:
    void initBg();
    void initProgress();
    void clearObstacles();
    void removeObstacle(Obstacle* obstacle);
    // A lane asked for by a swipe or a tap.
    void requestLine(int lane, bool isSwipe);
    void takeScreenshotChance(int above);
    void runFinishSequence();

    Boat* m_boat = nullptr;
    bool m_reached = false;
    VKSprite* m_ripple = nullptr;
    std::vector<Obstacle*> m_obstacles;
    bool m_started = false;
    bool m_finished = false;
    float m_raceTime = 0.0f;
    int m_coinCount = 0;
    engine::Label* m_timeLabel = nullptr;
    engine::Label* m_coinLabel = nullptr;
    engine::ProgressTimer* m_progressBar = nullptr;
    VKSprite* m_progressMarker = nullptr;
    float m_startPosition = 0.0f;
    float m_finishPosition = 0.0f;
    float m_raceLength = 0.0f;
    int m_hintLine = -1;
    std::vector<ModelName> m_models;
    std::vector<std::string> m_guests;
    bool m_isRaceScreenshotTaken = false;
    VKSkeletonAnimation* m_speedEffect = nullptr;
    engine::EventListenerCustom* m_hitItemListener = nullptr;
    engine::EventListenerCustom* m_stopItemListener = nullptr;
    engine::EventListenerCustom* m_changeLineListener = nullptr;
    bool m_scrollStopped = false;
    bool m_isHintVoicePlayed = false;
    bool m_isCrashVoicePlayed = false;
    int m_swipeCount = 0;
    int m_tapCount = 0;
    int64_t m_lastCoinTime = 0;
    int m_coinStreak = 0;
    int m_crashCount = 0;
    // Layout nodes the frame update moves.
    engine::Node* m_moveLayer = nullptr;
    std::vector<engine::Node*> m_slowBands;
    std::vector<engine::Node*> m_midBands;
    std::vector<engine::Node*> m_fastBands;
};

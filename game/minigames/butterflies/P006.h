#pragma once

#include "game/core/PBase.h"
#include "platform/base/Ref.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class Butterfly;
class QdHintNode;
class VKTouchEvent;
struct P006Template;

namespace engine
{
class Node;
}

// The butterfly-catching game: five hunts, each over one wave of the table "configXml/P006Template.xml".
// Every track of the wave spawns butterflies of the wave's colour from its start point at its own pace; one
// entry of one track comes in a colour of its own, shown on the hint board. Tapping such a butterfly swings the
// net, scatters the others and flies the found one into its silhouette; a wrong tap marks the butterfly. The
// fifth find ends the game with 3 hearts within 120 s of play, 2 within 200 s, else 1. Made by its registry
// entry under GameNumberButterfly; kept by its engine scene; main thread only.
//
// Layout "game/json/p006_butterfly.json": "content" (the butterflies), "startPoint%d", "netButtom",
// "butterlfy", "butterlfyicon", "ui" with "hintBoard" and "blackbutterfly" holding "blackbutterfly1" to 5, and
// the animations "ShowHintBoard", "Find" and "Finsish". Missing nodes are logged and skipped; an animation that
// cannot play runs its last-frame step on the next frame, so play never stalls. A broken table (no wave, or a
// track without its spawn row) is logged and the hunt spawns nothing; Back still leaves.
class P006 : public PBase
{
public:
    struct ButterflyConfig
    {
        int kind = 0;
        int colour = 0;
    };
    struct TrackConfig
    {
        int track = 0;
        float Interval = 0.0f;
        float Delay = 0.0f;
        int Pos = 0;
        int Dir = 0;
        int count = 0;
        int spawned = 0;
        float timer = 0.0f;
        std::vector<ButterflyConfig> butterflies;
    };

    enum GameStep : int
    {
        StepBuilt = 0,
        StepSearch = 1,
        StepShowFound = 2,
        StepAnimating = 3,
        StepNextHunt = 4,
        StepWarmUp = 5,
    };

    static constexpr const char* kLayoutFile = "game/json/p006_butterfly.json";
    static constexpr const char* kHandFile = "game/p000_general/hand03.png";
    static constexpr const char* kWrongFile = "game/p006_butterfly/wrong.png";
    static constexpr const char* kFinishParticle = "particles/finish.plist";
    static constexpr int kHunts = 5;
    static constexpr int kColours = 6;
    static constexpr int kHintNodeZOrder = 1000;
    static constexpr int kButterflyZOrder = 140;
    static constexpr int kWrongZOrder = 160;
    static constexpr float kWarmUpSeconds = 2.0f;
    static constexpr int kWrongTapsForHint = 4;
    static constexpr float kHintSeconds = 15.0f;
    static constexpr float kThreeHeartSeconds = 120.0f;
    static constexpr float kTwoHeartSeconds = 200.0f;
    // The net swings in this far beside the butterfly.
    static constexpr float kNetOffset = 350.0f;

    // The registry's create function: the data becomes the scene's user data. Autoreleased; null when the
    // scene base cannot be initialised.
    static engine::Node* createSceneNode(void* data);
    // Queues the scene layout on the background preloader.
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return GameNumberButterfly; }
    bool init() override;
    // The base's handling, then step 4 and the intro voice; the countdown follows the voice's end (on the next
    // frame when the voice cannot play).
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;
    void startGame() override;
    void onCountDownActionFinish() override;
    void onScreenSnapShotBefore() override;
    void onScreenSnapShotAfter() override;

    virtual void onFinishedGame();
    virtual void gotoNextScene(GameNumber) {}
    virtual void initQdData();
    virtual void initData();
    virtual void initEvent() {}
    virtual void initKeyBoard() {}
    virtual void loadFileMap();
    virtual void loadStep(int) {}
    virtual void setGameStep(int step) { m_gameStep = step; }

    // --- Waves and spawning.
    // The track's script rows in key order without its spawn row, borrowed from the table; empty when the wave
    // has no such track.
    virtual std::vector<P006Template*> getActionList(int wave, int track);
    // The spawn row "B_%02d:L_%02d:M"; null when absent.
    virtual P006Template* getGenerateConfig(int wave, int track);
    // Counts the waves; logs when there is none.
    virtual void initConfig();
    // Picks the hunt's wave, colours, tracks and target.
    virtual void loadConfig();
    // A wave other than the last one when there are two or more; 0 without waves.
    virtual int generateWaveID();
    // "1,x,3" gives kinds 1, 0 and 3 in colour.
    virtual void buildBufflyList(const std::string& list, int colour, std::vector<ButterflyConfig>& out);
    virtual void generateButterfly(float dt);
    // The script of b has ended: out of the list and out of the scene.
    virtual void actionDown(Butterfly* b);

    // --- Play.
    virtual void showHintBox();
    virtual void playFoundAni();
    virtual void playOtherFlyAni();
    virtual void flyButterflyToIcon();
    virtual void playCatchAni(Butterfly* b);
    virtual void playHintAni();
    // The shaking wrong mark in the layout; callback runs just before the mark removes itself. Autoreleased
    // (the layout keeps it); null without a layout or picture.
    virtual engine::Node* playErrorAni(const std::function<void()>& callback);
    // The touch callback of every butterfly's skeleton; true when the tap is taken.
    virtual bool onClickButterfly(engine::Node* node, VKTouchEvent* event);
    virtual bool onTouchBegan(engine::Node*, VKTouchEvent*, int) { return true; }
    virtual bool onTouchMoved(engine::Node*, VKTouchEvent*, int) { return true; }
    virtual void onTouchEnded(engine::Node*, VKTouchEvent*, int) {}
    virtual void gameTips() {}

    // 3, 2 or 1 by the seconds played.
    static int heartsForElapsed(float elapsed);
    // The part pictures of a butterfly: the five "cloth002" files for colours 4 and 5, else "cloth003", then
    // its two wing files.
    std::vector<std::string> partFiles(int kind, int colour) const;

    // --- State, for tests.
    int getGameStep() const { return m_gameStep; }
    int getHuntCount() const { return m_huntCount; }
    int getWaveCount() const { return m_waveCount; }
    int getWaveId() const { return m_waveId; }
    int getWaveColour() const { return m_waveColour; }
    int getTargetTrack() const { return m_targetTrack; }
    int getTargetIndex() const { return m_targetIndex; }
    int getTargetKind() const { return m_targetKind; }
    int getTargetColour() const { return m_targetColour; }
    bool isTapEnabled() const { return m_isTapEnabled; }
    int getWrongTaps() const { return m_wrongTaps; }
    float getElapsed() const { return m_elapsed; }
    float getHintTimer() const { return m_hintTimer; }
    void setElapsed(float seconds) { m_elapsed = seconds; }
    const std::vector<TrackConfig>& getTracks() const { return m_tracks; }
    std::vector<TrackConfig>& tracks() { return m_tracks; }
    // The butterflies in play, in spawn order (borrowed for the call).
    std::vector<Butterfly*> getButterflies() const;
    Butterfly* getHintTarget() const { return m_hintTarget.get(); }
    Butterfly* getLastSpawned() const { return m_lastSpawned.get(); }
    QdHintNode* getHintNode() const { return m_hintNode.get(); }

protected:
    P006() = default;
    ~P006() override;

private:
    engine::Node* layoutNode(const std::string& name) const;
    // Plays a frames-only layout animation once; afterLastFrame runs at its last frame, or on the next frame
    // (logged) when the layout cannot play it.
    void playLayoutAnimation(const char* name, const std::function<void()>& afterLastFrame);
    void runNextFrame(const std::function<void()>& job);
    void removeFromList(Butterfly* b);
    void startCountDownAfterVoice();

    engine::WeakPtr<QdHintNode> m_hintNode;
    int m_gameStep = StepBuilt;
    int m_huntCount = 0;
    float m_warmUpTimer = 0.0f;
    bool m_isTapEnabled = false;
    int m_wrongTaps = 0;
    float m_hintTimer = 0.0f;
    float m_elapsed = 0.0f;
    bool m_isSnapshotPending = true;
    int m_introVoiceId = -1;

    int m_waveCount = 0;
    int m_waveId = 0;
    int m_waveColour = 0;
    int m_trackCount = 0;
    int m_targetTrack = 0;
    int m_targetIndex = 0;
    int m_targetKind = 0;
    int m_targetColour = 0;
    std::vector<TrackConfig> m_tracks;
    // Each held through the scene's "content" layer; a weak handle reads null once one is gone.
    std::vector<engine::WeakPtr<Butterfly>> m_butterflies;
    engine::WeakPtr<Butterfly> m_lastSpawned;
    engine::WeakPtr<Butterfly> m_hintTarget;
    std::map<std::string, std::vector<std::string>> m_fileMap;
};

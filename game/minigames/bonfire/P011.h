#pragma once

#include "game/core/PBase.h"
#include "game/core/ZRFilter.h"
#include "game/minigames/bonfire/ZRP011EnumClass.h"
#include "game/minigames/bonfire/ZRP011GameData.h"
#include "game/minigames/bonfire/ZRTouchNodeIterator.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"
#include "platform/value/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class SoundMusicFile;
class VKButton;
class VKSkeletonAnimation;
class VKSprite;
class VKTouchEvent;
class ZRTimer;
class ZrNpcDance;

namespace engine
{
class FiniteTimeAction;
class Node;
} // namespace engine

// The bonfire music game: the child lays eight stones in a ring, three sticks on them and lights the fire with
// a struck and thrown match; then Velli plays the guitar at the fire. In auto mode a song loops and notes run
// along a curved track to the judge point, and taps and strums on the guitar strip are judged Perfect or Good;
// in manual mode every gesture plays a sound of the chosen set. Every music gesture is a click: clicks raise
// the dancers' mood and give the hearts at the next button (more than 50 three, fewer than 20 one).
//
// Made by its registry entry under GameNumberBonfire; kept by its engine scene; main thread only.
// Layout "game/json/p011_bonfire.json": a missing named node is logged and skipped. The music files are read
// at set-up; when one is missing the play runs silent turns with no sounds.
//
// Timed steps are delayed actions on the scene or on the layout root; layout animations run on the root, so
// the finish, which stops the root's actions, ends every pending one.
class P011 : public PBase
{
public:
    struct NoteStruct
    {
        int key = 0;
        // Seconds from the start of the song's sound.
        float startTime = 0.0f;
        float endTime = 0.0f;
        // Seconds from the start of the turn until the note is launched.
        float perfectTime = 0.0f;
        std::string soundName;
    };

    static constexpr int kNoteSpriteCount = 70;
    static constexpr float kTrackSeconds = 3.0f;
    static constexpr float kSongLeadSeconds = 2.236f;
    static constexpr float kPerfectDistance = 30.0f;
    static constexpr float kGoodDistance = 80.0f;
    static constexpr float kStrumDistance = 20.0f;
    static constexpr int kStrumDebounceMs = 600;
    static constexpr int kTagNoteLive = 0;
    static constexpr int kTagNoteDone = 99;
    static constexpr int kActionNoteTravel = 7771;
    static constexpr int kActionNotePulse = 7781;
    static constexpr int kActionSongLoop = 7811;
    static constexpr int kActionSongStart = 7821;
    static constexpr int kActionSongLoad = 7831;
    static constexpr int kActionStickRotate = 7791;
    static constexpr int kActionStickMove = 7801;
    static constexpr int kStripTagOutside = 1;
    static constexpr int kStripTagHit = 100;
    static constexpr float kPlacedUserTag = 99998.0f;
    static constexpr float kStrikeDistance = 80.0f;
    static constexpr int kGradeZOrder = 99999;
    static constexpr int kHandZOrder = 9999;
    static constexpr int kProxyZOrder = 1000;
    static constexpr int kHeldProxyZOrder = 999;
    static constexpr float kMatchArrowY = 470.0f;
    static constexpr float kFinishSeconds = 2.0f;
    static constexpr const char* kUpdateBgmKey = "updateBgm";

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();
    // Song lengths in seconds: 31.947, 32, 36; 0 for any other.
    static float getBgmDuration(int song);
    // The hearts for a click count.
    static int starsForClicks(int clicks);
    // The notes of a note list; a note without one of its five keys is skipped with a log line.
    static std::vector<NoteStruct> parseNoteList(const engine::ValueVector& list);

    GameNumber getGameNumber() const override { return GameNumberBonfire; }
    bool init() override;
    void initSceneJson(const char* file) override;
    void startGame() override;
    void onNextButtonClick(engine::Node* node, VKTouchEvent* event) override;
    void onBackClick() override;
    void onCountDownActionFinish() override;
    void onScreenSnapShotBefore() override;
    void onScreenSnapShotAfter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // --- Step machine and intro.
    void gameStep();
    void countDown();
    // Shows the current mode's panel once per mode; false when none shows.
    bool tutorial();
    void tutorialOnlyForHelp();
    void gameWillOver();
    void gotoNextGame();

    // --- Fire building.
    void stepTouchSetUp();
    void initTouchList();
    bool nodeStoneTouchBegin(engine::Node* node, VKTouchEvent* event);
    bool nodeStoneTouchWillMove(engine::Node* node, VKTouchEvent* event);
    void nodeStoneTouchEnd(engine::Node* node, VKTouchEvent* event);
    bool nodeFireTouchBegin(engine::Node* node, VKTouchEvent* event);
    bool nodeFireTouchWillMove(engine::Node* node, VKTouchEvent* event);
    void nodeFireTouchEnd(engine::Node* node, VKTouchEvent* event);
    bool nodeMatchTouchBegin(engine::Node* node, VKTouchEvent* event);
    bool nodeMatchTouchWillMove(engine::Node* node, VKTouchEvent* event);
    void nodeMatchTouchEnd(engine::Node* node, VKTouchEvent* event);
    void gameHint();

    // --- Dancers.
    void initDance();
    void initTimer();

    // --- Rhythm play.
    void initMusicFile();
    void loadNoteList(int song);
    void logicSoundBeizerPointArray();
    void initMusicNode();
    void initGuitarline();
    void musicTouchEffect(ZRP011EnumClass::SlideModeType mode);
    std::string playEffectWithClick();
    void playGradeEffect();
    ZRP011EnumClass::SoundGradeTpye judgetLength();
    void gradeEffect(ZRP011EnumClass::SoundGradeTpye grade);
    void playChangeBgm();
    void changeBgmMusic(int song);
    void updateBgm(float dt);
    void playMusicNodeAction();
    int playSoundOrderClick(const std::string& key);
    void playSoundOrderClear();
    void musicSwitchResetStatus();
    void updatePlayerIsLongPress_ZRTimerCallBack(float dt);
    void updatePlayerIsStopDo_ZRTimerCallBack(float dt);

    // --- Modes and buttons.
    void initBtnTouch(ZRP011EnumClass::DanceBtnType type, bool clear);
    void onAutoModeBtnClick();
    void onManualModeBtnClick();
    void playAutoOrManualModel(bool autoMode);
    void setBtnSelect(int type);
    void setAllBtnClickAble(bool clickAble);

    // --- State, for tests.
    ZRP011GameData* getGameData() const { return m_gameData.get(); }
    SoundMusicFile* getMusicFile() const { return m_musicFile.get(); }
    ZrNpcDance* getNpcDance() const { return m_npcDance.get(); }
    const std::vector<NoteStruct>& getNoteList() const { return m_noteList; }
    void setNoteList(std::vector<NoteStruct> notes) { m_noteList = std::move(notes); }
    const std::vector<VKSprite*>& getNoteSprites() const { return m_noteSprites; }
    const std::vector<engine::Vec2>& getTrackPoints() const { return m_trackPoints; }
    const engine::Vec2& getJudgePoint() const { return m_judgePoint; }
    float getSongClock() const { return m_songClock; }
    void setSongClock(float seconds) { m_songClock = seconds; }
    int getSongEffectId() const { return m_songEffectId; }
    int getHoldTrackId() const { return m_holdTrackId; }
    int getTotalClickCount() const { return m_totalClickCount; }
    bool isMusicTouchEnabled() const { return m_musicTouchEnabled; }
    bool isTutorialShowing() const { return m_tutorialShowing; }
    ZRTimer* getStopDoTimer() const { return m_stopDoTimer; }
    ZRTimer* getLongPressTimer() const { return m_longPressTimer; }
    const std::vector<VKSprite*>& getMatchProxies() const { return m_matchProxies; }
    const engine::Vec2& getStrikeStartPoint() const { return m_strikeStartPoint; }
    // The hearts asked of the scene base; 0 before.
    int getFinishStars() const { return m_finishStars; }
    // The last ordered-click file index of a key; -2 for a key never played.
    int getClickOrder(const std::string& key) const;
    // The last sound played by name (ordered clicks) and by key (everything through the sound controller).
    const std::string& getLastOrderedFile() const { return m_lastOrderedFile; }

protected:
    P011();
    ~P011() override;

private:
    engine::Node* layoutNode(const std::string& name) const;
    VKSprite* layoutSprite(const std::string& name) const;
    VKButton* layoutButton(const std::string& name) const;
    // The layout animation on the root; the callback after its last frame, or on the next step when it
    // cannot play.
    float playLayoutAnimation(const char* name, bool framesOnly, const std::function<void()>& afterLastFrame);
    void later(float seconds, const std::function<void()>& step, int tag = -1);
    engine::Vec2 rootPoint(engine::Node* node) const;
    bool isInStrip(const engine::Vec2& world) const;
    void stopNotes();
    void launchNote(VKSprite* note);
    int playKey(const std::string& key);
    void stopId(int id);
    void fadeId(int id, float toVolume, bool stop);
    void runHoldCallbackIfHeld();
    void afterModeIn(bool autoMode);
    void openPanelOk(bool autoMode, bool forHelp);
    void disableFireItems();
    VKSprite* matchOfProxy(engine::Node* proxy) const;
    engine::Node* matchArrow();
    void stoneArrived(VKSprite* stone);
    void stickArrived(VKSprite* stick);
    void matchLanded(VKSprite* proxy);
    void showModeButtons();
    void onStripTouchBegan(VKTouchEvent* event);
    void onStripTouchMoved(VKTouchEvent* event);
    void onStripTouchEnded(VKTouchEvent* event);
    void onSongButton(int k);
    void onSoundSetButton(int k);
    void onIntroVoiceDone();

    std::unique_ptr<ZRP011GameData> m_gameData;
    std::shared_ptr<SoundMusicFile> m_musicFile;
    std::shared_ptr<ZrNpcDance> m_npcDance;
    std::vector<NoteStruct> m_noteList;
    std::vector<engine::Vec2> m_trackPoints;
    // Leg targets and durations; each launch makes its own moves from them.
    std::vector<std::pair<engine::Vec2, float>> m_trackLegs;
    bool m_trackUsable = false;
    std::vector<VKSprite*> m_noteSprites;
    ZRFilter m_noteKindFilter;
    engine::Vec2 m_judgePoint = engine::Vec2(1040.0f, 140.0f);
    float m_songClock = 0.0f;
    int m_songEffectId = -1;
    int m_holdTrackId = -1;
    engine::Vec2 m_guitarTouchPoint;
    std::map<std::string, int> m_clickOrderMap;
    std::string m_lastOrderedFile;
    int m_totalClickCount = 0;
    bool m_musicTouchEnabled = false;
    bool m_tutorialShowing = false;
    bool m_loggedLongNoteList = false;
    bool m_updateBgmScheduled = false;
    ZRTimer* m_stopDoTimer = nullptr;
    ZRTimer* m_longPressTimer = nullptr;
    VKButton* m_autoModeButton = nullptr;
    VKButton* m_manualModeButton = nullptr;
    ZRTouchNodeIterator m_touchList;
    ZRFilter m_placeFilter;
    engine::WeakPtr<VKSprite> m_handHint;
    std::string m_currentHint;
    engine::Vec2 m_strikeStartPoint;
    std::vector<VKSprite*> m_matchProxies;
    int m_finishStars = 0;
    bool m_finishing = false;
};

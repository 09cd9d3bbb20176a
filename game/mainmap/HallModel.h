#pragma once

#include "framework/nodes/VKLayer.h"
#include "game/core/ModelName.h"
#include "game/mainmap/ModelBase.h"
#include "game/mainmap/ModelManager.h"
#include "game/mainmap/MoveBase.h"

#include <deque>
#include <string>
#include <vector>

namespace engine
{
class CallFunc;
class EventListenerCustom;
} // namespace engine

// The record a talking friend sends, by pointer, as the user data of "talkingNotifi". The receiver reads it
// during the dispatch only.
struct TalkingData
{
    int partner = ModelNameNone;
    std::string animation;
    bool end = false;
};

// One of Velli's friends (ModelName 0 to 6) walking a tiled map. On the main map it lives by itself: walks to
// a free resting point and rests there with little scenes, or walks beside a resting friend and chats with it;
// its state, event and elapsed time are kept in ModelManager across visits. A tap makes it cheer. In hide mode
// (createToHide) it has no life of its own: the game makes it peek (playHideAni) and, once found, follow a
// trail (addFollowPath, setFollowNo). The map that adds it owns it; main thread only.
//
// Positions are map points of the loaded TiledMapHelper map; the friend's parent must be laid out in that
// space. Seconds throughout.
class HallModel : public VKLayer, public MoveBase
{
public:
    // Autoreleased; null (logged) when the friend's skeleton cannot be built or the name is not a friend.
    // On the main map the friend stands on the point GameManager records for it, or takes and records a free
    // resting point; with none free it records "" and stands at (0, 0).
    static HallModel* create(ModelName name);
    // The same for hide and seek: no state machine, an idle loop, 300 points per second.
    static HallModel* createToHide(ModelName name);

    ModelBase* getModel() override { return m_model; }
    engine::Node* getInstance() override { return this; }
    // Walks the points at 100 points per second (300 in hide mode), "aniWalk" or "aniBoat" on the water,
    // turning only for legs whose x changes by more than 15. On the main map the walk ends with "aniIdle",
    // then runs end, or nextEvent() when end is null; in hide mode it ends with end alone. Fewer than two
    // points: nothing at all.
    void moveWithEndFunc(const std::vector<engine::Vec2>& points, engine::CallFunc* end) override;

    // Walks to the "npc" object pointName ((0, 0) when the map lacks it). Answers whether a walk started.
    bool findPath(const std::string& pointName, engine::CallFunc* end);
    // Walks to target unless it is within sqrt(10) points or a jump runs. Answers whether a walk started.
    bool findPath(const engine::Vec2& target, engine::CallFunc* end);

    // --- Hide mode.
    void addFollowPath(const engine::Vec2& point);
    // Sets followNo and walks to the first point of the follow path (taken out of it); following starts when
    // that walk ends, or at once when no walk starts. With an empty path it only sets followNo.
    void setFollowNo(int n);
    // The endless peek of a hidden friend: 1 and 5 up and down by 50 points, 2 and 3 a tilt by 30 degrees,
    // 4 and 6 in place, each cheering once then pausing 5 to 10 s. Any other type: nothing.
    void playHideAni(int type);

    // --- Life on the main map.
    // Looks for a friend in ModelStateIdle on the paired point; sets the talk partner and its point.
    bool canTalk();
    // The free paired point beside the point friend holds, when the map has it; "" otherwise.
    std::string getNeighborPos(ModelName friendName);
    bool isWatingToStop() const { return m_isWaitingToStop; }
    // Clears the elapsed time and the waiting-to-stop flag.
    void resetEventLastTime();
    // Runs the first queued event, refilling the queue from a new state when it is empty.
    void nextEvent();
    void changeState(ModelState state);
    // 41 to 75 of a draw from 1 to 100 give ModelStateTalk, the rest ModelStateIdle.
    ModelState createNextState();
    void idle();
    void talk();
    void walk();
    // The partner's side of a chat: echoes data's animation, or moves on when the chat ends.
    void talked(const TalkingData* data);
    // Resumes the state and event ModelManager recorded (a rest or chat with its elapsed time), else starts a
    // new state. Runs when the transition into the map has finished.
    void reloadStateAndEvent();

    // --- Per frame.
    void updateEventState(float dt);
    // MoveBase's depth, then shifted by 8 - followNo so that the boat (9 above) stays on top and friends
    // further back in the follow chain are drawn lower.
    void updateLocalZorder(float dt);
    void updateFollowPath(float dt);

    // --- Engine hooks.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;

    ModelName getModelName() const { return m_name; }
    bool isHideMode() const { return m_hideMode; }
    const std::string& getPointName() const { return m_pointName; }
    ModelState getModelState() const { return m_state; }
    ModelEvent getRunningEvent() const { return m_event; }
    float getEventLastTime() const { return m_eventLastTime; }
    float getEventDuration() const { return m_eventDuration; }
    ModelName getTalkPartner() const { return m_talkPartner; }
    bool isGoingToStart() const { return m_isGoingToStart; }

    // Place in the follow chain; 0 = not following.
    int followNo = 0;

protected:
    HallModel() = default;
    ~HallModel() override;
    bool init(ModelName name, bool hideMode);

private:
    bool onModelTouchAble(engine::Node* node, VKTouchEvent* event);
    void onModelClick(engine::Node* node, VKTouchEvent* event);
    void onTalkingNotification(const TalkingData* data);
    // Faces toward larger x on a point ending in "1", else toward smaller x.
    void faceByPoint();
    void playLoopUnlessPlaying(const char* animation);
    // Seconds of the model's animation; 0 when it has none of that name.
    float animationSeconds(const std::string& animation) const;
    // A step that runs member on this friend; it runs on the friend's own node or its model.
    engine::CallFunc* step(void (HallModel::*member)());
    void sendTalking(const std::string& animation, bool end);

    ModelBase* m_model = nullptr;
    ModelName m_name = ModelNameNone;
    bool m_hideMode = false;
    std::string m_pointName;
    std::deque<ModelEvent> m_eventQueue;
    ModelState m_state = ModelStateNone;
    ModelEvent m_event = ModelEventIdle;
    float m_eventDuration = 0.0f;
    float m_eventLastTime = 0.0f;
    ModelName m_talkPartner = ModelNameNone;
    std::string m_talkPartnerPoint;
    TalkingData m_talkingData;
    engine::EventListenerCustom* m_talkingListener = nullptr;
    bool m_isWaitingToStop = false;
    bool m_isEventStarted = false;
    std::deque<engine::Vec2> m_followPath;
    float m_followTime = 0.0f;
    bool m_isGoingToStart = false;
    // The animation a cheer interrupted; kept while the cheer runs so a second tap does not take "aniHappy".
    std::string m_cheerResumeName;
    bool m_isCheering = false;
};

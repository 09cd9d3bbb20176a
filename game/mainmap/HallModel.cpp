/*
 * Drives one friend in one of two modes fixed at creation: a life of its own on the main map, or a
 * follower in hide and seek. On the main map idle() and talk() are re-entered by their own actions
 * until the clock counted in updateEventState() passes their limit. State, event and clock are
 * mirrored in ModelManager and the held point in GameManager, so a rebuilt friend can carry on and
 * others can find a partner. In hide mode no events run; update() instead uses up the points
 * queued by addFollowPath().
 */
#include "game/mainmap/HallModel.h"

// A main-map friend is a small event machine: its state fills a queue (walk, then rest or talk), and every
// event ends by calling nextEvent(). The ends come from actions: the last step of a walk, the delay after an
// idle scene or a talk animation, or the talker's last message. A friend addressed by a talker replaces its
// queue with a stop and finishes what it is doing, so the chat starts only once both stand still.

#include "framework/nodes/VKActionDelayTimeRandom.h"
#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/TiledMapHelper.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/ActionManager.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateBy.h"
#include "platform/actions/Sequence.h"
#include "platform/clock/Random.h"
#include "platform/events/EventCustom.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerCustom.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/skeleton/Animation.h"

#include <cmath>
#include <cstdlib>

namespace
{

const char* const kTalkingNotification = "talkingNotifi";
const char* const kTalkAnimations[] = {"aniHappy", "aniAngry", "aniSpeak", "aniSad", "aniWave", "aniAmaze"};
constexpr int kTalkAnimationCount = sizeof kTalkAnimations / sizeof kTalkAnimations[0];
const char* const kAniWalk = "aniWalk";
const char* const kAniBoat = "aniBoat";
const char* const kAniIdle = "aniIdle";
const char* const kAniPuzzle = "aniPuzzle";
const char* const kAniHappy = "aniHappy";

constexpr float kModelScale = 0.35f;
constexpr float kWalkSpeed = 100.0f;
constexpr float kHideWalkSpeed = 300.0f;
constexpr float kTurnMinDx = 15.0f;
constexpr float kIdleBaseSeconds = 40.0f;
constexpr float kIdleRandomSeconds = 30.0f;
constexpr float kTalkSeconds = 40.0f;
constexpr float kStrollLand = 30.0f;
constexpr float kStrollWater = 80.0f;
constexpr int kStrollExtraMin = 10;
constexpr int kStrollExtraMax = 35;
constexpr float kStrollSpeed = 50.0f;
constexpr int kTapDebounceMs = 1000;
constexpr float kFollowRestSeconds = 0.05f;
constexpr float kTargetMinDistanceSquared = 10.0f;
constexpr float kPeekSeconds = 0.5f;
constexpr float kPeekRise = 50.0f;
constexpr float kPeekTilt = 30.0f;
constexpr float kPeekPauseMin = 5.0f;
constexpr float kPeekPauseMax = 10.0f;
// The cheer's resume delay runs on the model, which the paused friend node does not pause.
constexpr int kTagCheer = 995;
constexpr int kFirstDrawOfTalk = 41;
constexpr int kLastDrawOfTalk = 75;

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

bool beginsWithIdle(const std::string& pointName)
{
    return pointName.compare(0, 4, "idle") == 0;
}

// "idleAB" pairs with "idleA1" / "idleA2": B = 1 gives 2, anything else 1.
std::string pairedPoint(const std::string& pointName)
{
    if (pointName.size() < 2)
        return "";
    std::string paired = pointName;
    paired.back() = pointName.back() == '1' ? '2' : '1';
    return paired;
}

engine::Vec2 portPosition(const char* name)
{
    TiledMapHelper* map = TiledMapHelper::getInstance();
    return map->positionForTileCoord(map->getPortTile(name));
}

int roadTypeAt(const engine::Vec2& position)
{
    TiledMapHelper* map = TiledMapHelper::getInstance();
    return map->getRoadType(map->tileCoordForPosition(position));
}

} // namespace

HallModel* HallModel::create(ModelName name)
{
    auto* model = new HallModel();
    return engine::autoreleaseIfInitialised(model, model->init(name, false));
}

HallModel* HallModel::createToHide(ModelName name)
{
    auto* model = new HallModel();
    return engine::autoreleaseIfInitialised(model, model->init(name, true));
}

HallModel::~HallModel()
{
    // Hide-and-seek friends have no main-map life; their clock must not overwrite the main-map friend's.
    if (!m_hideMode && m_name >= ModelNameBoy && m_name <= ModelNameZombie)
        ModelManager::getInstance()->modelEventTimes[m_name] = m_eventLastTime;
    // The listener's callback holds this object, so it has to go before the object does; there is
    // none when init() turned the name down.
    if (m_talkingListener)
    {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_talkingListener);
        m_talkingListener->release();
    }
}

bool HallModel::init(ModelName name, bool hideMode)
{
    if (name < ModelNameBoy || name > ModelNameZombie)
    {
        logLine("HallModel::init", "not a friend " + std::to_string(static_cast<int>(name)));
        return false;
    }
    if (!VKLayer::init())
        return false;
    m_name = name;
    m_hideMode = hideMode;

    // Dispatched synchronously, also during transitions; the friend is alive while it is registered.
    m_talkingListener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        kTalkingNotification, [this](engine::EventCustom* event) {
            onTalkingNotification(static_cast<const TalkingData*>(event->getUserData()));
        });
    m_talkingListener->retain();

    m_model = ModelBase::create(name, ModelTypeSide, ClothLoadTypeStored);
    if (!m_model)
    {
        logLine("HallModel::init", "cannot build model " + std::to_string(static_cast<int>(name)));
        return false;
    }
    m_model->showShadow();
    m_model->setScale(kModelScale);
    addChild(m_model);

    setOnTouchAble([this](engine::Node* node, VKTouchEvent* event) { return onModelTouchAble(node, event); });
    setOnClick([this](engine::Node* node, VKTouchEvent* event) { onModelClick(node, event); });
    noClickMoveEffect();
    setTouchSwallowsTouches(false);

    if (m_hideMode)
    {
        m_model->playAnimation(kAniIdle, true);
    }
    else
    {
        GameManager* manager = GameManager::getInstance();
        m_pointName = manager->getModelCurrentPoint(name);
        // A friend with no place yet takes a free idle point and registers it at once, so that the
        // point counts as taken when the next friend looks for one. A friend built again returns
        // to the place it held.
        if (m_pointName.empty())
        {
            m_pointName = manager->getEmptyIdlePoint();
            manager->fillPoint(name, m_pointName);
        }
        setPosition(TiledMapHelper::getInstance()->getNpcPoint(m_pointName));
    }

    initBoat();
    scheduleUpdate();
    return true;
}

void HallModel::onEnter()
{
    VKLayer::onEnter();
    if (!m_hideMode)
        onEnterCheck();
}

void HallModel::onEnterTransitionDidFinish()
{
    VKLayer::onEnterTransitionDidFinish();
    if (m_hideMode)
        return;
    // Interval 0 runs every frame. Clock and event queue start only after the transition, so no
    // friend walks off while the scene is still coming in.
    schedule([this](float dt) { updateEventState(dt); }, 0.0f, "updateEventState");
    reloadStateAndEvent();
}

void HallModel::update(float dt)
{
    updateLocalZorder(dt);
    if (m_hideMode)
        updateFollowPath(dt);
}

void HallModel::updateEventState(float dt)
{
    m_eventLastTime += dt;
}

void HallModel::updateLocalZorder(float dt)
{
    MoveBase::updateLocalZorder(dt);
    // Added to the base's depth so that lower follow numbers come out in front at equal depth:
    // number 1 adds 7, number 3 adds 5.
    setLocalZOrder(getLocalZOrder() + 8 - followNo);
}

engine::CallFunc* HallModel::step(void (HallModel::*member)())
{
    // Runs on this friend's node or its model; either goes with the friend.
    return engine::CallFunc::create([this, member]() { (this->*member)(); });
}

float HallModel::animationSeconds(const std::string& animation) const
{
    const engine::Animation* found = m_model ? m_model->getAnimation(animation) : nullptr;
    if (!found)
    {
        logLine("HallModel::animationSeconds", "no animation " + animation);
        // A delay built from 0 ends at once, so a missing animation shortens a scene but does not
        // break the chain of events.
        return 0.0f;
    }
    return found->getDuration();
}

void HallModel::playLoopUnlessPlaying(const char* animation)
{
    // While following, this is asked every frame; starting the loop afresh each time would hold it
    // at its first frame.
    if (m_model->getPlayingAnimationName(0) != animation)
        m_model->playAnimation(animation, true);
}

void HallModel::faceByPoint()
{
    // The two points of a pair end in 1 and 2, so their holders turn opposite ways: at "idle31" to
    // the right, at "idle32" to the left.
    const bool endsWithOne = !m_pointName.empty() && m_pointName.back() == '1';
    changeDirection(endsWithOne ? DirectionRight : DirectionLeft);
}

// --- Walking.

void HallModel::moveWithEndFunc(const std::vector<engine::Vec2>& points, engine::CallFunc* end)
{
    if (points.size() < 2)
        return;
    // Idle scenes carry the jump tag as well. Stopping both tags also drops the last step of the
    // cut action, so its callback cannot start a second chain next to the new walk.
    stopActionByTag(kTagWalk);
    stopActionByTag(kTagJump);
    moving = false;
    const char* animation = inRiver ? kAniBoat : kAniWalk;
    moveSpeed = m_hideMode ? kHideWalkSpeed : kWalkSpeed;

    std::vector<engine::FiniteTimeAction*> steps;
    // The first point is only the starting place. Each further point gives a turn step and a move
    // at constant speed: 250 points at 100 a second take 2.5 seconds.
    for (size_t i = 1; i < points.size(); ++i)
    {
        const float dx = points[i].x - points[i - 1].x;
        steps.push_back(engine::CallFunc::create([this, dx]() {
            if (dx > kTurnMinDx)
                changeDirection(DirectionRight);
            else if (dx < -kTurnMinDx)
                changeDirection(DirectionLeft);
        }));
        steps.push_back(engine::MoveTo::create(points[i].distance(points[i - 1]) / moveSpeed, points[i]));
    }
    playLoopUnlessPlaying(animation);
    moving = true;
    if (!m_hideMode)
    {
        steps.push_back(engine::CallFunc::create([this]() {
            m_model->playAnimation(kAniIdle, true);
            moving = false;
        }));
        // A callback that was passed in replaces nextEvent(), so that caller has to carry the
        // queue on itself.
        steps.push_back(end ? end : step(&HallModel::nextEvent));
    }
    else if (end)
    {
        steps.push_back(end);
    }
    engine::Action* walk = engine::Sequence::create(steps);
    walk->setTag(kTagWalk);
    runAction(walk);
}

bool HallModel::findPath(const std::string& pointName, engine::CallFunc* end)
{
    return findModelPath(getPosition(), TiledMapHelper::getInstance()->getNpcPoint(pointName), end);
}

bool HallModel::findPath(const engine::Vec2& target, engine::CallFunc* end)
{
    // The limit is a squared length, about 3.2 points: an offset of (3, 1) gives 10 and is
    // refused, (3, 2) gives 13 and may walk. A friend in an idle scene is refused too, as those
    // run under the jump tag.
    if ((target - getPosition()).lengthSquared() <= kTargetMinDistanceSquared || getActionByTag(kTagJump))
        return false;
    return findModelPath(getPosition(), target, end);
}

// --- Life on the main map.

ModelState HallModel::createNextState()
{
    // The draws 41 to 75 mean talk, 35 in 100; the other 65 mean idle.
    const int draw = engine::Random::randomInt(1, 100);
    return draw >= kFirstDrawOfTalk && draw <= kLastDrawOfTalk ? ModelStateTalk : ModelStateIdle;
}

void HallModel::changeState(ModelState state)
{
    // Each state handled here begins with a walk, so the friend goes to its place before resting
    // or talking. Any other state leaves the queue empty, which makes nextEvent() stop.
    m_eventQueue.clear();
    switch (state)
    {
    case ModelStateWalk:
        m_eventQueue = {ModelEventWalk};
        break;
    case ModelStateTalk:
        m_eventQueue = {ModelEventWalk, ModelEventTalk};
        break;
    case ModelStateIdle:
        m_eventQueue = {ModelEventWalk, ModelEventIdle};
        break;
    default:
        break;
    }
    m_state = state;
    // canTalk() of the other friends reads this entry to see whether this one may be addressed.
    ModelManager::getInstance()->modelStates[m_name] = state;
}

void HallModel::nextEvent()
{
    if (m_eventQueue.empty())
        changeState(createNextState());
    if (m_eventQueue.empty())
        return;
    m_event = m_eventQueue.front();
    m_eventQueue.pop_front();
    // Tells idle() and talk() that this is their first call for the event; later calls come from
    // their own actions and must not restart the clock.
    m_isEventStarted = false;
    ModelManager::getInstance()->modelEvents[m_name] = m_event;
    switch (m_event)
    {
    case ModelEventIdle:
        idle();
        break;
    case ModelEventTalk:
        talk();
        break;
    case ModelEventWalk:
        walk();
        break;
    // Nothing is started, so no action leads on from here. The friend stands until the talker's
    // end message reaches talked(), which calls nextEvent().
    case ModelEventStop:
        break;
    }
}

void HallModel::resetEventLastTime()
{
    m_eventLastTime = 0.0f;
    m_isWaitingToStop = false;
}

void HallModel::walk()
{
    GameManager* manager = GameManager::getInstance();
    std::string point;
    if (m_state == ModelStateTalk)
    {
        const ModelName partner = ModelManager::getInstance()->getIdleModelExceptSelf(m_name);
        if (partner != ModelNameNone)
            point = getNeighborPos(partner);
        // With no partner or no free place beside it, nextEvent() goes straight to the queued
        // talk. That can still succeed where the friend stands, because a neighbour point it
        // already holds counts as taken in getNeighborPos().
        if (point.empty())
        {
            nextEvent();
            return;
        }
    }
    else if (m_state <= ModelStateIdle)
    {
        point = manager->getEmptyIdlePoint();
    }
    else
    {
        return;
    }
    // The new point is claimed before setting off, so that it counts as taken during the walk, and
    // the old one is given up first. Passing no callback makes the walk end in nextEvent().
    m_pointName = point;
    manager->emptyPoint(m_name);
    manager->fillPoint(m_name, point);
    findPath(point, nullptr);
}

std::string HallModel::getNeighborPos(ModelName friendName)
{
    GameManager* manager = GameManager::getInstance();
    const std::string held = manager->getModelCurrentPoint(friendName);
    if (held.empty() || !beginsWithIdle(held))
        return "";
    const std::string paired = pairedPoint(held);
    if (manager->getModelByPosName(paired) != ModelNameNone)
        return "";
    if (TiledMapHelper::getInstance()->getNpcPoint(paired) == engine::Vec2())
        return "";
    return paired;
}

// Runs once per scene: each scene's action ends by calling this again, and the time limit and stop
// request are looked at only here. With a limit of 50 seconds and scenes ending at 48 and 53, the
// event ends at 53.
void HallModel::idle()
{
    if (!m_isEventStarted)
    {
        m_isEventStarted = true;
        resetEventLastTime();
        m_eventDuration = kIdleBaseSeconds + kIdleRandomSeconds * engine::Random::random01();
    }
    if (m_eventLastTime >= m_eventDuration || m_isWaitingToStop)
    {
        resetEventLastTime();
        nextEvent();
        return;
    }
    const int scene = engine::Random::randomInt(0, 2);
    m_model->stopAllAnimation();
    engine::Action* action = nullptr;
    if (scene == 1 || scene == 2)
    {
        const char* animation = scene == 1 ? kAniPuzzle : kAniHappy;
        m_model->playAnimation(animation, false);
        action = engine::Sequence::create(engine::DelayTime::create(animationSeconds(animation)),
                                          step(&HallModel::idle));
    }
    else
    {
        // On land 30 plus 10 to 35 points, in the river 80 plus the same: 40 points at 50 a second
        // take 0.8 seconds each way.
        float distance = static_cast<float>(engine::Random::randomInt(kStrollExtraMin, kStrollExtraMax));
        if (inRiver)
        {
            m_model->playAnimation(kAniIdle, true);
            distance += kStrollWater;
        }
        else
        {
            m_model->playAnimation(kAniWalk, true);
            distance += kStrollLand;
        }
        const int facing = engine::Random::randomInt(0, 1);
        changeDirection(facing == 1 ? DirectionRight : DirectionLeft);
        const float g = facing == 1 ? distance : -distance;
        const float seconds = std::fabs(g) / kStrollSpeed;
        // Out and back by the same amount, so the stroll ends where it began and the friend stays
        // at the point it holds.
        action = engine::Sequence::create(
            engine::MoveBy::create(seconds, engine::Vec2(g, 0.0f)),
            engine::CallFunc::create([this]() {
                changeDirection(direction == DirectionRight ? DirectionLeft : DirectionRight);
            }),
            engine::MoveBy::create(seconds, engine::Vec2(-g, 0.0f)),
            engine::CallFunc::create([this]() { m_model->playAnimation(kAniIdle, true); }),
            step(&HallModel::idle));
    }
    action->setTag(kTagJump);
    runAction(action);
}

bool HallModel::canTalk()
{
    m_talkPartner = ModelNameNone;
    m_talkPartnerPoint.clear();
    if (!beginsWithIdle(m_pointName))
        return false;
    const std::string paired = pairedPoint(m_pointName);
    const ModelName holder = GameManager::getInstance()->getModelByPosName(paired);
    if (holder == ModelNameNone)
        return false;
    const auto& states = ModelManager::getInstance()->modelStates;
    const auto found = states.find(holder);
    // A holder counts from the moment it claims the point, so the partner may still be walking
    // there; the idle state covers that walk too.
    if (found == states.end() || found->second != ModelStateIdle)
        return false;
    m_talkPartner = holder;
    m_talkPartnerPoint = paired;
    return true;
}

void HallModel::sendTalking(const std::string& animation, bool end)
{
    m_talkingData.partner = m_talkPartner;
    m_talkingData.animation = animation;
    m_talkingData.end = end;
    // Each listening friend gets the message and compares the partner name. The data is this
    // object's own member, reused for the next message, so receivers must read it during the call.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kTalkingNotification,
                                                                               &m_talkingData);
}

// Called again after each animation, so the 40 seconds are checked between animations and the last
// one plays out. Each round tells the partner first, then animates this friend.
void HallModel::talk()
{
    if (!m_isEventStarted)
    {
        if (!canTalk())
        {
            resetEventLastTime();
            nextEvent();
            return;
        }
        m_isEventStarted = true;
        resetEventLastTime();
        m_eventDuration = kTalkSeconds;
        faceByPoint();
    }
    if (m_eventLastTime < m_eventDuration && !m_isWaitingToStop)
    {
        const std::string animation = kTalkAnimations[engine::Random::randomInt(0, kTalkAnimationCount - 1)];
        sendTalking(animation, false);
        m_model->playAnimation(animation, false);
        runAction(engine::Sequence::create(engine::DelayTime::create(animationSeconds(animation)),
                                           step(&HallModel::talk)));
        return;
    }
    // Releases a partner that stands in its stop; only a message with the end mark makes talked()
    // move the queue on.
    sendTalking("", true);
    resetEventLastTime();
    nextEvent();
}

void HallModel::onTalkingNotification(const TalkingData* data)
{
    if (m_hideMode || !data || data->partner != m_name)
        return;
    if (m_event == ModelEventIdle || m_event == ModelEventWalk)
    {
        if (m_isWaitingToStop)
            return;
        // An idle or walking friend does not answer yet. The flag makes idle() end at its next
        // scene boundary, a walk ends at its goal, and both then take the stop queued here.
        // Further messages are dropped until then, so the stop is queued once.
        m_isWaitingToStop = true;
        m_eventQueue.clear();
        m_eventQueue.push_back(ModelEventStop);
        return;
    }
    talked(data);
}

void HallModel::talked(const TalkingData* data)
{
    if (!data)
        return;
    if (data->end)
    {
        resetEventLastTime();
        nextEvent();
        return;
    }
    faceByPoint();
    m_model->playAnimation(data->animation, false);
    m_model->addAnimation(kAniIdle, true);
}

void HallModel::reloadStateAndEvent()
{
    ModelManager* manager = ModelManager::getInstance();
    const auto state = manager->modelStates.find(m_name);
    if (state == manager->modelStates.end() || state->second == ModelStateNone)
    {
        nextEvent();
        return;
    }
    m_state = state->second;
    const auto event = manager->modelEvents.find(m_name);
    m_event = event != manager->modelEvents.end() ? event->second : ModelEventIdle;
    // A walk or a stop is not taken up again: nextEvent() moves on to whatever is queued, or draws
    // a new state.
    if (m_event != ModelEventIdle && m_event != ModelEventTalk)
    {
        nextEvent();
        return;
    }
    // Appended, not replacing: a partner that reloaded first may already have queued a stop here.
    m_eventQueue.push_back(m_event);
    const auto time = manager->modelEventTimes.find(m_name);
    const float elapsed = time != manager->modelEventTimes.end() ? time->second : 0.0f;
    nextEvent();
    // Set after nextEvent(), because the first call of idle() or talk() puts the clock at 0. A
    // talk saved at 25 seconds has 15 of its 40 left; an idle event draws a new limit.
    m_eventLastTime = elapsed;
}

// --- Taps.

bool HallModel::onModelTouchAble(engine::Node*, VKTouchEvent*)
{
    GameManager* manager = GameManager::getInstance();
    // The claim count is tested first, so the one-second tap interval is not consulted for a touch
    // that is already claimed. Raising the count keeps a touch on overlapping friends to a single
    // one.
    if (manager->touchClaimCount != 0 || !VKUtils::canClick(m_model->getModelNameStr(), kTapDebounceMs))
        return false;
    ++manager->touchClaimCount;
    return true;
}

void HallModel::onModelClick(engine::Node*, VKTouchEvent*)
{
    if (m_event != ModelEventIdle && m_event != ModelEventWalk)
        return;
    // Freezes the walk or idle scene in place; its remaining steps run on after the cheer. The
    // event clock is not an action and keeps counting.
    engine::Director::getInstance()->getActionManager()->pauseTarget(this);
    // A second tap during the cheer would read the cheer's own name here, so the first one is
    // kept.
    if (!m_isCheering)
        m_cheerResumeName = m_model->getPlayingAnimationName(0);
    m_isCheering = true;
    m_model->playAnimation(kAniHappy, false);
    Common::sound.play(m_model->getModelUpperNameStr() + ":happy");

    // A repeated tap starts the cheer and its delay afresh; the older delay would otherwise resume
    // the walk under the second cheer.
    m_model->stopActionByTag(kTagCheer);
    engine::Action* resume = engine::Sequence::create(
        engine::DelayTime::create(animationSeconds(kAniHappy)), engine::CallFunc::create([this]() {
            m_isCheering = false;
            engine::Director::getInstance()->getActionManager()->resumeTarget(this);
            const char* animation = kAniIdle;
            // A stroll is part of the idle event, so only the remembered name tells it from
            // standing still. A cut puzzle scene goes on as plain idling until its delay runs out.
            if (m_event == ModelEventWalk)
                animation = inRiver ? kAniBoat : kAniWalk;
            else if (m_cheerResumeName == kAniWalk)
                animation = kAniWalk;
            m_model->playAnimation(animation, true);
        }));
    resume->setTag(kTagCheer);
    m_model->runAction(resume);
}

// --- Hide and seek.

void HallModel::addFollowPath(const engine::Vec2& point)
{
    m_followPath.push_back(point);
}

void HallModel::setFollowNo(int n)
{
    followNo = n;
    if (m_followPath.empty())
    {
        logLine("HallModel::setFollowNo", "empty follow path");
        m_isGoingToStart = false;
        return;
    }
    // The first point is reached by a path search instead of a direct step; the flag keeps
    // updateFollowPath() from taking further points meanwhile.
    const engine::Vec2 start = m_followPath.front();
    m_followPath.pop_front();
    m_isGoingToStart = true;
    engine::CallFunc* arrived = engine::CallFunc::create([this]() { m_isGoingToStart = false; });
    // No walk (already there, mid-jump, no path): follow from where it stands.
    if (!findPath(start, arrived))
        m_isGoingToStart = false;
}

void HallModel::updateFollowPath(float dt)
{
    if (followNo == 0 || m_isGoingToStart || getActionByTag(kTagJump))
        return;
    const char* resting = inRiver ? kAniBoat : kAniIdle;
    if (m_followPath.empty())
    {
        playLoopUnlessPlaying(resting);
        return;
    }
    const engine::Vec2 position = getPosition();
    while (!m_followPath.empty() && m_followPath.front() == position)
        m_followPath.pop_front();
    if (m_followPath.empty())
    {
        // A queue that held nothing but the present position waits 0.05 seconds before resting, so
        // a short halt does not flicker between walk and idle: with frames of 0.02 seconds the
        // third one rests.
        m_followTime += dt;
        if (m_followTime >= kFollowRestSeconds)
            playLoopUnlessPlaying(resting);
        return;
    }
    const engine::Vec2 next = m_followPath.front();
    m_followPath.pop_front();
    m_followTime = 0.0f;
    playLoopUnlessPlaying(inRiver ? kAniBoat : kAniWalk);
    changeDirection(position, next);
    const int from = roadTypeAt(position);
    const int to = roadTypeAt(next);
    // On one kind of road a single point is used up per frame, so the spacing of the points sets
    // the speed. Between bank and river the friend jumps to the fixed landing instead of the point
    // itself.
    if (from == to)
        setPosition(next);
    else if (from == TiledMapHelper::kRoadLeft && to == TiledMapHelper::kRoadRiver)
        jumpToRiver(portPosition("leftboat1"), nullptr);
    else if (from == TiledMapHelper::kRoadRight && to == TiledMapHelper::kRoadRiver)
        jumpToRiver(portPosition("rightboat1"), nullptr);
    else if (from == TiledMapHelper::kRoadRiver && to == TiledMapHelper::kRoadLeft)
        jumpToLand(portPosition("leftport1"), nullptr);
    else if (from == TiledMapHelper::kRoadRiver && to == TiledMapHelper::kRoadRight)
        jumpToLand(portPosition("rightport1"), nullptr);
}

void HallModel::playHideAni(int type)
{
    engine::FiniteTimeAction* out = nullptr;
    engine::FiniteTimeAction* back = nullptr;
    switch (type)
    {
    case 1:
    case 5:
        out = engine::MoveBy::create(kPeekSeconds, engine::Vec2(0.0f, kPeekRise));
        back = engine::MoveBy::create(kPeekSeconds, engine::Vec2(0.0f, -kPeekRise));
        break;
    case 2:
    case 3:
        out = engine::RotateBy::create(kPeekSeconds, -kPeekTilt);
        back = engine::RotateBy::create(kPeekSeconds, kPeekTilt);
        break;
    case 4:
    case 6:
        // These types stay in place but keep the timing of the others; the empty moves fill the
        // two slots.
        out = engine::MoveBy::create(kPeekSeconds, engine::Vec2());
        back = engine::MoveBy::create(kPeekSeconds, engine::Vec2());
        break;
    default:
        return;
    }
    auto* cheer = engine::CallFunc::create([this]() {
        m_model->playAnimation(kAniHappy, false);
        m_model->addAnimation(kAniIdle, true);
    });
    // Out and back cancel each other, so endless repeats do not drift. One round is 0.5 seconds
    // out, the cheer, 0.5 seconds back and a pause between 5 and 10 seconds.
    auto* peek = engine::RepeatForever::create(engine::Sequence::create(
        out, cheer, engine::DelayTime::create(animationSeconds(kAniHappy)), back,
        VKActionDelayTimeRandom::create(kPeekPauseMin, kPeekPauseMax)));
    runAction(peek);
}

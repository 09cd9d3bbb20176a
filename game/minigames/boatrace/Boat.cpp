/*
 * Advances a boat's speed, power-up timers and water animations once per update, and moves it
 * between lanes with actions. Forward movement is left to the caller, so lane changes touch y
 * alone. hitItem and stopItem change the power-up state and report it through events, and update
 * calls stopItem when a timer runs out. m_previousLine differs from m_currentLine while a lane
 * change is under way, which the search for a free lane relies on. The passengers seated by
 * setPassenger are the ones the cheering and crash animations play on.
 */
#include "game/minigames/boatrace/Boat.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/GameNumber.h"
#include "game/core/InteractiveAnimation.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/Velli.h"
#include "game/core/VelliUtils.h"
#include "game/minigames/boatrace/Obstacle.h"
#include "game/mainmap/ModelBase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/Sequence.h"
#include "platform/events/EventDispatcher.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/skeleton/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{

const char* const kLogTag = "P009";
const char* const kIdle1 = "aniIdle1";
const char* const kIdle2 = "aniIdle2";
const char* const kIdle3 = "aniIdle3";
const char* const kBoatIdle = "boatIdle";
const char* const kCrewJump = "npcJump";
const char* const kPassengerIdle = "aniIdle";
const char* const kPassengerHappy = "aniHappy";
const char* const kPassengerAmazed = "aniAmaze";
const char* const kVelliHappySound = "Velli:happy";
constexpr int kShieldIdleType = 1;
constexpr float kShieldIdleSeconds = 1.0f;
constexpr int kLaneCount = 3;

} // namespace

Boat* Boat::create()
{
    auto* boat = new Boat();
    return engine::autoreleaseIfInitialised(boat, boat->init());
}

float Boat::laneY(int lane)
{
    // Lanes 1, 2 and 3 lie at y 400, 250 and 100.
    return 550.0f - 150.0f * static_cast<float>(lane);
}

bool Boat::init()
{
    if (!VKLayer::init())
        return false;
    initSceneJson(kLayoutFile);
    // A missing layout is no failure: the boat must still take part in the race, so the code that
    // uses layout nodes checks them for null.
    if (!m_layout)
        return true;
    m_shieldSprite = m_layout->getSubSprite("shield");
    if (m_shieldSprite)
        InteractiveAnimation::idle(m_shieldSprite, kShieldIdleType, 0.0f, kShieldIdleSeconds, nullptr);
    m_waterBack = m_layout->getSubSkeleton("waterBackSk");
    m_waterDown = m_layout->getSubSkeleton("waterDownSk");
    return true;
}

void Boat::initSceneJson(const char* file)
{
    // A second call keeps the first layout, since the node pointers taken from it are still in
    // use.
    if (m_layout)
        return;
    VKLayerJson* layout = VKLayerJson::create(file);
    if (!layout)
    {
        engine::Log::print(engine::LogPriority::Warn, kLogTag, "Boat: layout not loaded: %s", file ? file : "");
        return;
    }
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layout->setPosition(window.width * 0.5f, window.height * 0.5f);
    addChild(layout, 0);
    m_layout = layout;
    m_frontPoint = layout->getSubNode("boatFront");
    m_backPoint = layout->getSubNode("boatBack");
}

engine::Vec2 Boat::getBoatFrontPointWorldPos() const
{
    return m_frontPoint ? VelliUtils::getPositionWorld(m_frontPoint) : engine::Vec2();
}

engine::Vec2 Boat::getBoatBackPointWorldPos() const
{
    return m_backPoint ? VelliUtils::getPositionWorld(m_backPoint) : engine::Vec2();
}

void Boat::update(float dt)
{
    // A speed above the limit drops to it at once, which is how a boat at 1100 returns to 650
    // after a speed-up. Otherwise it gains acceleration times dt: 600 with acceleration 200 and dt
    // 0.1 becomes 620. A negative acceleration brakes down to 0 and no further.
    if (m_speed > m_topSpeed)
        m_speed = m_topSpeed;
    else
        m_speed = std::clamp(m_speed + m_acceleration * dt, 0.0f, m_topSpeed);

    // The timer is reduced inside the condition, so it runs down only while the item is held. A
    // speed-up ending here lowers the limit after this frame's speed was worked out; the speed
    // itself falls in the next update.
    if (m_speedUp != BoatItemTypeNone && (m_speedUpTime -= dt) <= 0.0f)
        stopItem(BoatItemTypeSpeedUp);
    if (m_magnet != BoatItemTypeNone && (m_magnetTime -= dt) <= 0.0f)
        stopItem(BoatItemTypeMagnet);
    if (m_shield != BoatItemTypeNone && (m_shieldTime -= dt) <= 0.0f)
        stopItem(BoatItemTypeShield);

    // Comes after the speed step, so that the water reacts in the same frame in which the boat
    // starts or stops.
    if (m_waterBack)
        restartWater(m_waterBack, false);
    if (m_waterDown)
        restartWater(m_waterDown, true);
}

void Boat::restartWater(VKSkeletonAnimation* water, bool isUnder)
{
    // This runs every frame, so the animation on track 0 serves as the record of whether the water
    // is moving. Without that check each frame would start the animation afresh.
    const std::string playing = water->getPlayingAnimationName(0);
    const bool isRunning = playing == kIdle1 || playing == kIdle2;
    if (m_speed > 0.0f && !isRunning)
    {
        // The first animation plays once and the second is queued behind it as a loop. Both count
        // as running above, so the passage from one to the other does not trigger a restart.
        water->playAnimation(kIdle1, false, 0);
        water->addAnimation(kIdle2, true, 0, 0.0f);
        // The layout's own animation is tied to the lower water alone, so that one start of the
        // boat does not start it twice.
        if (isUnder && m_layout)
            m_layout->playAnimation(kBoatIdle, true, true, nullptr, {});
    }
    else if (m_speed <= 0.0f && isRunning)
    {
        // Stopping plays once and is not counted as running, so a later positive speed begins the
        // sequence again.
        water->playAnimation(kIdle3, false, 0);
    }
}

bool Boat::isChangingLine() const
{
    // Finds the action that changeWaterLine tags. Stopping that action therefore ends the change
    // as far as this test goes, but its closing step is then skipped and m_previousLine keeps the
    // lane being left.
    return getActionByTag(kLaneChangeTag) != nullptr;
}

float Boat::getItemTime(BoatItemType item) const
{
    switch (item)
    {
    case BoatItemTypeSpeedUp:
        return m_speedUpTime;
    case BoatItemTypeMagnet:
        return m_magnetTime;
    case BoatItemTypeShield:
        return m_shieldTime;
    default:
        return 0.0f;
    }
}

void Boat::sendItemEvent(const char* event, BoatItemType item)
{
    // The number itself travels in the pointer, so a listener must cast it back and must not
    // dereference it.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        event, reinterpret_cast<void*>(static_cast<intptr_t>(item)));
}

void Boat::hitItem(BoatItemType item)
{
    switch (item)
    {
    case BoatItemTypeSpeedUp:
        m_speedUp = item;
        // A second hit sets the full time again instead of adding to what is left: with 4 s
        // remaining, the timer goes to 10, not 14.
        m_speedUpTime = kItemSeconds;
        m_topSpeed = kSpeedUpTopSpeed;
        m_speed = kSpeedUpTopSpeed;
        break;
    case BoatItemTypeMagnet:
        m_magnet = item;
        m_magnetTime = kItemSeconds;
        break;
    case BoatItemTypeShield:
        m_shield = item;
        m_shieldTime = kItemSeconds;
        if (m_shieldSprite)
            m_shieldSprite->setVisible(true);
        break;
    default:
        // BoatItemTypeNone and unknown values change nothing and send no event.
        return;
    }
    sendItemEvent(kHitItemEvent, item);
}

void Boat::stopItem(BoatItemType item)
{
    switch (item)
    {
    case BoatItemTypeSpeedUp:
        m_speedUp = BoatItemTypeNone;
        m_speedUpTime = 0.0f;
        // Lowers the limit only. The current speed is left for the next update to cut.
        m_topSpeed = kTopSpeed;
        break;
    case BoatItemTypeMagnet:
        m_magnet = BoatItemTypeNone;
        m_magnetTime = 0.0f;
        break;
    case BoatItemTypeShield:
        m_shield = BoatItemTypeNone;
        m_shieldTime = 0.0f;
        if (m_shieldSprite)
            m_shieldSprite->setVisible(false);
        break;
    default:
        return;
    }
    // Sent whether or not the item was held, so listeners have to cope with a stop that had no
    // matching start.
    sendItemEvent(kStopItemEvent, item);
}

void Boat::updateDepth()
{
    setLocalZOrder(Obstacle::depthAt(getPosition()));
}

void Boat::changeWaterLine(int lane)
{
    if (lane < 1 || lane > kLaneCount)
        return;
    const float targetY = laneY(lane);
    // The height is compared as well as the lane, so a boat placed off its lane's height can still
    // be sent to the lane it already counts as being in.
    if ((lane == m_currentLine && getPositionY() == targetY) || isChangingLine())
        return;
    // Two steps occur only between lanes 1 and 3.
    const int steps = std::abs(lane - m_currentLine);
    const bool isDetour = steps == 2;

    // The tilt runs beside the tagged sequence as a separate action; the last step of the sequence
    // turns the boat level again.
    runAction(engine::RotateTo::create(kTiltSeconds, lane > m_currentLine ? kTiltDegrees : -kTiltDegrees));

    // Vertical moves only: the scene moves x every frame meanwhile, and moves by an offset compose with that.
    std::vector<engine::FiniteTimeAction*> sequence;
    // The offsets are worked out before anything moves, so the second leg must start from where
    // the first will end. From lane 1 to 3 the legs are 400 to 240 (160 points, 0.2 s) and 240 to
    // 100 (140 points, 0.175 s).
    float legStartY = getPositionY();
    if (isDetour)
    {
        // The detour counts as being in lane 2 during its first leg, so queries made meanwhile see
        // the lane the boat is passing through.
        sequence.push_back(engine::CallFunc::create([this] {
            m_previousLine = m_currentLine;
            m_currentLine = 2;
        }));
        const float dy = kDetourY - legStartY;
        sequence.push_back(engine::MoveBy::create(std::fabs(dy) / kLaneSpeed, engine::Vec2(0.0f, dy)));
        legStartY = kDetourY;
    }
    // The target becomes the current lane before the last leg starts, not on arrival. During that
    // leg m_previousLine holds the lane being left.
    sequence.push_back(engine::CallFunc::create([this, lane, isDetour] {
        m_previousLine = m_currentLine;
        m_currentLine = lane;
        // A detour refreshes the depth at its midpoint, because waiting for the end would leave it
        // with the depth of a lane two rows away. A single step does so on arrival.
        if (isDetour)
            updateDepth();
    }));
    const float dy = targetY - legStartY;
    sequence.push_back(engine::MoveBy::create(std::fabs(dy) / kLaneSpeed, engine::Vec2(0.0f, dy)));
    sequence.push_back(engine::CallFunc::create([this] {
        // Making the two lanes equal marks the change as finished for getNearestFreeWaterLine.
        m_previousLine = m_currentLine;
        // Only a crash leaves the boat at 0; a braking boat past the finish stays as it is.
        if (m_acceleration == 0.0f)
        {
            m_acceleration = kCruiseAcceleration;
            Common::sound.play(kEngineSound);
        }
        updateDepth();
        runAction(engine::RotateTo::create(kTiltSeconds, 0.0f));
    }));
    engine::Action* change = runAction(engine::Sequence::create(sequence));
    // The tag is what makes isChangingLine true and so blocks a second change from adding its
    // offsets to this one.
    change->setTag(kLaneChangeTag);

    Common::sound.play(kLaneSound);
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kChangeLineEvent, nullptr);
}

int Boat::getNearestFreeWaterLine(const std::vector<int>& occupied) const
{
    std::vector<int> free;
    for (int lane = 1; lane <= kLaneCount; ++lane)
    {
        if (std::find(occupied.begin(), occupied.end(), lane) == occupied.end())
            free.push_back(lane);
    }
    if (free.empty())
        return m_currentLine;
    int nearest = free[0];
    // The equal sign decides ties for the later entry: in lane 2 with lane 2 occupied, lanes 1 and
    // 3 are both one step away and 3 is chosen.
    if (free.size() > 1 && std::abs(free[1] - m_currentLine) <= std::abs(free[0] - m_currentLine))
        nearest = free[1];
    // Turning back comes before distance. On the way from lane 1 to 2 with lane 2 occupied, the
    // tie would give 3, but lane 1 is free and is where the boat comes from.
    if (m_previousLine != m_currentLine && std::find(free.begin(), free.end(), m_previousLine) != free.end())
        nearest = m_previousLine;
    return nearest;
}

int Boat::getNearestFreeWaterLine(const Obstacle* obstacle) const
{
    // A null obstacle counts as occupying no lane.
    return getNearestFreeWaterLine(obstacle ? obstacle->getLines() : std::vector<int>());
}

void Boat::changeToNearestFreeWaterLine(const std::vector<int>& occupied)
{
    // changeWaterLine ignores requests during a change, so a caller that wants to dodge midway has
    // to stop the tagged action first.
    changeWaterLine(getNearestFreeWaterLine(occupied));
}

void Boat::changeToNearestFreeWaterLine(const Obstacle* obstacle)
{
    changeWaterLine(getNearestFreeWaterLine(obstacle));
}

void Boat::setPassenger(std::vector<ModelName>& models)
{
    if (!m_layout)
        return;
    // Shuffles the caller's own list, and the models seated below are erased from it, so whoever
    // draws from the list next cannot pick the same ones.
    VelliUtils::randomShuffleVector(models);
    m_passengers.clear();
    if (engine::Node* seat = m_layout->getSubNode("npc1"))
    {
        Velli* velli = Velli::create(GameNumberBoatRace);
        if (velli)
        {
            velli->loadClothes();
            seat->addChild(velli);
            // Without a skeleton there is nothing to animate, so such a passenger is left out of
            // m_passengers and the cheering code needs no null checks.
            if (velli->velliSkeleton)
            {
                velli->velliSkeleton->playAnimation(kPassengerIdle, true);
                m_passengers.push_back({velli->velliSkeleton, kVelliHappySound});
            }
        }
    }
    for (const char* seatName : {"npc2", "npc3"})
    {
        engine::Node* seat = m_layout->getSubNode(seatName);
        if (!seat || models.empty())
            continue;
        const ModelName name = models.front();
        // Erased before the model is built, so a model that fails is used up and the next seat
        // tries the following one.
        models.erase(models.begin());
        ModelBase* model = ModelBase::create(name, ModelTypeSide, ClothLoadTypeStored);
        if (!model)
            continue;
        seat->addChild(model);
        model->playAnimation(kPassengerIdle, true);
        m_passengers.push_back({model, model->getModelUpperNameStr() + ":happy"});
    }
}

VKSkeletonAnimation* Boat::getPassenger(size_t index) const
{
    return index < m_passengers.size() ? m_passengers[index].skeleton : nullptr;
}

void Boat::playCheer(const Passenger& passenger)
{
    // The cheer plays once and the idle loop is queued behind it, which brings the passenger back
    // to rest without a callback.
    passenger.skeleton->playAnimation(kPassengerHappy, false);
    passenger.skeleton->addAnimation(kPassengerIdle, true, 0, 0.0f);
    Common::sound.play(passenger.happySound);
}

void Boat::playPassengerRandomHappy()
{
    if (m_passengers.empty())
        return;
    // Reorders m_passengers itself, so an index given to getPassenger may mean someone else after
    // this call.
    VelliUtils::randomShuffleVector(m_passengers);
    playCheer(m_passengers.front());
}

float Boat::playAllPassengerHappy()
{
    float longest = 0.0f;
    for (const Passenger& passenger : m_passengers)
    {
        playCheer(passenger);
        // A skeleton lacking this animation adds nothing to the result, though its sound has
        // already been started.
        if (const engine::Animation* happy = passenger.skeleton->getAnimation(kPassengerHappy))
            longest = std::max(longest, happy->getDuration());
    }
    return longest;
}

void Boat::playHitAni()
{
    // Speed and acceleration are not touched here. The engine sound returns at the end of a lane
    // change if the acceleration is 0 by then.
    Common::sound.stop(kEngineSound);
    if (m_layout)
        m_layout->playAnimation(kCrewJump, true, false, nullptr, {});
    for (const Passenger& passenger : m_passengers)
    {
        passenger.skeleton->playAnimation(kPassengerAmazed, false);
        passenger.skeleton->addAnimation(kPassengerIdle, true, 0, 0.0f);
    }
}

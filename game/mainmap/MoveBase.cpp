/*
 * Moves a walker over a tiled map: it picks a direct path or a river crossing, jumps between
 * landings and keeps a boat sprite in step with the walker. Requests enter through findModelPath;
 * the derived class supplies the node, the model to flip and the walk itself, while the jumps are
 * built here. The inRiver flag ties the parts together: the jumps set and clear it, and
 * updateBoatPos reads it to show or hide the boat. The boat takes part once initBoat has made it,
 * and it follows the walker only while updateLocalZorder or updateBoatPos keeps being called.
 */
#include "game/mainmap/MoveBase.h"

// The river crossing: when start and target lie on different road types, the walk is cut into legs at the
// landings of the "port" group (bank landing, boat place on either side). Only the first walk is found up
// front, so that a request that cannot start moves nothing; every later leg is found when the previous one
// has ended, from the landing just reached. Each leg's end runs a step that starts the next, and the end
// callback goes only to the last walk. Steps carry the request number they belong to, so a newer request or
// cancelChainedLegs() turns the pending ones into no-ops without cutting a jump in the air.

#include "framework/nodes/VKSprite.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/GameManager.h"
#include "game/core/InteractiveAnimation.h"
#include "game/core/TiledMapHelper.h"
#include "game/core/VelliUtils.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/JumpBy.h"
#include "platform/actions/Sequence.h"
#include "platform/log/Log.h"
#include "platform/scene/Node.h"

#include <cmath>
#include <string>

using engine::Vec2;

namespace
{

constexpr float kJumpSeconds = 0.5f;
constexpr float kJumpHeight = 50.0f;
constexpr int kBoatZ = 1;
constexpr int kBoatAboveWalker = 9;
constexpr int kBoatShowType = 0;
constexpr float kBoatShowSeconds = 1.0f;
constexpr float kBoatShowFade = 0.3f;
constexpr int kBoatHideType = 4;
const Vec2 kWavePosition(181, 71);

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

// The name and number are joined, so "leftport" with 1 looks up the tile of "leftport1" and
// returns that tile's map point.
Vec2 portPosition(const char* name, int number)
{
    TiledMapHelper* helper = TiledMapHelper::getInstance();
    return helper->positionForTileCoord(helper->getPortTile(name + std::to_string(number)));
}

// Runs the jump, then between, then callback, leaving out the null ones. The callback therefore
// sees what between changed: after jumpToRiver the next leg starts with inRiver already true.
void runJump(engine::Node* node, const Vec2& point, engine::FiniteTimeAction* between, engine::CallFunc* callback)
{
    std::vector<engine::FiniteTimeAction*> steps{engine::JumpTo::create(kJumpSeconds, point, kJumpHeight, 1)};
    if (between)
        steps.push_back(between);
    if (callback)
        steps.push_back(callback);
    engine::Action* jump = engine::Sequence::create(steps);
    jump->setTag(MoveBase::kTagJump);
    node->runAction(jump);
}

} // namespace

MoveBase::~MoveBase()
{
    if (endFunc)
        endFunc->release();
}

void MoveBase::setEndFunc(engine::CallFunc* callback)
{
    if (callback == endFunc)
        return;
    // Retained before the old one is released, so a new callback that only the old one kept alive
    // survives the exchange.
    if (callback)
        callback->retain();
    if (endFunc)
        endFunc->release();
    endFunc = callback;
}

bool MoveBase::findModelPath(const Vec2& start, const Vec2& target, engine::CallFunc* callback)
{
    setEndFunc(callback);
    // Raised before the checks below, so even a request that returns false retires the pending
    // legs of the one before. The walk or jump already running is not stopped by this.
    const unsigned requestNo = ++m_requestNo;

    TiledMapHelper* helper = TiledMapHelper::getInstance();
    const int startType = helper->getRoadType(helper->tileCoordForPosition(start));
    const int targetType = helper->getRoadType(helper->tileCoordForPosition(target));

    std::vector<Vec2> path;
    // Two points that are both kRoadOther also come this way, and findPath alone decides about
    // them; the kRoadOther test further down concerns differing types only.
    if (startType == targetType)
    {
        GameManager::getInstance()->findPath(start, target, path);
        if (path.empty())
            return false;
        moveWithEndFunc(path, endFunc);
        return true;
    }
    if (startType == TiledMapHelper::kRoadOther || targetType == TiledMapHelper::kRoadOther)
        return false;

    const Vec2 leftPort = portPosition("leftport", m_landingNumber);
    const Vec2 leftBoat = portPosition("leftboat", m_landingNumber);
    const Vec2 rightPort = portPosition("rightport", m_landingNumber);
    const Vec2 rightBoat = portPosition("rightboat", m_landingNumber);

    Vec2 firstStop;
    std::vector<Leg> legs;
    // From the left bank to the right one, firstStop is leftport1 and the legs are: jump to
    // leftboat1, float to rightboat1, jump to rightport1, walk to the target. With a target on the
    // river the list ends after floating from leftboat1 to the target.
    auto cross = [&](const Vec2& port, const Vec2& boatPlace, const Vec2& farBoat, const Vec2& farPort) {
        firstStop = port;
        legs.push_back({LegKind::JumpToRiver, port, boatPlace});
        if (targetType == TiledMapHelper::kRoadRiver)
        {
            legs.push_back({LegKind::Walk, boatPlace, target});
            return;
        }
        legs.push_back({LegKind::Walk, boatPlace, farBoat});
        legs.push_back({LegKind::JumpToLand, farBoat, farPort});
        legs.push_back({LegKind::Walk, farPort, target});
    };
    // The start is already on the water, so the first walk floats to the boat place on the
    // target's side, and only the jump ashore and the last walk remain as legs.
    auto land = [&](const Vec2& boatPlace, const Vec2& port) {
        firstStop = boatPlace;
        legs.push_back({LegKind::JumpToLand, boatPlace, port});
        legs.push_back({LegKind::Walk, port, target});
    };
    if (startType == TiledMapHelper::kRoadLeft)
        cross(leftPort, leftBoat, rightBoat, rightPort);
    else if (startType == TiledMapHelper::kRoadRight)
        cross(rightPort, rightBoat, leftBoat, leftPort);
    else if (targetType == TiledMapHelper::kRoadLeft)
        land(leftBoat, leftPort);
    else
        land(rightBoat, rightPort);

    GameManager::getInstance()->findPath(start, firstStop, path);
    if (path.empty())
        return false;
    // Index 0 is right for the step after this walk, because the walk to firstStop is not itself
    // in legs.
    moveWithEndFunc(path, makeNextLegStep(legs, 0, requestNo));
    return true;
}

engine::CallFunc* MoveBase::makeNextLegStep(const std::vector<Leg>& legs, size_t index, unsigned requestNo)
{
    // The step runs in an action on the walker's own node, which this object is part of; the weak handle
    // guards the step against outliving it all the same.
    engine::WeakPtr<engine::Node> self(getInstance());
    // The lambda keeps its own copy of legs, since the vector in findModelPath is gone by the time
    // the walk ends.
    return engine::CallFunc::create([this, self, legs, index, requestNo]() {
        if (self)
            runLeg(legs, index, requestNo);
    });
}

void MoveBase::runLeg(const std::vector<Leg>& legs, size_t index, unsigned requestNo)
{
    if (requestNo != m_requestNo || index >= legs.size())
        return;
    const Leg& leg = legs[index];
    // The lists built by findModelPath all end in a walk, so only the Walk case has to ask for the
    // last leg; a jump has a further leg to start.
    const bool isLast = index + 1 == legs.size();
    switch (leg.kind)
    {
    case LegKind::JumpToRiver:
        jumpToRiver(leg.to, makeNextLegStep(legs, index + 1, requestNo));
        break;
    case LegKind::JumpToLand:
        jumpToLand(leg.to, makeNextLegStep(legs, index + 1, requestNo));
        break;
    case LegKind::Walk:
    {
        std::vector<Vec2> path;
        GameManager::getInstance()->findPath(leg.from, leg.to, path);
        moveWithEndFunc(path, isLast ? endFunc : makeNextLegStep(legs, index + 1, requestNo));
        break;
    }
    }
}

void MoveBase::jumpToRiver(const Vec2& point, engine::CallFunc* callback)
{
    engine::Node* node = getInstance();
    if (!node)
        return;
    if (VKSprite* boatSprite = boat.get())
    {
        // The boat stays hidden until the jump lands (updateBoatPos), so this placement is never seen.
        boatSprite->setPositionWorld(point);
        InteractiveAnimation::show(boatSprite, kBoatShowType, 0.0f, kBoatShowSeconds, kBoatShowFade, nullptr,
                                   nullptr);
    }
    changeDirection(node->getPosition(), point);
    engine::WeakPtr<engine::Node> self(node);
    // The flag waits for the landing because updateBoatPos shows the boat as soon as it is true,
    // which would put the boat under a walker still in the air.
    engine::CallFunc* intoRiver = engine::CallFunc::create([this, self]() {
        if (self)
            inRiver = true;
    });
    runJump(node, point, intoRiver, callback);
}

void MoveBase::jumpToLand(const Vec2& point, engine::CallFunc* callback)
{
    engine::Node* node = getInstance();
    if (!node)
        return;
    // Cleared before the jump starts, so updateBoatPos stops moving the boat along with the
    // jumping walker.
    inRiver = false;
    if (VKSprite* boatSprite = boat.get())
        InteractiveAnimation::hideNotCleanUp(boatSprite, kBoatHideType);
    changeDirection(node->getPosition(), point);
    runJump(node, point, nullptr, callback);
}

void MoveBase::changeDirection(Direction facing)
{
    auto face = [facing](engine::Node* node) {
        // The sign is dropped first, so repeated calls do not flip the node back: a scale of 0.8
        // facing right becomes -0.8 and stays -0.8 on the next call.
        const float magnitude = std::fabs(node->getScaleX());
        node->setScaleX(facing == DirectionRight ? -magnitude : magnitude);
    };
    if (engine::Node* model = getModel())
        face(model);
    if (VKSprite* boatSprite = boat.get())
        face(boatSprite);
    direction = facing;
}

void MoveBase::changeDirection(const Vec2& from, const Vec2& to)
{
    if (from.x > to.x)
        changeDirection(DirectionLeft);
    else if (from.x < to.x)
        changeDirection(DirectionRight);
}

void MoveBase::initBoat()
{
    engine::Node* node = getInstance();
    if (!node)
        return;
    VKSprite* boatSprite = VKSprite::create("game/p101_main/boat.png");
    if (!boatSprite)
    {
        logLine(__func__, "cannot load game/p101_main/boat.png");
        return;
    }
    boatSprite->setVisible(false);
    node->addChild(boatSprite, kBoatZ);
    // The handle is weak; the sprite stays alive through its parent, which is why it is added as a
    // child first.
    boat = boatSprite;
    // The ripples are a child of the boat, so they move, flip and hide with it. If they cannot be
    // loaded, the boat is kept without them.
    if (VKSkeletonAnimation* wave = VKSkeletonAnimation::createWithFile("game/skeleton/map/wave1"))
    {
        wave->playAnimation("aniIdle", true);
        wave->setPosition(kWavePosition);
        boatSprite->addChild(wave);
    }
    else
    {
        logLine(__func__, "cannot load game/skeleton/map/wave1");
    }
}

void MoveBase::changeBoatToParent(engine::Node* parent)
{
    VKSprite* boatSprite = boat.get();
    engine::Node* node = getInstance();
    if (!boatSprite || !parent || !node)
        return;
    VelliUtils::layerChange(boatSprite, parent, 0);
    // Holds only until updateBoatPos next shows the boat and puts it 9 above the walker.
    boatSprite->setLocalZOrder(node->getLocalZOrder() + 1);
}

void MoveBase::updateBoatPos(float dt)
{
    VKSprite* boatSprite = boat.get();
    engine::Node* node = getInstance();
    if (!boatSprite || !node)
        return;
    engine::Node* walkerParent = node->getParent();
    engine::Node* boatParent = boatSprite->getParent();
    if (!inRiver || !node->isVisible() || !walkerParent || !boatParent)
    {
        boatSprite->setVisible(false);
        return;
    }
    // Goes through world space because the walker and the boat may have different parents: the
    // boat starts as the walker's child and changeBoatToParent can move it elsewhere.
    boatSprite->setPosition(boatParent->convertToNodeSpace(walkerParent->convertToWorldSpace(node->getPosition())));
    boatSprite->setLocalZOrder(node->getLocalZOrder() + kBoatAboveWalker);
    boatSprite->setVisible(true);
}

void MoveBase::updateLocalZorder(float dt)
{
    engine::Node* node = getInstance();
    if (!node)
        return;
    // The difference is cut to a whole number before the multiplication: with height 1000, y 700
    // gives 3000 and y 699 gives 3010, so a walker lower on the map is drawn in front. The steps
    // of ten leave room for the boat, which at 3009 still lies behind the walker at 3010 when they
    // share a parent.
    if (engine::Node* parent = node->getParent())
        node->setLocalZOrder(static_cast<int>(parent->getContentSize().height - node->getPositionY()) * 10);
    // Must follow the new z order, from which the boat's own order is worked out.
    updateBoatPos(dt);
}

void MoveBase::onEnterCheck()
{
    TiledMapHelper* helper = TiledMapHelper::getInstance();
    engine::Node* node = getInstance();
    if (!node || !helper->getTmxMap() || !helper->isInRiver(node->getPosition()))
        return;
    // A walker placed straight onto the river has made no jump, so the flag that jumpToRiver would
    // have set is set here.
    inRiver = true;
    if (VKSprite* boatSprite = boat.get())
        boatSprite->setVisible(true);
    updateBoatPos(0.0f);
}

bool MoveBase::isMoving()
{
    engine::Node* node = getInstance();
    // Asks the node for running actions instead of reading the moving flag, which covers walks
    // only, so a walker in mid-jump counts as moving too.
    return node && (node->getActionByTag(kTagWalk) || node->getActionByTag(kTagJump));
}

bool MoveBase::canBreakMoving()
{
    // The unbreakable flag counts only while an action runs, so a standing walker can take a new
    // path even if the flag is still set.
    return !isMoving() || !unbreakable;
}

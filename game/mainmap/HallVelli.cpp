/*
 * Moves Velli along map paths and keeps her animation, footsteps, boat and kite in step with that
 * movement. findPath hands the search to MoveBase, and a list of points becomes one tagged action
 * sequence in moveWithEndFunc; stopMoving, findPath and the next walk use the tags to find what is
 * still running. Each frame update refreshes her depth, records the trail and then lets the kite
 * chase an anchor node that is her own child. Between walks, onSkeletonComplete picks the next
 * animation from the one that just ended. The flags moving and inRiver are shared by these paths,
 * so inRiver has to be right before a walk starts.
 */
#include "game/mainmap/HallVelli.h"

#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/ANode.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/NodeGrid2.h"
#include "game/core/TiledMapHelper.h"
#include "game/core/VelliUtils.h"
#include "game/mainmap/HallKite.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/Sequence.h"
#include "platform/clock/Random.h"
#include "platform/events/EventDispatcher.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/AnimationState.h"

#include <cmath>
#include <string>

using engine::Vec2;

namespace
{

constexpr const char* kAniWalk = "aniWalk";
constexpr const char* kAniRun = "aniRun";
constexpr const char* kAniBoat = "aniBoat";
constexpr const char* kAniIdle = "aniIdle";
constexpr const char* kAniSpecial = "aniSpecial";
constexpr const char* kAniHappy1 = "aniHappy1";
constexpr const char* kAniHappy2 = "aniHappy2";
constexpr const char* kWalkSound = "Common:walk";
constexpr const char* kRunSound = "Common:run";
constexpr const char* kJumpSound = "Common:11";
constexpr const char* kStopNotification = "velliStopMoveNotifi";
constexpr const char* kClickBox = "clickBox";
constexpr const char* kClickKey = "velli";
constexpr int kClickIntervalMs = 500;
constexpr const char* kBoatFile = "game/p101_main/boat02.png";
constexpr const char* kLineFile = "game/p001_kite_side/line.png";

// Half of the 0 to 100 draws picks the other animation.
constexpr int kDrawMax = 100;
constexpr int kDrawHalf = 50;

// In points of her own space. The same offsets give the kite its first position and the anchor its
// place, so a change here affects both.
constexpr float kKiteBehind = 600.0f;
constexpr float kKiteAbove = 1200.0f;
constexpr float kKiteBob = 33.0f;
constexpr float kKiteBobSeconds = 1.0f;
constexpr int kKiteIdleNodeZ = 1;
constexpr int kKiteZ = 2;
constexpr int kLineZ = 1;
constexpr float kLineScaleY = 4.0f;
constexpr float kLineY = 300.0f;
constexpr float kKiteFarDistance = 200.0f;
constexpr float kKiteNearDistance = 10.0f;
constexpr float kKiteFarSpeed = 400.0f;
constexpr float kKiteSpeed = 300.0f;
constexpr float kDegreesPerRadian = 57.29578f;

constexpr float kEdgeZone = 200.0f;

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

bool isPlaying(VKSkeletonAnimation* skeleton, const char* name)
{
    return skeleton && skeleton->getPlayingAnimationName(0) == name;
}

void play(VKSkeletonAnimation* skeleton, const char* name, bool loop)
{
    if (skeleton)
        skeleton->playAnimation(name, loop, 0);
}

Vec2 worldPosition(const engine::Node* node)
{
    // A node's position is expressed in its parent's space, so the parent does the conversion.
    // Without a parent the position is taken as a world position already.
    const engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

} // namespace

HallVelli* HallVelli::create()
{
    return createWithMode(false);
}

HallVelli* HallVelli::createToHide()
{
    return createWithMode(true);
}

HallVelli* HallVelli::createWithMode(bool isHideMode)
{
    auto* velli = new HallVelli();
    velli->setSoundOn(false);
    velli->hideMode = isHideMode;
    // The && chain stops at the first step that fails, so initHall runs only after the base init
    // and the JSON load have succeeded. Clothes and shadow come after it and are skipped for a
    // failed node.
    if (!engine::autoreleaseIfInitialised(velli, velli->init() && velli->initFromJsonFile() && velli->initHall()))
        return nullptr;
    velli->loadClothes();
    velli->showShadow();
    return velli;
}

bool HallVelli::initHall()
{
    // The callbacks hold a weak pointer, so one that fires after she is gone does nothing, and she
    // is not kept alive by her own listeners.
    engine::WeakPtr<HallVelli> self(this);
    if (velliSkeleton)
    {
        velliSkeleton->setCompleteListener([self](int track, int loops) {
            if (HallVelli* velli = self.get())
                velli->onSkeletonComplete(track, loops);
        });
    }
    setOnClick([self](engine::Node* node, VKTouchEvent* event) {
        if (HallVelli* velli = self.get())
            velli->onVelliClick(node, event);
    });
    // Her touches also travel on to whatever lies below her. onVelliClick therefore marks a tap as
    // taken through touchClaimCount.
    setTouchSwallowsTouches(false);
    noClickMoveEffect();

    initKite();
    initBoat();
    if (VKSprite* boatSprite = boat.get())
        boatSprite->loadSpriteTexture(kBoatFile, false, true);

    scheduleUpdate();
    // Filling the trail at once gives followers a full-length list from the start. Entries stay
    // (0, 0) until enough real positions have pushed them out.
    positionTrail.assign(kTrailLength, Vec2::ZERO);
    return true;
}

void HallVelli::initKite()
{
    kiteIdleNode = engine::Node::create();
    if (!kiteIdleNode)
        return;
    addChild(kiteIdleNode, kKiteIdleNodeZ);

    HallKite* newKite = HallKite::create();
    if (!newKite)
        return;
    kite = newKite;
    newKite->setPosition(Vec2(kKiteBehind, kKiteAbove));
    addChild(newKite, kKiteZ);

    kiteIdleNode->setPositionY(0.0f);
    changeKiteIdleNodePos();

    kiteLine = VKSprite::create(kLineFile);
    if (kiteLine)
    {
        // The left middle of the picture is the string's fixed end. Scaling x then stretches it
        // away from her, and rotation turns it about that same end.
        kiteLine->setAnchorPoint(Vec2(0.0f, 0.5f));
        addChild(kiteLine, kLineZ);
        kiteLine->setScaleX(1.0f);
        kiteLine->setScaleY(kLineScaleY);
        kiteLine->setPositionY(kLineY);
    }
    else
    {
        logLine(__func__, std::string("cannot load ") + kLineFile);
    }

    kiteIdleNode->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(kKiteBobSeconds, Vec2(0.0f, kKiteBob)),
                                 engine::MoveBy::create(kKiteBobSeconds, Vec2(0.0f, -kKiteBob)))));
    // Reached only when both the anchor and the kite exist; the early returns above leave the flag
    // false, and update then skips the chase. A missing string picture does not prevent it.
    m_isKiteScheduled = true;
}

void HallVelli::updateKitePos(float dt)
{
    HallKite* kiteNode = kite.get();
    engine::Node* kiteParent = kiteNode ? kiteNode->getParent() : nullptr;
    if (!kiteParent || !kiteIdleNode)
        return;

    Vec2 k = kiteNode->getPosition();
    // The anchor hangs under her while the kite may have been moved to another parent, so the
    // anchor is brought into the kite's space before the two are compared.
    const Vec2 a = kiteParent->convertToNodeSpace(worldPosition(kiteIdleNode));
    const float dist = k.distance(a);

    // Only the sign of the x scale carries the facing. Taking the magnitude first keeps whatever
    // size the kite was given, for example by changeKiteToParent.
    const float magnitude = std::fabs(kiteNode->getScaleX());
    if (k.x > a.x)
        kiteNode->setScaleX(magnitude);
    else if (k.x < a.x)
        kiteNode->setScaleX(-magnitude);

    float speed = kKiteSpeed;
    if (dist > kKiteNearDistance)
    {
        kiteNode->playMoveAni();
        if (dist > kKiteFarDistance)
            speed = kKiteFarSpeed;
    }
    else
    {
        kiteNode->playIdleAni();
        if (dist <= 0.0f)
            speed = 0.0f;
        // This close, the anchor's bobbing and small offsets would make the left or right
        // comparison above flip back and forth, so the kite takes its facing from her direction
        // instead.
        kiteNode->setScaleX(direction == DirectionLeft ? magnitude : -magnitude);
    }

    if (speed != 0.0f && dt > 0.0f)
    {
        // Moves a fraction of the remaining way: the frame time over the frame time plus the time
        // the whole distance would take. At 300 points and speed 400 that time is 0.75 s, so a
        // frame of 0.05 s gives 0.05 / 0.8 = 0.0625, or 18.75 points. The fraction cannot exceed
        // 1, so even a long frame does not overshoot the anchor.
        const float t = dt / (dt + dist / speed);
        k = k + (a - k) * t;
        kiteNode->setPosition(k);
    }

    if (kiteLine)
    {
        if (engine::Node* lineNode = kiteNode->getLineNode())
        {
            const Vec2 p = convertToNodeSpace(worldPosition(lineNode));
            const Vec2 s = kiteLine->getPosition();
            // The angle is measured from the kite end p back to the fixed end s, and subtracting
            // it from 180 turns it round. With p to the right of s, atan2 gives 180 and the
            // rotation is 0; with p straight above, it gives -90 and the rotation is 270.
            kiteLine->setRotation(180.0f - std::atan2(s.y - p.y, s.x - p.x) * kDegreesPerRadian);
            const float width = kiteLine->getContentSize().width;
            // The scale is the wanted length over the picture's width: 900 points with a picture
            // 30 wide gives 30. The test avoids dividing by zero.
            if (width > 0.0f)
                kiteLine->setScaleX(p.distance(s) / width);
        }
        kiteLine->setVisible(isVisible());
    }
    // Set explicitly because a kite under another parent does not inherit her visibility.
    kiteNode->setVisible(isVisible());
}

void HallVelli::update(float dt)
{
    updateLocalZorder(dt);
    const Vec2 position = getPosition();
    // Standing still adds nothing, so the trail holds steps rather than time. Positions in a jump
    // are left out, and since m_lastPosition is not updated then either, the landing spot is
    // recorded in the first frame after the jump.
    if (position != m_lastPosition && !getActionByTag(kTagJump))
    {
        m_lastPosition = position;
        positionTrail.push_back(position);
        while (positionTrail.size() > kTrailLength)
            positionTrail.pop_front();
    }
    // Has to follow updateLocalZorder, so that the kite gets this frame's depth and not the last
    // one's.
    if (HallKite* kiteNode = kite.get())
        kiteNode->setLocalZOrder(getLocalZOrder());
    if (m_isKiteScheduled)
        updateKitePos(dt);
}

void HallVelli::onEnter()
{
    Velli::onEnter();
    onEnterCheck();
}

void HallVelli::onEnterTransitionDidFinish()
{
    // Where she stands now counts as already seen, so the next update does not add it to the trail
    // as a step.
    m_lastPosition = getPosition();
    updateLocalZorder(0.0f);
    Velli::onEnterTransitionDidFinish();
}

engine::Node* HallVelli::getModel()
{
    return velliSkeleton;
}

void HallVelli::changeDirection(Direction facing)
{
    MoveBase::changeDirection(facing);
    changeKiteIdleNodePos();
}

void HallVelli::changeKiteIdleNodePos()
{
    if (!kiteIdleNode)
        return;
    // Facing left puts the anchor at x = 600, facing right at -600, and with neither it stays
    // above her at 0. The height is set again as well, whatever the bobbing had made of it.
    float x = 0.0f;
    if (direction == DirectionLeft)
        x = kKiteBehind;
    else if (direction == DirectionRight)
        x = -kKiteBehind;
    kiteIdleNode->setPosition(Vec2(x, kKiteAbove));
}

void HallVelli::changeKiteToParent(engine::Node* parent)
{
    HallKite* kiteNode = kite.get();
    if (!kiteNode || !parent)
        return;
    VelliUtils::layerChange(kiteNode, parent, 0);
    kiteNode->setLocalZOrder(getLocalZOrder() + 1);
    // Under the new parent the kite no longer inherits her scale, so it is copied. The sign of x
    // is replaced by the next updateKitePos.
    kiteNode->setScaleX(getScaleX());
    kiteNode->setScaleY(getScaleY());
}

void HallVelli::jumpToLand(const Vec2& point, engine::CallFunc* callback)
{
    MoveBase::jumpToLand(point, callback);
    Common::sound.play(kJumpSound);
}

void HallVelli::jumpToRiver(const Vec2& point, engine::CallFunc* callback)
{
    MoveBase::jumpToRiver(point, callback);
    Common::sound.play(kJumpSound);
}

bool HallVelli::findPath(const Vec2& target, engine::CallFunc* callback)
{
    // moveWithEndFunc stops a running jump, so a path accepted here would cut her off in mid-air.
    // The callback is not run on this refusal.
    if (getActionByTag(kTagJump))
        return false;
    return findModelPath(getPosition(), target, callback);
}

void HallVelli::stopFootsteps()
{
    Common::sound.stop(kWalkSound);
    Common::sound.stop(kRunSound);
}

void HallVelli::stopMoving()
{
    if (!isMoving())
        return;
    // The end callback and the step that clears moving and silences the footsteps belong to this
    // same sequence and are dropped with it. That is why the lines below do the clean-up by hand.
    stopActionByTag(kTagWalk);
    // Cutting a jump would leave her mid-air or on the water without the boat; let it land and drop the leg
    // it would start.
    if (getActionByTag(kTagJump))
        cancelChainedLegs();
    moving = false;
    // A running cheer is left to finish: it ends in "aniIdle" by itself, and a tap during it must not
    // restart it.
    if (!isCheering())
        play(velliSkeleton, kAniIdle, false);
    stopFootsteps();
}

bool HallVelli::isCheering() const
{
    return isPlaying(velliSkeleton, kAniHappy1) || isPlaying(velliSkeleton, kAniHappy2);
}

void HallVelli::moveWithEndFunc(const std::vector<Vec2>& points, engine::CallFunc* callback)
{
    if (points.size() < 2)
        return;
    unbreakable = false;
    // The old walk and jump must be gone before the new sequence runs, or two actions would set
    // her position at once. Their callbacks are dropped with them.
    stopActionByTag(kTagWalk);
    stopActionByTag(kTagJump);
    moving = false;

    // Measures the straight line between the ends, not the length of the way. A detour of 400
    // points that ends 60 from its start is walked, while a direct path of 100 is run.
    const bool isRun = points.back().distance(points.front()) >= kRunDistance;
    const char* animation = isRun ? kAniRun : kAniWalk;
    float speed = isRun ? kRunSpeed : kWalkSpeed;
    if (inRiver)
        animation = kAniBoat;
    // Changes the speed alone; the animation and the footstep sound still follow the distance
    // test, or the river.
    if (hideMode)
        speed = kRunSpeed;
    moveSpeed = speed;

    engine::WeakPtr<HallVelli> self(this);
    std::vector<engine::FiniteTimeAction*> steps;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const Vec2 from = points[i - 1];
        const Vec2 to = points[i];
        // Turns her as each leg begins. The points are captured by value because the vector may be
        // gone by then.
        steps.push_back(engine::CallFunc::create([self, from, to]() {
            if (HallVelli* velli = self.get())
                velli->changeDirection(from, to);
        }));
        // The duration is distance over speed, which keeps the pace even across legs of different
        // length: 150 points take 1 s walking and 0.5 s running.
        steps.push_back(engine::MoveTo::create(from.distance(to) / speed, to));
    }

    // An animation that is already playing is left alone, so that a new path given in mid-walk
    // does not restart the stride.
    if (!isPlaying(velliSkeleton, animation))
        play(velliSkeleton, animation, true);
    moving = true;
    // Placed before the callback, so the callback finds moving cleared and the footsteps silent,
    // and a walk it starts is not undone by this step.
    steps.push_back(engine::CallFunc::create([self]() {
        HallVelli* velli = self.get();
        if (!velli)
            return;
        if (velli->inRiver)
        {
            if (!isPlaying(velli->velliSkeleton, kAniBoat))
                play(velli->velliSkeleton, kAniBoat, false);
        }
        else
        {
            play(velli->velliSkeleton, kAniIdle, false);
        }
        velli->moving = false;
        velli->stopFootsteps();
    }));
    if (callback)
        steps.push_back(callback);
    unbreakable = callback != nullptr;

    const bool isOnFoot = !inRiver;
    // A sound already playing is not started again, which avoids a stutter when paths follow one
    // another. Changing pace starts the new sound and stops the other.
    if (isOnFoot && !isRun && !Common::sound.isPlaying(kWalkSound))
    {
        Common::sound.play(kWalkSound);
        Common::sound.stop(kRunSound);
    }
    else if (isOnFoot && isRun && !Common::sound.isPlaying(kRunSound))
    {
        Common::sound.play(kRunSound);
        Common::sound.stop(kWalkSound);
    }

    engine::Action* walk = engine::Sequence::create(steps);
    walk->setTag(kTagWalk);
    runAction(walk);
}

void HallVelli::onSkeletonComplete(int track, int)
{
    if (!velliSkeleton)
        return;
    // The finished entry is still the track's current one here; the play below replaces it.
    engine::TrackEntry* entry = velliSkeleton->getCurrent(track);
    if (!entry)
        return;
    // A cheer or special leads to idle, idle leads to either special or another idle, and boat
    // repeats itself. These are played once each, so the chain depends on every completion
    // arriving here. aniWalk and aniRun need no branch because they are started as loops.
    const std::string name = entry->getAnimation().getName();
    if (name == kAniHappy1 || name == kAniHappy2 || name == kAniSpecial)
        play(velliSkeleton, kAniIdle, false);
    else if (name == kAniIdle)
        play(velliSkeleton, engine::Random::randomInt(0, kDrawMax) >= kDrawHalf ? kAniSpecial : kAniIdle, false);
    else if (name == kAniBoat)
        play(velliSkeleton, kAniBoat, false);
}

void HallVelli::onVelliClick(engine::Node*, VKTouchEvent* event)
{
    GameManager* manager = GameManager::getInstance();
    // The box comes before the debounce: her touch area includes the kite string, and a ground tap inside
    // the string's box must not use up her click.
    if (manager->touchClaimCount != 0 || !VelliUtils::isClickInSkeleton(velliSkeleton, kClickBox, event) ||
        !VKUtils::canClick(kClickKey, kClickIntervalMs))
        return;
    // Marks the touch as taken for other code that reads the count. It is not lowered here, and
    // until it is back at 0 further taps on her are ignored.
    ++manager->touchClaimCount;
    stopMoving();
    const int draw = engine::Random::randomInt(0, kDrawMax);
    if (!isCheering())
        play(velliSkeleton, draw >= kDrawHalf ? kAniHappy2 : kAniHappy1, false);
    // Sent for each accepted tap, even when a cheer was already playing and has not been
    // restarted.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kStopNotification, nullptr);
}

void HallVelli::findPathToCenter(const Vec2& mapOffset)
{
    engine::Node* parent = getParent();
    GameManager* manager = GameManager::getInstance();
    NodeGrid2* grid = manager->walkGrid;
    if (!parent || !grid)
        return;
    engine::Director* director = engine::Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const engine::Size window = director->getWinSize();
    const float W = window.width;
    const float H = window.height;
    const Vec2 world = parent->convertToWorldSpace(getPosition());
    // With a window 1000 wide and its origin at 0, this goes on only for a world x below 200 or
    // above 800.
    if (!(world.x < origin.x + kEdgeZone || world.x > W - kEdgeZone - origin.x) || !canBreakMoving())
        return;

    TiledMapHelper* helper = TiledMapHelper::getInstance();
    // Subtracting the layer's offset turns the window's middle into a map x: width 1000 and offset
    // -400 give 500 + 400 = 900. The height is used without an offset.
    const Vec2 goalTile = helper->tileCoordForPosition(Vec2(W * 0.5f - mapOffset.x, H * 0.25f));
    const Vec2 ownTile = helper->tileCoordForPosition(getPosition());
    if (ownTile.x == -1.0f || ownTile.y == -1.0f)
        return;

    // Everything is looked up before anything moves: a tile beyond the map's right or bottom edge has no
    // grid node, and the recentring then stops with her where she was.
    const float s = getContentScaleSize().width;
    bool isOffScreen = false;
    Vec2 newWorld = world;
    // Off screen means more than half her width beyond an edge, and she is brought back to exactly
    // that limit. With a width of 120 and the origin at 0, x = -90 becomes -60, so she walks into
    // view instead of appearing in it.
    if (world.x < origin.x - s / 2)
    {
        newWorld = Vec2(origin.x - s / 2, H / 4);
        isOffScreen = true;
    }
    else if (world.x > W + s / 2 - origin.x)
    {
        newWorld = Vec2(W + s / 2 - origin.x, H / 4);
        isOffScreen = true;
    }
    ANode* start = grid->getNode(static_cast<int>(ownTile.x), static_cast<int>(ownTile.y));
    if (!start)
        return;
    if (isOffScreen)
    {
        Vec2 local = parent->convertToNodeSpace(newWorld);
        // The quarter height is meant in the parent's space, so it replaces the y that the
        // conversion produced.
        local.y = H / 4;
        const Vec2 newTile = helper->tileCoordForPosition(local);
        ANode* node = grid->getNode(static_cast<int>(newTile.x), static_cast<int>(newTile.y));
        start = grid->findReplacer(node, node);
        if (!start)
            return;
    }
    ANode* goal = grid->getNode(static_cast<int>(goalTile.x), static_cast<int>(goalTile.y));
    if (!goal)
        return;
    // Both ends are set first because the lines below read them back from the grid. A goal that
    // cannot be walked on is exchanged for a replacement, which is used as the target of findPath
    // at the end.
    grid->setStartNode(start->x, start->y);
    grid->setEndNode(goal->x, goal->y);
    ANode* end = grid->getEndNode();
    if (!end || !end->walkable)
        end = grid->findReplacer(grid->getStartNode(), goal);
    if (!end)
        return;

    if (isOffScreen)
    {
        setPosition(helper->positionForTileCoord(Vec2(static_cast<float>(start->x), static_cast<float>(start->y))));
        HallKite* kiteNode = kite.get();
        // Puts the kite straight on its anchor so that it does not fly across the map after her.
        // She must be moved first, since the anchor's world position follows hers.
        if (kiteNode && kiteIdleNode && kiteNode->getParent())
            kiteNode->setPosition(kiteNode->getParent()->convertToNodeSpace(worldPosition(kiteIdleNode)));
    }

    VKSprite* boatSprite = boat.get();
    // Being put on another tile skips the jump that normally switches between land and boat, so
    // the flag and the boat are set from the start tile. This comes before findPath because
    // moveWithEndFunc chooses the boat animation by inRiver. Other road types leave both as they
    // are.
    const int roadType = helper->getRoadType(Vec2(static_cast<float>(start->x), static_cast<float>(start->y)));
    if (roadType == TiledMapHelper::kRoadLeft || roadType == TiledMapHelper::kRoadRight)
    {
        inRiver = false;
        if (boatSprite)
        {
            boatSprite->stopAllActions();
            boatSprite->setVisible(false);
        }
    }
    else if (roadType == TiledMapHelper::kRoadRiver)
    {
        inRiver = true;
        if (boatSprite)
        {
            boatSprite->stopAllActions();
            boatSprite->setScale(1.0f);
            boatSprite->setVisible(true);
        }
    }
    findPath(helper->positionForTileCoord(Vec2(static_cast<float>(end->x), static_cast<float>(end->y))), nullptr);
}

/*
 * Builds a car that drives on the map and keeps its looks in step with its movement. init
 * assembles the body inside a clip layer and adds the wave, stickers, decorations and a seated
 * Velli. moveWithEndFunc turns a list of points into one tagged action sequence, while the two
 * jumps cross between land and river under a second tag, so that either kind can be found and
 * stopped. inRiver selects the driving speed and changes together with the clipping, the wave, the
 * shadow and the depth of the body. Wheels and engine sound are started and stopped together.
 */
#include "game/mainmap/HallCar.h"

#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/ANode.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/NodeGrid2.h"
#include "game/core/TiledMapHelper.h"
#include "game/mainmap/ZRCar.h"
#include "game/mainmap/ZRCarLayout.h"
#include "game/mainmap/ZRCarStruct.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateBy.h"
#include "platform/actions/Sequence.h"
#include "platform/events/EventDispatcher.h"
#include "platform/log/Log.h"
#include "platform/nodes/ClippingNode.h"
#include "platform/nodes/LayerColor.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Director.h"

#include <cmath>
#include <cstdint>
#include <string>

using engine::Vec2;

namespace
{

const char* const kEngineSound = "Common:02";
const char* const kLandNotification = "carInLandNotifi";
constexpr int kClipLayerZ = 2;
constexpr int kWaveZ = 3;
constexpr float kWaveScale = 2.0f;
// Covers x from -400 to 400 and y from 70 to 670. It takes effect while clipping is on, that is in
// the river, where what lies below 70 is cut away.
const engine::Rect kClipArea(-400, 70, 800, 600);
constexpr float kSinkSeconds = 0.5f;
constexpr float kBobPoints = 5.0f;
constexpr float kBobSeconds = 0.3f;
constexpr int kDecoZ = 1000;
const Vec2 kDecoHolderPosition(3, 204);
constexpr float kDecoMarkerSide = 10.0f;
constexpr float kSeatAlphaThreshold = 0.2f;
constexpr float kPi = 3.14159f;
// findPathToCenter leaves a car alone unless it is nearer to a side of the window than this, or
// past it.
constexpr float kEdgeMargin = 200.0f;
// Sticker texels keep the body's alpha: source times destination alpha.

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

// The movement methods divide distances by this speed, so zero, a negative number, infinity or NaN
// must not get through. NaN fails the first comparison, infinity the second.
float usableVelocity(const char* function, float velocity)
{
    if (velocity > 0.0f && std::isfinite(velocity))
        return velocity;
    logLine(function, "velocity " + std::to_string(velocity) + " unusable, driving at 150");
    return HallCar::kFallbackVelocity;
}

} // namespace

HallCar::HallCar()
{
    // Matches the unflipped node. changeDirection does nothing when the direction is already the
    // wanted one, so the field and the sign of the scale have to agree from the start.
    direction = DirectionRight;
    setLandingNumber(2);
}

HallCar::~HallCar()
{
    // A destructor's body runs before members and base classes are destroyed, so the ZRCar goes
    // ahead of the stickers and the child nodes.
    m_car.reset();
}

HallCar* HallCar::create(int)
{
    auto* car = new HallCar();
    // The id comes from GameManager; create's own argument is not read. The result of init can be
    // ignored because it replaces a bad id and returns true on every path.
    car->init(GameManager::getInstance()->getCurDecoCarId());
    car->autorelease();
    car->scheduleUpdate();
    return car;
}

bool HallCar::init(int carId)
{
    if (!ZRCarLayout::isCarId(carId))
    {
        logLine(__func__, "car " + std::to_string(carId) + " is not 1 to 5, building car 1");
        // Corrected before anything else uses it, so that colour, wheels, stickers, decorations
        // and seat all belong to the same car.
        carId = 1;
    }
    m_carId = carId;
    m_car = std::make_unique<ZRCar>();
    m_car->init(carId, getCarColorByCarId(carId));

    m_clipLayer = VKLayer::create();
    addChild(m_clipLayer, kClipLayerZ);
    m_clipLayer->setClipArea(kClipArea, false);
    m_clipLayer->setClipEnabled(false);
    // The body hangs in the clip layer, so sinking moves that layer and leaves the position of the
    // HallCar itself, which paths and tiles are computed from, unchanged.
    m_clipLayer->addChild(m_car->getCarBodyLayer(), ZRCar::kBodyLayerZ);

    m_wave = VKSkeletonAnimation::createWithFile("game/skeleton/map/wave2", 1.0f);
    if (m_wave)
    {
        m_wave->setScale(kWaveScale);
        m_wave->setVisible(false);
        // A child of the car and not of the clip layer, so the wave neither sinks with the body
        // nor gets clipped with it. Its z of 3 draws it over the body's layer at 2.
        addChild(m_wave, kWaveZ);
        m_wave->playAnimation("aniIdle", true);
    }
    else
    {
        logLine(__func__, "cannot load game/skeleton/map/wave2");
    }

    m_car->addOtherCarElement(getFrontWheelID(carId), getBackWheelID(carId));
    setUpStickers(carId);
    setIgnoreAnchorPointForPosition(false);
    // With the anchor at the bottom centre, the position is the middle of the lower edge, and the
    // negative x scale used for facing left mirrors the car in place.
    setAnchorPoint(Vec2(0.5f, 0.0f));
    m_car->setShadowVisible(true);
    addDecoPoints(carId);
    addVelli(carId);
    return true;
}

void HallCar::setUpStickers(int carId)
{
    m_stickers.setUp(m_car.get(), getPaterList(carId));
}

void HallCar::drawRenderBegin(bool refreshBody)
{
    m_stickers.draw(refreshBody);
}

void HallCar::addDecoPoints(int carId)
{
    VKLayer* holder = VKLayer::create();
    // Decoration points are relative to this holder: a point (100, 50) ends up at (103, 254) in
    // the body layer.
    holder->setPosition(kDecoHolderPosition);
    m_car->getCarBodyLayer()->addChild(holder, kDecoZ);
    const int count = getDecoPointNum(carId);
    for (int n = 1; n <= count; ++n)
    {
        const Vec2 point = getDecoPointByIndex(carId, n);
        VKLayer* marker = VKLayer::create();
        marker->setContentSize(engine::Size(kDecoMarkerSide, kDecoMarkerSide));
        marker->setPosition(point);
        engine::LayerColor* hit =
            engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), kDecoMarkerSide, kDecoMarkerSide);
        // Lies exactly over the marker and is fully transparent. Both are added before the
        // decoration id is read, so a point without decoration has them too.
        hit->setPosition(point);
        holder->addChild(marker, kDecoZ);
        holder->addChild(hit, kDecoZ);
        // A missing decoId reads -1: no decoration, like 0.
        const int decoId = getDecoIdByIndex(carId, n);
        if (decoId <= 0)
            continue;
        // Numbers below 10 are padded to two digits: 7 gives deco07 and 12 gives deco12.
        const std::string file = (decoId < 10 ? "game/skeleton/p008/deco0" : "game/skeleton/p008/deco") +
                                 std::to_string(decoId);
        VKSkeletonAnimation* deco = VKSkeletonAnimation::createWithFile(file.c_str());
        if (!deco)
        {
            // A decoration that fails to load leaves its marker empty, and the remaining points
            // are still built.
            logLine(__func__, "cannot load " + file);
            continue;
        }
        deco->setName("sprite");
        marker->addChild(deco);
        deco->playAnimation("aniRun", true);
    }
}

void HallCar::addVelli(int carId)
{
    Velli* velli = Velli::create(GameNumberCarWorkshop);
    if (!velli)
    {
        // The car works without her: m_seatedVelli stays empty, and engineStart and engineEnd
        // check for that.
        logLine(__func__, "cannot make Velli");
        return;
    }
    velli->loadClothes();
    const ZRCarLayout& layout = ZRCarLayout::forCar(carId);
    velli->setPosition(layout.seat);
    velli->setScaleX(layout.seatScale.x);
    velli->setScaleY(layout.seatScale.y);
    // She stays hidden until engineStart, and engineEnd hides her again.
    velli->setVisible(false);
    // She shows only where the grass is more than 20 % opaque: the grass hides her legs in the car.
    engine::ClippingNode* seat = engine::ClippingNode::create(m_car->getGrass());
    seat->setAlphaThreshold(kSeatAlphaThreshold);
    seat->setInverted(false);
    seat->setIgnoreAnchorPointForPosition(false);
    seat->setAnchorPoint(Vec2(0.5f, 0.5f));
    seat->addChild(velli);
    if (velli->velliSkeleton)
        velli->velliSkeleton->playAnimation("aniIdle", true);
    // One step above the window, inside the body layer, so she bobs and sinks with the car.
    m_car->getCarBodyLayer()->addChild(seat, ZRCar::kWindowZ + 1);
    m_seatedVelli = velli;
}

void HallCar::update(float dt)
{
    updateLocalZorder(dt);
}

void HallCar::onEnter()
{
    VKLayer::onEnter();
    TiledMapHelper* helper = TiledMapHelper::getInstance();
    // A car placed on a river tile before it enters the scene takes on its river state here,
    // without the sinking animation. This needs a loaded map.
    if (helper->getTmxMap() && helper->isInRiver(getPosition()))
        carInRiver(false);
}

bool HallCar::findPath(const Vec2& target, engine::CallFunc* onArrive)
{
    // moveWithEndFunc stops a running jump, and with it the closing step that puts the car into
    // the river, so no new path is accepted until the jump is over.
    if (getActionByTag(kTagJump))
        return false;
    return findModelPath(getPosition(), target, onArrive);
}

void HallCar::engineStart()
{
    VKLayer* body = getCarBodyLayer();
    // Without this, a second start would lay another bob over the first.
    body->stopActionByTag(kTagEngine);
    // Down 5 points and up again, 0.6 s a round. It moves the body inside the clip layer, so it
    // can run while that layer sinks or rises.
    engine::Action* bob = engine::RepeatForever::create(
        engine::Sequence::create({engine::MoveBy::create(kBobSeconds, Vec2(0, -kBobPoints)),
                                  engine::MoveBy::create(kBobSeconds, Vec2(0, kBobPoints))}));
    bob->setTag(kTagEngine);
    body->runAction(bob);
    if (Velli* velli = m_seatedVelli.get())
        velli->setVisible(true);
}

void HallCar::engineEnd()
{
    VKLayer* body = getCarBodyLayer();
    body->stopActionByTag(kTagEngine);
    // The bob may have been stopped up to 5 points down, so the body is put back at its rest
    // height.
    body->setPositionY(0.0f);
    if (Velli* velli = m_seatedVelli.get())
        velli->setVisible(false);
}

void HallCar::stopMoving()
{
    if (!isMoving())
        return;
    // Stopping the sequence also drops its closing steps, so the flag and the wheels are reset by
    // hand below, and the arrival callback does not run.
    stopActionByTag(kTagWalk);
    stopActionByTag(kTagJump);
    moving = false;
    stopRunWheel();
}

void HallCar::moveClipLayerTo(float y, bool animated, bool easeBack)
{
    // A sinking still in progress would otherwise pull against a rise begun during it, and the
    // other way round.
    m_clipLayer->stopAllActions();
    if (!animated)
    {
        m_clipLayer->setPositionY(y);
        return;
    }
    engine::ActionInterval* move = engine::MoveTo::create(kSinkSeconds, Vec2(m_clipLayer->getPositionX(), y));
    // BackOut overshoots the target and settles back, which makes the car dip on entering the
    // water; the rise onto land is even.
    m_clipLayer->runAction(easeBack ? engine::Ease<engine::TweenType::BackOut>::create(move) : move);
}

void HallCar::carInRiver(bool animated)
{
    // Makes repeated calls harmless: one change of state sends one notification.
    if (inRiver)
        return;
    inRiver = true;
    m_clipLayer->setClipEnabled(true);
    if (m_wave)
        m_wave->setVisible(true);
    m_car->setShadowVisible(false);
    moveClipLayerTo(kRiverDepth, animated, true);
    // Both changes send the same notification name. Null data means river, 1 means land.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kLandNotification, nullptr);
}

void HallCar::carInLand(bool animated)
{
    if (!inRiver)
        return;
    inRiver = false;
    m_clipLayer->setClipEnabled(false);
    if (m_wave)
        m_wave->setVisible(false);
    m_car->setShadowVisible(true);
    moveClipLayerTo(0.0f, animated, false);
    // The number itself travels in the pointer, so a listener must compare it and not dereference
    // it.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        kLandNotification, reinterpret_cast<void*>(static_cast<std::intptr_t>(1)));
}

void HallCar::startRunWheel(float speed, bool)
{
    // Rotations add up, so an earlier one left running would make the wheels turn too fast.
    m_car->stopRunWheel();
    VKSprite* front = m_car->getFrontWheel();
    // The radius is taken at the wheel's world scale, which can be negative on a mirrored car,
    // hence the fabs below. A wheel 60 wide at scale 1 has radius 30, and at speed 150 turns once
    // in 2 * 30 * 3.14159 / 150 = 1.26 s.
    const float radius =
        front ? front->getContentSize().width / 2 * VKUtils::getNodeToWorldScale(front).x : 0.0f;
    if (radius != 0.0f && speed > 0.0f)
    {
        // One turn per rim length travelled, so the rim rolls without slipping.
        const float turnSeconds = 2.0f * std::fabs(radius) * kPi / speed;
        // The front wheel's radius sets the turning time of them all; a car may lack some of them.
        for (VKSprite* wheel : {m_car->getFrontWheel(), m_car->getBackWheel(), m_car->getBackBackWheel(),
                                m_car->getFrontBackWheel()})
        {
            if (wheel)
                wheel->runAction(engine::RepeatForever::create(engine::RotateBy::create(turnSeconds, 360.0f)));
        }
    }
    // Keeps a sound that is already running from being started again when one drive follows
    // another.
    if (!Common::sound.isPlaying(kEngineSound))
        Common::sound.play(kEngineSound);
}

void HallCar::stopRunWheel()
{
    m_car->stopRunWheel();
    Common::sound.stop(kEngineSound);
}

Vec2 HallCar::getCarLandVelocity() const
{
    return Vec2(usableVelocity(__func__, landVelocityXByCarId(m_carId)), 0.0f);
}

Vec2 HallCar::getCarWaterVelocity() const
{
    return Vec2(usableVelocity(__func__, waterVelocityXByCarId(m_carId)), 0.0f);
}

engine::CallFunc* HallCar::faceStep(const Vec2& from, const Vec2& to)
{
    // The step runs later, when its leg begins, so the car turns at each corner of the path. The
    // weak pointer is checked first because the car may be gone by then.
    engine::WeakPtr<engine::Node> self(this);
    return engine::CallFunc::create([this, self, from, to]() {
        if (self)
            MoveBase::changeDirection(from, to);
    });
}

void HallCar::runTagged(std::vector<engine::FiniteTimeAction*> steps, engine::CallFunc* onDone, int tag)
{
    // Joined to the same sequence, so stopping the tag also cancels onDone.
    if (onDone)
        steps.push_back(onDone);
    engine::Action* sequence = engine::Sequence::create(steps);
    sequence->setTag(tag);
    runAction(sequence);
}

void HallCar::moveWithEndFunc(const std::vector<Vec2>& points, engine::CallFunc* onArrive)
{
    // Fewer than two points make no leg. The current movement goes on and onArrive is not run.
    if (points.size() < 2)
        return;
    unbreakable = false;
    stopActionByTag(kTagWalk);
    stopActionByTag(kTagJump);
    moving = false;
    // Picked once for the whole path, from the state at its start. Both getters return a positive
    // value, so the division below is sound.
    const float speed = inRiver ? getCarWaterVelocity().x : getCarLandVelocity().x;
    startRunWheel(speed);
    moveSpeed = speed;
    std::vector<engine::FiniteTimeAction*> steps;
    for (size_t i = 1; i < points.size(); ++i)
    {
        steps.push_back(faceStep(points[i - 1], points[i]));
        // Time is length over speed, which keeps the pace even over legs of different length: from
        // (0, 0) to (300, 400) is 500 points, 3.33 s at 150.
        steps.push_back(engine::MoveTo::create(points[i - 1].distance(points[i]) / speed, points[i]));
    }
    moving = true;
    engine::WeakPtr<engine::Node> self(this);
    // Comes before onArrive in the sequence, so the callback finds the car stopped and may start
    // the next drive.
    steps.push_back(engine::CallFunc::create([this, self]() {
        if (!self)
            return;
        moving = false;
        stopRunWheel();
    }));
    // A drive that has an arrival callback is marked unbreakable; one without can be replaced.
    unbreakable = onArrive != nullptr;
    runTagged(std::move(steps), onArrive, kTagWalk);
}

void HallCar::jumpToRiver(const Vec2& point, engine::CallFunc* onDone)
{
    // The base class is named because HallCar's own changeDirection, which takes a Direction,
    // hides the version that takes two points.
    MoveBase::changeDirection(getPosition(), point);
    const float speed = getCarLandVelocity().x;
    startRunWheel(speed);
    engine::WeakPtr<engine::Node> self(this);
    // The car is still on land during the approach, hence the land speed. The river state follows
    // once the point is reached, and onDone comes after it.
    runTagged({engine::MoveTo::create(getPosition().distance(point) / speed, point), engine::CallFunc::create([this, self]() {
                   if (self)
                       carInRiver(true);
               })},
              onDone, kTagJump);
}

void HallCar::jumpToLand(const Vec2& point, engine::CallFunc* onDone)
{
    // The reverse order of jumpToRiver: the car leaves the river state first and rises while it
    // drives to the point.
    carInLand(true);
    MoveBase::changeDirection(getPosition(), point);
    const float speed = getCarLandVelocity().x;
    startRunWheel(speed);
    runTagged({engine::MoveTo::create(getPosition().distance(point) / speed, point)}, onDone, kTagJump);
}

void HallCar::changeDirection(Direction facing)
{
    if (facing == direction)
        return;
    // Taking the absolute value first keeps the size and makes the result independent of the
    // current sign. Other directions are recorded but leave the scale as it is.
    if (facing == DirectionRight)
        setScaleX(std::fabs(getScaleX()));
    else if (facing == DirectionLeft)
        setScaleX(-std::fabs(getScaleX()));
    direction = facing;
}

void HallCar::findPathToCenter(const Vec2& offset)
{
    engine::Director* director = engine::Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const engine::Size window = director->getWinSize();
    const Vec2 world = getPositionWorld();
    // With origin 0 and a window 1024 wide, a car between x 200 and 824 stays where it is.
    if (!(world.x < origin.x + kEdgeMargin || world.x > window.width - kEdgeMargin - origin.x))
        return;
    if (!canBreakMoving())
        return;
    TiledMapHelper* helper = TiledMapHelper::getInstance();
    NodeGrid2* grid = GameManager::getInstance()->walkGrid;
    if (!grid)
        return;
    // The goal is half the window's width, less offset.x, at a quarter of its height.
    const Vec2 targetTile = helper->tileCoordForPosition(Vec2(window.width * 0.5f - offset.x, window.height * 0.25f));
    const Vec2 startTile = helper->tileCoordForPosition(getPosition());
    if (startTile.x == -1 || startTile.y == -1)
        return;
    ANode* start = grid->getNode(static_cast<int>(startTile.x), static_cast<int>(startTile.y));
    if (!start)
        return;

    // A car wholly off screen is first put at the edge it left by, on a walkable tile.
    const float halfWidth = getContentScaleSize().width / 2;
    // Off screen means the whole width is out: a car 200 wide with origin 0 counts as off to the
    // left below x = -100.
    const bool isOffLeft = world.x < origin.x - halfWidth;
    const bool isOffRight = !isOffLeft && world.x > window.width + halfWidth - origin.x;
    Vec2 placed = getPosition();
    if (isOffLeft || isOffRight)
    {
        const Vec2 edge(isOffLeft ? origin.x - halfWidth : window.width + halfWidth - origin.x, window.height * 0.25f);
        engine::Node* parent = getParent();
        Vec2 local = parent ? parent->convertToNodeSpace(edge) : edge;
        // The height is set after the conversion, so the car enters at the same height the target
        // was computed with.
        local.y = window.height * 0.25f;
        const Vec2 tile = helper->tileCoordForPosition(local);
        ANode* under = grid->getNode(static_cast<int>(tile.x), static_cast<int>(tile.y));
        ANode* replacer = under ? grid->findReplacer(under, under) : nullptr;
        if (!replacer)
            return;
        start = replacer;
        placed = helper->positionForTileCoord(Vec2(static_cast<float>(start->x), static_cast<float>(start->y)));
    }
    ANode* end = grid->getNode(static_cast<int>(targetTile.x), static_cast<int>(targetTile.y));
    if (!end)
        return;
    // The target tile may be blocked; the replacement is searched for with the start tile as
    // reference.
    if (!end->walkable)
        end = grid->findReplacer(start, end);
    if (!end)
        return;

    // The lookups that can fail are done by now, so a call that gives up has neither moved the car
    // nor changed the grid's start and end.
    setPosition(placed);
    grid->setStartNode(start->x, start->y);
    grid->setEndNode(end->x, end->y);
    // The state has to fit the start tile before the drive begins, because the speed is chosen
    // from inRiver. Other road types leave it unchanged.
    const int roadType = helper->getRoadType(Vec2(static_cast<float>(start->x), static_cast<float>(start->y)));
    if (roadType == TiledMapHelper::kRoadRiver)
        carInRiver(false);
    else if (roadType == TiledMapHelper::kRoadLeft || roadType == TiledMapHelper::kRoadRight)
        carInLand(false);
    findPath(helper->positionForTileCoord(Vec2(static_cast<float>(end->x), static_cast<float>(end->y))), nullptr);
}

// This and the next three getters pass on ZRCar's wheels. The result can be null, which
// startRunWheel checks before using it.
VKSprite* HallCar::getFrontWheel() const
{
    return m_car->getFrontWheel();
}

VKSprite* HallCar::getBackWheel() const
{
    return m_car->getBackWheel();
}

VKSprite* HallCar::getFrontBackWheel() const
{
    return m_car->getFrontBackWheel();
}

VKSprite* HallCar::getBackBackWheel() const
{
    return m_car->getBackBackWheel();
}

// engineStart animates the height of this layer and engineEnd sets it to 0, so a y given to it
// from outside does not last.
VKLayer* HallCar::getCarBodyLayer() const
{
    return m_car->getCarBodyLayer();
}

void HallCar::setShadowVisible(bool isVisible)
{
    // carInRiver and carInLand set the shadow as well, so a value given here holds until the next
    // change between land and river.
    m_car->setShadowVisible(isVisible);
}

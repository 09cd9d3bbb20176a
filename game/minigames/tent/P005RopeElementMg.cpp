/*
 * Simulates the hose as a chain of Box2D circles hung from the pump, lets the player drag its
 * nozzle, and draws it onto the valve once it is close enough. createRopeList needs the world and
 * layout set up first. Two joints take turns on the last body: a pin holds it still, a mouse joint
 * moves it. A drag that reaches the catch area sets m_isPulling; from then on update drives the
 * nozzle, and onFixed pins it and sends the event. Bodies use metres without the camera offset,
 * while nodes use points with it.
 */
#include "game/minigames/tent/P005RopeElementMg.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "game/core/Common.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/core/TipArrowSprite.h"
#include "game/core/VelliUtils.h"
#include "game/core/ZRTools.h"
#include "game/core/ZrNodeTouchStandard.h"
#include "game/core/ZrTip.h"
#include "game/minigames/tent/ZRP005ResCf.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/Sequence.h"
#include "platform/events/EventDispatcher.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"

#include <cmath>

namespace
{

const char* const kLogTag = "P005RopeElementMg";
constexpr float kHalfPi = 1.57079633f;
constexpr float kDesignWidth = 1363.0f;
constexpr float kHintWait = 3.0f;
constexpr float kArrowRotation = 90.0f;
// Both places are in metres, at negative x and so left of the hose; the pin body waits there while
// it holds nothing.
const b2Vec2 kPinStart(-20.0f, 10.0f);
const b2Vec2 kPinParked(-10.0f, -10.0f);

void logLine(const char* function, const char* text)
{
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", function, text);
}

// The shape and the definitions can live on the stack because Box2D copies them when it creates
// the fixture and body. Density matters only for dynamic bodies, so the static ones pass 0.
b2Body* makeCircleBody(b2World* world, b2BodyType type, const b2Vec2& position, float radius, float density)
{
    b2BodyDef definition;
    definition.type = type;
    definition.position = position;
    b2Body* body = world->CreateBody(&definition);
    b2CircleShape circle;
    circle.m_radius = radius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = density;
    fixture.friction = P005RopeElementMg::kPipeFriction;
    fixture.restitution = 0.0f;
    body->CreateFixture(&fixture);
    return body;
}

} // namespace

// The result is autoreleased; a caller that keeps it must retain it.
P005RopeElementMg* P005RopeElementMg::create()
{
    auto* hose = new P005RopeElementMg();
    hose->autorelease();
    return hose;
}

// Wide screens add half the extra width to centre the design: a window 1600 wide gives (1600 -
// 1363) * 0.5 = 118.5 points on top of the camera's x.
engine::Vec2 P005RopeElementMg::getDrawOffset() const
{
    engine::Vec2 offset = getCameraPos();
    if (Common::isWideScreenDevice())
        offset.x += (engine::Director::getInstance()->getWinSize().width - kDesignWidth) * 0.5f;
    return offset;
}

// Finds a node under the branch for the current tent type, whose name is the holder's name joined
// with m_tentType. Gives null if any step is missing.
engine::Node* P005RopeElementMg::tentNode(const char* name) const
{
    VKLayerJson* layout = getLayerJson();
    engine::Node* holder = layout ? layout->getSubNode(ZRP005ResCf::inflatorPosition) : nullptr;
    engine::Node* tent = holder ? holder->getChildByName(ZRTools::stringAddInt(ZRP005ResCf::inflatorPosition,
                                                                               m_tentType))
                                : nullptr;
    return tent ? tent->getChildByName(name) : nullptr;
}

// Layout-space position. A missing node or layout gives (0, 0), which can't be told from a real
// origin, so check the node first where it matters.
engine::Vec2 P005RopeElementMg::rootPosition(engine::Node* node) const
{
    VKLayerJson* layout = getLayerJson();
    if (!node || !layout)
        return engine::Vec2();
    return layout->convertToNodeSpace(VelliUtils::getPositionWorld(node));
}

// Links the items in order from a fixed anchor at the pump to the nozzle, then pins the nozzle
// where it lies. If the count differs from the list, or the world or pump is missing, it logs and
// builds nothing.
void P005RopeElementMg::createRopeList(const std::vector<VKSprite*>& items, int count)
{
    b2World* world = getB2dWorld();
    VKLayerJson* layout = getLayerJson();
    engine::Node* pump = layout ? layout->getSubNode(ZRP005ResCf::inflator) : nullptr;
    if (count != static_cast<int>(items.size()) || count <= 0 || !world || !pump)
    {
        logLine("createRopeList", "item count, world or inflator missing");
        return;
    }
    const engine::Vec2 pumpPosition = pump->getPosition();
    const float pumpWidth = pump->getContentSize().width;
    // Half the pump's width left of its position: for a pump 100 wide at x 1040, the anchor is at
    // 990 points, then converted to metres.
    b2Body* anchor = makeCircleBody(world, b2_staticBody,
        b2Vec2((pumpPosition.x - pumpWidth * 0.5f) / kPixelsPerMetre, pumpPosition.y / kPixelsPerMetre),
        kAnchorRadius, 0.0f);
    m_pinBody = makeCircleBody(world, b2_staticBody, kPinStart, kAnchorRadius, 0.0f);
    for (b2Fixture* fixture = m_pinBody->GetFixtureList(); fixture; fixture = fixture->GetNext())
    {
        // A sensor gives no collision response, so the pin can sit right on the nozzle without
        // pushing it away.
        fixture->SetSensor(true);
        b2Filter filter = fixture->GetFilterData();
        filter.groupIndex = -1;
        fixture->SetFilterData(filter);
    }

    b2Body* previous = anchor;
    for (int i = 0; i < count; ++i)
    {
        VKSprite* item = items[i];
        // A null item is skipped and the next body links to the last one made, so the chain stays
        // joined.
        if (!item)
            continue;
        b2Vec2 position(item->getPositionX() / kPixelsPerMetre, item->getPositionY() / kPixelsPerMetre);
        if (i == 0)
            position.x += kFirstPipeOffsetX;
        b2Body* body = makeCircleBody(world, b2_dynamicBody, position, kPipeRadius, kPipeDensity);
        item->setUserData(body);
        // Sprite and body point to each other. The address is stored as an engine::Node pointer,
        // so it must be read back as that type and not as VKSprite.
        body->GetUserData().pointer = reinterpret_cast<uintptr_t>(static_cast<engine::Node*>(item));

        b2RevoluteJointDef link;
        link.bodyA = previous;
        link.bodyB = body;
        // The first link starts at the anchor's centre. Later ones join the right end of one piece
        // to the left end of the next, which puts centres two half lengths apart when straight.
        link.localAnchorA = i == 0 ? b2Vec2(0.0f, 0.0f) : b2Vec2(kLinkHalfLength, 0.0f);
        link.localAnchorB = b2Vec2(-kLinkHalfLength, 0.0f);
        link.referenceAngle = 0.0f;
        // Neighbours may overlap; if they collided, the circles would fight the joint that holds
        // them together.
        link.collideConnected = false;
        world->CreateJoint(&link);
        previous = body;

        // The last item becomes the head, the body that the pin and mouse joints act on. Its tag
        // from initRopleElment is replaced here.
        if (i == count - 1)
        {
            item->setTag(kMirroredTag);
            setNodeEvent(item);
            m_headBody = body;
            m_nozzle = item;
        }
    }
    createHeadFixJoint(false, engine::Vec2());
}

// Pins the head at pos, in points without the camera offset, or where it is now. At 32 points per
// metre, (640, 320) would become (20, 10). An existing pin is replaced, so there is at most one.
void P005RopeElementMg::createHeadFixJoint(bool useGiven, const engine::Vec2& pos)
{
    b2World* world = getB2dWorld();
    if (!world || !m_headBody || !m_pinBody)
        return;
    if (m_pinJoint)
    {
        world->DestroyJoint(m_pinJoint);
        m_pinJoint = nullptr;
    }
    const b2Vec2 point = useGiven ? b2Vec2(pos.x / kPixelsPerMetre, pos.y / kPixelsPerMetre) : m_headBody->GetPosition();
    m_pinBody->SetTransform(point, kHalfPi);
    // Only the angle changes here; the head keeps its position, and with a given point it is the
    // joint that pulls it there during the following steps.
    m_headBody->SetTransform(m_headBody->GetPosition(), kHalfPi);
    b2RevoluteJointDef pin;
    pin.bodyA = m_headBody;
    pin.bodyB = m_pinBody;
    pin.localAnchorA.SetZero();
    pin.localAnchorB.SetZero();
    pin.collideConnected = false;
    m_pinJoint = static_cast<b2RevoluteJoint*>(world->CreateJoint(&pin));
}

// Frees the head so a mouse joint can move it. The pointer is cleared because Box2D deletes the
// joint.
void P005RopeElementMg::unpin()
{
    if (!m_pinJoint)
        return;
    if (b2World* world = getB2dWorld())
        world->DestroyJoint(m_pinJoint);
    m_pinJoint = nullptr;
    if (m_pinBody)
        m_pinBody->SetTransform(kPinParked, 0.0f);
}

// Tells whether the nozzle tip is inside the catch area, comparing both in world space.
bool P005RopeElementMg::inflatorCrash()
{
    engine::Node* area = tentNode(ZRP005ResCf::inflatorTouchLayer);
    VKSprite* nozzle = m_nozzle.get();
    engine::Node* tip = nozzle ? nozzle->getChildByName(ZRP005ResCf::layerColor) : nullptr;
    if (!area || !tip || !area->getParent())
        return false;
    // The size must be set before the bounding box is read, since the box is computed from it.
    area->setContentSize(engine::Size(kCatchSize, kCatchSize));
    const engine::Rect box = area->getBoundingBox();
    const engine::Vec2 lowLeft = area->getParent()->convertToWorldSpace(box.origin);
    const engine::Vec2 upRight = area->getParent()->convertToWorldSpace(
        engine::Vec2(box.getMaxX(), box.getMaxY()));
    // Taking the size from the converted corners includes the parents' scale: a box 60 wide under
    // a scale of 0.5 is 30 wide here.
    const engine::Rect world(lowLeft.x, lowLeft.y, upRight.x - lowLeft.x, upRight.y - lowLeft.y);
    return world.containsPoint(VelliUtils::getPositionWorld(tip));
}

void P005RopeElementMg::setHand(VKSprite* hand)
{
    m_hand = hand;
}

void P005RopeElementMg::setArrow(TipArrowSprite* arrow)
{
    m_arrow = arrow;
}

// Switches touch for a whole list, skipping null entries. P005 uses it to block the hose while the
// pump slides in.
void P005RopeElementMg::setEnable(bool enabled, const std::vector<VKSprite*>& items)
{
    for (VKSprite* item : items)
    {
        if (item)
            item->setEnabled(enabled, true);
    }
}

// Starts from the nozzle's present place, so after a drop the hand shows the way from there and
// not from where the hose first lay.
void P005RopeElementMg::playHandTip()
{
    VKSprite* hand = m_hand.get();
    VKLayerJson* layout = getLayerJson();
    engine::Node* valve = tentNode(ZRP005ResCf::inflatorEndPos);
    if (!hand || !layout || !valve)
        return;
    ZrTip::handInstruction(layout, hand, rootPosition(m_nozzle.get()), rootPosition(valve), true, kHintWait,
        kHintWait);
}

void P005RopeElementMg::playArrowTip()
{
    TipArrowSprite* arrow = m_arrow.get();
    VKLayerJson* layout = getLayerJson();
    engine::Node* valve = tentNode(ZRP005ResCf::inflatorEndPos);
    if (!arrow || !layout || !valve)
        return;
    arrow->updateRotation(kArrowRotation);
    ZrTip::arrowBegin(layout, arrow, 0, rootPosition(valve), true, 0.0f, kHintWait, {});
}

// The pin ties the nozzle to a static body, so it has to go or the drag couldn't move it. While
// dragging, the arrow over the valve replaces the hand.
bool P005RopeElementMg::onBodyTouchAbe(engine::Node* node, VKTouchEvent* event)
{
    Box2dHandlerHelper::onBodyTouchAbe(node, event);
    unpin();
    ZrTip::handEnd(m_hand.get());
    playArrowTip();
    return true;
}

// Follows the finger until the tip enters the catch area, then ends the drag and hands the nozzle
// over to inflactorMoveToDes.
bool P005RopeElementMg::onBodyWillMoveTo(engine::Node* node, VKTouchEvent* event)
{
    if (b2MouseJoint* joint = getMouseJoint())
        joint->SetTarget(toBodyFrame(touchWorld(event)));
    // Stops the chain from twisting the nozzle while it is dragged.
    if (m_headBody)
        m_headBody->SetFixedRotation(true);
    if (m_pinBody)
        m_pinBody->SetFixedRotation(true);
    // The catch happens once; later moves leave here and can't restart the pull.
    if (m_isPulling || !inflatorCrash())
        return true;

    auto* nozzle = dynamic_cast<VKSprite*>(node);
    if (nozzle)
    {
        // The touch is cancelled and disabled so that the finger no longer steers the nozzle
        // during the pull.
        nozzle->cancelThisTouch(event ? event->touch : nullptr);
        nozzle->setEnabled(false, true);
        // Cleared on the next tick: this very callback is one of the three.
        nozzle->runAction(engine::CallFunc::create([nozzle]() {
            ZrNodeTouchStandard::setTouchEvent(nozzle, {}, {}, {});
        }));
    }
    engine::Node* valve = tentNode(ZRP005ResCf::inflatorEndPos);
    engine::Node* area = tentNode(ZRP005ResCf::inflatorTouchLayer);
    // Both nodes are children of the same tent node, so their positions compare directly. This
    // distance is the rise still to be covered from catch area to valve.
    const float d = valve && area ? valve->getPosition().distance(area->getPosition()) : 0.0f;
    detroyMouseJoin();
    if (TipArrowSprite* arrow = m_arrow.get())
        ZrTip::arrowEnd(arrow);
    ZrTip::handEnd(m_hand.get());
    // The camera offset is taken off because bodies don't include it. This pin lasts only until
    // the next update, which swaps it for a mouse joint.
    createHeadFixJoint(true, rootPosition(area) - getCameraPos());
    // Points per second: 60 points over half a second would give 120.
    m_pullSpeed = d / kPullSeconds;
    m_isPulling = true;
    return true;
}

// A drop away from the valve. The mouse joint goes first, then the pin takes the nozzle's current
// position, so it stays where it was let go.
void P005RopeElementMg::onBodyTouchEnded(engine::Node* node, VKTouchEvent* event)
{
    detroyMouseJoin();
    createHeadFixJoint(false, engine::Vec2());
    playHandTip();
    if (TipArrowSprite* arrow = m_arrow.get())
        ZrTip::arrowEnd(arrow);
}

// Runs on each update after the catch: it raises the mouse target to the valve, holds it there for
// a short time, then fixes the nozzle.
void P005RopeElementMg::inflactorMoveToDes(float dt)
{
    if (!m_isPulling)
        return;
    m_pullTime += dt;
    // First tick only. The mouse joint starts at the head's own position, so the switch from the
    // pin causes no jump.
    if (!m_hasPullStarted)
    {
        m_hasPullStarted = true;
        unpin();
        if (m_headBody)
            createMouseJoin(m_headBody, m_headBody->GetPosition());
    }
    engine::Node* valve = tentNode(ZRP005ResCf::inflatorEndPos);
    engine::Node* area = tentNode(ZRP005ResCf::inflatorTouchLayer);
    const engine::Vec2 camera = getCameraPos();
    const engine::Vec2 valvePoint = rootPosition(valve) - camera;
    b2MouseJoint* joint = getMouseJoint();
    if (m_pullTime <= kPullSeconds)
    {
        // The x target is the valve's at once, while y climbs evenly. At 120 points per second,
        // 0.25 seconds in, the target is 30 points above the catch area.
        const float y = rootPosition(area).y - camera.y + m_pullSpeed * m_pullTime;
        if (joint)
            joint->SetTarget(b2Vec2(valvePoint.x / kPixelsPerMetre, y / kPixelsPerMetre));
        return;
    }
    if (m_state == StateFixed)
        return;
    if (joint)
        joint->SetTarget(b2Vec2(valvePoint.x / kPixelsPerMetre, valvePoint.y / kPixelsPerMetre));
    // StateFree is left just below, so the sound and the timer start once, though this point is
    // reached on each tick until the nozzle is fixed.
    if (m_state != StateFree)
        return;
    m_state = StateDrawn;
    Common::sound.play("P005:sfx_08");
    // The delay runs on the valve or, failing that, the layout. With neither there is nothing to
    // run it, so the nozzle is fixed immediately.
    engine::Node* timer = valve ? valve : getLayerJson();
    if (!timer)
    {
        onFixed();
        return;
    }
    engine::WeakPtr<P005RopeElementMg> self(this);
    timer->runAction(engine::Sequence::create(engine::DelayTime::create(kFixDelaySeconds),
        engine::CallFunc::create([self]() {
            if (P005RopeElementMg* hose = self.get())
                hose->onFixed();
        })));
}

// Ends the hose step. The pin replaces the mouse joint at the current position, and the state is
// set before the event, so listeners already find the hose fixed.
void P005RopeElementMg::onFixed()
{
    detroyMouseJoin();
    createHeadFixJoint(false, engine::Vec2());
    m_state = StateFixed;
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(ZRP005ResCf::PumpUpTentEvent, nullptr);
}

// A pause stops the pull clock together with the physics. The target is moved before the step so
// that the step works with this tick's value.
void P005RopeElementMg::update(float dt)
{
    if (getPause())
        return;
    inflactorMoveToDes(dt);
    stepAndSync(dt);
}

/*
 * Turns touches on sprites into mouse-joint drags of Box2D bodies and steps their world.
 * setNodeEvent binds a sprite's touch callbacks to this object: a touch creates the joint, moves
 * shift its target, and the end destroys it, while the body itself travels when update steps the
 * world. setContactListner needs the world to exist already, and the touch counter is shared by
 * all helper objects.
 */
#include "game/minigames/tent/Box2dHandlerHelper.h"

#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "game/core/ZrNodeTouchStandard.h"
#include "platform/events/Touch.h"

#include <algorithm>

namespace ZRP005Box2D
{

namespace
{

uint64_t g_touchCounter = 0;

} // namespace

uint64_t Box2dHandlerHelper::getTouchCounter()
{
    return g_touchCounter;
}

void Box2dHandlerHelper::initWordByJson(VKLayerJson* layout, bool loadShapes, const std::string& file)
{
    Box2dBase::initWordByJson(layout, loadShapes, file);
}

void Box2dHandlerHelper::setContactListner()
{
    // Without a world nothing is registered. Box2D keeps the bare pointer and does not own the
    // listener, so this object has to live as long as the world may call it.
    if (b2World* world = getB2dWorld())
        world->SetContactListener(this);
}

void Box2dHandlerHelper::setNodeEvent(VKSprite* sprite)
{
    if (!sprite)
        return;
    sprite->setLocalZOrder(kTouchZOrder);
    sprite->noClickMoveEffect();
    sprite->setEnabled(true, true);
    engine::WeakPtr<Box2dHandlerHelper> self(this);
    ZrNodeTouchStandard::setTouchEvent(
        sprite,
        [self](engine::Node* node, VKTouchEvent* event) {
            Box2dHandlerHelper* helper = self.get();
            return helper ? helper->onBodyTouchAbe(node, event) : false;
        },
        [self](engine::Node* node, VKTouchEvent* event) {
            Box2dHandlerHelper* helper = self.get();
            return helper ? helper->onBodyWillMoveTo(node, event) : false;
        },
        [self](engine::Node* node, VKTouchEvent* event) {
            if (Box2dHandlerHelper* helper = self.get())
                helper->onBodyTouchEnded(node, event);
        });
}

engine::Vec2 Box2dHandlerHelper::touchWorld(const VKTouchEvent* event)
{
    return event && event->touch ? event->touch->getLocation() : engine::Vec2();
}

b2Vec2 Box2dHandlerHelper::toBodyFrame(const engine::Vec2& world) const
{
    const engine::Vec2 offset = getDrawOffset();
    return b2Vec2((world.x - offset.x) / kPixelsPerMetre, (world.y - offset.y) / kPixelsPerMetre);
}

bool Box2dHandlerHelper::onBodyTouchAbe(engine::Node* node, VKTouchEvent* event)
{
    if (!node)
        return false;
    // The cast is unchecked, so the user data of a bound node must be null or a b2Body. Without a
    // body no joint is made, yet the parent is still raised.
    auto* body = static_cast<b2Body*>(node->getUserData());
    if (body)
        createMouseJoin(body, toBodyFrame(touchWorld(event)));
    ++g_touchCounter;
    if (engine::Node* parent = node->getParent())
    {
        // The clamp is done in 64 bits before the cast to int: touch 5 gives z 5, touch 1500 gives
        // 999.
        const uint64_t z = std::min<uint64_t>(g_touchCounter, kMaxTouchedParentZOrder);
        parent->setLocalZOrder(static_cast<int>(z));
    }
    return true;
}

bool Box2dHandlerHelper::onBodyWillMoveTo(engine::Node* node, VKTouchEvent* event)
{
    if (b2MouseJoint* joint = getMouseJoint())
        joint->SetTarget(toBodyFrame(touchWorld(event)));
    return false;
}

void Box2dHandlerHelper::onBodyTouchEnded(engine::Node* node, VKTouchEvent* event)
{
    detroyMouseJoin();
}

void Box2dHandlerHelper::update(float dt)
{
    stepAndSync(dt);
}

} // namespace ZRP005Box2D

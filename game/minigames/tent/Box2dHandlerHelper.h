#pragma once

#include "game/minigames/tent/Box2dBase.h"

#include <cstdint>

class VKSprite;
class VKTouchEvent;

namespace engine
{
class Node;
}

namespace ZRP005Box2D
{

// Box2dBase with a contact listener that reacts to nothing, touch handlers that drag a body by a mouse joint,
// and the per-frame step. Reference counted like its base; main thread only.
class Box2dHandlerHelper : public Box2dBase, public b2ContactListener
{
public:
    // Parents of touched nodes never rise above the scene's user-interface layers (z 1000 and up).
    static constexpr int kMaxTouchedParentZOrder = 999;
    static constexpr int kTouchZOrder = 9999;

    void initWordByJson(VKLayerJson* layout, bool loadShapes, const std::string& file) override;
    // Registers this object as the world's contact listener.
    void setContactListner();
    // The node draggable through its body: z 9999, no press effect, enabled with its children, and the three
    // touch callbacks bound to the handlers below (through a weak handle, so a released object answers nothing).
    void setNodeEvent(VKSprite* sprite);

    // A mouse joint to the finger, and the node's parent raised above its siblings by the touch counter.
    // Answers true.
    virtual bool onBodyTouchAbe(engine::Node* node, VKTouchEvent* event);
    // Moves the joint's target to the finger; answers false, so the node follows its body, not the finger.
    virtual bool onBodyWillMoveTo(engine::Node* node, VKTouchEvent* event);
    // Destroys the mouse joint.
    virtual void onBodyTouchEnded(engine::Node* node, VKTouchEvent* event);
    void BeginContact(b2Contact* contact) override {}
    void EndContact(b2Contact* contact) override {}
    // Steps the world by dt (seconds) and draws the bodies' nodes; nothing while paused.
    virtual void update(float dt);

    // The process-wide count of body touches; it only grows.
    static uint64_t getTouchCounter();

protected:
    Box2dHandlerHelper() = default;

    // A world point in the body frame (metres): less the draw offset, over 32.
    b2Vec2 toBodyFrame(const engine::Vec2& world) const;
    // The finger's world point of the event; (0, 0) without a touch.
    static engine::Vec2 touchWorld(const VKTouchEvent* event);
};

} // namespace ZRP005Box2D

#pragma once

#include "game/minigames/tent/Box2dHandlerHelper.h"

#include <vector>

class TipArrowSprite;
class VKSprite;

// The pump's hose in the tent game: a chain of twelve pipe bodies and the nozzle, hung from the pump's left
// edge. The child drags the nozzle; once its tip enters the valve's 100 x 100 catch area of the chosen tent,
// the hose pulls it onto the valve, plays "P005:sfx_08" and, 1.3 s later, pins it there and dispatches
// "User_Msg_GameSet_PumpUpTent" (no payload). Made by the scene (create, retained), stepped from its frame
// update. The hint hand and arrow are the scene's, watched weakly; either may be null. Main thread only.
//
// Body frame: layout-root points less the camera, at 32 points per metre. Drawn nodes get the camera and, on a
// wide screen, the design area's horizontal offset added; touches are taken back the same way, so the nozzle
// stays under the finger.
class P005RopeElementMg : public ZRP005Box2D::Box2dHandlerHelper
{
public:
    enum State : int
    {
        StateFree = 1,
        StateDrawn = 2,
        StateFixed = 3,
    };

    static constexpr float kPullSeconds = 0.2f;
    static constexpr float kFixDelaySeconds = 1.3f;
    static constexpr float kCatchSize = 100.0f;
    static constexpr float kPipeRadius = 1.0f;
    static constexpr float kPipeDensity = 20.0f;
    static constexpr float kPipeFriction = 0.2f;
    static constexpr float kLinkHalfLength = 0.7f;
    static constexpr float kFirstPipeOffsetX = 0.625f;
    static constexpr float kAnchorRadius = 0.2f;
    static constexpr int kMirroredTag = 100;

    // Autoreleased.
    static P005RopeElementMg* create();

    // items: the pipe sprites and the nozzle last, already in the layout root. Nothing (logged) when count is
    // not the number of items, or without a world or the layout's "inflator".
    void createRopeList(const std::vector<VKSprite*>& items, int count);
    // Pins the nozzle with a revolute joint at pos (points, body frame) when useGiven, else where it is, at
    // angle pi/2. A pin joint already there is replaced.
    void createHeadFixJoint(bool useGiven, const engine::Vec2& pos);
    // Whether the nozzle tip ("layerColor") lies in the chosen tent's catch area, which becomes 100 x 100.
    bool inflatorCrash();
    void setHand(VKSprite* hand);
    void setArrow(TipArrowSprite* arrow);
    // 1 to 5: the valve of "tent_inflator_position" + type.
    void setSelectTentType(int type) { m_tentType = type; }
    int getSelectTentType() const { return m_tentType; }
    static void setEnable(bool enabled, const std::vector<VKSprite*>& items);
    // Hand from the nozzle to the valve, forever, 3 s apart, first after 3 s; nothing without a hand.
    void playHandTip();
    // The arrow over the valve, turned 90 degrees; nothing without an arrow.
    void playArrowTip();
    // The pull onto the valve once caught; dt in seconds.
    void inflactorMoveToDes(float dt);
    void update(float dt) override;

    bool onBodyTouchAbe(engine::Node* node, VKTouchEvent* event) override;
    bool onBodyWillMoveTo(engine::Node* node, VKTouchEvent* event) override;
    void onBodyTouchEnded(engine::Node* node, VKTouchEvent* event) override;

    int getState() const { return m_state; }
    bool isPulling() const { return m_isPulling; }
    float getPullSpeed() const { return m_pullSpeed; }
    b2Body* getHeadBody() const { return m_headBody; }
    b2Body* getPinBody() const { return m_pinBody; }
    b2RevoluteJoint* getPinJoint() const { return m_pinJoint; }
    // The nozzle sprite; null before createRopeList or once it is gone.
    VKSprite* getNozzle() const { return m_nozzle.get(); }

protected:
    P005RopeElementMg() = default;
    engine::Vec2 getDrawOffset() const override;

private:
    // The chosen tent's valve parts, null when missing.
    engine::Node* tentNode(const char* name) const;
    engine::Vec2 rootPosition(engine::Node* node) const;
    void unpin();
    void onFixed();

    b2Body* m_headBody = nullptr;
    b2Body* m_pinBody = nullptr;
    b2RevoluteJoint* m_pinJoint = nullptr;
    float m_pullSpeed = 0.0f;
    float m_pullTime = 0.0f;
    // Caught: the pull runs even when the valve sits on the catch position (speed 0).
    bool m_isPulling = false;
    bool m_hasPullStarted = false;
    engine::WeakPtr<VKSprite> m_hand;
    engine::WeakPtr<TipArrowSprite> m_arrow;
    engine::WeakPtr<VKSprite> m_nozzle;
    int m_tentType = 0;
    int m_state = StateFree;
};

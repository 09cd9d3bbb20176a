#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <vector>

namespace engine
{
class CallFunc;
class Node;
} // namespace engine

class VKSprite;

// The walking behaviour of everything that moves over the main map's tiled map (Velli, the friends, the
// car): paths from the game manager, the river crossing through the landings of the "port" group, the boat,
// the drawing order by height and the facing. A mix-in inherited beside the walker's node class; it lives and
// dies with that node. Main thread only.
//
// Positions are map points (the map node's space, y up). A walker faces toward smaller x with a positive
// horizontal scale and toward larger x with a negated one.
class MoveBase
{
public:
    enum Direction
    {
        DirectionLeft = 0,
        DirectionRight = 1,
    };

    // Action tags on the walker's node.
    static constexpr int kTagWalk = 998;
    static constexpr int kTagJump = 997;

    // The visual node that changeDirection flips; may be null.
    virtual engine::Node* getModel() = 0;
    // The walker's own node: its position, parent, actions, visibility and z order are the ones used here.
    virtual engine::Node* getInstance() = 0;
    // Walks along points (borrowed for the call) and then runs callback (may be null). Fewer than two points:
    // nothing at all, no callback. Otherwise it stops tags 998 and 997, stores its speed in moveSpeed, faces
    // each leg before moving along it, and runs the whole as one sequence tagged 998, ending with callback.
    virtual void moveWithEndFunc(const std::vector<engine::Vec2>& points, engine::CallFunc* callback) = 0;

    // Starts a walk from start to target and answers whether one started. Different road types chain the
    // crossing: walk to a landing, jump into the boat, float, jump ashore, walk on. Only the last walk runs
    // callback. False, with nothing moved, for an empty first path or differing types one of which is not
    // walkable. callback (may be null) is retained as endFunc either way, until the next request or the
    // walker's end. Later legs are found when reached; one that cannot be walked ends the chain silently.
    virtual bool findModelPath(const engine::Vec2& start, const engine::Vec2& target, engine::CallFunc* callback);
    // Jumps (0.5 s, 50 points high, tag 997) onto the boat place point and then sets the in-river flag and
    // runs callback (may be null). The boat appears under the walker once the jump has landed.
    virtual void jumpToRiver(const engine::Vec2& point, engine::CallFunc* callback);
    // Clears the in-river flag at once, hides the boat and jumps (0.5 s, 50 points high, tag 997) onto the
    // bank point, then runs callback (may be null).
    virtual void jumpToLand(const engine::Vec2& point, engine::CallFunc* callback);
    // Applies the facing's sign to the model's and the boat's horizontal scale on every call (a scale action
    // may have left either one positive) and stores the facing.
    virtual void changeDirection(Direction facing);
    // Faces from from toward to; nothing when their x are equal.
    void changeDirection(const engine::Vec2& from, const engine::Vec2& to);

    // Makes the hidden boat, with its ripples, as a child of the walker's node at z 1. A missing picture is
    // logged and leaves no boat.
    void initBoat();
    // Moves the boat under parent keeping its world position, at the walker's z order + 1. Nothing without a
    // boat or parent.
    void changeBoatToParent(engine::Node* parent);
    // In the river and visible: the boat under the walker, 9 above it, shown. Otherwise hidden.
    void updateBoatPos(float dt);
    // z order = whole part of (parent's content height - y) x 10, then updateBoatPos. Call every frame.
    void updateLocalZorder(float dt);
    // With a map loaded and the walker on a river tile: into the boat. Call when the node enters the stage.
    void onEnterCheck();

    // A walk (998) or a jump (997) runs on the walker's node.
    bool isMoving();
    // Not moving, or moving without the unbreakable flag.
    bool canBreakMoving();
    bool isInRiver() const { return inRiver; }
    void setIsInRiver(bool isInRiver) { inRiver = isInRiver; }
    float getMoveSpeed() const { return moveSpeed; }

    // Retained; the callback of the last findModelPath.
    engine::CallFunc* endFunc = nullptr;
    // Set by the implementer while its walk sequence runs.
    bool moving = false;
    bool inRiver = false;
    // Reads null once its parent has dropped it.
    engine::WeakPtr<VKSprite> boat;
    // The running walk carries an end callback and map taps must not break it.
    bool unbreakable = false;
    // Points per second.
    float moveSpeed = 0.0f;
    Direction direction = DirectionLeft;

protected:
    MoveBase() = default;
    ~MoveBase();
    MoveBase(const MoveBase&) = delete;
    MoveBase& operator=(const MoveBase&) = delete;

    // The chain's pending legs do nothing when reached; a running jump still lands. For stopping a walker
    // mid-jump without cutting the jump.
    void cancelChainedLegs() { ++m_requestNo; }
    // The set of "port" landings the crossing uses: "leftport<n>", "leftboat<n>", "rightport<n>" and
    // "rightboat<n>". 1 (the walkers') unless set.
    void setLandingNumber(int number) { m_landingNumber = number; }

private:
    enum class LegKind
    {
        Walk,
        JumpToRiver,
        JumpToLand,
    };
    struct Leg
    {
        LegKind kind;
        engine::Vec2 from;
        engine::Vec2 to;
    };

    void setEndFunc(engine::CallFunc* callback);
    // Runs legs[index] and hands it the step that runs the next one; the last walk gets endFunc.
    void runLeg(const std::vector<Leg>& legs, size_t index, unsigned requestNo);
    engine::CallFunc* makeNextLegStep(const std::vector<Leg>& legs, size_t index, unsigned requestNo);

    unsigned m_requestNo = 0;
    int m_landingNumber = 1;
};

#pragma once

#include "game/core/Velli.h"
#include "game/mainmap/MoveBase.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <deque>
#include <vector>

namespace engine
{
class CallFunc;
class Node;
} // namespace engine

class HallKite;
class VKSprite;
class VKTouchEvent;

// Velli walking over a tiled map (the main map, the kite-flying scene, hide and seek): she walks or runs along
// found paths with the footstep sounds, floats in her boat on the river, cheers when tapped, keeps a trail of
// her recent positions for followers and pulls her kite behind her on a string. Created and kept by the scene
// that shows her; main thread only.
//
// Positions are map points (her parent is the map's move layer). Her own sounds of Velli are off.
class HallVelli : public Velli, public MoveBase
{
public:
    static constexpr float kWalkSpeed = 150.0f;
    static constexpr float kRunSpeed = 300.0f;
    // A path whose first and last points are at least this far apart is run.
    static constexpr float kRunDistance = 100.0f;
    static constexpr size_t kTrailLength = 161;

    // Autoreleased; null when the node cannot be made. Dressed with the stored costume and her shadow shown.
    // A missing kite, string or boat picture is logged and leaves that part out.
    static HallVelli* create();
    // The same, and every walk is at the run speed.
    static HallVelli* createToHide();

    // False while she jumps (nothing changes then); otherwise the walk of MoveBase::findModelPath from her
    // position to target (a map point) and its answer. callback (may be null) runs at the end of the last
    // walk; it is retained.
    bool findPath(const engine::Vec2& target, engine::CallFunc* callback);
    // Brings her back into view when she stands within 200 points of a screen edge and her walk may be
    // broken: she walks to the tile under the window's middle, a quarter up (mapOffset = the map layer's
    // position, world space). Off screen she is first put just inside the nearer edge. Nothing at all (no
    // log) when her tile, the goal's tile or a replacement tile lies outside the walk grid.
    void findPathToCenter(const engine::Vec2& mapOffset);
    // Stops her walk without running its end callback, plays "aniIdle" (unless she is cheering) and stops the
    // footsteps. A jump in
    // the air still lands (in-river flag and boat as usual); only the steps it would start next are dropped.
    void stopMoving();

    // Moves the kite under parent keeping its world position, just above her and at her scale. Nothing
    // without a kite or parent. Call after adding her to the map layer, with changeBoatToParent.
    void changeKiteToParent(engine::Node* parent);
    // The anchor 600 points behind her (by her facing) and 1200 above.
    void changeKiteIdleNodePos();

    using MoveBase::changeDirection;
    void changeDirection(Direction facing) override;
    engine::Node* getModel() override;
    engine::Node* getInstance() override { return this; }
    // MoveBase's, then the jump sound.
    void jumpToLand(const engine::Vec2& point, engine::CallFunc* callback) override;
    void jumpToRiver(const engine::Vec2& point, engine::CallFunc* callback) override;
    // Walks (150) or runs (300, or always in hide mode) along points, facing each leg; "aniBoat" in the
    // river. Fewer than two points: nothing, and callback never runs. A walk with a callback is unbreakable
    // for findPathToCenter.
    void moveWithEndFunc(const std::vector<engine::Vec2>& points, engine::CallFunc* callback) override;
    void move(const std::vector<engine::Vec2>& points) { moveWithEndFunc(points, nullptr); }

    // Her tap: acts only while GameManager::touchClaimCount is 0 and the touch is inside her "clickBox",
    // at most once per 500 ms. Raises the count, stops her, cheers unless a cheer is playing and posts
    // "velliStopMoveNotifi".
    void onVelliClick(engine::Node* node, VKTouchEvent* event);
    // Chains her idle life from the animation that finished on track.
    void onSkeletonComplete(int track, int loops);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;

    // Reads null when she has no kite or its parent dropped it.
    engine::WeakPtr<HallKite> kite;
    // Her children; the anchor is null only when she could not make it, the string when its picture is missing.
    engine::Node* kiteIdleNode = nullptr;
    VKSprite* kiteLine = nullptr;
    bool hideMode = false;
    // Oldest first; always kTrailLength points.
    std::deque<engine::Vec2> positionTrail;

protected:
    HallVelli() = default;
    ~HallVelli() override = default;

    bool initHall();
    void initKite();
    // Chases the anchor with the kite and stretches the string to it; every frame once the kite is built.
    void updateKitePos(float dt);

private:
    static HallVelli* createWithMode(bool isHideMode);
    void stopFootsteps();
    bool isCheering() const;

    engine::Vec2 m_lastPosition;
    bool m_isKiteScheduled = false;
};

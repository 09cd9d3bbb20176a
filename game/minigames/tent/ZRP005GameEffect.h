#pragma once

#include "platform/base/Geometry.h"

#include <functional>

class VKSprite;

namespace engine
{
class Node;
}

// The tent game's action recipes. Each sets the node's start state at once, then runs one action on the node;
// "saved" values are the node's VKBase saved properties (framework nodes only: a plain node is left alone,
// as is null). Callbacks may be empty; they run from the node's action. Seconds and points; rotations in
// degrees, positive clockwise. Static only; main thread only.
class ZRP005GameEffect
{
public:
    using Callback = std::function<void()>;

    ZRP005GameEffect() = delete;

    // Actions stopped; 1.1 x the saved scale in 0.1 s and back in 0.1 s.
    static void selectTentEffect(engine::Node* icon);
    // Shown, transparent, at 1.2 x its saved scale; first, then a 0.2 s fade-in and shrink to the saved
    // scale together, the wait, then.
    static void correctShowIn(engine::Node* mark, float wait, const Callback& first, const Callback& then);
    // The roll (shown, opaque) and the shadow (kept as it is) fade out in 0.5 s; the tent (shown, transparent)
    // waits 0.7 s, fades in in 0.5 s, runs first, waits, runs then.
    static void extentTentAmn(engine::Node* roll, engine::Node* tent, engine::Node* shadow, float wait,
                              const Callback& first, const Callback& then);
    static void nailRotateToNineTy(engine::Node* peg);
    static void nailRotateToZero(engine::Node* peg);
    // Scale = saved scale, then 0.8 x that in 0.2 s; scale (out) is set to 0.8.
    static void nailScaleToSmall(engine::Node* peg, float& scale);
    // Scale to (1, y) in 0.2 s.
    static void tentShadowScaleToSmall(engine::Node* pile, float y);
    // Shown, opaque, scale 0; first, grow to the saved scale in 0.2 s, wait, then.
    static void elementFadeInShowIn(engine::Node* node, float wait, const Callback& first, const Callback& then);
    // The hammer and its user object (the swing copy) get the x scale -1 when mirrored, else 1; the hammer is
    // put at start, which becomes its saved position; it waits 0.5 s and moves to end in 0.5 s (back out).
    static void hammerMoveInScene(engine::Node* hammer, bool mirrored, const engine::Vec2& start,
                                  const engine::Vec2& end, const Callback& then);
    // Actions stopped; back to the saved position in 0.2 s (sine in-out), then.
    static void hammerMoveOutScene(engine::Node* hammer, const Callback& then);
    // Forever 200 points to the right and back (or to the left), 1 s each way.
    static void hammerMoveLeftRightRepeateForever(engine::Node* hammer, bool right);
    // Actions stopped, rotation 0; turns 15 degrees (-15 mirrored) in 0.2666667 s (back in), middle, turns
    // back in 0.625 s, end.
    static void hammerCloneBeatAmn(engine::Node* copy, bool mirrored, const Callback& end, const Callback& middle);
    // first: 18 points down in 0.07 s; otherwise 10 down in 0.1 s; then. With a particle parent,
    // "particles/hitnail.plist" plays in it at the peg's world point plus half its scaled height, less the
    // design area's horizontal offset on a wide screen.
    static void hammerBeatNaiMoveInSolid(engine::Node* peg, bool first, const Callback& then,
                                         engine::Node* particleParent);
    // Shown, transparent; fades in in 0.5 s, then.
    static void sceenFadeOut(engine::Node* layer, const Callback& then);
    // Actions stopped, shown, opaque; waits wait1, first, fades out in 0.5 s, waits wait2, then.
    static void sceenFadeInShowIn(engine::Node* layer, float wait1, float wait2, const Callback& first,
                                  const Callback& then);
    // Stops following; jumps to pos (height 100) while scaling to 0.8, both in 0.5 s, then.
    static void flayJumpPos(VKSprite* sprite, const engine::Vec2& pos, const Callback& then);
    static void flagScaleTo(engine::Node* item);
    static void flagScaleToBack(engine::Node* item);
    // Shown, transparent, actions stopped; after wait, forever seven 0.2 s fades (out, in, ..., out) and a
    // pause of interval. A call before the wait has passed replaces the pending start.
    static void flagFadeOutInTip(engine::Node* hint, float wait, float interval);
    // Shown, actions stopped; fades out in 0.2 s.
    static void flagEnd(engine::Node* hint);

    static constexpr float kStrikeDownSeconds = 0.2666667f;
    static constexpr float kStrikeBackSeconds = 0.625f;
    static constexpr float kStrikeDegrees = 15.0f;
};

#pragma once

#include "platform/base/Geometry.h"

#include <string>

namespace engine
{
class CallFunc;
class Node;
} // namespace engine

// Preset numbers (plain integers; a value outside the range runs nothing and answers 0).
using QJAniTypeChange = int; // 0, 1
using QJAniTypeIdle = int;   // 0, 1
using QJAniTypeShow = int;   // 0 to 2
using QJAniTypeHide = int;   // 0 to 4
using QJAniTypeTip = int;    // 0 to 5
using QJAniTypeMove = int;   // 0 to 6
using QJAniTypeScore = int;  // 0

// Preset animations for the nodes the child touches: a squash on change, an endless breathing idle, appearing,
// disappearing, hint wiggles, eased moves and a floating score. Each kind runs under its own tag, so a new one
// replaces the running one of its kind and leaves the others alone (show and hide do not stop each other).
// All kinds but move and score need a framework node (VKBase) and use its saved scale, rotation or opacity as
// the rest state; on a plain node they do nothing and answer 0. Static only; main thread only.
//
// D scales the preset's times; delays and durations are seconds; the answered duration is the whole
// sequence's. Callbacks (call-function actions, may be null) are run by the node's sequence.
class InteractiveAnimation
{
public:
    static constexpr int kTagChange = 99989;
    static constexpr int kTagIdle = 99999;
    static constexpr int kTagShow = 99992;
    static constexpr int kTagHide = 99991;
    static constexpr int kTagMove = 99990;
    // Tip presets 0 to 5 are kTagTip0 - preset.
    static constexpr int kTagTip0 = 99998;
    // The delayed start of an idle or a tip, shared by both kinds.
    static constexpr int kTagDelayedStart = 100000;
    // Where hide's move target means "stay in place".
    static const engine::Vec2 kTargetInPlace;

    InteractiveAnimation() = delete;

    // Type 0 saves the current scale first and ends at 0.9 of it; type 1 ends at the saved scale.
    static float change(engine::Node* node, QJAniTypeChange type, float delay, float D, engine::CallFunc* end);
    static float changeDefault(engine::Node* node, QJAniTypeChange type);
    static float changeWithFunc(engine::Node* node, QJAniTypeChange type, engine::CallFunc* end);

    // Stops the running idle (back to the saved scale), then breathes forever, each cycle ending with each.
    static void idle(engine::Node* node, QJAniTypeIdle type, float delay, float D, engine::CallFunc* each);
    static void idleWithFunc(engine::Node* node, QJAniTypeIdle type, engine::CallFunc* each);
    static void idleDefault(engine::Node* node, QJAniTypeIdle type);
    // Also cancels a pending delayed start (of an idle or a tip); the scale goes back to the saved one.
    static void stopIdle(engine::Node* node);

    // Type 2 runs start before the delay, the others after it.
    static float show(engine::Node* node, QJAniTypeShow type, float delay, float D, float fade,
                      engine::CallFunc* start, engine::CallFunc* end);
    static float showDelay(engine::Node* node, QJAniTypeShow type, float delay);
    static float showWithStartFunc(engine::Node* node, QJAniTypeShow type, engine::CallFunc* start);
    static float showWithEndFunc(engine::Node* node, QJAniTypeShow type, engine::CallFunc* end);

    // Ends hidden, and removed from its parent (with cleanup) when remove.
    static float hide(engine::Node* node, QJAniTypeHide type, float delay, float D, const engine::Vec2& target,
                      bool remove, engine::CallFunc* start, engine::CallFunc* end);
    static float hideNotCleanUp(engine::Node* node, QJAniTypeHide type);
    static float hideDelay(engine::Node* node, QJAniTypeHide type, float delay);
    static float hideWithStartFunc(engine::Node* node, QJAniTypeHide type, engine::CallFunc* start);
    static float hideWithEndFunc(engine::Node* node, QJAniTypeHide type, engine::CallFunc* end);

    // count 0 means 3 rounds (presets 0 to 3) or 4 (presets 4 and 5). Forever repeats start, body and a wait of
    // interval, and never runs end. Preset 2 needs a framework sprite with a "_blink" picture.
    static void tip(engine::Node* node, QJAniTypeTip type, float delay, int count, bool forever, float interval,
                    float D, engine::CallFunc* start, engine::CallFunc* end);
    static void tipDelay(engine::Node* node, QJAniTypeTip type, float delay);
    static void tipRepeat(engine::Node* node, QJAniTypeTip type);
    static void tipWithFunc(engine::Node* node, QJAniTypeTip type, engine::CallFunc* start);
    // Cancels a pending delayed start (of a tip or an idle), then puts back what the running tip changed.
    static void stopTip(engine::Node* node);

    // Any engine node. Moves to target + offset in (D, or the preset's time when D is 0) x factor.
    static float move(engine::Node* node, QJAniTypeMove type, const engine::Vec2& target, float delay, float D,
                      const engine::Vec2& offset, float factor, engine::CallFunc* start, engine::CallFunc* end);
    static float moveWithStartFunc(engine::Node* node, QJAniTypeMove type, const engine::Vec2& target,
                                   engine::CallFunc* start);
    static float moveWithEndFunc(engine::Node* node, QJAniTypeMove type, const engine::Vec2& target,
                                 engine::CallFunc* end);

    // Any engine node: count bitmap-font labels of text, 0.5 s apart, added to node at z 999, that pop up,
    // run each, float away and remove themselves. Nothing for a type other than 0 or a font that does not load.
    static void score(engine::Node* node, const engine::Vec2& position, QJAniTypeScore type, const char* font,
                      const std::string& text, int count, engine::CallFunc* each);
    static void scoreWithFunc(engine::Node* node, engine::CallFunc* each);
    static void scoreDefault(engine::Node* node);
};

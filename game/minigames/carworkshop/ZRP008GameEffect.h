#pragma once

#include "platform/base/Geometry.h"

#include <functional>
#include <vector>

class ZRP008CarIterator;

namespace engine
{
class Node;
}

// The workshop's action recipes. Each builds engine actions on the node it is given (borrowed for the call;
// the running action keeps it); a callback runs from a call-back action and may be empty. Start states ("scale
// 1", "opacity 0") are set directly, so a recipe started in the same frame as another sees them. Times are
// seconds, angles degrees (positive clockwise). Nothing for a null node. Main thread only.
class ZRP008GameEffect
{
public:
    using Callback = std::function<void()>;

    ZRP008GameEffect() = delete;

    // Stops the layer's actions; start, wait delay, move by (offset x, 0) with sine in-out, end.
    static void slideCarEffect(engine::Node* layer, const engine::Vec2& offset, float delay, float duration,
                               const Callback& start, const Callback& end);
    // From scale 1: to 1.05 in 0.16 (sine in-out), back to 1 in 0.16 (back in-out).
    static void carScaleToBack(engine::Node* node);
    // From scale 1: 0.95, 1.1, 1.05, 1 (0.36 s in all), then end.
    static void carClickEffect(engine::Node* layer, const Callback& end);
    // From scale 0 to 1 in 0.5 (back-out), then end.
    static void starShowIn(engine::Node* node, const Callback& end);
    // From scale 1 to 0 in 1/3, then end.
    static void starHide(engine::Node* node, const Callback& end);
    // From scale 0: wait 0.25, then to 1 in 0.5 (back-out).
    static void speedShowIn(engine::Node* layer);
    // From scale 1 to 0 in 1/3.
    static void speedHide(engine::Node* layer);
    // Scale 1, then to 0.9 in 0.1 (back-out), tagged 100.
    static void arrowTouchBeginEffect(engine::Node* sprite);
    // Scale 1 at once, then to 1 in 0.1 (back-out), tagged 101.
    static void arrowTouchEndEffect(engine::Node* sprite);
    // From opacity 0 to 153 (fadeIn) or from 153 to 0, in 0.5.
    static void maskFadeInOrOut(engine::Node* sprite, bool fadeIn);
    // Fades out in 0.2, then leaves its parent when remove.
    static void objectFadeOut(engine::Node* node, bool remove);
    // To 1.1 times the framework node's saved scale in 0.2, then end.
    static void ItemScaleTo(engine::Node* sprite, const Callback& end);
    // To the saved scale in 0.2.
    static void ItemScaleToBack(engine::Node* sprite);
    // Stops following; 1.1 times the saved scale at once; for 0.5 a jump to target (height 100), a scale to the
    // saved scale and, with turn, a rotation to a random angle within -14 to 14; a 0.1 sine-in fade-out; end.
    // target is in the sprite's parent's space.
    static void ItemJumpPos(engine::Node* sprite, const engine::Vec2& target, const Callback& end, bool turn);
    // A full turn in 0.5 (sine in-out) followed by end, and with it a scale to 1.1 times the saved scale in 0.2.
    static void WheelRotate(engine::Node* sprite, const Callback& end);
    // For each: opacity 0; after delay, forever: three blinks (0.2 in, 0.2 out), then 3 s rest.
    static void hintListFadeIn(const std::vector<engine::Node*>& sprites, float delay);
    // For each: fade out in 0.2.
    static void hintListEnd(const std::vector<engine::Node*>& sprites);
    // Rocks to 15 and -15 twice (0.1 each), then falls 1000 in 0.5 (back in-out).
    static void shakeAction(engine::Node* node);
    // Cars with a smaller id drive 1000 left in 1, larger ones 1000 right, wheels turning; the chosen one stays;
    // end after 1 on the chosen car's node.
    static void noDecoCarMoveOutScene(int selectedId, ZRP008CarIterator* cars, const Callback& end);
};

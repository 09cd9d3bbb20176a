#pragma once

#include "platform/base/Geometry.h"

#include <functional>

class VKSprite;

namespace engine
{
class Node;
}

// The bonfire game's action recipes. Static; nodes are borrowed for the call and the actions run on them.
// Durations in seconds, rotations in degrees (clockwise), points in the node's parent space. Callbacks run
// at the end of the recipe and may stop the node's actions.
class ZRP011GameEffect
{
public:
    using Done = std::function<void()>;

    ZRP011GameEffect() = delete;

    static void ObjectScaleToValue(engine::Node* node, float y, const Done& callback);
    static void ItemScaleTo(VKSprite* sprite, bool stop = true, const Done& callback = nullptr);
    static void ItemScaleToBack(VKSprite* sprite, bool stop = true);
    static void moveToDestinationPoint(VKSprite* sprite, engine::Node* goal, const engine::Vec2& point, int step,
                                       const Done& callback);
    static void matchRotateToVertiacal(VKSprite* sprite, bool stop = true);
    static void matchRotatoToBack(VKSprite* sprite, bool stop = true);
    static void fireShowIn(engine::Node* node);
    static void fireShowOut(engine::Node* node);
    // Up 100 above the target in 0.3 s, then down to 60 below it while turning and shrinking, then a fade.
    static void throwFire(engine::Node* node, const engine::Vec2& target, const Done& callback);
    static void npcMoveInScene(engine::Node* node, const engine::Vec2& point, float before, float duration,
                               float after, const Done& callback);
    // A blinking outline for ever: pause 0 blinks once a second, else twice quickly and five slow blinks,
    // then waits pause seconds.
    static void hintShow(engine::Node* node, float delay, float pause, bool flag);
    static void hintHide(engine::Node* node);
    static void autoModeOut(engine::Node* layer, engine::Node* sprite);
    static void manualModeOut(engine::Node* layer);

    static constexpr float kAutoModeOutSeconds = 0.41666666f;
    static constexpr float kManualModeOutSeconds = 0.25f;
    static constexpr float kThrowSeconds = 0.8f;
};

#pragma once

#include <cstdint>

namespace engine
{
class Touch;
}

class VKBase;

// The record handed, with the node, to every touch callback of a VKBase. Built for one callback and destroyed
// right after it: callbacks read it and must not keep it. Points are in the node's parent space, offsets and
// deltas in world points. Main thread only.
class VKTouchEvent
{
public:
    // The finger in the parent's space (the last known point when the node has no parent); during a drag step,
    // the proposed new position of the node.
    float x = 0.0f;
    float y = 0.0f;
    // Finger offset from where the touch began, in the parent's space.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    // Finger offset from where the touch began, in world points.
    float offsetWorldX = 0.0f;
    float offsetWorldY = 0.0f;
    // Largest absolute world offsets seen during the touch, this record's included.
    float maxOffsetWorldX = 0.0f;
    float maxOffsetWorldY = 0.0f;
    // World change since the previous event of the touch.
    float deltaX = 0.0f;
    float deltaY = 0.0f;
    // World offset from where the drag direction last changed.
    float turnOffsetX = 0.0f;
    float turnOffsetY = 0.0f;
    // Milliseconds since the touch began.
    int64_t elapsedMs = 0;
    // Borrowed for the callback.
    engine::Touch* touch = nullptr;
    VKBase* base = nullptr;

    // Whether the touch still counts as a click; the owner's flag, which a callback may overwrite.
    bool isClick() const;
    void setIsClick(bool isClick);

    // Swipe tests on the world offset (all comparisons strict; a zero divisor gives an infinite ratio): the
    // finger has gone further than minDistance that way, has never strayed maxAcross or more across it, and
    // its path is steeper than ratioAlong : maxAcross.
    bool isDragOutLeft(float ratioAlong, float maxAcross, float minDistance) const;
    bool isDragOutRight(float ratioAlong, float maxAcross, float minDistance) const;
    bool isDragOutLeftRight(float ratioAlong, float maxAcross, float minDistance) const;
    bool isDragOutUp(float ratioAlong, float maxAcross, float minDistance) const;
    bool isDragOutDown(float ratioAlong, float maxAcross, float minDistance) const;
    bool isDragOutUpDown(float ratioAlong, float maxAcross, float minDistance) const;
    // isDragOutLeftRight, or else isDragOutUpDown.
    bool isDragOut(float ratioAlong, float maxAcross, float minDistance) const;
};

#pragma once

#include "framework/nodes/VKBase.h"

namespace engine
{
class Node;
}

// Wires the usual touch callbacks onto a framework node. No instances; main thread only.
class ZrNodeTouchStandard
{
public:
    ZrNodeTouchStandard() = delete;

    // Switches the press effect off, then sets the touch-able, will-move-to and touch-ended callbacks in that
    // order (setting will-move-to switches dragging on). Nothing for a plain engine node or null.
    static void setTouchEvent(engine::Node* node, const VKBase::TouchAbleCallback& touchAble,
                              const VKBase::TouchAbleCallback& willMoveTo, const VKBase::TouchCallback& touchEnded);
};

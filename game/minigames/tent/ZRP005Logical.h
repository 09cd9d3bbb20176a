#pragma once

#include "platform/base/Geometry.h"

class VKLayerJson;
class VKSprite;

namespace engine
{
class Node;
}

// The tent game's hit tests. Static only; main thread only.
class ZRP005Logical
{
public:
    // A mark that holds a peg.
    static constexpr int kUsedMarkTag = 99;

    ZRP005Logical() = delete;

    // The lowest free mark ("nail" 1 to 4 of "tent_nail_position" + tentType) whose world point lies in the
    // peg's world content rectangle: pos becomes that point in the peg's parent's space, mark its number, the
    // mark is tagged used, and the answer is true. False, nothing changed, when none (or nothing to test).
    static bool isNailCollisionPos(VKLayerJson* layout, VKSprite* peg, int tentType, engine::Vec2& pos, int& mark);
    // Whether the layer's and the sprite's world content rectangles intersect; false for null.
    static bool isHammerCollisionNail(engine::Node* layer, engine::Node* sprite);
    // The same test for a flag's touch copy and the drop area.
    static bool isFlagCollisionErea(engine::Node* flag, engine::Node* area);
    // The node's content rectangle (0, 0, width, height) in world space; empty for null.
    static engine::Rect worldRect(engine::Node* node);
};

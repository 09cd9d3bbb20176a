#pragma once

#include "platform/base/Geometry.h"

#include <vector>

class VKLayer;
class VKSprite;

namespace engine
{
class Node;
}

// The workshop's hit tests and the body picture rule. Nodes are borrowed for the call; rectangles are world
// content rectangles, and touching edges count. Main thread only.
class ZRP008Logical
{
public:
    ZRP008Logical() = delete;

    // Shows "game/p008_car/car/car<carId>/car<carId>_<colour>.png" in the body; a missing picture is logged
    // and leaves the body as it was.
    static void selectCarColor(VKSprite* body, int carId, int colour);
    // byPosition: whether b's rectangle contains a's world position; otherwise whether a's and b's rectangles
    // meet. False when either is null.
    static bool selectItemCollisionCar(engine::Node* a, engine::Node* b, bool byPosition);
    // 1 when the item's rectangle contains the front wheel's world position, else 2 for the back wheel's,
    // else -1.
    static int wheelIsCollisionWheels(engine::Node* item, engine::Node* front, engine::Node* back);
    // The first point, in list order, whose world position lies in the item's rectangle: true and its
    // index (1-based place in the list); else false and -1.
    static bool decoCollisionDecoPoints(engine::Node* item, const std::vector<VKLayer*>& points, int* index);
    // The node's content rectangle in world space.
    static engine::Rect worldRect(engine::Node* node);
};

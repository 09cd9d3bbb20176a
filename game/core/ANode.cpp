/*
 * Makes autoreleased grid nodes and measures the straight-line distance between two of them.
 */
#include "game/core/ANode.h"

#include <cmath>

ANode* ANode::create(int x, int y)
{
    return engine::autoreleaseIfInitialised(new ANode(x, y), true);
}

float ANode::getDistanceTo(ANode* other)
{
    // Returns before the distance field is written, so that keeps its earlier value.
    if (!other)
        return 0.0f;
    const float dx = static_cast<float>(other->x - x);
    const float dy = static_cast<float>(other->y - y);
    // Offsets of 3 and 4 give 5.
    distance = std::sqrt(dx * dx + dy * dy);
    return distance;
}

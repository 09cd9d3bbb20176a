/*
 * Builds the hit polygon and tests points by flipping a flag at each edge crossed to the point's
 * right.
 */
#include "platform/skeleton/BoundingBoxAttachment.h"

namespace engine
{

BoundingBoxAttachment::BoundingBoxAttachment(const std::string& name)
    : VertexAttachment(name, AttachmentType::BoundingBox)
{
}

bool BoundingBoxAttachment::containsPoint(const float* polygon, int floatCount, const Vec2& point)
{
    bool isInside = false;
    const int count = floatCount / 2;
    // j trails i, starting at the last vertex, so the closing edge is tested too.
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float xi = polygon[i * 2], yi = polygon[i * 2 + 1];
        const float xj = polygon[j * 2], yj = polygon[j * 2 + 1];
        // A horizontal edge fails the first test, so yj - yi is never zero here.
        if ((yi > point.y) != (yj > point.y) && point.x < (xj - xi) * (point.y - yi) / (yj - yi) + xi)
            isInside = !isInside;
    }
    return isInside;
}

} // namespace engine

/*
 * Answers where workshop items touch each other and swaps the picture of a car body. The hit tests
 * bring nodes into world space first, through worldRect for areas and worldPosition for single
 * points, so nodes with different parents can be compared. No state is kept between calls.
 */
#include "game/minigames/carworkshop/ZRP008Logical.h"

#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "game/mainmap/ZRCarStruct.h"
#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <string>

namespace
{

// A node's position is given in its parent's space, so it is the parent that converts it. Without
// a parent the position is taken as a world position already.
engine::Vec2 worldPosition(engine::Node* node)
{
    engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// Closed rectangles: an edge shared by two rectangles, or a point on an edge, counts.
bool containsClosed(const engine::Rect& rect, const engine::Vec2& point)
{
    return point.x >= rect.getMinX() && point.x <= rect.getMaxX() && point.y >= rect.getMinY() &&
           point.y <= rect.getMaxY();
}

// Two ranges meet when each starts no later than the other ends, tested on both axes. Spans 0 to
// 10 and 10 to 20 meet; 0 to 10 and 11 to 20 do not.
bool meetClosed(const engine::Rect& a, const engine::Rect& b)
{
    return a.getMinX() <= b.getMaxX() && b.getMinX() <= a.getMaxX() && a.getMinY() <= b.getMaxY() &&
           b.getMinY() <= a.getMaxY();
}

} // namespace

engine::Rect ZRP008Logical::worldRect(engine::Node* node)
{
    if (!node)
        return engine::Rect();
    const engine::Size size = node->getContentSize();
    // All four corners are converted because a turned node no longer has its extremes at two fixed
    // corners. The result is the upright box around them: a 100 by 50 node turned by 90 degrees
    // gives 50 by 100.
    const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0.0f, 0.0f));
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    const engine::Vec2 c = node->convertToWorldSpace(engine::Vec2(0.0f, size.height));
    const engine::Vec2 d = node->convertToWorldSpace(engine::Vec2(size.width, 0.0f));
    const float minX = std::min(std::min(a.x, b.x), std::min(c.x, d.x));
    const float maxX = std::max(std::max(a.x, b.x), std::max(c.x, d.x));
    const float minY = std::min(std::min(a.y, b.y), std::min(c.y, d.y));
    const float maxY = std::max(std::max(a.y, b.y), std::max(c.y, d.y));
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

void ZRP008Logical::selectCarColor(VKSprite* body, int carId, int colour)
{
    if (!body)
        return;
    const std::string id = std::to_string(carId);
    const std::string file = "game/p008_car/car/car" + id + "/car" + id + "_" + std::to_string(colour) + ".png";
    // Checked before loading, so an unknown car or colour leaves the present picture in place.
    if (!engine::FileUtils::getInstance().isFileExist(file))
    {
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", "ZRP008Logical::selectCarColor",
                           ("no picture " + file).c_str());
        return;
    }
    body->loadSpriteTexture(file.c_str(), false, true);
}

// The two nodes are not interchangeable with byPosition: a counts as a single point and b as the
// area. Without it the order makes no difference.
bool ZRP008Logical::selectItemCollisionCar(engine::Node* a, engine::Node* b, bool byPosition)
{
    if (!a || !b)
        return false;
    if (byPosition)
        return containsClosed(worldRect(b), worldPosition(a));
    return meetClosed(worldRect(a), worldRect(b));
}

int ZRP008Logical::wheelIsCollisionWheels(engine::Node* item, engine::Node* front, engine::Node* back)
{
    if (!item)
        return -1;
    const engine::Rect rect = worldRect(item);
    // The front wheel is tested first, so an item that covers both wheels answers 1.
    if (front && containsClosed(rect, worldPosition(front)))
        return 1;
    if (back && containsClosed(rect, worldPosition(back)))
        return 2;
    return -1;
}

bool ZRP008Logical::decoCollisionDecoPoints(engine::Node* item, const std::vector<VKLayer*>& points, int* index)
{
    // Cleared before any early return, so the caller does not read an old index. The pointer may
    // be null when only the answer is wanted.
    if (index)
        *index = -1;
    if (!item)
        return false;
    const engine::Rect rect = worldRect(item);
    for (VKLayer* point : points)
    {
        if (!point || !containsClosed(rect, worldPosition(point)))
            continue;
        auto* info = dynamic_cast<ZRCarStruct::carDecoPointLayerInfo*>(point->getUserObject());
        // A point without its record still counts as a hit, with index -1, so callers should go by
        // the return value.
        if (index)
            *index = info ? info->pointIndex : -1;
        return true;
    }
    return false;
}

/*
 * Compares nodes by upright rectangles in world space, so they may sit under different parents.
 * Hammer and flag tests ask whether two rectangles overlap, while the peg test asks whether a
 * mark's point lies inside one. The peg test also claims the mark it finds, so it is not a plain
 * query.
 */
#include "game/minigames/tent/ZRP005Logical.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "game/core/ZRTools.h"
#include "game/minigames/tent/ZRP005DataCf.h"
#include "game/minigames/tent/ZRP005ResCf.h"

#include <algorithm>

engine::Rect ZRP005Logical::worldRect(engine::Node* node)
{
    if (!node)
        return engine::Rect();
    const engine::Size size = node->getContentSize();
    // Rotation or mirroring can put any corner at the extremes, so all four are converted: a 20 x
    // 100 node turned 90 degrees gives a 100 x 20 rectangle.
    const engine::Vec2 corners[] = {node->convertToWorldSpace(engine::Vec2(0.0f, 0.0f)),
        node->convertToWorldSpace(engine::Vec2(size.width, 0.0f)),
        node->convertToWorldSpace(engine::Vec2(0.0f, size.height)),
        node->convertToWorldSpace(engine::Vec2(size.width, size.height))};
    float minX = corners[0].x;
    float maxX = corners[0].x;
    float minY = corners[0].y;
    float maxY = corners[0].y;
    for (const engine::Vec2& corner : corners)
    {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

bool ZRP005Logical::isNailCollisionPos(VKLayerJson* layout, VKSprite* peg, int tentType, engine::Vec2& pos, int& mark)
{
    if (!layout || !peg || !peg->getParent())
        return false;
    engine::Node* marks = layout->getSubNode(ZRTools::stringAddInt(ZRP005ResCf::NailPosition_Layer, tentType));
    if (!marks)
        return false;
    const engine::Rect pegRect = worldRect(peg);
    for (int i = 1; i <= ZRP005DataCf::NailType_Num; ++i)
    {
        engine::Node* candidate = marks->getChildByName(ZRTools::stringAddInt(ZRP005ResCf::NailType_List, i));
        if (!candidate || !candidate->getParent() || candidate->getTag() == kUsedMarkTag)
            continue;
        const engine::Vec2 world = candidate->getParent()->convertToWorldSpace(candidate->getPosition());
        if (!pegRect.containsPoint(world))
            continue;
        pos = peg->getParent()->convertToNodeSpace(world);
        mark = i;
        // Claims the mark for this peg: a second call at the same spot skips it and may return
        // false or another mark, so keep the first answer.
        candidate->setTag(kUsedMarkTag);
        return true;
    }
    return false;
}

bool ZRP005Logical::isHammerCollisionNail(engine::Node* layer, engine::Node* sprite)
{
    if (!layer || !sprite)
        return false;
    return worldRect(layer).intersectsRect(worldRect(sprite));
}

bool ZRP005Logical::isFlagCollisionErea(engine::Node* flag, engine::Node* area)
{
    // The arguments are swapped, which does not matter because overlap is symmetric.
    return isHammerCollisionNail(area, flag);
}

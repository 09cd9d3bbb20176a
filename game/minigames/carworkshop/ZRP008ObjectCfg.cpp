/*
 * Makes the small records that workshop nodes carry; each create returns an autoreleased object,
 * so it has to be hung on a node or retained before the pool drains, or it is gone.
 */
#include "game/minigames/carworkshop/ZRP008ObjectCfg.h"

#include "framework/nodes/VKSprite.h"

namespace ZRP008ObjectCfg
{

CarInfo* CarInfo::create(int carId)
{
    auto* info = new CarInfo(carId);
    info->autorelease();
    return info;
}

ClickArrowInfo* ClickArrowInfo::create(int arrowId)
{
    auto* info = new ClickArrowInfo(arrowId);
    info->autorelease();
    return info;
}

carItemColorInfo::carItemColorInfo(int id, VKSprite* floatingCopy, VKSprite* listItem)
    : itemId(id), m_floatingCopy(floatingCopy), m_listItem(listItem)
{
}

carItemColorInfo* carItemColorInfo::create(int itemId, VKSprite* floatingCopy, VKSprite* listItem)
{
    auto* info = new carItemColorInfo(itemId, floatingCopy, listItem);
    info->autorelease();
    return info;
}

} // namespace ZRP008ObjectCfg

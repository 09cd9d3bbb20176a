#pragma once

#include "platform/base/Ref.h"

class VKSprite;

// The records the workshop hangs on its nodes as user objects (VKBase::setUserRef). Autoreleased by create.
namespace ZRP008ObjectCfg
{

// On each car body: its car id (1 to 5).
class CarInfo : public engine::Ref
{
public:
    static CarInfo* create(int carId);
    int carId = 0;

private:
    explicit CarInfo(int id) : carId(id) {}
};

// On the two arrows: 1 left, 2 right.
class ClickArrowInfo : public engine::Ref
{
public:
    static ClickArrowInfo* create(int arrowId);
    int arrowId = 0;

private:
    explicit ClickArrowInfo(int id) : arrowId(id) {}
};

// On each display node of an item list: the item's 1-based place, its floating copy and its own picture in
// the list. The two sprites are watched weakly, so the record keeps neither alive.
class carItemColorInfo : public engine::Ref
{
public:
    static carItemColorInfo* create(int itemId, VKSprite* floatingCopy, VKSprite* listItem);
    int itemId = 0;
    VKSprite* getFloatingCopy() const { return m_floatingCopy.get(); }
    VKSprite* getListItem() const { return m_listItem.get(); }

private:
    carItemColorInfo(int id, VKSprite* floatingCopy, VKSprite* listItem);

    engine::WeakPtr<VKSprite> m_floatingCopy;
    engine::WeakPtr<VKSprite> m_listItem;
};

} // namespace ZRP008ObjectCfg

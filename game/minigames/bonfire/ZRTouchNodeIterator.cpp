/*
 * Keeps sprites in push order and wires the same touch callbacks to them in one pass. A sprite
 * pushed after setTouchEvent gets none until the next call.
 */
#include "game/minigames/bonfire/ZRTouchNodeIterator.h"

#include "framework/nodes/VKSprite.h"
#include "game/core/ZrNodeTouchStandard.h"

void ZRTouchNodeIterator::push(VKSprite* sprite)
{
    // Dropping null here lets both loops below dereference without a check.
    if (sprite)
        m_sprites.push_back(sprite);
}

VKSprite* ZRTouchNodeIterator::getTouchSpriteByID(int tag) const
{
    for (VKSprite* sprite : m_sprites)
    {
        if (sprite->getTag() == tag)
            return sprite;
    }
    return nullptr;
}

void ZRTouchNodeIterator::setTouchEvent(const VKBase::TouchAbleCallback& touchAble,
                                        const VKBase::TouchAbleCallback& willMoveTo,
                                        const VKBase::TouchCallback& touchEnded)
{
    for (VKSprite* sprite : m_sprites)
        ZrNodeTouchStandard::setTouchEvent(sprite, touchAble, willMoveTo, touchEnded);
}

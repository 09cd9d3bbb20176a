#pragma once

#include "framework/nodes/VKBase.h"

#include <vector>

class VKSprite;

// An ordered list of the sprites a step of the bonfire game lets the child drag. The sprites are borrowed
// (the layout owns them); a plain value kept by the scene.
class ZRTouchNodeIterator
{
public:
    void push(VKSprite* sprite);
    void clear() { m_sprites.clear(); }
    std::vector<VKSprite*> getTouchSpriteList() const { return m_sprites; }
    // The first sprite with that tag; null when none has it.
    VKSprite* getTouchSpriteByID(int tag) const;
    // Press feedback off and the three callbacks on every sprite.
    void setTouchEvent(const VKBase::TouchAbleCallback& touchAble, const VKBase::TouchAbleCallback& willMoveTo,
                       const VKBase::TouchCallback& touchEnded);

private:
    std::vector<VKSprite*> m_sprites;
};

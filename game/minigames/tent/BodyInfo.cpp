/*
 * Builds an autoreleased record that only borrows the body, so a caller that keeps the record must
 * retain it.
 */
#include "game/minigames/tent/BodyInfo.h"

namespace ZRP005Box2D
{

BodyInfo* BodyInfo::create(int tag, b2Body* body, bool isDynamic)
{
    auto* info = new BodyInfo();
    info->m_tag = tag;
    info->m_body = body;
    info->m_isDynamic = isDynamic;
    info->autorelease();
    return info;
}

} // namespace ZRP005Box2D

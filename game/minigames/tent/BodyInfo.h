#pragma once

#include "platform/base/Ref.h"

class b2Body;

namespace ZRP005Box2D
{

// One body that a Box2dBase created: its tag and whether it is dynamic. The body belongs to the world.
class BodyInfo : public engine::Ref
{
public:
    // Autoreleased.
    static BodyInfo* create(int tag, b2Body* body, bool isDynamic);

    bool isDynamic() const { return m_isDynamic; }
    int getTag() const { return m_tag; }
    b2Body* getBody() const { return m_body; }

private:
    BodyInfo() = default;

    bool m_isDynamic = false;
    int m_tag = 0;
    b2Body* m_body = nullptr;
};

} // namespace ZRP005Box2D

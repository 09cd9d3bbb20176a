#pragma once

#include "platform/base/Ref.h"

#include <string>
#include <vector>

class VKBase;

namespace engine
{
class Node;
}

// One slot of a scroll layer: the framework node shown in it (not retained: it is the layer's child) and the
// slot's length along x and y in points, before the layer's scale. The layer retains its items. Main thread only.
class VKScrollItem : public engine::Ref
{
public:
    // Autoreleased.
    static VKScrollItem* create(VKBase* content, float lengthX, float lengthY);
    // One autoreleased item per picture: a VKSprite of the file tagged with its index, at (x, y) with that
    // scale, its slot the sprite's scaled size. A file whose sprite cannot be made is skipped (logged). The
    // sprites are autoreleased too: hand the items to a layer (initWithItems) in the same frame.
    static std::vector<VKScrollItem*> create(const std::vector<std::string>& files, float x, float y, float scale);

    VKBase* getContentBase() const { return m_content; }
    // The engine node carrying the content; null without content.
    engine::Node* getContentNode() const;

    float getLengthX() const { return m_lengthX; }
    float getLengthY() const { return m_lengthY; }
    void setLengthX(float length) { m_lengthX = length; }
    void setLengthY(float length) { m_lengthY = length; }

private:
    VKScrollItem() = default;

    VKBase* m_content = nullptr;
    float m_lengthX = 0.0f;
    float m_lengthY = 0.0f;
};

#pragma once

#include "platform/base/Color.h"

namespace engine
{

class Attachment;
class Bone;
struct SlotData;

// A slot of a skeleton instance: what it shows on its bone and with which colour (r, g, b, a in 0..1).
class Slot
{
public:
    Slot(const SlotData& data, Bone& bone);

    const SlotData& getData() const { return *m_data; }
    Bone& getBone() const { return *m_bone; }

    // Borrowed from a skin or from whoever made it; null shows nothing.
    const Attachment* getAttachment() const { return m_attachment; }
    void setAttachment(const Attachment* attachment) { m_attachment = attachment; }

    const Color4F& getColor() const { return m_color; }
    void setColor(const Color4F& color) { m_color = color; }

private:
    Color4F m_color;
    const SlotData* m_data;
    Bone* m_bone;
    const Attachment* m_attachment = nullptr;
};

} // namespace engine

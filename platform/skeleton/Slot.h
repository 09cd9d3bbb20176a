#pragma once

#include "platform/base/Color.h"

#include <vector>

namespace engine
{

class Attachment;
class Bone;
struct SlotData;

// A slot of a skeleton instance: what it shows on its bone and with which colours (r, g, b, a in 0..1).
class Slot
{
public:
    Slot(const SlotData& data, Bone& bone);

    const SlotData& getData() const { return *m_data; }
    Bone& getBone() const { return *m_bone; }

    // Borrowed from a skin or from whoever made it; null shows nothing. Showing another attachment drops
    // the deform.
    const Attachment* getAttachment() const { return m_attachment; }
    void setAttachment(const Attachment* attachment);

    const Color4F& getColor() const { return m_color; }
    void setColor(const Color4F& color) { m_color = color; }
    // Two-colour tint: what the picture's black turns into; black (no change) unless the slot has one.
    const Color4F& getDarkColor() const { return m_darkColor; }
    void setDarkColor(const Color4F& color) { m_darkColor = color; }

    // Vertices a deform timeline gave the current attachment (see VertexAttachment); empty: not deformed.
    std::vector<float>& getDeform() { return m_deform; }
    const std::vector<float>& getDeform() const { return m_deform; }

private:
    Color4F m_color;
    Color4F m_darkColor;
    const SlotData* m_data;
    Bone* m_bone;
    const Attachment* m_attachment = nullptr;
    std::vector<float> m_deform;
};

} // namespace engine

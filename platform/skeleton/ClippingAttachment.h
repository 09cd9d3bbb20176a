#pragma once

#include "platform/skeleton/VertexAttachment.h"

namespace engine
{

// A polygon that clips the slots drawn after its own slot, up to and including its end slot (or to the
// last slot when it names none). Never drawn; its vertices pose like a bounding box's.
class ClippingAttachment : public VertexAttachment
{
public:
    explicit ClippingAttachment(const std::string& name);

    // Slot index; -1 clips to the end of the draw order.
    int getEndSlot() const { return m_endSlot; }
    void setEndSlot(int slotIndex) { m_endSlot = slotIndex; }

private:
    int m_endSlot = -1;
};

} // namespace engine

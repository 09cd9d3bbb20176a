/*
 * Passes the name and the clipping type to the base.
 */
#include "platform/skeleton/ClippingAttachment.h"

namespace engine
{

ClippingAttachment::ClippingAttachment(const std::string& name) : VertexAttachment(name, AttachmentType::Clipping)
{
}

} // namespace engine

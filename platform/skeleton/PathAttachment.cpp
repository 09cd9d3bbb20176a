/*
 * Keeps a path's shape as given, for PathConstraint to measure.
 */
#include "platform/skeleton/PathAttachment.h"

namespace engine
{

PathAttachment::PathAttachment(const std::string& name) : VertexAttachment(name, AttachmentType::Path)
{
}

void PathAttachment::setShape(bool isClosed, bool isConstantSpeed, std::vector<float> lengths)
{
    m_isClosed = isClosed;
    m_isConstantSpeed = isConstantSpeed;
    // Read only without constant speed; curves past its end reuse the last length, or 0 when
    // empty.
    m_lengths = std::move(lengths);
}

} // namespace engine

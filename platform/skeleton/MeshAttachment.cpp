#include "platform/skeleton/MeshAttachment.h"

#include "platform/skeleton/Atlas.h"

namespace engine
{

MeshAttachment::MeshAttachment(const std::string& name) : VertexAttachment(name, AttachmentType::Mesh)
{
}

void MeshAttachment::setRegionUVs(std::vector<float> uvs)
{
    m_regionUVs = std::move(uvs);
    updateUVs();
}

void MeshAttachment::setRegion(const AtlasRegion* region)
{
    m_region = region;
    updateUVs();
}

void MeshAttachment::setSize(float width, float height)
{
    m_width = width;
    m_height = height;
}

void MeshAttachment::setParentMesh(const MeshAttachment& parent)
{
    m_parent = &parent;
    setType(AttachmentType::LinkedMesh);
    setVertices(parent.getBones(), parent.getVertices(), parent.getWorldVerticesLength());
    m_triangles = parent.m_triangles;
    setRegionUVs(parent.m_regionUVs);
}

void MeshAttachment::updateUVs()
{
    m_uvs.resize(m_regionUVs.size());
    if (!m_region)
        return;
    const AtlasRegion& region = *m_region;
    const float u = region.u, v = region.v;
    const float du = region.u2 - u, dv = region.v2 - v;
    // Mesh uvs span the whole picture; a trimmed region holds only part of it, placed by its offset
    // (from the picture's bottom-left) inside the original size.
    const bool isTrimmed = region.width > 0.0f && region.height > 0.0f && region.originalWidth > 0.0f &&
                           region.originalHeight > 0.0f;
    const float scaleS = isTrimmed ? region.originalWidth / region.width : 1.0f;
    const float scaleT = isTrimmed ? region.originalHeight / region.height : 1.0f;
    const float shiftS = isTrimmed ? region.offsetX / region.width : 0.0f;
    const float shiftT =
        isTrimmed ? (region.originalHeight - region.offsetY - region.height) / region.height : 0.0f;
    for (size_t i = 0; i + 1 < m_regionUVs.size(); i += 2)
    {
        // (a, b): the point in the trimmed rectangle, b down from its top.
        const float a = m_regionUVs[i] * scaleS - shiftS, b = m_regionUVs[i + 1] * scaleT - shiftT;
        switch ((region.degrees / 90) & 3)
        {
        case 0:
            m_uvs[i] = u + a * du;
            m_uvs[i + 1] = v + b * dv;
            break;
        case 1:
            // Turned clockwise in the page: the picture's left edge runs along the packed top edge.
            m_uvs[i] = u + (1.0f - b) * du;
            m_uvs[i + 1] = v + a * dv;
            break;
        case 2:
            m_uvs[i] = u + (1.0f - a) * du;
            m_uvs[i + 1] = v + (1.0f - b) * dv;
            break;
        default:
            m_uvs[i] = u + b * du;
            m_uvs[i + 1] = v + (1.0f - a) * dv;
            break;
        }
    }
}

} // namespace engine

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
    const float u = m_region->u, v = m_region->v;
    const float width = m_region->u2 - u, height = m_region->v2 - v;
    for (size_t i = 0; i + 1 < m_regionUVs.size(); i += 2)
    {
        const float s = m_regionUVs[i], t = m_regionUVs[i + 1];
        if (m_region->isRotated)
        {
            // Turned clockwise in the page: the picture's left edge runs along the packed top edge.
            m_uvs[i] = u + (1.0f - t) * width;
            m_uvs[i + 1] = v + s * height;
        }
        else
        {
            m_uvs[i] = u + s * width;
            m_uvs[i + 1] = v + t * height;
        }
    }
}

} // namespace engine

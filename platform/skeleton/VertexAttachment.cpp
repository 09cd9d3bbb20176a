/*
 * Turns stored vertices into skeleton-space positions for the current pose. An empty bone list
 * selects the unweighted form, where the slot's bone moves each pair; otherwise a vertex is the
 * weighted sum of what its bones make of it.
 */
#include "platform/skeleton/VertexAttachment.h"

#include "platform/skeleton/Skeleton.h"

namespace engine
{

void VertexAttachment::setVertices(std::vector<int> bones, std::vector<float> vertices, int worldVerticesLength)
{
    m_bones = std::move(bones);
    m_vertices = std::move(vertices);
    m_worldVerticesLength = worldVerticesLength;
}

int VertexAttachment::getDeformLength() const
{
    // Each (x, y, weight) entry needs two deform floats: 12 values are 4 entries and give 8.
    const size_t length = m_bones.empty() ? m_vertices.size() : m_vertices.size() / 3 * 2;
    return static_cast<int>(length);
}

void VertexAttachment::computeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const
{
    const std::vector<float>& deform = slot.getDeform();
    // A deform of another length is ignored, which keeps the indexing below within its bounds.
    const bool isDeformed = !deform.empty() && static_cast<int>(deform.size()) == getDeformLength();
    if (m_bones.empty())
    {
        const std::vector<float>& vertices = isDeformed ? deform : m_vertices;
        const Bone& bone = slot.getBone();
        for (int i = 0; i + 1 < m_worldVerticesLength && i + 1 < static_cast<int>(vertices.size()); i += 2)
        {
            Vec2 world = bone.localToWorld(Vec2(vertices[i], vertices[i + 1]));
            out[i] = world.x;
            out[i + 1] = world.y;
        }
        return;
    }
    const std::vector<Bone>& bones = skeleton.getBones();
    size_t boneAt = 0, valueAt = 0, deformAt = 0;
    for (int w = 0; w + 1 < m_worldVerticesLength; w += 2)
    {
        float x = 0.0f, y = 0.0f;
        const int count = boneAt < m_bones.size() ? m_bones[boneAt++] : 0;
        for (int n = 0; n < count && boneAt < m_bones.size() && valueAt + 2 < m_vertices.size(); ++n)
        {
            const int boneIndex = m_bones[boneAt++];
            // Deform moves on by 2 while values move on by 3, so the loop's check on m_vertices
            // bounds both: the fifth entry reads values 12 to 14 and deform 8 and 9.
            const float dx = isDeformed ? deform[deformAt] : 0.0f;
            const float dy = isDeformed ? deform[deformAt + 1] : 0.0f;
            deformAt += 2;
            // Indices come from the file: one naming no bone of this skeleton weighs nothing.
            if (boneIndex < 0 || static_cast<size_t>(boneIndex) >= bones.size())
            {
                // The skipped entry's values must still be passed over, or later entries would
                // read the wrong ones.
                valueAt += 3;
                continue;
            }
            const Bone& bone = bones[static_cast<size_t>(boneIndex)];
            const float weight = m_vertices[valueAt + 2];
            Vec2 world = bone.localToWorld(Vec2(m_vertices[valueAt] + dx, m_vertices[valueAt + 1] + dy));
            x += world.x * weight;
            y += world.y * weight;
            valueAt += 3;
        }
        // Weights are not normalised: world x 10 at 0.25 and 20 at 0.75 give 17.5.
        out[w] = x;
        out[w + 1] = y;
    }
}

} // namespace engine

#pragma once

#include "platform/skeleton/Attachment.h"

#include <vector>

namespace engine
{

class Skeleton;
class Slot;

// An attachment given as vertices, either in its slot's bone space (unweighted) or weighted over several
// bones, stored as: bone count, then (bone index, x, y, weight) per bone, for each vertex.
class VertexAttachment : public Attachment
{
public:
    bool isWeighted() const { return !m_bones.empty(); }
    int getVertexCount() const { return m_worldVerticesLength / 2; }
    // Count of floats computeWorldVertices writes.
    int getWorldVerticesLength() const { return m_worldVerticesLength; }

    // Floats a deform of this attachment holds: x, y per vertex, or per bone entry when weighted.
    int getDeformLength() const;

    // Skeleton-space x, y pairs for the current pose; `out` holds getWorldVerticesLength() floats. The
    // slot's deform, when it holds getDeformLength() floats, replaces the vertices (unweighted) or moves
    // each bone entry (weighted).
    void computeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const;

    // Unweighted: x, y pairs. Weighted: bone indices and the weighted values, as described above.
    void setVertices(std::vector<int> bones, std::vector<float> vertices, int worldVerticesLength);
    const std::vector<int>& getBones() const { return m_bones; }
    const std::vector<float>& getVertices() const { return m_vertices; }

protected:
    using Attachment::Attachment;

private:
    // Weighted form: per vertex the bone count, then bone indices; parallel to m_vertices' (x, y, weight).
    std::vector<int> m_bones;
    std::vector<float> m_vertices;
    int m_worldVerticesLength = 0;
};

} // namespace engine

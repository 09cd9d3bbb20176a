#pragma once

#include <cstddef>
#include <vector>

namespace engine
{

// Cuts triangles down to what lies inside a clipping polygon, for the draw list. Keeps its storage
// between uses, so clipping every frame allocates only when a pose needs more room than before.
class SkeletonClipping
{
public:
    // Starts clipping to a polygon of x, y pairs (`floatCount` floats, either winding, convex or not but
    // not self-crossing). False, and no clipping, for fewer than three corners or no area.
    bool start(const float* polygon, size_t floatCount);
    void stop();
    bool isClipping() const { return m_isClipping; }

    // Clips triangles (indices into `vertexCount` positions and uvs, x, y pairs each; a triangle naming a
    // vertex beyond them is left out). The pieces inside come out as new vertices, their uvs interpolated,
    // and a triangle list over them; an empty list when nothing is inside.
    void clipTriangles(const float* positions, const float* uvs, size_t vertexCount,
                       const unsigned short* triangles, size_t indexCount);
    const std::vector<float>& getPositions() const { return m_outPositions; }
    const std::vector<float>& getUVs() const { return m_outUVs; }
    const std::vector<unsigned short>& getTriangles() const { return m_outTriangles; }

private:
    void clipOne(const float* corners, const float* cornerUVs);

    bool m_isClipping = false;
    // The polygon split into counter-clockwise triangles, x0 y0 x1 y1 x2 y2 each.
    std::vector<float> m_parts;
    std::vector<float> m_outPositions;
    std::vector<float> m_outUVs;
    std::vector<unsigned short> m_outTriangles;
    std::vector<float> m_polygon;
    std::vector<float> m_scratch;
};

} // namespace engine

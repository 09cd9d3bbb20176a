// A clipping polygon may be concave, and cutting a triangle against a convex shape is simple and exact,
// so the polygon is first split into triangles by ear clipping (the corners are few, so the quadratic
// search costs nothing). Each drawn triangle is then cut against every part with Sutherland-Hodgman: the
// parts do not overlap, so the pieces together are exactly the triangle's part inside the polygon. A
// piece's uvs come from its corners' barycentric weights in the original triangle, so the picture does
// not shift where it is cut.
#include "platform/skeleton/SkeletonClipping.h"

#include <cmath>

namespace engine
{

namespace
{

// Twice the signed area of a, b, c: positive when they turn counter-clockwise.
float turn(float ax, float ay, float bx, float by, float cx, float cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool isInside(float px, float py, float ax, float ay, float bx, float by, float cx, float cy)
{
    return turn(ax, ay, bx, by, px, py) >= 0.0f && turn(bx, by, cx, cy, px, py) >= 0.0f &&
           turn(cx, cy, ax, ay, px, py) >= 0.0f;
}

} // namespace

bool SkeletonClipping::start(const float* polygon, size_t floatCount)
{
    stop();
    const size_t count = floatCount / 2;
    if (count < 3)
        return false;
    float area = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t j = (i + 1) % count;
        area += polygon[i * 2] * polygon[j * 2 + 1] - polygon[j * 2] * polygon[i * 2 + 1];
    }
    if (std::fabs(area) < 1e-6f)
        return false;
    // Counter-clockwise corners, as the ear test expects.
    std::vector<size_t> corners(count);
    for (size_t i = 0; i < count; ++i)
        corners[i] = area > 0.0f ? i : count - 1 - i;
    auto x = [polygon](size_t corner) { return polygon[corner * 2]; };
    auto y = [polygon](size_t corner) { return polygon[corner * 2 + 1]; };
    while (corners.size() > 3)
    {
        bool isCut = false;
        for (size_t i = 0; i < corners.size() && !isCut; ++i)
        {
            const size_t a = corners[(i + corners.size() - 1) % corners.size()], b = corners[i],
                         c = corners[(i + 1) % corners.size()];
            if (turn(x(a), y(a), x(b), y(b), x(c), y(c)) <= 0.0f)
                continue;
            bool isEar = true;
            for (size_t other : corners)
            {
                if (other != a && other != b && other != c &&
                    isInside(x(other), y(other), x(a), y(a), x(b), y(b), x(c), y(c)))
                {
                    isEar = false;
                    break;
                }
            }
            if (!isEar)
                continue;
            m_parts.insert(m_parts.end(), {x(a), y(a), x(b), y(b), x(c), y(c)});
            corners.erase(corners.begin() + static_cast<long>(i));
            isCut = true;
        }
        // Only a polygon that crosses itself has no ear left; what remains of it is dropped.
        if (!isCut)
            break;
    }
    if (corners.size() == 3 && turn(x(corners[0]), y(corners[0]), x(corners[1]), y(corners[1]), x(corners[2]),
                                    y(corners[2])) > 0.0f)
        m_parts.insert(m_parts.end(), {x(corners[0]), y(corners[0]), x(corners[1]), y(corners[1]), x(corners[2]),
                                       y(corners[2])});
    m_isClipping = !m_parts.empty();
    return m_isClipping;
}

void SkeletonClipping::stop()
{
    m_isClipping = false;
    m_parts.clear();
}

void SkeletonClipping::clipTriangles(const float* positions, const float* uvs, size_t vertexCount,
                                     const unsigned short* triangles, size_t indexCount)
{
    m_outPositions.clear();
    m_outUVs.clear();
    m_outTriangles.clear();
    for (size_t i = 0; i + 2 < indexCount; i += 3)
    {
        float corners[6], cornerUVs[6];
        bool isGood = true;
        for (size_t k = 0; k < 3; ++k)
        {
            const size_t vertex = triangles[i + k];
            isGood = isGood && vertex < vertexCount;
            if (!isGood)
                break;
            corners[k * 2] = positions[vertex * 2];
            corners[k * 2 + 1] = positions[vertex * 2 + 1];
            cornerUVs[k * 2] = uvs[vertex * 2];
            cornerUVs[k * 2 + 1] = uvs[vertex * 2 + 1];
        }
        if (isGood)
            clipOne(corners, cornerUVs);
    }
}

void SkeletonClipping::clipOne(const float* corners, const float* cornerUVs)
{
    const float x0 = corners[0], y0 = corners[1], x1 = corners[2], y1 = corners[3], x2 = corners[4], y2 = corners[5];
    const float denominator = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
    if (std::fabs(denominator) < 1e-12f)
        return;
    for (size_t part = 0; part + 5 < m_parts.size(); part += 6)
    {
        m_polygon.assign(corners, corners + 6);
        for (size_t edge = 0; edge < 3 && m_polygon.size() >= 6; ++edge)
        {
            const float ax = m_parts[part + edge * 2], ay = m_parts[part + edge * 2 + 1];
            const float bx = m_parts[part + (edge + 1) % 3 * 2], by = m_parts[part + (edge + 1) % 3 * 2 + 1];
            m_scratch.clear();
            const size_t count = m_polygon.size() / 2;
            for (size_t i = 0; i < count; ++i)
            {
                const float px = m_polygon[i * 2], py = m_polygon[i * 2 + 1];
                const float qx = m_polygon[(i + 1) % count * 2], qy = m_polygon[(i + 1) % count * 2 + 1];
                const float sideP = turn(ax, ay, bx, by, px, py), sideQ = turn(ax, ay, bx, by, qx, qy);
                if (sideP >= 0.0f)
                    m_scratch.insert(m_scratch.end(), {px, py});
                if ((sideP >= 0.0f) != (sideQ >= 0.0f))
                {
                    const float t = sideP / (sideP - sideQ);
                    m_scratch.insert(m_scratch.end(), {px + (qx - px) * t, py + (qy - py) * t});
                }
            }
            m_polygon.swap(m_scratch);
        }
        const size_t count = m_polygon.size() / 2;
        if (count < 3 || m_outPositions.size() / 2 + count > 0xFFFF)
            continue;
        const auto base = static_cast<unsigned short>(m_outPositions.size() / 2);
        for (size_t i = 0; i < count; ++i)
        {
            const float px = m_polygon[i * 2], py = m_polygon[i * 2 + 1];
            const float w0 = ((y1 - y2) * (px - x2) + (x2 - x1) * (py - y2)) / denominator;
            const float w1 = ((y2 - y0) * (px - x2) + (x0 - x2) * (py - y2)) / denominator;
            const float w2 = 1.0f - w0 - w1;
            m_outPositions.insert(m_outPositions.end(), {px, py});
            m_outUVs.insert(m_outUVs.end(), {cornerUVs[0] * w0 + cornerUVs[2] * w1 + cornerUVs[4] * w2,
                                             cornerUVs[1] * w0 + cornerUVs[3] * w1 + cornerUVs[5] * w2});
        }
        for (size_t i = 1; i + 1 < count; ++i)
            m_outTriangles.insert(m_outTriangles.end(), {base, static_cast<unsigned short>(base + i),
                                                         static_cast<unsigned short>(base + i + 1)});
    }
}

} // namespace engine

#pragma once

#include "platform/base/Ref.h"

namespace engine
{
class Node;
}

// A plain two-float vector of the oriented-box test.
struct VECTOR2
{
    float x = 0.0f;
    float y = 0.0f;
};

// The interval a box covers when projected on one axis.
class Projection
{
public:
    Projection(float min, float max) : m_min(min), m_max(max) {}
    float getMin() const { return m_min; }
    float getMax() const { return m_max; }
    // True unless the intervals are apart; touching intervals overlap.
    bool overlap(const Projection* other) const;

private:
    float m_min;
    float m_max;
};

// An oriented bounding box: four vertices in order along the outline, with a separating-axis overlap test.
// Boxes are short-lived: made for one test and dropped with the frame's autorelease pool. Main thread only.
class MYOBB : public engine::Ref
{
public:
    static constexpr int kVertexCount = 4;
    // An edge shorter than this gives no axis (its direction is undefined).
    static constexpr float kMinEdgeLength = 1e-6f;

    // The node's content corners (0, 0), (w, 0), (w, h), (0, h) through its node-to-world transform, so its
    // scale, rotation and its parents' transforms all count. Autoreleased; null for a null node.
    static MYOBB* getMYOBB(engine::Node* node);
    // Autoreleased; every vertex at (0, 0).
    static MYOBB* create();

    // Indices outside 0 to 3 are ignored (write) or answer (0, 0) (read).
    void setVertex(int index, float x, float y);
    void setVertex(int index, const VECTOR2& vertex);
    VECTOR2 getVertex(int index) const;

    // Writes four unit axes, one per edge (the edge turned a quarter turn). An edge shorter than
    // kMinEdgeLength writes (0, 0), which the overlap test skips. Answers how many axes are usable.
    int getAxies(VECTOR2* out) const;
    Projection getProjection(const VECTOR2& axis) const;
    // Whether the boxes overlap: no usable axis of either box separates them. Touching counts.
    // False for a null box.
    bool isCollidWithMYOBB(const MYOBB* other) const;

private:
    MYOBB() = default;

    VECTOR2 m_vertices[kVertexCount];
};

#pragma once

#include "platform/base/Geometry.h"
#include "platform/skeleton/VertexAttachment.h"

namespace engine
{

// A polygon for hit tests; never drawn.
class BoundingBoxAttachment : public VertexAttachment
{
public:
    explicit BoundingBoxAttachment(const std::string& name);

    // Even-odd test of a point against a polygon of x, y pairs (`floatCount` floats); a point on an
    // edge may fall either way.
    static bool containsPoint(const float* polygon, int floatCount, const Vec2& point);
};

} // namespace engine

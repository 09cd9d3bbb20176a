#include "platform/base/Ray.h"

#include "platform/base/AABB.h"
#include "platform/base/Mat4.h"

#include <algorithm>
#include <limits>

// The oriented test takes the ray into the box's own space and runs the slab test there: per axis, the ray's
// parameter range inside the pair of planes, intersected over the three axes. A ray parallel to a slab is
// inside it for every parameter or for none.

namespace engine
{

bool Ray::intersects(const AABB& box, const Mat4& boxToWorld) const
{
    if (box.isEmpty())
        return false;
    Mat4 worldToBox;
    if (!boxToWorld.getInverse(worldToBox))
        return false;
    const Ray local(worldToBox.transformPoint(origin), worldToBox.transformVector(direction));
    return local.intersects(box);
}

bool Ray::intersects(const AABB& box) const
{
    if (box.isEmpty())
        return false;
    const float origins[3] = {origin.x, origin.y, origin.z};
    const float directions[3] = {direction.x, direction.y, direction.z};
    const float mins[3] = {box.min.x, box.min.y, box.min.z};
    const float maxs[3] = {box.max.x, box.max.y, box.max.z};
    float tNear = 0.0f;
    float tFar = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis)
    {
        if (directions[axis] == 0.0f)
        {
            if (origins[axis] < mins[axis] || origins[axis] > maxs[axis])
                return false;
            continue;
        }
        float t0 = (mins[axis] - origins[axis]) / directions[axis];
        float t1 = (maxs[axis] - origins[axis]) / directions[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (tNear > tFar)
            return false;
    }
    return true;
}

} // namespace engine

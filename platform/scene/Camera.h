#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Mat4.h"
#include "platform/base/Ref.h"
#include "platform/base/Vec3.h"

namespace engine
{

// A camera of the 3D nodes: a projection and a view matrix, used to turn points of the view back into the
// world (touch rays). Reference counted; main thread only.
class Camera : public Ref
{
public:
    // Autoreleased.
    static Camera* create(const Mat4& projection, const Mat4& view);
    // The camera of the 2D drawing: the renderer's orthographic projection of a width x height world (origin
    // bottom left, depth -1024..1024, larger z nearer), seen from the front. Autoreleased.
    static Camera* createOrthographic(float width, float height);

    const Mat4& getProjectionMatrix() const { return m_projection; }
    const Mat4& getViewMatrix() const { return m_view; }

    // A point of the view back into the world. src.x and src.y are in the view's units with the origin at
    // the top left and y down, as a touch's view location; src.z is the depth from 0 (near plane) to 1 (far
    // plane). An inverse that does not exist answers the origin.
    Vec3 unproject(const Size& viewport, const Vec3& src) const;

protected:
    Camera() = default;

private:
    Mat4 m_projection;
    Mat4 m_view;
};

} // namespace engine

/*
 * Pairs a projection with a view matrix and runs them backwards: unproject scales a view point to
 * normalised device coordinates, then takes it through the inverse of the combined matrix.
 */
#include "platform/scene/Camera.h"

#include "platform/render/Renderer.h"

namespace engine
{

Camera* Camera::create(const Mat4& projection, const Mat4& view)
{
    auto* camera = new Camera();
    camera->m_projection = projection;
    camera->m_view = view;
    camera->autorelease();
    return camera;
}

Camera* Camera::createOrthographic(float width, float height)
{
    float projection[16];
    Renderer::makeOrthographic(width, height, projection);
    return create(Mat4(projection), Mat4());
}

Vec3 Camera::unproject(const Size& viewport, const Vec3& src) const
{
    if (viewport.width <= 0.0f || viewport.height <= 0.0f)
        return {};
    Mat4 inverse;
    if (!(m_projection * m_view).getInverse(inverse))
        return {};
    // View y runs down, normalised device y up.
    const Vec3 ndc(2.0f * src.x / viewport.width - 1.0f, 1.0f - 2.0f * src.y / viewport.height, 2.0f * src.z - 1.0f);
    // In a 960x640 view, src (480, 320, 0.5) is the centre and gives ndc (0, 0, 0).
    return inverse.transformPoint(ndc);
}

} // namespace engine

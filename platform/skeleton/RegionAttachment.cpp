// The quad of a region: the region's trimmed rectangle sits inside its original size, which is stretched
// to the attachment's width and height, scaled, rotated and moved to (x, y) in the bone's space. A negative
// original height mirrors the quad vertically, which draws the picture upside down.
#include "platform/skeleton/RegionAttachment.h"

#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/Bone.h"

#include <cmath>

namespace engine
{

RegionAttachment::RegionAttachment(const std::string& name) : Attachment(name, AttachmentType::Region)
{
}

void RegionAttachment::setPlacement(float x, float y, float rotation, float scaleX, float scaleY, float width,
                                    float height)
{
    m_x = x;
    m_y = y;
    m_rotation = rotation;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    m_width = width;
    m_height = height;
    updateOffset();
}

void RegionAttachment::copyPlacement(const RegionAttachment& from)
{
    setPlacement(from.m_x, from.m_y, from.m_rotation, from.m_scaleX, from.m_scaleY, from.m_width, from.m_height);
}

void RegionAttachment::setRegion(const AtlasRegion* region)
{
    m_region = region;
    if (region)
    {
        const float u = region->u, v = region->v, u2 = region->u2, v2 = region->v2;
        // Corners BL, BR, TR, TL of the picture, where each lies in the packed rectangle: turned 90
        // clockwise the picture's bottom-left is the rectangle's top-left, and so on round.
        const float turned[4][8] = {
            {u, v2, u2, v2, u2, v, u, v},
            {u, v, u, v2, u2, v2, u2, v},
            {u2, v, u, v, u, v2, u2, v2},
            {u2, v2, u2, v, u, v, u, v2},
        };
        const float* source = turned[(region->degrees / 90) & 3];
        for (int i = 0; i < 8; ++i)
            m_uvs[i] = source[i];
    }
    updateOffset();
}

void RegionAttachment::updateOffset()
{
    float originalWidth = m_width, originalHeight = m_height;
    float trimX = 0.0f, trimY = 0.0f, trimWidth = m_width, trimHeight = m_height;
    if (m_region && m_region->originalWidth != 0.0f && m_region->originalHeight != 0.0f)
    {
        originalWidth = m_region->originalWidth;
        originalHeight = m_region->originalHeight;
        trimX = m_region->offsetX;
        trimY = m_region->offsetY;
        trimWidth = m_region->width;
        trimHeight = m_region->height;
    }
    const float regionScaleX = originalWidth != 0.0f ? m_width / originalWidth * m_scaleX : 0.0f;
    const float regionScaleY = originalHeight != 0.0f ? m_height / originalHeight * m_scaleY : 0.0f;
    const float left = -m_width / 2.0f * m_scaleX + trimX * regionScaleX;
    const float bottom = -m_height / 2.0f * m_scaleY + trimY * regionScaleY;
    const float right = left + trimWidth * regionScaleX;
    const float top = bottom + trimHeight * regionScaleY;
    const float radians = m_rotation * static_cast<float>(M_PI) / 180.0f;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    const float corners[8] = {left, bottom, right, bottom, right, top, left, top};
    for (int i = 0; i < 8; i += 2)
    {
        m_offsets[i] = corners[i] * cosine - corners[i + 1] * sine + m_x;
        m_offsets[i + 1] = corners[i] * sine + corners[i + 1] * cosine + m_y;
    }
}

void RegionAttachment::computeWorldVertices(const Bone& bone, float* out) const
{
    for (int i = 0; i < 8; i += 2)
    {
        Vec2 world = bone.localToWorld(Vec2(m_offsets[i], m_offsets[i + 1]));
        out[i] = world.x;
        out[i + 1] = world.y;
    }
}

} // namespace engine

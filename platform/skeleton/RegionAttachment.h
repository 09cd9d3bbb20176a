#pragma once

#include "platform/base/Color.h"
#include "platform/skeleton/Attachment.h"

namespace engine
{

struct AtlasRegion;
class Bone;

// A rectangle of an atlas region placed in its bone's space. Every setter recomputes the corner offsets,
// so the quad always matches the placement and the region. Degrees counter-clockwise, skeleton units.
class RegionAttachment : public Attachment
{
public:
    // Corners in the order bottom-left, bottom-right, top-right, top-left; two triangles (0 1 2, 2 3 0).
    static constexpr int kVertexCount = 4;

    explicit RegionAttachment(const std::string& name);

    float getX() const { return m_x; }
    float getY() const { return m_y; }
    float getRotation() const { return m_rotation; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    void setPlacement(float x, float y, float rotation, float scaleX, float scaleY, float width, float height);
    // Takes x, y, rotation, scales, width and height of another region.
    void copyPlacement(const RegionAttachment& from);

    const Color4F& getColor() const { return m_color; }
    void setColor(const Color4F& color) { m_color = color; }
    const std::string& getPath() const { return m_path; }
    void setPath(const std::string& path) { m_path = path; }

    // Borrowed; the atlas must outlive the attachment. Null draws nothing.
    const AtlasRegion* getRegion() const { return m_region; }
    void setRegion(const AtlasRegion* region);

    // Eight floats (x, y per corner) in skeleton space for the bone's current world transform.
    void computeWorldVertices(const Bone& bone, float* out) const;
    // Eight floats (u, v per corner), v from the top of the page.
    const float* getUVs() const { return m_uvs; }

private:
    void updateOffset();

    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_rotation = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
    Color4F m_color;
    std::string m_path;
    const AtlasRegion* m_region = nullptr;
    float m_offsets[8] = {};
    float m_uvs[8] = {};
};

} // namespace engine

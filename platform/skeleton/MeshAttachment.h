#pragma once

#include "platform/base/Color.h"
#include "platform/skeleton/VertexAttachment.h"

#include <string>

namespace engine
{

struct AtlasRegion;

// Textured triangles over an atlas region. A linked mesh takes the vertices, uvs and triangles of its
// parent mesh and only its own region; its kind is LinkedMesh.
class MeshAttachment : public VertexAttachment
{
public:
    explicit MeshAttachment(const std::string& name);

    // Region-relative uvs in 0..1 (v down), one pair per vertex.
    void setRegionUVs(std::vector<float> uvs);
    const std::vector<float>& getRegionUVs() const { return m_regionUVs; }
    void setTriangles(std::vector<unsigned short> triangles) { m_triangles = std::move(triangles); }
    const std::vector<unsigned short>& getTriangles() const { return m_triangles; }

    // Borrowed; the atlas must outlive the mesh. Recomputes the page uvs.
    void setRegion(const AtlasRegion* region);
    const AtlasRegion* getRegion() const { return m_region; }
    // Page uvs, one pair per vertex, v from the top of the page.
    const std::vector<float>& getUVs() const { return m_uvs; }

    const Color4F& getColor() const { return m_color; }
    void setColor(const Color4F& color) { m_color = color; }
    const std::string& getPath() const { return m_path; }
    void setPath(const std::string& path) { m_path = path; }
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    void setSize(float width, float height);

    // Makes this a linked mesh sharing the parent's geometry (copied; the parent may go first).
    void setParentMesh(const MeshAttachment& parent);
    const MeshAttachment* getParentMesh() const { return m_parent; }
    // A linked mesh that inherits deform follows the parent's deform keys (default true).
    bool inheritsDeform() const { return m_inheritsDeform; }
    void setInheritsDeform(bool inheritsDeform) { m_inheritsDeform = inheritsDeform; }

private:
    void updateUVs();

    std::vector<float> m_regionUVs;
    std::vector<float> m_uvs;
    std::vector<unsigned short> m_triangles;
    const AtlasRegion* m_region = nullptr;
    Color4F m_color;
    std::string m_path;
    float m_width = 0.0f;
    float m_height = 0.0f;
    const MeshAttachment* m_parent = nullptr;
    bool m_inheritsDeform = true;
};

} // namespace engine

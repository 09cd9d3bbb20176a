#pragma once

#include "platform/base/AABB.h"
#include "platform/base/Color.h"
#include "platform/base/Mat4.h"
#include "platform/base/Vec3.h"
#include "platform/nodes/Mesh3D.h"
#include "platform/render/GLName.h"
#include "platform/scene/Node.h"

#include <string>
#include <vector>

namespace engine
{

class Renderer;
class Texture2D;

// A node that shows a textured 3D model read from an OBJ file. The node's 2D transform places the model's
// origin (x and y as for any node, z passing through), then the node's own 3D rotation turns it; drawn with
// the depth test on, in its own GL buffer, through a custom command of the renderer (one draw call per
// visible mesh, counted in the renderer's counters). No lighting. Main thread only.
class Sprite3D : public Node
{
public:
    // Autoreleased; null with a log line when the model is missing or has no faces. Without a texture the
    // model is drawn in white (times the node's colour and opacity).
    static Sprite3D* create(const std::string& modelFile);
    // Then setTexture(textureFile).
    static Sprite3D* create(const std::string& modelFile, const std::string& textureFile);

    // Replaces the meshes with the file's. False with a log line when it is missing or has no faces; the node
    // is then unchanged.
    virtual bool initWithFile(const std::string& modelFile);

    // Through the texture cache. A picture that cannot be loaded keeps the current texture (logged).
    void setTexture(const std::string& file);
    // Retained; null draws white.
    void setTexture(Texture2D* texture);
    // Never null once created (the white texture when none was set); borrowed.
    Texture2D* getTexture() const { return m_texture; }

    const std::vector<Mesh3D>& getMeshes() const { return m_meshes; }
    // An index out of range is ignored.
    void setMeshVisible(size_t index, bool visible);
    // Model space: the merge of the visible meshes' boxes; empty when none is visible.
    AABB getAABB() const;

    // Degrees about the model's x, then y, then z axis, counter-clockwise looking at the origin from the
    // positive axis (so z turns the other way from the node's 2D rotation, which is clockwise).
    void setRotation3D(const Vec3& degrees) { m_rotation3D = degrees; }
    const Vec3& getRotation3D() const { return m_rotation3D; }
    // Model space to parent space and to world points: the node's 2D transform after the 3D rotation.
    Mat4 getNodeToParentTransform3D() const;
    Mat4 getNodeToWorldTransform3D() const;
    // The model's box (visible meshes) through getNodeToParentTransform3D, flattened onto x and y; a zero
    // rectangle when no mesh is visible.
    Rect getBoundingBox() const override;

    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }

    void draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged) override;

protected:
    Sprite3D();
    ~Sprite3D() override;

private:
    void onDraw(Renderer* renderer, const Mat4& model);

    std::vector<Mesh3D> m_meshes;
    Texture2D* m_texture = nullptr;
    Vec3 m_rotation3D;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    GLName m_buffer{GLName::Kind::Buffer};
    bool m_isBufferDirty = true;
};

} // namespace engine

/*
 * Loads the meshes of an OBJ model and draws them as one textured, tinted object inside the 2D
 * node tree. Loading only stores the meshes and marks the GL buffer dirty; draw() queues a custom
 * command, and onDraw() uploads the vertices when that command runs. The bounding box and the
 * drawing share one transform order: the 3D rotation first, then the node's 2D transform.
 */
#include "platform/nodes/Sprite3D.h"

#include "platform/log/Log.h"
#include "platform/nodes/ObjLoader.h"
#include "platform/render/GL.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramCache.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <cstddef>

namespace engine
{

namespace
{

// The cache key of the texture of untextured models; the cache's keys are otherwise full file paths.
const char* const kWhiteTextureKey = "engine:white3d";

// Looks in the cache first, so the untextured models share one texture. Returns null when the
// image cannot be built, and onDraw() then binds texture 0.
Texture2D* whiteTexture()
{
    TextureCache* cache = TextureCache::getInstance();
    if (Texture2D* texture = cache->getTextureForKey(kWhiteTextureKey))
        return texture;
    const uint8_t white[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    Image* image = Image::create();
    if (!image || !image->initWithRawData(white, 2, 2, true))
        return nullptr;
    return cache->addImage(image, kWhiteTextureKey);
}

// The GL buffer's vertex: position, then texture coordinate.
struct BufferVertex
{
    float x, y, z;
    float u, v;
};

} // namespace

Sprite3D::Sprite3D() = default;

// Gives back the one reference that setTexture() took.
Sprite3D::~Sprite3D()
{
    if (m_texture)
        m_texture->release();
}

Sprite3D* Sprite3D::create(const std::string& modelFile)
{
    auto* sprite = new Sprite3D();
    const bool isInitialised = sprite->init() && sprite->initWithFile(modelFile);
    // The typed null selects the pointer overload, which puts the white texture in place.
    if (isInitialised)
        sprite->setTexture(static_cast<Texture2D*>(nullptr));
    return autoreleaseIfInitialised(sprite, isInitialised);
}

Sprite3D* Sprite3D::create(const std::string& modelFile, const std::string& textureFile)
{
    // The model already has the white texture here, so a picture that fails to load leaves it
    // white and the sprite is still returned.
    Sprite3D* sprite = create(modelFile);
    if (sprite)
        sprite->setTexture(textureFile);
    return sprite;
}

bool Sprite3D::initWithFile(const std::string& modelFile)
{
    // Loaded into a local list, so a failed load leaves the current meshes alone.
    std::vector<Mesh3D> meshes;
    if (!ObjLoader::loadFile(modelFile, meshes))
    {
        ENGINE_LOG("Sprite3D: no model from %s", modelFile.c_str());
        return false;
    }
    m_meshes = std::move(meshes);
    // The upload waits for onDraw(), which does the GL work.
    m_isBufferDirty = true;
    return true;
}

void Sprite3D::setTexture(const std::string& file)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture)
    {
        ENGINE_LOG("Sprite3D: texture %s not loaded, kept the current one", file.c_str());
        return;
    }
    setTexture(texture);
}

void Sprite3D::setTexture(Texture2D* texture)
{
    if (!texture)
        texture = whiteTexture();
    if (texture == m_texture)
        return;
    // The new texture is retained before the old one is released, so the swap cannot drop a
    // reference the new one depends on.
    if (texture)
        texture->retain();
    if (m_texture)
        m_texture->release();
    m_texture = texture;
}

void Sprite3D::setMeshVisible(size_t index, bool visible)
{
    // The buffer stays valid: it holds hidden meshes too, and onDraw() skips them.
    if (index < m_meshes.size())
        m_meshes[index].isVisible = visible;
}

AABB Sprite3D::getAABB() const
{
    AABB box;
    for (const Mesh3D& mesh : m_meshes)
    {
        if (mesh.isVisible)
            box.merge(mesh.box);
    }
    return box;
}

Mat4 Sprite3D::getNodeToParentTransform3D() const
{
    return Mat4::fromAffine(getNodeToParentTransform()) * Mat4::rotationXYZ(m_rotation3D);
}

Mat4 Sprite3D::getNodeToWorldTransform3D() const
{
    return Mat4::fromAffine(getNodeToWorldTransform()) * Mat4::rotationXYZ(m_rotation3D);
}

Rect Sprite3D::getBoundingBox() const
{
    const AABB box = getAABB();
    if (box.isEmpty())
        return Rect();
    // All eight corners are needed, since a rotation can make any of them the extreme one. A box
    // of x 0..2 and y 0..1 turned 90 degrees about z, with an identity node transform, gives x
    // -1..0 and y 0..2.
    const Mat4 toParent = getNodeToParentTransform3D();
    Vec3 corners[8];
    box.getCorners(corners);
    AABB placed;
    for (const Vec3& corner : corners)
        placed.updateMinMax(toParent.transformPoint(corner));
    return Rect(placed.min.x, placed.min.y, placed.max.x - placed.min.x, placed.max.y - placed.min.y);
}

void Sprite3D::draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged)
{
    if (!renderer || m_meshes.empty())
        return;
    const Mat4 model = Mat4::fromAffine(transform) * Mat4::rotationXYZ(m_rotation3D);
    // The command runs later, when the sprite may be gone, hence the weak pointer. The matrix is
    // fixed now, while texture, colour, blend and mesh visibility are read when the command runs.
    const WeakPtr<Sprite3D> self(this);
    renderer->addCustomCommand(m_globalZOrder, [self, renderer, model]() {
        if (Sprite3D* sprite = self.get())
            sprite->onDraw(renderer, model);
    });
}

void Sprite3D::onDraw(Renderer* renderer, const Mat4& model)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::kPositionTextureColor);
    if (!program)
        return;
    if (!m_buffer.isCurrent())
    {
        // A renewed buffer has no contents, so the vertices must be uploaded again even if the
        // meshes did not change.
        m_buffer.renew();
        m_isBufferDirty = true;
    }
    if (m_buffer.get() == 0)
        return;
    GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, m_buffer.get()));
    if (m_isBufferDirty)
    {
        // Meshes are laid end to end in m_meshes order, hidden ones included; the draw loop below
        // relies on that layout.
        std::vector<BufferVertex> vertices;
        for (const Mesh3D& mesh : m_meshes)
        {
            for (const Mesh3DVertex& v : mesh.vertices)
                vertices.push_back({v.position.x, v.position.y, v.position.z, v.texCoord.x, v.texCoord.y});
        }
        GL_CHECK(glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(BufferVertex)),
                              vertices.data(), GL_STATIC_DRAW));
        m_isBufferDirty = false;
    }

    program->use();
    program->setProjection(renderer->getCurrentTarget().projection);
    program->setModelView(model.m);
    GL_CHECK(glActiveTexture(GL_TEXTURE0));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_texture ? m_texture->getName() : 0));
    GL_CHECK(glEnable(GL_BLEND));
    GL_CHECK(glBlendFunc(m_blendFunc.src, m_blendFunc.dst));

    const GLsizei stride = sizeof(BufferVertex);
    GL_CHECK(glEnableVertexAttribArray(GLProgram::kAttribPosition));
    GL_CHECK(glVertexAttribPointer(GLProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offsetof(BufferVertex, x))));
    GL_CHECK(glEnableVertexAttribArray(GLProgram::kAttribTexCoord));
    GL_CHECK(glVertexAttribPointer(GLProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offsetof(BufferVertex, u))));
    // One colour for the whole model: a constant attribute, premultiplied like the textures.
    GL_CHECK(glDisableVertexAttribArray(GLProgram::kAttribColor));
    // Opacity 128 with pure red gives alpha 0.502 and the colour (0.502, 0, 0, 0.502).
    const float alpha = getDisplayedOpacity() / 255.0f;
    const Color3B& color = getDisplayedColor();
    GL_CHECK(glVertexAttrib4f(GLProgram::kAttribColor, color.r / 255.0f * alpha, color.g / 255.0f * alpha,
                              color.b / 255.0f * alpha, alpha));

    GL_CHECK(glEnable(GL_DEPTH_TEST));
    GL_CHECK(glDepthFunc(GL_LESS));
    GL_CHECK(glDepthMask(GL_TRUE));
    unsigned int drawCalls = 0;
    unsigned int drawnVertices = 0;
    GLint first = 0;
    for (const Mesh3D& mesh : m_meshes)
    {
        const GLsizei count = static_cast<GLsizei>(mesh.vertices.size());
        if (mesh.isVisible)
        {
            GL_CHECK(glDrawArrays(GL_TRIANGLES, first, count));
            ++drawCalls;
            drawnVertices += static_cast<unsigned int>(count);
        }
        // Advances past hidden meshes as well. With meshes of 36, 12 and 6 vertices and the second
        // hidden, the third still starts at 48.
        first += count;
    }
    // Depth test, colour array and buffer binding are put back so they do not carry over into
    // later draws.
    GL_CHECK(glDisable(GL_DEPTH_TEST));
    GL_CHECK(glEnableVertexAttribArray(GLProgram::kAttribColor));
    GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    renderer->addDrawCounts(drawCalls, drawnVertices);
}

} // namespace engine

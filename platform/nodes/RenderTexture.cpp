/*
 * Renders queued drawing into a texture through a framebuffer object and shows that texture with a
 * sprite. Setup builds texture, framebuffer and sprite in that order, since each later step uses
 * the texture. A pass is a renderer group: beginning one queues callbacks that push and pop the
 * render target, and ending it closes the group, so GL work for the pass happens only when the
 * renderer runs the queue. Reading back, by contrast, touches GL at once.
 */
#include "platform/nodes/RenderTexture.h"

#include "platform/log/Log.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/GL.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Director.h"

#include <GLES2/gl2ext.h>

namespace engine
{

RenderTexture* RenderTexture::create(int width, int height, bool hasDepthStencil)
{
    if (!isGLContextCurrent())
    {
        ENGINE_LOG("RenderTexture: no GL context");
        return nullptr;
    }
    RenderTexture* texture = new RenderTexture();
    // A failed init may leave some GL objects made; releasing the node lets the destructor delete
    // them.
    if (!texture->init(width, height, hasDepthStencil))
    {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool RenderTexture::init(int width, int height, bool hasDepthStencil)
{
    if (!Node::init())
        return false;
    m_texture = Texture2D::createEmpty(width, height);
    if (!m_texture)
        return false;
    m_texture->retain();
    m_width = width;
    m_height = height;
    m_hasDepthStencil = hasDepthStencil;

    // The caller's framebuffer is remembered and bound again below, on success and on failure
    // alike, so that creating a picture does not redirect later drawing.
    GLint previous = 0;
    GL_CHECK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous));
    GL_CHECK(glGenFramebuffers(1, &m_framebuffer));
    m_contextGeneration = currentGLContextGeneration();
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer));
    // The sprite samples this same texture, so finished passes show up in it without a copy.
    GL_CHECK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture->getName(), 0));
    if (hasDepthStencil)
    {
        GL_CHECK(glGenRenderbuffers(1, &m_depthStencil));
        GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil));
        GL_CHECK(glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height));
        // One packed buffer serves both attachment points, because OpenGL ES 2.0 has no combined
        // depth-stencil attachment.
        GL_CHECK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil));
        GL_CHECK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil));
    }
    GLenum status = 0;
    GL_CHECK(status = glCheckFramebufferStatus(GL_FRAMEBUFFER));
    if (status == GL_FRAMEBUFFER_COMPLETE)
    {
        // A new picture starts transparent.
        GL_CHECK(glDisable(GL_SCISSOR_TEST));
        GL_CHECK(glClearColor(0.0f, 0.0f, 0.0f, 0.0f));
        GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
    }
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous)));
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        ENGINE_LOG("RenderTexture: %dx%d framebuffer incomplete (0x%x)", width, height, status);
        return false;
    }

    m_sprite = Sprite::createWithTexture(m_texture);
    if (!m_sprite)
        return false;
    m_sprite->retain();
    // GL stores rendered rows bottom first, while the sprite takes a texture's first row as the
    // top; without the flip the picture would stand on its head.
    m_sprite->setFlippedY(true);
    m_sprite->setPosition(width * 0.5f, height * 0.5f);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    return true;
}

RenderTexture::~RenderTexture()
{
    if (m_sprite)
        m_sprite->release();
    // GL names mean something only in the context that made them. After a context change the same
    // numbers may belong to other objects, so they are then dropped without deleting.
    if (isGLContextOfGeneration(m_contextGeneration))
    {
        if (m_framebuffer)
            GL_CHECK(glDeleteFramebuffers(1, &m_framebuffer));
        if (m_depthStencil)
            GL_CHECK(glDeleteRenderbuffers(1, &m_depthStencil));
    }
    if (m_texture)
        m_texture->release();
}

void RenderTexture::begin()
{
    beginPass(false, 0, 0, 0, 0, 1.0f, 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a)
{
    beginPass(true, r, g, b, a, 1.0f, 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil)
{
    beginPass(true, r, g, b, a, depth, stencil);
}

// Shared by the begin variants; the clear values are ignored unless isClearing is set.
void RenderTexture::beginPass(bool isClearing, float r, float g, float b, float a, float depth, int stencil)
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer)
        return;
    // The flag does not count nesting: after an ignored begin, the first end() closes the outer
    // pass.
    if (m_isInPass)
    {
        ENGINE_LOG("RenderTexture: begin inside a pass ignored");
        return;
    }
    m_isInPass = true;

    RenderTarget target;
    target.framebuffer = m_framebuffer;
    target.viewportPixels = Rect(0.0f, 0.0f, static_cast<float>(m_width), static_cast<float>(m_height));
    Renderer::makeOrthographic(static_cast<float>(m_width), static_cast<float>(m_height), target.projection);
    const bool hasDepthStencil = m_hasDepthStencil;
    // Captures are copies because the callback runs after this function has returned.
    auto onBegin = [renderer, target, isClearing, r, g, b, a, depth, stencil, hasDepthStencil]() {
        renderer->pushTarget(target);
        if (!isClearing)
            return;
        // The clear covers the whole picture whatever scissor box the frame had.
        GLboolean wasScissoring = GL_FALSE;
        GL_CHECK(wasScissoring = glIsEnabled(GL_SCISSOR_TEST));
        GL_CHECK(glDisable(GL_SCISSOR_TEST));
        // glClear obeys the write masks, so a mask left closed by earlier drawing would keep old
        // contents; the depth and stencil masks below are opened for the same reason.
        GL_CHECK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
        GL_CHECK(glClearColor(r, g, b, a));
        GLbitfield mask = GL_COLOR_BUFFER_BIT;
        if (hasDepthStencil)
        {
            GL_CHECK(glDepthMask(GL_TRUE));
            GL_CHECK(glStencilMask(0xff));
            GL_CHECK(glClearDepthf(depth));
            GL_CHECK(glClearStencil(stencil));
            mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        }
        GL_CHECK(glClear(mask));
        if (wasScissoring)
            GL_CHECK(glEnable(GL_SCISSOR_TEST));
    };
    auto onEnd = [renderer]() { renderer->popTarget(); };
    // The queued pass keeps this node (and so its framebuffer) alive until the renderer drops it.
    renderer->pushGroup(m_globalZOrder, onBegin, onEnd, this);
}

void RenderTexture::end()
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    // An end() without an open pass does nothing, which keeps pushGroup and popGroup paired.
    if (!renderer || !m_isInPass)
        return;
    m_isInPass = false;
    renderer->popGroup();
}

// Call this outside a pass: inside one the begin is ignored and end() closes the pass already
// open.
void RenderTexture::clear(float r, float g, float b, float a)
{
    beginWithClear(r, g, b, a);
    end();
}

Image* RenderTexture::createImage() const
{
    GLint previous = 0;
    GL_CHECK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous));
    // readPixels takes no framebuffer, so this one has to be bound while it reads.
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer));
    const std::vector<uint8_t> pixels = Renderer::readPixels(0, 0, m_width, m_height);
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous)));
    Image* image = Image::create();
    if (pixels.empty() || !image->initWithRawData(pixels.data(), m_width, m_height, true))
    {
        ENGINE_LOG("RenderTexture: can't read back %dx%d", m_width, m_height);
        return nullptr;
    }
    return image;
}

// The sprite is held by a reference and not added as a child, so it is visited by hand with this
// node's transform. It is told the transform changed whatever the argument says.
void RenderTexture::draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged)
{
    if (m_sprite)
        m_sprite->visit(renderer, transform, true);
}

} // namespace engine

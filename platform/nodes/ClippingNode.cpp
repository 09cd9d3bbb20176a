#include "platform/nodes/ClippingNode.h"

#include "platform/log/Log.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/GL.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramCache.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/Renderer.h"

#include <memory>
#include <vector>

// Stencil clipping by levels: each nested clipping node owns one bit of the stencil buffer. Before its
// children it clears its bit, draws the stencil with colour writes off and the stencil test set to fail
// always with "replace" (so every stencil fragment that survives the alpha test sets the bit), then lets
// through only fragments whose bits of this and every enclosing level are set. Afterwards it restores the
// state it found, which is the enclosing level's.

namespace engine
{

namespace
{

constexpr int kMaxLevels = 8;
int g_level = -1;

struct StencilState
{
    GLboolean isEnabled = GL_FALSE;
    GLint writeMask = 0;
    GLint func = GL_ALWAYS;
    GLint ref = 0;
    GLint valueMask = 0;
    GLint fail = GL_KEEP;
    GLint depthFail = GL_KEEP;
    GLint pass = GL_KEEP;
    GLboolean depthWrite = GL_TRUE;
};

StencilState readStencilState()
{
    StencilState s;
    GL_CHECK(s.isEnabled = glIsEnabled(GL_STENCIL_TEST));
    GL_CHECK(glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask));
    GL_CHECK(glGetIntegerv(GL_STENCIL_FUNC, &s.func));
    GL_CHECK(glGetIntegerv(GL_STENCIL_REF, &s.ref));
    GL_CHECK(glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask));
    GL_CHECK(glGetIntegerv(GL_STENCIL_FAIL, &s.fail));
    GL_CHECK(glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.depthFail));
    GL_CHECK(glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.pass));
    GL_CHECK(glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWrite));
    return s;
}

void writeStencilState(const StencilState& s)
{
    if (s.isEnabled)
        GL_CHECK(glEnable(GL_STENCIL_TEST));
    else
        GL_CHECK(glDisable(GL_STENCIL_TEST));
    GL_CHECK(glStencilMask(static_cast<GLuint>(s.writeMask)));
    GL_CHECK(glStencilFunc(static_cast<GLenum>(s.func), s.ref, static_cast<GLuint>(s.valueMask)));
    GL_CHECK(glStencilOp(static_cast<GLenum>(s.fail), static_cast<GLenum>(s.depthFail), static_cast<GLenum>(s.pass)));
    GL_CHECK(glDepthMask(s.depthWrite));
}

void collectSprites(Node* node, std::vector<Sprite*>* sprites)
{
    if (Sprite* sprite = dynamic_cast<Sprite*>(node))
        sprites->push_back(sprite);
    for (Node* child : node->getChildren())
        collectSprites(child, sprites);
}

} // namespace

ClippingNode* ClippingNode::create()
{
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil)
{
    ClippingNode* node = new ClippingNode();
    if (!node->init())
    {
        node->release();
        return nullptr;
    }
    node->setStencil(stencil);
    node->autorelease();
    return node;
}

ClippingNode::~ClippingNode()
{
    if (m_stencil)
        m_stencil->release();
    if (m_alphaTestState)
        m_alphaTestState->release();
}

void ClippingNode::setStencil(Node* stencil)
{
    if (stencil == m_stencil)
        return;
    if (stencil)
        stencil->retain();
    if (m_stencil)
    {
        // A stencil that is only ours runs with us; one that lives in the tree runs with its own parent.
        if (m_isRunning && !m_stencil->getParent())
            m_stencil->onExit();
        m_stencil->release();
    }
    m_stencil = stencil;
    if (m_stencil && m_isRunning && !m_stencil->getParent())
        m_stencil->onEnter();
}

void ClippingNode::setAlphaThreshold(float threshold)
{
    m_alphaThreshold = threshold;
    if (m_alphaTestState)
        m_alphaTestState->setUniformFloat("u_alphaThreshold", threshold);
}

void ClippingNode::onEnter()
{
    Node::onEnter();
    if (m_stencil && !m_stencil->getParent())
        m_stencil->onEnter();
}

void ClippingNode::onExit()
{
    if (m_stencil && !m_stencil->getParent())
        m_stencil->onExit();
    Node::onExit();
}

void ClippingNode::visitStencil(Renderer* renderer, const AffineTransform& transform)
{
    if (m_alphaThreshold >= 1.0f)
    {
        m_stencil->visit(renderer, transform, true);
        return;
    }
    if (!m_alphaTestState)
    {
        m_alphaTestState = GLProgramState::create(
            GLProgramCache::getInstance()->getGLProgram(GLProgram::kPositionTextureColorAlphaTest));
        if (!m_alphaTestState)
        {
            m_stencil->visit(renderer, transform, true);
            return;
        }
        m_alphaTestState->retain();
        m_alphaTestState->setUniformFloat("u_alphaThreshold", m_alphaThreshold);
    }
    // The renderer takes the state at submission, so the swap only lasts for this visit.
    std::vector<Sprite*> sprites;
    collectSprites(m_stencil, &sprites);
    std::vector<GLProgramState*> saved;
    saved.reserve(sprites.size());
    for (Sprite* sprite : sprites)
    {
        saved.push_back(sprite->getGLProgramState());
        if (saved.back())
            saved.back()->retain();
        sprite->setGLProgramState(m_alphaTestState);
    }
    m_stencil->visit(renderer, transform, true);
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        sprites[i]->setGLProgramState(saved[i]);
        if (saved[i])
            saved[i]->release();
    }
}

void ClippingNode::visit(Renderer* renderer, const AffineTransform& parentTransform, bool parentTransformChanged)
{
    if (!m_isVisible)
        return;
    if (!renderer || !m_stencil)
    {
        // Nothing to clip against (or nothing drawn at all): the children show as they are.
        Node::visit(renderer, parentTransform, parentTransformChanged);
        return;
    }
    const AffineTransform transform = getNodeToParentTransform().concat(parentTransform);
    auto saved = std::make_shared<StencilState>();
    const bool isInverted = m_isInverted;
    renderer->addCustomCommand(m_globalZOrder, [saved, isInverted]() {
        *saved = readStencilState();
        ++g_level;
        if (g_level >= kMaxLevels)
            ENGINE_LOG("ClippingNode: more than %d nested levels; the deepest ones share a bit", kMaxLevels);
        const GLuint bit = 1u << (g_level < kMaxLevels ? g_level : kMaxLevels - 1);
        GL_CHECK(glEnable(GL_STENCIL_TEST));
        GL_CHECK(glStencilMask(bit));
        GL_CHECK(glClearStencil(isInverted ? 0xff : 0));
        GL_CHECK(glClear(GL_STENCIL_BUFFER_BIT));
        GL_CHECK(glStencilFunc(GL_NEVER, static_cast<GLint>(bit), bit));
        GL_CHECK(glStencilOp(isInverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP));
        GL_CHECK(glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE));
        GL_CHECK(glDepthMask(GL_FALSE));
    });
    visitStencil(renderer, transform);
    renderer->addCustomCommand(m_globalZOrder, []() {
        const int level = g_level < kMaxLevels ? g_level : kMaxLevels - 1;
        const GLuint levels = (2u << level) - 1u;
        GL_CHECK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
        GL_CHECK(glStencilMask(levels));
        GL_CHECK(glStencilFunc(GL_EQUAL, static_cast<GLint>(levels), levels));
        GL_CHECK(glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP));
    });
    Node::visit(renderer, parentTransform, parentTransformChanged);
    renderer->addCustomCommand(m_globalZOrder, [saved]() {
        writeStencilState(*saved);
        --g_level;
    });
}

} // namespace engine

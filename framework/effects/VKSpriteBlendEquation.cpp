#include "framework/effects/VKSpriteBlendEquation.h"

#include "platform/base/Ref.h"
#include "platform/render/GL.h"

VKSpriteBlendEquation* VKSpriteBlendEquation::create(const char* file)
{
    auto* node = new VKSpriteBlendEquation();
    // The result of the file initialisation is not checked: the caller gets the node either way, so a failed
    // load must still leave a drawable (empty) sprite.
    if (!file || !node->initWithFile(file, true))
        node->init();
    node->autorelease();
    return node;
}

void VKSpriteBlendEquation::visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
    bool parentTransformChanged)
{
    if (!renderer)
    {
        VKSprite::visit(renderer, parentTransform, parentTransformChanged);
        return;
    }
    // The commands run later in the frame; the node may be gone by then.
    const engine::WeakPtr<VKSpriteBlendEquation> self(this);
    renderer->addCustomCommand(getGlobalZOrder(), [self]() {
        if (VKSpriteBlendEquation* node = self.get())
            node->onBeforeVisitScissor();
    });
    VKSprite::visit(renderer, parentTransform, parentTransformChanged);
    renderer->addCustomCommand(getGlobalZOrder(), [self]() {
        if (VKSpriteBlendEquation* node = self.get())
            node->onAfterVisitScissor();
    });
}

void VKSpriteBlendEquation::onBeforeVisitScissor()
{
    if (m_mode == kModeSubtract)
        GL_CHECK(glBlendEquation(GL_FUNC_SUBTRACT));
    else if (m_mode == kModeReverseSubtract)
        GL_CHECK(glBlendEquation(GL_FUNC_REVERSE_SUBTRACT));
}

void VKSpriteBlendEquation::onAfterVisitScissor()
{
    if (m_mode != kModeAdd)
        GL_CHECK(glBlendEquation(GL_FUNC_ADD));
}

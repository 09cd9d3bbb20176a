/*
 * Builds sprites that draw with the shared grey program. The picture loads first; a null name or
 * failed load releases the new node and returns null, otherwise the program is set and the node
 * autoreleased.
 */
#include "framework/VKSpriteShaderGray.h"

#include "framework/VKSpriteShader.h"
#include "framework/VKSpriteShaderSources.h"

VKSpriteShaderGray* VKSpriteShaderGray::create(const char* file)
{
    auto* node = new VKSpriteShaderGray();
    if (!file || !node->initWithFile(file, true))
    {
        node->release();
        return nullptr;
    }
    node->onInit();
    node->autorelease();
    return node;
}

engine::GLProgram* VKSpriteShaderGray::getShader()
{
    return VKSpriteShader::addShader("gray", vkshader_sprite_gray_frag);
}

void VKSpriteShaderGray::onInit()
{
    setGLProgram(getShader());
}

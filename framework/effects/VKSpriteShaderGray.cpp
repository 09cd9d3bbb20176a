/*
 * Loads a picture that greys itself as the last step of creation, and hands out the grey program.
 */
#include "framework/effects/VKSpriteShaderGray.h"

#include "framework/effects/VKSpriteShader.h"
#include "framework/effects/VKSpriteShaderSources.h"
#include "platform/base/Ref.h"

VKSpriteShaderGray* VKSpriteShaderGray::create(const char* file)
{
    auto* node = new VKSpriteShaderGray();
    // A null path skips the load altogether, and onInit runs only on a node that loaded.
    const bool isInitialised = file && node->initWithFile(file, true);
    if (isInitialised)
        node->onInit();
    return engine::autoreleaseIfInitialised(node, isInitialised);
}

engine::GLProgram* VKSpriteShaderGray::getShader()
{
    return VKSpriteShader::addShader("gray", vkshader_sprite_gray_frag);
}

void VKSpriteShaderGray::onInit()
{
    setGrayEnabled(true, true);
}

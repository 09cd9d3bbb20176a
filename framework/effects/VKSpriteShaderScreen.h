#pragma once

#include "framework/effects/VKSpriteShader.h"

// Screen blend with the mask per colour channel, 1 - (1 - sprite)(1 - mask); the sprite's alpha. Times the
// vertex colour.
class VKSpriteShaderScreen : public VKSpriteShader
{
public:
    // Autoreleased; null and a log line when the picture cannot be loaded.
    static VKSpriteShaderScreen* create(const char* file);

protected:
    VKSpriteShaderScreen() = default;

    const char* getShaderFrag() const override;
    const char* getShaderName() const override;
};

#pragma once

#include "framework/effects/VKSpriteShader.h"

// Lightness from the mask, hue and saturation from the sprite (HSL); where the mask or the sprite
// is fully transparent, the plain sprite. Times the vertex colour.
class VKSpriteShaderLuminosity : public VKSpriteShader
{
public:
    // Autoreleased; null and a log line when the picture cannot be loaded.
    static VKSpriteShaderLuminosity* create(const char* file);

protected:
    VKSpriteShaderLuminosity() = default;

    const char* getShaderFrag() const override;
    const char* getShaderName() const override;
};

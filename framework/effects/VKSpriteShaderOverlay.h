#pragma once

#include "framework/effects/VKSpriteShader.h"

// Overlay blend with the mask per colour channel (multiply below half, screen above, decided by the
// sprite); the sprite's alpha. Times the vertex colour.
class VKSpriteShaderOverlay : public VKSpriteShader
{
public:
    // Autoreleased; null and a log line when the picture cannot be loaded.
    static VKSpriteShaderOverlay* create(const char* file);

protected:
    VKSpriteShaderOverlay() = default;

    const char* getShaderFrag() const override;
    const char* getShaderName() const override;
};

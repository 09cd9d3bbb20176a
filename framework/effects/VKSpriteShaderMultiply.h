#pragma once

#include "framework/effects/VKSpriteShader.h"

// Sprite times mask in all four channels, alpha included. Times the vertex colour.
class VKSpriteShaderMultiply : public VKSpriteShader
{
public:
    // Autoreleased; null and a log line when the picture cannot be loaded.
    static VKSpriteShaderMultiply* create(const char* file);

protected:
    VKSpriteShaderMultiply() = default;

    const char* getShaderFrag() const override;
    const char* getShaderName() const override;
};

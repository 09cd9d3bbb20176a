#pragma once

#include "framework/effects/VKSpriteShader.h"

// The default blur (radius 5, 3 samples) as 25 fixed taps, times the vertex colour.
class VKSpriteShaderBlurQuick : public VKSpriteShader
{
public:
    // Autoreleased; null and a log line when the picture cannot be loaded.
    static VKSpriteShaderBlurQuick* create(const char* file);
    static engine::GLProgram* getShader();

protected:
    VKSpriteShaderBlurQuick() = default;

    const char* getShaderFrag() const override;
    const char* getShaderName() const override;
    void onDrawBindParameters(engine::GLProgramState* state) override;
};

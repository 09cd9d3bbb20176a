#pragma once

#include "framework/effects/VKSpriteShader.h"

// Averages blocks of k x k window pixels (k the block size, default 12, restored by every texture
// initialisation). Exact only when one texel is one window pixel; the vertex colour is not applied.
class VKSpriteShaderMosaic : public VKSpriteShader
{
public:
    // Autoreleased; null and a log line when the picture cannot be loaded.
    static VKSpriteShaderMosaic* create(const char* file);
    static engine::GLProgram* getShader();

    // Ignored unless above 0.
    void setMosaic(float blockSize);
    float getMosaic() const { return m_mosaic; }

protected:
    VKSpriteShaderMosaic() = default;

    const char* getShaderFrag() const override;
    const char* getShaderName() const override;
    void onInitShaderEnded() override;
    void onDrawBindParameters(engine::GLProgramState* state) override;

private:
    float m_mosaic = 12.0f;
};

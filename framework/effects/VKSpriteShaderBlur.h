#pragma once

#include "framework/effects/VKSpriteShader.h"

// A tent-weighted blur over (2 * sample count - 1) squared taps within the radius (in texels), times the vertex
// colour. Defaults radius 5 and 3 samples, restored by every texture initialisation.
class VKSpriteShaderBlur : public VKSpriteShader
{
public:
    // Autoreleased; null and a log line when the picture cannot be loaded.
    static VKSpriteShaderBlur* create(const char* file);
    static engine::GLProgram* getShader();

    // Ignored unless above 0.
    void setBlurRadius(float radius);
    float getBlurRadius() const { return m_blurRadius; }
    // Ignored unless above 1.
    void setBlurSampleNum(float count);
    float getBlurSampleNum() const { return m_blurSampleNum; }

protected:
    VKSpriteShaderBlur() = default;

    const char* getShaderFrag() const override;
    const char* getShaderName() const override;
    void onInitShaderEnded() override;
    void onDrawBindParameters(engine::GLProgramState* state) override;

private:
    float m_blurRadius = 5.0f;
    float m_blurSampleNum = 3.0f;
};

#pragma once

#include "framework/effects/VKSpriteShader.h"

#include "platform/base/Color.h"

// Colours the sprite in HSL by a fixed colour: its hue, its saturation times the sprite's times the saturation
// scale, the sprite's lightness times its lightness times the lightness scale; the sprite's alpha, times the
// vertex colour. A new node draws black (mask colour black) until a colour is set.
class VKSpriteShaderColorHSL : public VKSpriteShader
{
public:
    // Autoreleased; null and a log line when the picture cannot be loaded.
    static VKSpriteShaderColorHSL* create(const char* file);

    // Stored as given (default 1).
    void setSaturationScale(float scale) { m_saturationScale = scale; }
    void setLuminosityScale(float scale) { m_luminosityScale = scale; }
    // Each byte / 255.
    void setMaskColor(const engine::Color3B& color);

protected:
    VKSpriteShaderColorHSL() = default;

    const char* getShaderFrag() const override;
    const char* getShaderName() const override;
    void onInitShaderEnded() override;
    void onDrawBindParameters(engine::GLProgramState* state) override;

private:
    int m_saturationLocation = -1;
    int m_luminosityLocation = -1;
    int m_maskColorLocation = -1;
    float m_saturationScale = 1.0f;
    float m_luminosityScale = 1.0f;
    float m_maskColor[3] = {0.0f, 0.0f, 0.0f};
};

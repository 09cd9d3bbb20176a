/*
 * Recolours a sprite by one colour and two scales held in the node. The init hook looks up the
 * uniform locations, and each bind sends the current values through them, so a setter takes effect
 * at the next bind.
 */
#include "framework/effects/VKSpriteShaderColorHSL.h"

#include "framework/effects/VKSpriteShaderSources.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramState.h"

VKSpriteShaderColorHSL* VKSpriteShaderColorHSL::create(const char* file)
{
    return static_cast<VKSpriteShaderColorHSL*>(finishCreate(new VKSpriteShaderColorHSL(), file));
}

void VKSpriteShaderColorHSL::setMaskColor(const engine::Color3B& color)
{
    // The shader's HSL conversion works on 0..1 channels: byte 51 becomes 0.2 and 255 becomes 1.
    m_maskColor[0] = color.r / 255.0f;
    m_maskColor[1] = color.g / 255.0f;
    m_maskColor[2] = color.b / 255.0f;
}

const char* VKSpriteShaderColorHSL::getShaderFrag() const
{
    return vkshader_sprite_color_hsl_frag;
}

const char* VKSpriteShaderColorHSL::getShaderName() const
{
    return "colorhsl";
}

void VKSpriteShaderColorHSL::onInitShaderEnded()
{
    engine::GLProgram* program = getGLProgram();
    // A location belongs to one linked program, so it is read again here; -1 is also GL's answer
    // for an unknown name.
    m_saturationLocation = program ? program->getUniformLocation("s_scale") : -1;
    m_luminosityLocation = program ? program->getUniformLocation("l_scale") : -1;
    m_maskColorLocation = program ? program->getUniformLocation("c_mask") : -1;
}

void VKSpriteShaderColorHSL::onDrawBindParameters(engine::GLProgramState* state)
{
    state->setUniformFloat(m_saturationLocation, m_saturationScale);
    state->setUniformFloat(m_luminosityLocation, m_luminosityScale);
    state->setUniformVec3(m_maskColorLocation, m_maskColor[0], m_maskColor[1], m_maskColor[2]);
}

#pragma once

#include "platform/nodes/Sprite.h"

namespace engine
{
class GLProgram;
}

// A picture drawn grey, and the owner of the grey program that greyed framework nodes draw with: the
// luminance 0.299 r + 0.587 g + 0.114 b of texel times vertex colour, with that alpha. Main thread only.
class VKSpriteShaderGray : public engine::Sprite
{
public:
    // Autoreleased, already grey; null and a log line when the picture cannot be loaded.
    static VKSpriteShaderGray* create(const char* file);
    // The grey program, compiled on first use; borrowed from the program cache; null without GL.
    static engine::GLProgram* getShader();

protected:
    VKSpriteShaderGray() = default;

    // Gives the node the grey program.
    virtual void onInit();
};

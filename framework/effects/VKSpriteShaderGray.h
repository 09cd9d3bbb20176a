#pragma once

#include "framework/nodes/VKSprite.h"

namespace engine
{
class GLProgram;
}

// A framework picture (VKSprite) drawn grey, and the owner of the grey program that greyed framework nodes draw
// with: the luminance 0.299 r + 0.587 g + 0.114 b of texel times vertex colour, with that alpha. It is grey
// through VKBase's grey state, so it stays grey through picture changes; its clone is a plain (colour)
// VKSprite. Main thread only.
class VKSpriteShaderGray : public VKSprite
{
public:
    // Autoreleased, already grey; null and a log line when the picture cannot be loaded.
    static VKSpriteShaderGray* create(const char* file);
    // The grey program, compiled on first use; borrowed from the program cache; null without GL.
    static engine::GLProgram* getShader();

protected:
    VKSpriteShaderGray() = default;

    // Greys the node and its children (VKBase's grey state, recursive).
    virtual void onInit();
};

#pragma once

#include "framework/effects/VKSpriteBlendEquation.h"

#include <cstdint>
#include <string>

namespace engine
{
class GLProgram;
class GLProgramState;
class Texture2D;
} // namespace engine

// A picture drawn with a fragment program of its concrete kind, optionally fed a second texture (the mask,
// "u_mask") and per-kind parameters. Each kind compiles its program once per process (shared by every node of
// the kind); each node keeps its own program state, so its uniforms are its own. Kinds are made by their
// static create(file). Main thread only.
class VKSpriteShader : public VKSpriteBlendEquation
{
public:
    // The program cached under name, compiled on first request from the engine's sprite vertex source and
    // fragmentSource (a later source for the same name is ignored). A source that does not compile or link is
    // logged once and the engine's standard sprite program is cached under the name instead, so the node draws
    // unaltered. Borrowed from the cache, which keeps it while the GL context lives; null without GL.
    static engine::GLProgram* addShader(const std::string& name, const char* fragmentSource);
    // Null when nothing was cached under the name.
    static engine::GLProgram* getShader(const std::string& name);

    // Retained until replaced or until the node goes; null draws without a mask from then on, and the mask
    // sampler then reads the sprite's own texture.
    void setMaskTexture(engine::Texture2D* texture);
    engine::Texture2D* getMaskTexture() const { return m_maskTexture; }

    // The engine's initialisation, then the kind's program with a program state of this node's own, then
    // onInitShaderEnded (which resets the kind's parameters to their defaults); a grey node then gets the grey
    // program back. Every texture initialisation ends here, so do VKSprite's picture changes (lazy,
    // synchronous and asynchronous loads, suffix swaps). False (no program set) when the engine's part fails.
    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) override;
    using VKSprite::initWithTexture;

    // Queues the parameter command (onDraw) just before the sprite's quad.
    void draw(engine::Renderer* renderer, const engine::AffineTransform& transform, bool transformChanged) override;

protected:
    VKSpriteShader() = default;
    ~VKSpriteShader() override;

    virtual const char* getShaderFrag() const = 0;
    virtual const char* getShaderName() const = 0;
    // Runs once the node is made by its create().
    virtual void onInit() {}
    // Sets the kind's uniforms on the node's state; runs at every draw, inside the renderer.
    virtual void onDrawBindParameters(engine::GLProgramState* state) {}
    virtual void onInitShaderEnded() {}
    // Binds the mask and the parameters on the node's own state; the renderer applies the state to the quad
    // that follows. Nothing is bound while the node draws with another program's state (grey).
    virtual void onDraw(const engine::AffineTransform& transform, uint32_t flags);

    // Ends the create() of every kind with a node just made: initialised from the picture (premultiplied),
    // onInit, autoreleased. Null (node released, a log line) when the picture cannot be loaded.
    static VKSpriteShader* finishCreate(VKSpriteShader* node, const char* file);

    // Location of "u_mask" in the program; -1 when the program has none.
    int m_maskLocation = -1;

private:
    engine::Texture2D* m_maskTexture = nullptr;
    // Identifies the state made at initialisation (states are told apart by id, not address).
    uint32_t m_ownStateId = 0;
};

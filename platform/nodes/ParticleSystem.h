#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Node.h"
#include "platform/value/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

// A particle emitter read from the particle editor's property lists, simulated on the CPU with the
// engine's random generator and drawn as one textured quad per particle. Created active: it emits from
// creation on (once on stage the scheduler updates it every frame).
// The picture is loaded with premultiplied alpha, as the editor's blend factors expect (a source factor of
// GL_SRC_ALPHA is drawn as GL_ONE); it comes from the file named by "textureFileName" (beside the plist
// first, then through the search paths) or, when no such file exists, from "textureImageData" (base64 of a
// PNG, JPEG or TIFF, optionally gzip or zlib packed), cached under the plist folder plus the texture name.
// "maxParticles" is clamped to kMaxParticles (logged); storage grows as particles are born.
// Ownership: create() answers an autoreleased node; the texture is retained by the system.
// Main thread only.
class Texture2D;

class ParticleSystem : public Node
{
public:
    static constexpr float kDurationInfinity = -1.0f;
    // The most particles one system keeps alive; a larger "maxParticles" is cut to it.
    static constexpr int kMaxParticles = 10000;
    // A finish size or end radius of this value means "the same as at the start".
    static constexpr float kStartEqualsEnd = -1.0f;

    enum class Mode
    {
        Gravity,
        Radius,
    };

    // How live particles follow the emitter when it moves.
    enum class PositionType
    {
        // Particles stay where they were emitted in the world.
        Free,
        // Particles stay where they were emitted in the parent's space: they follow when the parent moves.
        Relative,
        // Particles move with the emitter.
        Grouped,
    };

    // Autoreleased; null (and a log line) when the file is missing, broken or holds no particles (a
    // "maxParticles" below 1 or not a number).
    static ParticleSystem* create(const std::string& plistFile);
    // The same from a dictionary already read; texture names are looked up in folder first (may be empty).
    static ParticleSystem* createWithDictionary(const ValueMap& dictionary, const std::string& folder);
    // For subclasses: the plist through the search paths. False and a log line on failure.
    virtual bool initWithFile(const std::string& plistFile);
    virtual bool initWithDictionary(const ValueMap& dictionary, const std::string& folder);

    // Emission ends; live particles live on until their time runs out.
    void stopSystem();
    // Removes every live particle and starts emitting again from time 0.
    void resetSystem();
    // True while emitting (until the duration has run out or stopSystem).
    bool isActive() const { return m_isActive; }
    // When set, the system removes itself from its parent (with cleanup) once it is inactive and the last
    // particle has died. The removal may destroy the node: it happens last in update.
    void setAutoRemoveOnFinish(bool autoRemove) { m_isAutoRemoveOnFinish = autoRemove; }
    bool isAutoRemoveOnFinish() const { return m_isAutoRemoveOnFinish; }

    void setPositionType(PositionType type) { m_positionType = type; }
    PositionType getPositionType() const { return m_positionType; }
    Mode getEmitterMode() const { return m_mode; }
    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    // Seconds of emission, counted whatever the emission rate; kDurationInfinity emits for ever.
    float getDuration() const { return m_duration; }
    // Particles per second: the maximum count divided by the lifespan. Infinite for a lifespan of 0 (or
    // less): every step while active then fills the system to its maximum, the first step included, and
    // each particle lives its drawn lifespan (the variance around 0, never below 0).
    float getEmissionRate() const { return m_emissionRate; }
    int getTotalParticles() const { return m_totalParticles; }
    int getParticleCount() const { return static_cast<int>(m_particles.size()); }
    // The picture's full path, or the cache key of an embedded picture; empty when the file names none.
    const std::string& getTextureFile() const { return m_textureFile; }
    // Borrowed; null when the file names no readable picture (the particles are then simulated but not drawn).
    Texture2D* getTexture() const { return m_texture; }
    // Retained; the previous one is released.
    void setTexture(Texture2D* texture);

    // Position, size (points), rotation (degrees, clockwise) and colour of each live particle in this
    // node's space, as drawn.
    struct ParticleView
    {
        Vec2 position;
        float size = 0.0f;
        float rotation = 0.0f;
        Color4F color;
    };
    std::vector<ParticleView> getParticleViews() const;

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged) override;

protected:
    ParticleSystem();
    ~ParticleSystem() override;

private:
    struct Particle
    {
        Vec2 position;
        Vec2 startPosition;
        Color4F color;
        Color4F deltaColor;
        float size = 0.0f;
        float deltaSize = 0.0f;
        float rotation = 0.0f;
        float deltaRotation = 0.0f;
        float timeToLive = 0.0f;
        // Gravity mode.
        Vec2 direction;
        float radialAccel = 0.0f;
        float tangentialAccel = 0.0f;
        // Radius mode; angle in radians.
        float angle = 0.0f;
        float degreesPerSecond = 0.0f;
        float radius = 0.0f;
        float deltaRadius = 0.0f;
    };

    void addParticle();
    ParticleView viewOf(const Particle& particle, const AffineTransform& worldToNode) const;
    void stepParticle(Particle& particle, float dt) const;
    Vec2 emitterOrigin() const;
    void loadTexture(const ValueMap& dictionary, const std::string& folder);

    Mode m_mode = Mode::Gravity;
    PositionType m_positionType = PositionType::Free;
    BlendFunc m_blendFunc;
    bool m_isActive = true;
    bool m_isAutoRemoveOnFinish = false;
    float m_duration = kDurationInfinity;
    float m_elapsed = 0.0f;
    float m_emitCounter = 0.0f;
    float m_emissionRate = 0.0f;
    int m_totalParticles = 0;
    std::vector<Particle> m_particles;

    // Shared settings, each with its variance (plus or minus).
    Vec2 m_sourcePosition;
    Vec2 m_sourcePositionVariance;
    float m_life = 0.0f;
    float m_lifeVariance = 0.0f;
    float m_angle = 0.0f;
    float m_angleVariance = 0.0f;
    float m_startSize = 0.0f;
    float m_startSizeVariance = 0.0f;
    float m_endSize = 0.0f;
    float m_endSizeVariance = 0.0f;
    float m_startSpin = 0.0f;
    float m_startSpinVariance = 0.0f;
    float m_endSpin = 0.0f;
    float m_endSpinVariance = 0.0f;
    Color4F m_startColor;
    Color4F m_startColorVariance;
    Color4F m_endColor;
    Color4F m_endColorVariance;

    // Gravity mode.
    Vec2 m_gravity;
    float m_speed = 0.0f;
    float m_speedVariance = 0.0f;
    float m_radialAccel = 0.0f;
    float m_radialAccelVariance = 0.0f;
    float m_tangentialAccel = 0.0f;
    float m_tangentialAccelVariance = 0.0f;
    bool m_isRotationDirection = false;

    // Radius mode.
    float m_startRadius = 0.0f;
    float m_startRadiusVariance = 0.0f;
    float m_endRadius = 0.0f;
    float m_endRadiusVariance = 0.0f;
    float m_rotatePerSecond = 0.0f;
    float m_rotatePerSecondVariance = 0.0f;

    std::string m_textureFile;
    Texture2D* m_texture = nullptr;
    std::vector<TexturedVertex> m_quads;
};

} // namespace engine

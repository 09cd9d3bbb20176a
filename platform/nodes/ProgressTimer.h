#pragma once

#include "platform/render/Renderer.h"
#include "platform/scene/Node.h"

#include <vector>

namespace engine
{

class Sprite;

// Shows part of a sprite by a percentage (0..100): radial, sweeping clockwise from twelve o'clock around the
// midpoint, or a bar that grows from the midpoint along the axes whose bar change rate is 1 (an axis with rate 0
// is shown whole). Midpoint and picture positions are normalised to the sprite's content (0,0 bottom left).
// The content size is the sprite's; the sprite (retained) gives texture, colour, opacity and blend.
class ProgressTimer : public Node
{
public:
    enum class Type
    {
        Radial,
        Bar,
    };

    // Autoreleased; null when sprite is null.
    static ProgressTimer* create(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite; }
    void setType(Type type);
    Type getType() const { return m_type; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return m_percentage; }
    // Components clamped to 0..1. Default (0.5, 0.5).
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return m_midpoint; }
    // Default (1, 1).
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return m_barChangeRate; }
    // Counter-clockwise sweep (radial) instead of clockwise.
    void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return m_isReverse; }

    void updateColor() override;
    void draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged) override;

protected:
    ProgressTimer() = default;
    ~ProgressTimer() override;

private:
    bool initWithSprite(Sprite* sprite);
    // Rebuilds the shown polygon: m_vertices with m_indices, from the sprite's quad.
    void updateProgress();
    // Position, texture coordinate and colour at a normalised point of the sprite's quad.
    TexturedVertex vertexAt(const Vec2& normalised) const;

    Sprite* m_sprite = nullptr;
    Type m_type = Type::Radial;
    float m_percentage = 0.0f;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1.0f, 1.0f};
    bool m_isReverse = false;
    std::vector<TexturedVertex> m_vertices;
    std::vector<uint16_t> m_indices;
};

} // namespace engine

#pragma once

#include "platform/nodes/LayerColor.h"

namespace engine
{

// A colour layer whose colour runs from the start colour and opacity to the end ones along a vector (from
// start to end; default (0, -1): start at the top). Each colour is multiplied by the displayed colour, each
// opacity by the displayed opacity.
class LayerGradient : public LayerColor
{
public:
    // Autoreleased; sized to the window.
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    bool init() override;
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);

    void setStartColor(const Color3B& color);
    const Color3B& getStartColor() const { return m_startColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return m_endColor; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return m_startOpacity; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return m_endOpacity; }
    // A zero vector keeps the previous one.
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return m_vector; }

    void updateColor() override;

protected:
    LayerGradient() = default;

private:
    Color3B m_startColor;
    Color3B m_endColor;
    uint8_t m_startOpacity = 255;
    uint8_t m_endOpacity = 255;
    Vec2 m_vector{0.0f, -1.0f};
};

} // namespace engine

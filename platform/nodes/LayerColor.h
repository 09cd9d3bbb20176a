#pragma once

#include "platform/base/Color.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Layer.h"

namespace engine
{

// A layer filled with one colour: displayed colour and opacity, straight (not premultiplied) vertex colours,
// blend (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) unless set. Sized to the window unless a size is given.
class LayerColor : public Layer
{
public:
    // Autoreleased. Transparent black when no colour is given.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);
    void setContentSize(const Size& size) override;

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void updateColor() override;
    void draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged) override;

protected:
    LayerColor();

    // Corners bottom left, bottom right, top left, top right.
    TexturedVertex m_quad[4];
    BlendFunc m_blend;
};

} // namespace engine

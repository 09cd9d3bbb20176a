#pragma once

#include "platform/scene/Node.h"

namespace engine
{

class Image;
class Sprite;
class Texture2D;

// An offscreen RGBA 8888 picture of whole pixels, optionally with a depth 24 / stencil 8 buffer. Between
// begin and end, nodes visited with the director's renderer draw into it, in the tree or parentless, with
// the picture's own projection (w x h pixels, origin bottom left) and the transform they are visited with
// (AffineTransform::IDENTITY for "the node's own"). Drawing happens when the renderer executes: in the frame,
// or at once through Renderer::render() from an update or a touch handler. As a node it shows its sprite
// (flipped vertically, premultiplied) centred on its position; the sprite takes blend, opacity and colour.
// Main thread only; null-GL mode: create answers null.
class RenderTexture : public Node
{
public:
    // Autoreleased; null and a log line without GL or when the framebuffer is incomplete.
    static RenderTexture* create(int width, int height, bool hasDepthStencil = false);

    // Queue a pass into this picture; commands queued until end() belong to it.
    void begin();
    // As begin, then clear to the colour (and, with a depth-stencil buffer, depth and stencil).
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    void end();
    // A pass that only clears.
    void clear(float r, float g, float b, float a);

    // The pixels as they are now (run Renderer::render() first for queued passes), upright: row 0 is the
    // top. Premultiplied. Autoreleased; null and a log line on failure.
    Image* createImage() const;

    Sprite* getSprite() const { return m_sprite; }
    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }

    void draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged) override;

protected:
    RenderTexture() = default;
    ~RenderTexture() override;

private:
    bool init(int width, int height, bool hasDepthStencil);
    void beginPass(bool isClearing, float r, float g, float b, float a, float depth, int stencil);

    int m_width = 0;
    int m_height = 0;
    bool m_hasDepthStencil = false;
    unsigned int m_framebuffer = 0;
    unsigned int m_contextGeneration = 0;
    unsigned int m_depthStencil = 0;
    Texture2D* m_texture = nullptr;
    Sprite* m_sprite = nullptr;
    bool m_isInPass = false;
};

} // namespace engine

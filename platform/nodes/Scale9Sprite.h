#pragma once

#include "platform/base/Color.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Node.h"

#include <string>

namespace engine
{

class GLProgramState;
class SpriteFrame;
class Texture2D;

// A picture stretched to the content size in nine parts: with scale-9 on the corners keep their size, the
// edges stretch along one axis and the centre along both (corners shrink evenly when the size is smaller
// than they are); with it off the whole picture is scaled to the size. Cap insets are the centre part in
// picture pixels, origin at the picture's top left; a zero rect means the middle third. Colour and opacity
// as a sprite's (premultiplied pictures get rgb * opacity), cascade flags as any node's. Retains its
// texture. Unrotated frames only.
class Scale9Sprite : public Node
{
public:
    enum class State
    {
        Normal,
        Gray,
    };

    // Autoreleased; null (and a log line) when the file or frame is missing.
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& filename);
    static Scale9Sprite* create(const std::string& filename, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& filename);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);

    bool init() override;
    // A zero rect means the whole texture. The content size becomes the rect's size.
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);
    bool initWithFile(const std::string& filename, const Rect& rect, const Rect& capInsets);

    void setContentSize(const Size& size) override;
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return m_capInsets; }
    // The picture's own size (the rect's).
    const Size& getOriginalSize() const { return m_rect.size; }
    // In texture pixels.
    const Rect& getTextureRect() const { return m_rect; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_isScale9Enabled; }
    // Gray draws the picture's luminance; Normal the picture's own program again.
    void setState(State state);
    State getState() const { return m_state; }
    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return m_blend; }
    void setGLProgramState(GLProgramState* state);
    GLProgramState* getGLProgramState() const { return m_programState; }
    Texture2D* getTexture() const { return m_texture; }

    void updateColor() override;
    void draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged) override;

protected:
    Scale9Sprite() = default;
    ~Scale9Sprite() override;

private:
    void updateGeometry();

    Texture2D* m_texture = nullptr;
    GLProgramState* m_programState = nullptr;
    Rect m_rect;
    Rect m_capInsets;
    bool m_isScale9Enabled = true;
    State m_state = State::Normal;
    BlendFunc m_blend;
    bool m_isBlendSet = false;
    // A 4 x 4 grid of corners, row by row from the bottom; the nine parts' indices (one quad when off).
    TexturedVertex m_vertices[16];
    uint16_t m_indices[54] = {};
    size_t m_indexCount = 0;
};

} // namespace engine

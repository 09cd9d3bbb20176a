#pragma once

#include "platform/base/Color.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Node.h"

#include <string>

namespace engine
{

class GLProgram;
class GLProgramState;
class SpriteFrame;
class Texture2D;

// A textured quad: a rect of a texture (or a sprite frame), tinted by the displayed colour and opacity.
// Content size = the rect's size (a frame's original size). With a premultiplied texture the quad colour is
// rgb * opacity and the default blend (ONE, ONE_MINUS_SRC_ALPHA); a straight one draws with (SRC_ALPHA,
// ONE_MINUS_SRC_ALPHA) unless a blend was set. Retains its texture, frame and program state.
class Sprite : public Node
{
public:
    // All autoreleased; null (and a log line) when the file, texture or frame is missing.
    static Sprite* create();
    // premultiply applies to this load only (a cached file keeps its texture).
    static Sprite* create(const std::string& filename, bool premultiply = true);
    static Sprite* create(const std::string& filename, const Rect& rect, bool premultiply = true);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    // An empty sprite: no texture, size 0, draws nothing.
    bool init() override;
    virtual bool initWithFile(const std::string& filename, bool premultiply = true);
    virtual bool initWithFile(const std::string& filename, const Rect& rect, bool premultiply = true);
    // The one- and two-argument forms end in the three-argument one; a null texture makes an empty sprite.
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    // --- Texture and rect. Setting a texture keeps the rect unless the sprite had none (then the whole
    // texture); a missing file leaves the sprite unchanged (logged).
    virtual void setTexture(const std::string& filename);
    // Shows the whole picture of the file, whatever part of the old one was shown (a layout's texture
    // keyframe). Kinds that draw their picture another way override it.
    virtual void setWholeTexture(const std::string& filename);
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture; }
    // Rect in texture pixels; sets the content size to the rect's size.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_isRectRotated; }
    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    // Autoreleased frame describing what is shown now.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // Mirrors the picture inside the content box (the node's transform is unchanged).
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return m_isFlippedX; }
    bool isFlippedY() const { return m_isFlippedY; }

    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return m_blend; }

    // Setting a program gives the sprite that program's shared state (so such sprites still batch); set a
    // state of its own (GLProgramState::create) to keep uniform values per sprite. Default: the sprite
    // program's shared state. The state is retained. In the null-GL mode both are null.
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const;
    void setGLProgramState(GLProgramState* state);
    GLProgramState* getGLProgramState() const { return m_programState; }

    void setOpacityModifyRGB(bool modify) override;
    void updateColor() override;
    void draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged) override;

    // The vertex colour of a displayed colour and opacity; with modifyRGB (premultiplied pictures) rgb * opacity.
    static Color4B vertexColor(const Color3B& color, uint8_t opacity, bool isOpacityModifyRGB);

    // The quad as it is submitted (node space), for kinds that draw it their own way.
    const TexturedVertex* getQuad() const { return m_quad; }

protected:
    Sprite();
    ~Sprite() override;

    // Recomputes the quad's positions and texture coordinates from rect, offset, rotation and flips.
    void updateQuad();
    DrawState makeDrawState() const;

    Texture2D* m_texture = nullptr;
    GLProgramState* m_programState = nullptr;
    Rect m_rect;
    bool m_isRectRotated = false;
    Vec2 m_frameOffset;
    Size m_untrimmedSize;
    bool m_isFlippedX = false;
    bool m_isFlippedY = false;
    BlendFunc m_blend;
    bool m_isBlendSet = false;
    TexturedVertex m_quad[4];
};

} // namespace engine

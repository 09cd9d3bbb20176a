/*
 * Draws one textured rectangle from a quad that is kept ready between frames. The creation
 * functions lead to initWithTexture with a rect and a rotation flag; later setters store a new
 * rect, offset, flip or colour rule and rebuild what depends on it, through updateQuad for
 * positions and texture coordinates and updateColor for vertex colours. draw only hands over the
 * finished quad, so new code that changes one of those fields must call the matching rebuild. The
 * sprite holds its own reference on the texture, whose premultiplied flag decides the default
 * blend and how opacity enters the colour.
 */
#include "platform/nodes/Sprite.h"

#include "platform/log/Log.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramCache.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"


namespace engine
{

namespace
{

// Takes over a newly made sprite and runs the given init on it. A failed init releases the only
// reference, which destroys the sprite, and the caller gets null; otherwise the sprite is
// autoreleased, so a caller that wants to keep it must retain it.
template <class Init>
Sprite* makeSprite(Sprite* sprite, const Init& init)
{
    if (!init(sprite))
    {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

} // namespace

Sprite::Sprite() = default;

Sprite::~Sprite()
{
    // Gives back the reference taken in setTexture; a sprite without a texture has none.
    if (m_texture)
        m_texture->release();
    if (m_programState)
        m_programState->release();
}

Sprite* Sprite::create()
{
    Sprite* sprite = new Sprite();
    return makeSprite(sprite, [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename, bool premultiply)
{
    return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename, premultiply); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect, bool premultiply)
{
    return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename, rect, premultiply); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    // Null has to be refused here, because initWithTexture accepts it: that is how init makes a
    // sprite with no texture.
    if (!texture)
    {
        ENGINE_LOG("Sprite: no texture");
        return nullptr;
    }
    return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    if (!texture)
    {
        ENGINE_LOG("Sprite: no texture");
        return nullptr;
    }
    return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name)
{
    return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

bool Sprite::init()
{
    return initWithTexture(nullptr, Rect::ZERO, false);
}

bool Sprite::initWithFile(const std::string& filename, bool premultiply)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(filename, premultiply);
    if (!texture)
    {
        ENGINE_LOG("Sprite: can't load %s", filename.c_str());
        return false;
    }
    return initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect, bool premultiply)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(filename, premultiply);
    if (!texture)
    {
        ENGINE_LOG("Sprite: can't load %s", filename.c_str());
        return false;
    }
    return initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    // Without a texture the rect is empty, which lets a later setTexture fill it with the whole of
    // the new texture.
    const Rect rect = texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect)
{
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // A program state set earlier survives a second init; only a sprite without one gets the
    // default.
    if (!m_programState)
        setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::kPositionTextureColorNoMV));
    m_isFlippedX = false;
    m_isFlippedY = false;
    m_frameOffset = Vec2::ZERO;
    setTexture(texture);
    // The rect goes in after the texture: setTexture fills an empty stored rect with the whole
    // texture, and this call then puts the requested one in its place.
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    if (!frame)
    {
        ENGINE_LOG("Sprite: no sprite frame");
        return false;
    }
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated()))
        return false;
    // initWithTexture has set a zero offset and taken the rect's own size as the untrimmed size.
    // This second step brings in the frame's offset and original size, which a trimmed frame needs
    // to sit in the right place.
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name)
{
    // An unknown name needs no check here if the cache answers null, since initWithSpriteFrame
    // logs that and fails.
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

void Sprite::setTexture(const std::string& filename)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture)
    {
        ENGINE_LOG("Sprite: can't load %s", filename.c_str());
        return;
    }
    // Swaps the image and keeps a rect that is already set, so the same area is then cut from the
    // new texture; setWholeTexture resets the rect as well.
    setTexture(texture);
}

void Sprite::setWholeTexture(const std::string& filename)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture)
    {
        ENGINE_LOG("Sprite: can't load %s", filename.c_str());
        return;
    }
    setTexture(texture);
    setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
}

void Sprite::setTexture(Texture2D* texture)
{
    if (texture != m_texture)
    {
        // The new texture is retained before the old one is released, in case the old one holds
        // the last other reference to it.
        if (texture)
            texture->retain();
        if (m_texture)
            m_texture->release();
        m_texture = texture;
    }
    const bool isPremultiplied = m_texture && m_texture->hasPremultipliedAlpha();
    // The blend follows the texture only until setBlendFunc has been called; from then on the
    // caller's choice stays.
    if (!m_isBlendSet)
        m_blend = isPremultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // Set anew with each texture, so a value given through setOpacityModifyRGB lasts only until
    // the next setTexture.
    m_isOpacityModifyRGB = isPremultiplied;
    // An empty rect means that no area has been chosen yet. Both branches end in updateQuad,
    // because the texture coordinates depend on the size of the new texture.
    if (m_texture && m_rect.size.width == 0.0f && m_rect.size.height == 0.0f)
        setTextureRect(Rect(Vec2::ZERO, m_texture->getContentSize()));
    else
        updateQuad();
    updateColor();
}

void Sprite::setTextureRect(const Rect& rect)
{
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    m_rect = rect;
    m_isRectRotated = rotated;
    m_untrimmedSize = untrimmedSize;
    // The node takes the untrimmed size, so anchor and layout do not shift between frames that
    // were trimmed differently.
    setContentSize(untrimmedSize);
    updateQuad();
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (!frame)
    {
        ENGINE_LOG("Sprite: no sprite frame");
        return;
    }
    // The offset is stored first and setTextureRect comes last, so the final rebuild sees texture,
    // offset and rect of the same frame.
    m_frameOffset = frame->getOffset();
    if (frame->getTexture() != m_texture)
        setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    // A name that is not found leaves the present picture as it is, without a log line.
    if (frame)
        setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    // Put together from the sprite's present fields, so it reflects a later setTextureRect and
    // need not be the frame object that was set.
    return SpriteFrame::createWithTexture(m_texture, m_rect, m_isRectRotated, m_frameOffset, m_untrimmedSize);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    // Only texture and rect are compared; offset, rotation and untrimmed size play no part.
    return frame && frame->getTexture() == m_texture && frame->getRect() == m_rect;
}

void Sprite::setFlippedX(bool flipped)
{
    if (m_isFlippedX == flipped)
        return;
    m_isFlippedX = flipped;
    updateQuad();
}

void Sprite::setFlippedY(bool flipped)
{
    if (m_isFlippedY == flipped)
        return;
    m_isFlippedY = flipped;
    updateQuad();
}

void Sprite::setBlendFunc(const BlendFunc& blend)
{
    m_blend = blend;
    m_isBlendSet = true;
}

void Sprite::setGLProgram(GLProgram* program)
{
    // Null is ignored, so the sprite keeps the program state it has.
    if (!program)
        return;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgram(program));
}

GLProgram* Sprite::getGLProgram() const
{
    return m_programState ? m_programState->getGLProgram() : nullptr;
}

void Sprite::setGLProgramState(GLProgramState* state)
{
    assignRetained(m_programState, state);
}

void Sprite::setOpacityModifyRGB(bool modify)
{
    if (m_isOpacityModifyRGB == modify)
        return;
    // Only the vertex colours change here. The blend stays as it is, so the caller has to keep the
    // two in agreement.
    m_isOpacityModifyRGB = modify;
    updateColor();
}

Color4B Sprite::vertexColor(const Color3B& color, uint8_t opacity, bool isOpacityModifyRGB)
{
    if (!isOpacityModifyRGB)
        return Color4B(color, opacity);
    // The product is computed as int, so it does not overflow a byte, and the division rounds
    // down: red 200 at opacity 128 gives 25600 / 255 = 100.
    return Color4B(static_cast<uint8_t>(color.r * opacity / 255), static_cast<uint8_t>(color.g * opacity / 255),
                   static_cast<uint8_t>(color.b * opacity / 255), opacity);
}

void Sprite::updateColor()
{
    const Color4B color = vertexColor(m_displayedColor, m_displayedOpacity, m_isOpacityModifyRGB);
    for (TexturedVertex& vertex : m_quad)
        vertex.color = color;
}

// Rebuilds positions and texture coordinates from the stored fields, with corners in the order
// bottom-left, bottom-right, top-left, top-right. Flips leave the corners in that order and swap
// which part of the picture each one shows.
void Sprite::updateQuad()
{
    // Positions: the rect sits centred in the untrimmed box, moved by the frame offset.
    const float offsetX = m_isFlippedX ? -m_frameOffset.x : m_frameOffset.x;
    const float offsetY = m_isFlippedY ? -m_frameOffset.y : m_frameOffset.y;
    // A 60-wide rect in a 100-wide box with offset 5 runs from 20 + 5 = 25 to 85. Flipped, the
    // offset becomes -5 and it runs from 15 to 75, the mirror image within the box.
    const float x1 = (m_untrimmedSize.width - m_rect.size.width) * 0.5f + offsetX;
    const float y1 = (m_untrimmedSize.height - m_rect.size.height) * 0.5f + offsetY;
    const float x2 = x1 + m_rect.size.width;
    const float y2 = y1 + m_rect.size.height;
    m_quad[0].position = Vec2(x1, y1);
    m_quad[1].position = Vec2(x2, y1);
    m_quad[2].position = Vec2(x1, y2);
    m_quad[3].position = Vec2(x2, y2);

    // Avoids dividing by zero below. The positions are already up to date, and the texture
    // coordinates keep their old values.
    if (!m_texture || m_texture->getPixelsWide() == 0 || m_texture->getPixelsHigh() == 0)
        return;
    // Texture space: image row 0 (the picture's top) is t = 0. The region is rect, or for a rotated frame
    // rect turned clockwise (the picture's left column along the region's top row).
    const float w = static_cast<float>(m_texture->getPixelsWide());
    const float h = static_cast<float>(m_texture->getPixelsHigh());
    // A rotated rect still carries its upright size, so the sides are swapped to get the area it
    // takes up in the texture: 60x40 covers 40 across and 60 down.
    const float regionW = m_isRectRotated ? m_rect.size.height : m_rect.size.width;
    const float regionH = m_isRectRotated ? m_rect.size.width : m_rect.size.height;
    const float left = m_rect.origin.x / w;
    const float right = (m_rect.origin.x + regionW) / w;
    const float top = m_rect.origin.y / h;
    const float bottom = (m_rect.origin.y + regionH) / h;
    // Corner (fx, fy) of the upright picture, 0 left/bottom and 1 right/top, after the flips.
    for (int i = 0; i < 4; ++i)
    {
        // Bit 0 of i marks the right corners and bit 1 the top ones; comparing with the flip flag
        // inverts the choice. For corner 0 unflipped both are 0, which gives left and bottom, or
        // left and top in a rotated region.
        const float fx = ((i & 1) != 0) != m_isFlippedX ? 1.0f : 0.0f;
        const float fy = ((i & 2) != 0) != m_isFlippedY ? 1.0f : 0.0f;
        if (m_isRectRotated)
            m_quad[i].texCoord = Vec2(left + (right - left) * fy, top + (bottom - top) * fx);
        else
            m_quad[i].texCoord = Vec2(left + (right - left) * fx, bottom + (top - bottom) * fy);
    }
}

DrawState Sprite::makeDrawState() const
{
    DrawState state;
    state.texture = m_texture;
    state.programState = m_programState;
    state.blend = m_blend;
    return state;
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged)
{
    // A missing texture or an empty rect means there is nothing to show, so no quad is queued.
    if (!renderer || !m_texture || m_rect.size.width <= 0.0f || m_rect.size.height <= 0.0f)
        return;
    renderer->addQuad(m_globalZOrder, makeDrawState(), m_quad, transform);
}

} // namespace engine

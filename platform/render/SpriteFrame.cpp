/*
 * Builds reference-counted frames that pair a texture with a rectangle, rotation flag, offset and
 * original size. The factories and clone all end in the five-argument createWithTexture, which
 * turns away a null texture before init retains it.
 */
#include "platform/render/SpriteFrame.h"

#include "platform/log/Log.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

namespace engine
{

// Describes an untrimmed, upright picture: zero offset, and an original size equal to the rect's.
SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect)
{
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize)
{
    if (!texture)
    {
        ENGINE_LOG("SpriteFrame: no texture");
        return nullptr;
    }
    SpriteFrame* frame = new SpriteFrame();
    frame->init(texture, rect, rotated, offset, originalSize);
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture)
        return nullptr;
    return createWithTexture(texture, rect);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize)
{
    m_texture = texture;
    // Needs a non-null texture, which createWithTexture has checked. The destructor gives this
    // retain back.
    m_texture->retain();
    m_rect = rect;
    m_isRotated = rotated;
    m_offset = offset;
    m_originalSize = originalSize;
    return true;
}

SpriteFrame::~SpriteFrame()
{
    if (m_texture)
        m_texture->release();
}

// The copy shares the texture and adds its own retain to it.
SpriteFrame* SpriteFrame::clone() const
{
    return createWithTexture(m_texture, m_rect, m_isRotated, m_offset, m_originalSize);
}

} // namespace engine

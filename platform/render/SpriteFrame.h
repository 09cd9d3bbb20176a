#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <string>

namespace engine
{

class Texture2D;

// A rectangle of a texture as a sprite shows it: the rect in texture pixels (for a rotated frame the rect
// as it appears upright, stored turned 90 degrees clockwise in the texture), the offset of the trimmed
// rect's centre from the original picture's centre, and the original (untrimmed) size. Retains its texture.
class SpriteFrame : public Ref
{
public:
    // Autoreleased; null when texture is null.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);
    // The texture comes from the texture cache; null when it can't be loaded.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);

    Texture2D* getTexture() const { return m_texture; }
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_isRotated; }
    const Vec2& getOffset() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }
    // Autoreleased copy.
    SpriteFrame* clone() const;

protected:
    SpriteFrame() = default;
    ~SpriteFrame() override;

private:
    bool init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);

    Texture2D* m_texture = nullptr;
    Rect m_rect;
    bool m_isRotated = false;
    Vec2 m_offset;
    Size m_originalSize;
};

} // namespace engine

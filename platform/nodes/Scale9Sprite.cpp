/*
 * Builds a stretchable picture as a 4 x 4 vertex grid with an index list and hands both to the
 * renderer as triangles. The factories all lead to initWithTexture, which settles texture, source
 * rect, blend and program before computing geometry and colour. Changes of size, insets or scale-9
 * mode recompute the whole grid at once, so drawing only submits stored arrays. Colour is
 * refreshed separately, because the geometry step writes positions and texture coordinates but
 * leaves vertex colours alone.
 */
#include "platform/nodes/Scale9Sprite.h"

#include "platform/log/Log.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramCache.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <algorithm>

namespace engine
{

namespace
{

// Common end of the factories: a sprite that failed to initialise loses its only reference, a
// ready one goes to the autorelease pool.
Scale9Sprite* finish(Scale9Sprite* sprite, bool isReady)
{
    if (!isReady)
    {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

} // namespace

Scale9Sprite* Scale9Sprite::create()
{
    Scale9Sprite* sprite = new Scale9Sprite();
    return finish(sprite, sprite->init());
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename)
{
    // Two zero rects select the whole texture and the middle-third centre.
    return create(filename, Rect::ZERO, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& rect, const Rect& capInsets)
{
    Scale9Sprite* sprite = new Scale9Sprite();
    return finish(sprite, sprite->initWithFile(filename, rect, capInsets));
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& filename)
{
    return create(filename, Rect::ZERO, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    if (!frame)
    {
        ENGINE_LOG("Scale9Sprite: no sprite frame");
        return nullptr;
    }
    // Only logged: the sprite is still built from the frame's rect.
    if (frame->isRotated())
        ENGINE_LOG("Scale9Sprite: rotated frames are drawn unrotated");
    Scale9Sprite* sprite = new Scale9Sprite();
    return finish(sprite, sprite->initWithTexture(frame->getTexture(), frame->getRect(), capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets)
{
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name), capInsets);
}

Scale9Sprite::~Scale9Sprite()
{
    if (m_texture)
        m_texture->release();
    if (m_programState)
        m_programState->release();
}

bool Scale9Sprite::init()
{
    // Without a texture the sprite has zero size and draws nothing, but it still gets its program
    // state, and initWithTexture can be called on it later.
    return initWithTexture(nullptr, Rect::ZERO, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& filename, const Rect& rect, const Rect& capInsets)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture)
    {
        ENGINE_LOG("Scale9Sprite: can't load %s", filename.c_str());
        return false;
    }
    return initWithTexture(texture, rect, capInsets);
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets)
{
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Retain comes before release, so initialising again with the texture already held can't
    // destroy it in between.
    if (texture)
        texture->retain();
    if (m_texture)
        m_texture->release();
    m_texture = texture;
    m_rect = rect;
    // Both sides must be zero or less to mean the whole texture; a rect with just one empty side
    // is kept as given.
    if (texture && rect.size.width <= 0.0f && rect.size.height <= 0.0f)
        m_rect = Rect(Vec2::ZERO, texture->getContentSize());
    const bool isPremultiplied = texture && texture->hasPremultipliedAlpha();
    // A blend chosen through setBlendFunc survives a new texture; otherwise it follows the
    // texture's alpha format.
    if (!m_isBlendSet)
        m_blend = isPremultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    m_isOpacityModifyRGB = isPremultiplied;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgram(
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kPositionTextureColorNoMV)));
    m_capInsets = capInsets;
    // The base version is called because the override would compute the geometry here and again on
    // the next line.
    Node::setContentSize(m_rect.size);
    updateGeometry();
    updateColor();
    return true;
}

void Scale9Sprite::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    updateGeometry();
}

void Scale9Sprite::setCapInsets(const Rect& capInsets)
{
    m_capInsets = capInsets;
    updateGeometry();
}

void Scale9Sprite::setScale9Enabled(bool enabled)
{
    m_isScale9Enabled = enabled;
    updateGeometry();
}

// Replaces whatever program state is set, including one given through setGLProgramState.
void Scale9Sprite::setState(State state)
{
    m_state = state;
    const char* name = state == State::Gray ? GLProgram::kPositionTextureGray : GLProgram::kPositionTextureColorNoMV;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgram(GLProgramCache::getInstance()->getGLProgram(name)));
}

void Scale9Sprite::setBlendFunc(const BlendFunc& blend)
{
    m_blend = blend;
    m_isBlendSet = true;
}

void Scale9Sprite::setGLProgramState(GLProgramState* state)
{
    assignRetained(m_programState, state);
}

void Scale9Sprite::updateColor()
{
    // With premultiplied pictures opacity must scale rgb too, which the last argument selects;
    // initWithTexture therefore sets that flag before calling this.
    const Color4B color = Sprite::vertexColor(m_displayedColor, m_displayedOpacity, m_isOpacityModifyRGB);
    for (TexturedVertex& vertex : m_vertices)
        vertex.color = color;
}

// For a 30 x 30 picture with zero insets at size 100 x 60, all four borders are 10, the columns
// land at 0, 10, 90, 100 and the rows at 0, 10, 50, 60.
void Scale9Sprite::updateGeometry()
{
    const float pictureW = m_rect.size.width;
    const float pictureH = m_rect.size.height;
    const float w = m_contentSize.width;
    const float h = m_contentSize.height;
    Rect centre = m_capInsets;
    // One empty side is enough to fall back to thirds on both axes.
    if (centre.size.width <= 0.0f || centre.size.height <= 0.0f)
        centre = Rect(pictureW / 3.0f, pictureH / 3.0f, pictureW / 3.0f, pictureH / 3.0f);
    // Insets reaching past the picture give a border of 0 rather than a negative one: a centre
    // ending at 40 in a picture 30 wide leaves right at 0.
    const float left = std::max(0.0f, centre.getMinX());
    const float top = std::max(0.0f, centre.getMinY());
    const float right = std::max(0.0f, pictureW - centre.getMaxX());
    const float bottom = std::max(0.0f, pictureH - centre.getMaxY());

    // Picture columns and rows (from the top) at the grid lines, and where they land (rows from the bottom).
    const float srcX[4] = {0.0f, left, pictureW - right, pictureW};
    // Entry i of this array and of dstY describe the same grid line, so the source runs downwards
    // from pictureH while the target climbs from 0.
    const float srcRowFromTop[4] = {pictureH, pictureH - bottom, top, 0.0f};
    float dstX[4] = {0.0f, left, w - right, w};
    float dstY[4] = {0.0f, bottom, h - top, h};
    // Too narrow for both borders: they shrink in proportion and the middle column gets no width.
    // With left 12, right 4 and w 8, k is 0.5, both inner lines fall at 6 and the right border
    // keeps 2.
    if (left + right > w && left + right > 0.0f)
    {
        const float k = w / (left + right);
        dstX[1] = left * k;
        dstX[2] = dstX[1];
    }
    if (top + bottom > h && top + bottom > 0.0f)
    {
        const float k = h / (top + bottom);
        dstY[1] = bottom * k;
        dstY[2] = dstY[1];
    }
    // At least 1, so the divisions below hold for an empty or absent texture.
    const float texW = m_texture ? static_cast<float>(std::max(1, m_texture->getPixelsWide())) : 1.0f;
    const float texH = m_texture ? static_cast<float>(std::max(1, m_texture->getPixelsHigh())) : 1.0f;
    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
        {
            TexturedVertex& v = m_vertices[row * 4 + col];
            if (m_isScale9Enabled)
            {
                v.position = Vec2(dstX[col], dstY[row]);
                v.texCoord = Vec2((m_rect.origin.x + srcX[col]) / texW, (m_rect.origin.y + srcRowFromTop[row]) / texH);
            }
            else
            {
                // Off: the outer grid lines only, the whole picture over the whole size.
                const float fx = col < 2 ? 0.0f : 1.0f;
                const float fy = row < 2 ? 0.0f : 1.0f;
                v.position = Vec2(fx * w, fy * h);
                v.texCoord = Vec2((m_rect.origin.x + fx * pictureW) / texW,
                                  (m_rect.origin.y + (1.0f - fy) * pictureH) / texH);
            }
        }
    }
    m_indexCount = 0;
    // Nine quads of six indices fill m_indices exactly; the single quad uses the first six.
    const int parts = m_isScale9Enabled ? 3 : 1;
    for (int row = 0; row < parts; ++row)
    {
        for (int col = 0; col < parts; ++col)
        {
            const int r = m_isScale9Enabled ? row : 0;
            const int c = m_isScale9Enabled ? col : 0;
            // Part (1, 2) gives bl 6, br 7, tl 10, tr 11. When off, the steps of 3 and 12 pick the
            // outer corners 0, 3, 12 and 15.
            const uint16_t bl = static_cast<uint16_t>(r * 4 + c);
            const uint16_t br = static_cast<uint16_t>(bl + (m_isScale9Enabled ? 1 : 3));
            const uint16_t tl = static_cast<uint16_t>(bl + (m_isScale9Enabled ? 4 : 12));
            const uint16_t tr = static_cast<uint16_t>(tl + (m_isScale9Enabled ? 1 : 3));
            const uint16_t quad[6] = {bl, br, tl, tl, br, tr};
            std::copy(quad, quad + 6, m_indices + m_indexCount);
            m_indexCount += 6;
        }
    }
}

void Scale9Sprite::draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged)
{
    if (!renderer || !m_texture || m_indexCount == 0)
        return;
    DrawState state;
    state.texture = m_texture;
    state.programState = m_programState;
    state.blend = m_blend;
    // All 16 vertices are passed in either mode; the index count decides which are used.
    renderer->addTriangles(m_globalZOrder, state, m_vertices, 16, m_indices, m_indexCount, transform);
}

} // namespace engine

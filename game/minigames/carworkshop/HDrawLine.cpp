/*
 * Paints segments into a window-sized render texture by visiting pooled sprites at successive
 * points. create stores the brush before initDrawLine runs, because that set-up makes the brush
 * the first entry of the pool. drawLine gets the places from stampPoints, takes a sprite for each
 * from stampAt, which adds copies when the pool is too short, and visits them between begin and
 * end. The picture keeps what was painted until renderTextureClear, so a caller that moves a line
 * clears first.
 */
#include "game/minigames/carworkshop/HDrawLine.h"

#include "platform/log/Log.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Director.h"

#include <cmath>

namespace
{

constexpr int kPictureZ = 99999;
constexpr int kDottedSpacing = 3;
constexpr unsigned int kGlOne = 1;
constexpr unsigned int kGlOneMinusSrcAlpha = 0x0303;

engine::BlendFunc premultipliedBlend()
{
    engine::BlendFunc blend;
    blend.src = kGlOne;
    blend.dst = kGlOneMinusSrcAlpha;
    return blend;
}

} // namespace

HDrawLine::~HDrawLine()
{
    // Balances the retain made for the brush in initDrawLine and for the copies in stampAt.
    for (engine::Sprite* stamp : m_pool)
        stamp->release();
}

HDrawLine* HDrawLine::create(VKLayerJson* container, engine::Sprite* brush)
{
    auto* line = new HDrawLine();
    line->setVisitSprite(brush);
    line->setContainer(container);
    line->initDrawLine();
    line->autorelease();
    return line;
}

bool HDrawLine::initDrawLine()
{
    if (!engine::Node::init())
        return false;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    m_renderTexture = engine::RenderTexture::create(static_cast<int>(window.width), static_cast<int>(window.height));
    if (m_brush)
    {
        m_brush->setBlendFunc(premultipliedBlend());
        m_brush->setColor(engine::Color3B(255, 255, 255));
        // The brush has no parent in the tree, so the pool's reference keeps it alive for later
        // copies.
        m_brush->retain();
        m_pool.push_back(m_brush);
    }
    if (m_renderTexture)
    {
        if (engine::Sprite* picture = m_renderTexture->getSprite())
        {
            if (picture->getTexture())
                picture->getTexture()->setAntiAliasTexParameters();
            picture->setBlendFunc(premultipliedBlend());
        }
        m_renderTexture->setPosition(window.width / 2, window.height / 2);
        addChild(m_renderTexture, kPictureZ);
    }
    else
    {
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", "HDrawLine::initDrawLine",
                           "no render texture, lines are not drawn");
    }
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return true;
}

std::vector<engine::Vec2> HDrawLine::stampPoints(const engine::Vec2& from, const engine::Vec2& to, bool interceptive)
{
    std::vector<engine::Vec2> points;
    const engine::Vec2 delta = to - from;
    // Truncated to whole stamps: from (0, 0) to (3, 4) the length is 5, so a solid line gets 5
    // stamps, each (0.6, 0.8) further, and a dotted one 5 / 3 = 1 stamp, on the end point. A
    // segment shorter than 1 gives count 0, and the division in the loop is not reached.
    const int length = static_cast<int>(std::sqrt(delta.x * delta.x + delta.y * delta.y));
    const int count = interceptive ? length / kDottedSpacing : length;
    engine::Vec2 point = from;
    for (int k = 0; k < count; ++k)
    {
        point = point + engine::Vec2(delta.x / count, delta.y / count);
        points.push_back(point);
    }
    return points;
}

engine::Sprite* HDrawLine::stampAt(size_t index)
{
    if (index < m_pool.size())
        return m_pool[index];
    if (!m_brush)
        return nullptr;
    engine::Sprite* stamp = engine::Sprite::createWithTexture(m_brush->getTexture());
    if (!stamp)
        return nullptr;
    // A copy takes the brush's look as it is now; later changes to the brush do not reach copies
    // already in the pool.
    stamp->setColor(m_brush->getColor());
    stamp->setRotation(m_brush->getRotation());
    stamp->setBlendFunc(m_brush->getBlendFunc());
    stamp->setScale(m_brush->getScaleX(), m_brush->getScaleY());
    stamp->setOpacity(m_brush->getOpacity());
    if (stamp->getTexture())
        stamp->getTexture()->setAntiAliasTexParameters();
    stamp->retain();
    m_pool.push_back(stamp);
    return stamp;
}

void HDrawLine::drawLine(const engine::Vec2& from, const engine::Vec2& to)
{
    if (!m_renderTexture || m_paused)
        return;
    const std::vector<engine::Vec2> points = stampPoints(from, to, m_interceptive);
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    m_renderTexture->begin();
    for (size_t k = 0; k < points.size(); ++k)
    {
        // Index k of any segment reuses the same sprite, so the pool grows to the longest segment
        // drawn so far.
        engine::Sprite* stamp = stampAt(k);
        if (!stamp)
            break;
        stamp->setPosition(points[k]);
        stamp->visit(renderer, engine::AffineTransform::IDENTITY, true);
    }
    m_renderTexture->end();
    // Renders before returning, because the next drawLine moves these same sprites.
    renderer->render();
}

void HDrawLine::renderTextureClear()
{
    if (!m_renderTexture || m_paused)
        return;
    m_renderTexture->clear(0.0f, 0.0f, 0.0f, 0.0f);
}

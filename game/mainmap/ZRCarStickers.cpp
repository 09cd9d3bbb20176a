/*
 * Bakes a car body and its stickers into one render texture. setUp creates the texture, rebuilds
 * the saved stickers and draws once; afterwards add and remove only change the retained list, and
 * the picture follows at the next draw. List order is drawing order. The texture belongs to the
 * car's body layer, while the body copy and the sticker sprites are retained here and given back
 * in the destructor.
 */
#include "game/mainmap/ZRCarStickers.h"

#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "game/mainmap/ZRCar.h"
#include "game/mainmap/ZRCarStruct.h"
#include "platform/log/Log.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Director.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{

const char* const kLogTag = "ZRCarStickers";
// The sticker's colour scaled by what is already drawn there, so it keeps only the body's opaque pixels.
constexpr unsigned int kGlDstAlpha = 0x0304;
constexpr unsigned int kGlOneMinusSrcAlpha = 0x0303;

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", function, text.c_str());
}

} // namespace

ZRCarStickers::~ZRCarStickers()
{
    // The reference dropped here may not be the last one, so the record is detached from the
    // sprite first.
    for (engine::Sprite* sticker : m_stickers)
    {
        sticker->setUserObject(nullptr);
        sticker->release();
    }
    if (m_bodyCopy)
        m_bodyCopy->release();
}

void ZRCarStickers::setUp(ZRCar* car, const std::vector<ZRCarData::PaterRecord>& stored)
{
    m_car = car;
    VKSprite* body = car ? car->getCar() : nullptr;
    if (body && car->getCarBodyLayer())
    {
        const engine::Size size = body->getContentSize();
        m_texture = engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
        if (m_texture)
        {
            m_texture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            car->getCarBodyLayer()->addChild(m_texture, ZRCar::kBodyZ + 1);
            m_texture->setPosition(0.0f, size.height / 2);
        }
        else
        {
            logLine(__func__, "no render texture, the stickers stay undrawn");
        }
    }
    for (const ZRCarData::PaterRecord& record : stored)
    {
        char file[64];
        std::snprintf(file, sizeof(file), kPasterFormat, record.pasterId);
        engine::Sprite* sticker = engine::Sprite::create(file);
        if (!sticker)
        {
            logLine(__func__, std::string("cannot load ") + file);
            continue;
        }
        sticker->setRotationSkewX(record.skewX);
        sticker->setRotationSkewY(record.skewY);
        sticker->setPosition(record.position);
        sticker->setScaleX(record.scaleX);
        sticker->setScaleY(record.scaleY);
        sticker->setUserObject(ZRCarStruct::carDecoInfo::create(record.pasterId, record.serial));
        add(sticker);
    }
    draw(false);
}

void ZRCarStickers::add(engine::Sprite* sticker)
{
    if (!sticker)
        return;
    sticker->retain();
    m_stickers.push_back(sticker);
}

bool ZRCarStickers::remove(int pasterId, int serial)
{
    const auto found = std::find_if(m_stickers.begin(), m_stickers.end(), [pasterId, serial](engine::Sprite* s) {
        const auto* info = dynamic_cast<const ZRCarStruct::carDecoInfo*>(s->getUserObject());
        return info && info->pasterId == pasterId && info->serial == serial;
    });
    if (found == m_stickers.end())
        return false;
    // Taken out of the iterator first, since erase invalidates it.
    engine::Sprite* sticker = *found;
    m_stickers.erase(found);
    sticker->setUserObject(nullptr);
    sticker->release();
    return true;
}

void ZRCarStickers::draw(bool refreshBody)
{
    VKSprite* body = m_car ? m_car->getCar() : nullptr;
    if (!m_texture || !body)
        return;
    // The first draw makes the copy from the body's current texture, so refreshBody matters only
    // from the second draw on. The empty sprite is used when none can be made from the texture,
    // which keeps the steps below free of a null check.
    if (!m_bodyCopy)
    {
        m_bodyCopy = engine::Sprite::createWithTexture(body->getTexture());
        if (!m_bodyCopy)
            m_bodyCopy = engine::Sprite::create();
        m_bodyCopy->retain();
    }
    else if (refreshBody)
    {
        m_bodyCopy->setTexture(body->getTexture());
    }
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    m_texture->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
    // The body goes in first and centred: the stickers' blending reads the alpha it leaves behind.
    m_bodyCopy->setPosition(m_texture->getPixelsWide() / 2.0f, m_texture->getPixelsHigh() / 2.0f);
    m_bodyCopy->visit(renderer, engine::AffineTransform::IDENTITY, true);
    // The result is the sticker times the alpha already there, plus what is there times one minus
    // the sticker's alpha. An opaque sticker over body alpha 0.5 gives 1 x 0.5 + 0.5 x 0 = 0.5,
    // and over alpha 0 it adds nothing, so the body's outline is kept.
    engine::BlendFunc overBody;
    overBody.src = kGlDstAlpha;
    overBody.dst = kGlOneMinusSrcAlpha;
    for (engine::Sprite* sticker : m_stickers)
    {
        sticker->setBlendFunc(overBody);
        sticker->visit(renderer, engine::AffineTransform::IDENTITY, true);
    }
    m_texture->end();
    renderer->render();
}

/*
 * Composes a kite picture off screen from two sprites that are not children of the node, so they
 * are retained here and released in the destructor. setShape and setMaterial each load a picture,
 * keep the number and redraw the whole texture through refreshMaterial, so they may come in either
 * order. Both sprites are hidden between redraws. The remaining functions turn the wing and tail
 * lists into comma text and back for the key-value store and touch no pictures.
 */
#include "game/minigames/kite/KiteMaterial.h"

#include "framework/services/VKUtils.h"
#include "platform/base/Color.h"
#include "platform/base/Ref.h"
#include "platform/log/Log.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Director.h"
#include "platform/store/KeyValueStore.h"

#include <climits>
#include <cstdio>

namespace
{

constexpr unsigned int kGlZero = 0;
constexpr unsigned int kGlSrcAlpha = 0x0302;

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

std::string numbered(const char* format, int number)
{
    char text[128];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// Leading decimal digits, saturating instead of overflowing.
int readLeadingDigits(const std::string& piece)
{
    // Wider than int, so a step past INT_MAX is still a correct number when it is tested.
    // "99999999999" stops at its tenth digit and gives INT_MAX.
    long long value = 0;
    for (char c : piece)
    {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

// Half the size as position puts a centre-anchored picture's lower left corner on the texture's
// origin. The caller owns the reference taken by retain.
engine::Sprite* createCentred(const std::string& file)
{
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite)
    {
        logLine("KiteMaterial", "cannot load " + file);
        return nullptr;
    }
    const engine::Size size = sprite->getContentSize();
    sprite->setPosition(size.width / 2, size.height / 2);
    sprite->retain();
    return sprite;
}

} // namespace

KiteMaterial* KiteMaterial::create()
{
    auto* kite = new KiteMaterial();
    return engine::autoreleaseIfInitialised(kite, kite->init());
}

KiteMaterial::~KiteMaterial()
{
    if (m_base)
        m_base->release();
    if (m_materialSprite)
        m_materialSprite->release();
}

void KiteMaterial::setShape(int shape)
{
    // The loaded picture marks the shape as set. If loading failed, m_base is still null and a
    // later call tries again.
    if (m_base)
        return;
    m_shape = shape;
    m_base = createCentred(numbered("game/p001_makekite/main/main%02dA.png", shape));
    if (!m_base)
        return;
    const engine::Size size = m_base->getContentSize();
    m_texture = engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (m_texture)
    {
        // The texture's sprite holds premultiplied pixels.
        m_texture->getSprite()->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
        addChild(m_texture);
    }
    else
    {
        logLine(__func__, "no render texture");
    }
    // A material chosen before the shape could not be drawn then; this call brings it in.
    refreshMaterial();
}

void KiteMaterial::setMaterial(int material)
{
    const std::string file = numbered("game/p001_makekite/figure/image/figure%02d.png", material);
    // From the second material on, the same sprite just changes its texture, so its position and
    // reference stay as they are.
    if (m_materialSprite)
        m_materialSprite->setTexture(file);
    else
        m_materialSprite = createCentred(file);
    m_material = material;
    refreshMaterial();
}

// Order matters with a material: it is drawn first, then the shape multiplies what is there by its
// own alpha. Where the shape's alpha is 0 the material vanishes, at 0.5 half of it stays, at 1 it
// is unchanged. The shape's own colours add nothing.
void KiteMaterial::refreshMaterial()
{
    if (!m_base || !m_texture)
        return;
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    m_texture->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
    if (m_materialSprite)
    {
        // The shape keeps what is drawn under it only where it is opaque, scaled by its alpha.
        engine::BlendFunc cutOut;
        cutOut.src = kGlZero;
        cutOut.dst = kGlSrcAlpha;
        m_base->setBlendFunc(cutOut);
        // Both were hidden after the last redraw, and an invisible node draws nothing when
        // visited.
        m_materialSprite->setVisible(true);
        m_base->setVisible(true);
        m_materialSprite->visit(renderer, engine::AffineTransform::IDENTITY, true);
        m_base->visit(renderer, engine::AffineTransform::IDENTITY, true);
    }
    else
    {
        m_base->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
        m_base->setVisible(true);
        m_base->visit(renderer, engine::AffineTransform::IDENTITY, true);
    }
    m_texture->end();
    // Visiting just queues the draw commands. Rendering here fills the texture within this call,
    // before the sprites are hidden again.
    renderer->render();
    m_base->setVisible(false);
    if (m_materialSprite)
        m_materialSprite->setVisible(false);
}

// The list {2, 0, 5} becomes "2,0,5,". An empty slot is written as 0, so the other entries keep
// their slot positions.
std::string KiteMaterial::listToText(const std::vector<int>& kinds)
{
    std::string text;
    for (int kind : kinds)
        text += std::to_string(kind) + ",";
    return text;
}

void KiteMaterial::appendTextToList(const std::string& text, std::vector<int>& kinds)
{
    std::vector<std::string> pieces;
    VKUtils::split(text, ",", pieces);
    for (const std::string& piece : pieces)
    {
        // "3,,7x," appends 3 and 7: the empty pieces are skipped and reading stops at the x.
        if (!piece.empty())
            kinds.push_back(readLeadingDigits(piece));
    }
}

void KiteMaterial::saveKite() const
{
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setIntegerForKey("P001_kiteNo", m_shape);
    store.setIntegerForKey("P001_materialNo", m_material);
    store.setStringForKey("P001_wingNo", listToText(m_wings));
    store.setStringForKey("P001_tailNo", listToText(m_tails));
}

// The lists are not emptied first, so stored entries land behind any already present. An absent
// material reads 0, which differs from kNoMaterial.
void KiteMaterial::loadKite()
{
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    m_shape = store.getIntegerForKey("P001_kiteNo", 0);
    m_material = store.getIntegerForKey("P001_materialNo", 0);
    appendTextToList(store.getStringForKey("P001_wingNo", ""), m_wings);
    appendTextToList(store.getStringForKey("P001_tailNo", ""), m_tails);
}

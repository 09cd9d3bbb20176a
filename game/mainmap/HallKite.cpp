/*
 * Rebuilds a kite from stored numbers on top of a layout file and animates its tails. create()
 * runs init(), which loads the layout, then the settings, then lets initKite() fill the sub-layer
 * picked by the kite number: a body painted into a texture, then skeleton tails and flat wings
 * hung on named holder nodes. The layout and the tails are kept as weak handles, so later calls
 * check that they still exist. playIdleAni() and playMoveAni() differ only in the animation name
 * they hand to playTails().
 */
#include "game/mainmap/HallKite.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "platform/base/Ref.h"
#include "platform/log/Log.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Director.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/store/KeyValueStore.h"
#include "platform/value/Value.h"

#include <cstdio>

namespace
{

const char* const kLayoutFile = "game/json/p001_kite_side.json";
constexpr unsigned int kGlZero = 0;
constexpr unsigned int kGlSrcAlpha = 0x0302;

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

// The format must take exactly one int. Text beyond 127 characters is cut off; "kite%02d" with 3
// gives "kite03".
std::string numbered(const char* format, int number)
{
    char text[128];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// The stored lists end every entry with ","; the piece after the last one is dropped unless the text is
// empty, so "" reads as one empty place and "2,0,3," as three.
void appendKinds(const std::string& text, std::vector<int>& kinds)
{
    std::vector<std::string> pieces;
    VKUtils::split(text, ",", pieces);
    if (!text.empty() && !pieces.empty() && pieces.back().empty())
        pieces.pop_back();
    // Adds to what the list already holds, so "2,0,3," read twice would give six places.
    for (const std::string& piece : pieces)
        kinds.push_back(engine::Value(piece).asInt());
}

} // namespace

HallKite* HallKite::create()
{
    auto* kite = new HallKite();
    return engine::autoreleaseIfInitialised(kite, kite->init());
}

bool HallKite::init()
{
    if (!VKLayer::init())
        return false;
    VKLayerJson* layout = VKLayerJson::create(kLayoutFile);
    if (!layout)
    {
        logLine(__func__, std::string("cannot load ") + kLayoutFile);
        return false;
    }
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addChild(layout, 0);
    m_kiteLayout = layout;
    loadKite();
    if (m_kiteNo == 0)
        return false;
    return initKite();
}

void HallKite::loadKite()
{
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    m_kiteNo = store.getIntegerForKey("P001_kiteNo", 0);
    m_materialNo = store.getIntegerForKey("P001_materialNo", 0);
    appendKinds(store.getStringForKey("P001_wingNo"), m_wingList);
    appendKinds(store.getStringForKey("P001_tailNo"), m_tailList);
}

engine::Node* HallKite::getShapeLayer() const
{
    VKLayerJson* layout = m_kiteLayout.get();
    return layout ? layout->getSubNode(numbered("kite%02d", m_kiteNo)) : nullptr;
}

engine::Node* HallKite::getLineNode() const
{
    engine::Node* shapeLayer = getShapeLayer();
    return shapeLayer ? shapeLayer->getChildByName("linkNode") : nullptr;
}

bool HallKite::initKite()
{
    engine::Node* shapeLayer = getShapeLayer();
    if (!shapeLayer)
    {
        logLine(__func__, numbered("no shape kite%02d", m_kiteNo));
        return false;
    }
    if (!shapeLayer->getChildByName("linkNode"))
    {
        logLine(__func__, numbered("kite%02d has no linkNode", m_kiteNo));
        return false;
    }
    const std::string shapeFile = numbered("game/p001_kite_side/main/Smain%02dA.png", m_kiteNo);
    VKSprite* shape = VKSprite::create(shapeFile.c_str());
    if (!shape)
    {
        logLine(__func__, "cannot load " + shapeFile);
        return false;
    }
    // Shown only now that the link node and the shape picture are known to exist; a failure above
    // leaves the sub-layer as the layout made it.
    shapeLayer->setVisible(true);
    paintBody(shapeLayer, shape);

    // The index picks the holder and the value picks the skeleton: with 2,0,3 the skeleton kite2
    // goes to Stail01, Stail02 stays empty and kite3 goes to Stail03. A failed place is logged and
    // skipped, so the others are still filled.
    for (size_t i = 0; i < m_tailList.size(); ++i)
    {
        const int kind = m_tailList[i];
        if (kind == 0)
            continue;
        engine::Node* holder = shapeLayer->getChildByName(numbered("Stail%02d", static_cast<int>(i + 1)));
        const std::string file = numbered("game/skeleton/p001/makekite/kite%d", kind);
        VKSkeletonAnimation* tail = holder ? VKSkeletonAnimation::createWithFile(file.c_str(), 1.0f) : nullptr;
        if (!tail)
        {
            logLine(__func__, numbered("tail place %d left empty", static_cast<int>(i + 1)));
            continue;
        }
        tail->playAnimation("aniIdle", true);
        holder->addChild(tail);
        // Only watched here; the holder node keeps the tail alive.
        m_tailSkeletons.emplace_back(tail);
    }

    // Holder and picture share the name pattern but not the number: kind 5 at place 2 puts
    // Swing05.png under the node Swing02.
    for (size_t j = 0; j < m_wingList.size(); ++j)
    {
        const int kind = m_wingList[j];
        if (kind == 0)
            continue;
        engine::Node* holder = shapeLayer->getChildByName(numbered("Swing%02d", static_cast<int>(j + 1)));
        const std::string file = numbered("game/p001_kite_side/wing/Swing%02d.png", kind);
        VKSprite* wing = holder ? VKSprite::create(file.c_str()) : nullptr;
        if (!wing)
        {
            logLine(__func__, numbered("wing place %d left empty", static_cast<int>(j + 1)));
            continue;
        }
        holder->addChild(wing);
    }
    return true;
}

void HallKite::paintBody(engine::Node* shapeLayer, VKSprite* shape)
{
    const engine::Size size = shape->getContentSize();
    engine::RenderTexture* body =
        engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!body)
    {
        logLine(__func__, "no render texture");
        return;
    }
    const std::string materialFile = numbered("game/p001_kite_side/figure/Sfigure%02d.png", m_materialNo);
    VKSprite* material = VKSprite::create(materialFile.c_str());
    body->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
    if (material)
    {
        // The shape multiplies what is drawn by its own alpha: the material stays inside the shape only.
        material->setPosition(size.width / 2, size.height / 2);
        shape->setPosition(size.width / 2, size.height / 2);
        // With these factors the shape's own colour counts for nothing: where its alpha is 0.5 the
        // material drops to half, where it is 0 the material vanishes.
        engine::BlendFunc cutOut;
        cutOut.src = kGlZero;
        cutOut.dst = kGlSrcAlpha;
        shape->setBlendFunc(cutOut);
        engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
        // The material has to be drawn first, since the shape only scales what is already in the
        // texture.
        material->visit(renderer, engine::AffineTransform::IDENTITY, true);
        shape->visit(renderer, engine::AffineTransform::IDENTITY, true);
        body->end();
        // Draws the queued commands at once, while the two sprites, which are not added to a
        // parent here, still exist.
        renderer->render();
    }
    else
    {
        logLine(__func__, "cannot load " + materialFile);
        // Without the material the texture stays empty but is still added below, so the kite has
        // no visible body.
        body->end();
        engine::Director::getInstance()->getRenderer()->render();
    }

    engine::Node* figure = shapeLayer->getChildByName("Sfigure01");
    if (!figure)
        logLine(__func__, numbered("kite%02d has no Sfigure01", m_kiteNo));
    // A sub-layer without the marker node still gets its body, at the origin and depth 0.
    body->setPosition(figure ? figure->getPosition() : engine::Vec2::ZERO);
    shapeLayer->addChild(body, figure ? figure->getLocalZOrder() : 0);
    m_bodyTexture = body;
}

void HallKite::playTails(const std::string& animation)
{
    for (const auto& handle : m_tailSkeletons)
    {
        VKSkeletonAnimation* tail = handle.get();
        if (!tail)
            continue;
        // Restarting a running loop would throw it back to its first frame, so repeated calls with
        // the same name change nothing.
        engine::TrackEntry* current = tail->getCurrent(0);
        if (current && current->getAnimation().getName() == animation)
            continue;
        tail->playAnimation(animation, true);
    }
}

void HallKite::playIdleAni()
{
    playTails("aniIdle");
}

void HallKite::playMoveAni()
{
    playTails("aniKite");
}

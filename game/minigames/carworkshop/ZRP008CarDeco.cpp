/*
 * Keeps one car's stickers as an ordered list of off-scene sprites and repaints them, with a copy
 * of the body, into one texture after each change to the list. init builds the car first, because
 * setUpStickers sizes that texture from the body picture before it loads the stored stickers. A
 * sticker in the scene and its entry in the list are paired by paster id and serial. Deco points
 * are separate markers in a layer of the parent, so they need the view to have a parent. saveFile
 * turns both lists back into stored records.
 */
#include "game/minigames/carworkshop/ZRP008CarDeco.h"

#include "framework/nodes/VKSprite.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/mainmap/ZRCar.h"
#include "game/mainmap/ZRCarLayout.h"
#include "game/mainmap/ZRCarStruct.h"
#include "platform/log/Log.h"
#include "platform/nodes/LayerColor.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Director.h"

#include <algorithm>
#include <string>

using engine::Vec2;

namespace
{

constexpr float kMarkerSide = 10.0f;
constexpr int kStickerBlendSrc = 0x0304; // destination alpha: a sticker keeps the body's outline
constexpr int kStickerBlendDst = 0x0303;
constexpr const char* kPasterPrefix = "game/p008_car/paster/paster";

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

// The view's own sticker sprites carry their record as the user object, the scene's stickers as
// the user ref, hence two lookups. Both give null for a null sprite or an object of another type.
ZRCarStruct::carDecoInfo* recordOf(engine::Node* node)
{
    return node ? dynamic_cast<ZRCarStruct::carDecoInfo*>(node->getUserObject()) : nullptr;
}

ZRCarStruct::carDecoInfo* recordOfSticker(VKSprite* sticker)
{
    return sticker ? dynamic_cast<ZRCarStruct::carDecoInfo*>(sticker->getUserRef()) : nullptr;
}

// Ids below 10 get a leading zero: 7 gives deco07, 12 gives deco12.
std::string decoFile(int decoId)
{
    return (decoId < 10 ? "game/skeleton/p008/deco0" : "game/skeleton/p008/deco") + std::to_string(decoId);
}

} // namespace

ZRP008CarDeco::DecoPointInfo* ZRP008CarDeco::DecoPointInfo::create(int pointIndex, int decoId)
{
    auto* info = new DecoPointInfo(pointIndex, decoId);
    info->autorelease();
    return info;
}

ZRP008CarDeco::ZRP008CarDeco() = default;

ZRP008CarDeco::~ZRP008CarDeco()
{
    // Balances the retain taken when each sticker was listed. The sticker texture has no such
    // retain; it is kept as a child of the body layer.
    for (engine::Sprite* sticker : m_stickers)
    {
        sticker->setUserObject(nullptr);
        sticker->release();
    }
    for (VKLayer* marker : m_decoPoints)
        marker->release();
    if (m_bodyCopy)
        m_bodyCopy->release();
}

ZRP008CarDeco* ZRP008CarDeco::create(int carId)
{
    auto* view = new ZRP008CarDeco();
    return engine::autoreleaseIfInitialised(view, view->init(carId));
}

bool ZRP008CarDeco::init(int carId)
{
    if (!VKLayer::init())
        return false;
    if (!ZRCarLayout::isCarId(carId))
    {
        logLine("ZRP008CarDeco::init", "car id " + std::to_string(carId) + " is not 1 to 5, car 1 is built");
        carId = 1;
    }
    // Settled before the rest, because colour, wheels and stickers are all looked up by this id.
    m_carId = carId;
    m_car = std::make_unique<ZRCar>();
    m_car->init(carId, ZRCarData::getCarColorByCarId(carId));
    addChild(m_car->getCarBodyLayer(), ZRCar::kBodyLayerZ);
    m_car->addOtherCarElement(ZRCarData::getFrontWheelID(carId), ZRCarData::getBackWheelID(carId));
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.0f));
    setContentSize(engine::Size(2.0f, 2.0f));
    setUpStickers();
    return true;
}

VKSprite* ZRP008CarDeco::getCar() const { return m_car ? m_car->getCar() : nullptr; }
VKSprite* ZRP008CarDeco::getFrontWheel() const { return m_car ? m_car->getFrontWheel() : nullptr; }
VKSprite* ZRP008CarDeco::getBackWheel() const { return m_car ? m_car->getBackWheel() : nullptr; }
VKSprite* ZRP008CarDeco::getFrontBackWheel() const { return m_car ? m_car->getFrontBackWheel() : nullptr; }
VKSprite* ZRP008CarDeco::getBackBackWheel() const { return m_car ? m_car->getBackBackWheel() : nullptr; }
VKLayer* ZRP008CarDeco::getCarBodyLayer() const { return m_car ? m_car->getCarBodyLayer() : nullptr; }

void ZRP008CarDeco::startRunWheel(bool reverse)
{
    if (m_car)
        m_car->startRunWheel(slideVelocityXByCarId(m_carId), reverse);
}

void ZRP008CarDeco::stopRunWheel()
{
    if (m_car)
        m_car->stopRunWheel();
}

void ZRP008CarDeco::setUpStickers()
{
    VKSprite* body = getCar();
    const engine::Size size = body ? body->getContentSize() : engine::Size();
    // A side below 1 would truncate to zero pixels, for example 0.6 to 0. The stickers are still
    // loaded below, so they are counted and saved even when nothing can be drawn.
    if (size.width < 1.0f || size.height < 1.0f)
    {
        logLine("ZRP008CarDeco::setUpStickers", "no body picture, the stickers stay undrawn");
    }
    else
    {
        m_stickerTexture = engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
        if (m_stickerTexture)
        {
            m_stickerTexture->setAnchorPoint(Vec2(0.5f, 0.5f));
            m_car->getCarBodyLayer()->addChild(m_stickerTexture, ZRCar::kBodyZ + 1);
        }
    }
    const std::vector<ZRCarData::PaterRecord> records = getPaterList(m_carId);
    for (const ZRCarData::PaterRecord& record : records)
    {
        const std::string file = kPasterPrefix + std::to_string(record.pasterId) + ".png";
        engine::Sprite* sticker = engine::Sprite::create(file);
        if (!sticker)
        {
            logLine("ZRP008CarDeco::setUpStickers", "cannot load " + file);
            continue;
        }
        // The sprite never gets a parent, so this retain keeps it alive until it is removed or the
        // view is destroyed.
        sticker->retain();
        sticker->setRotationSkewX(record.skewX);
        sticker->setRotationSkewY(record.skewY);
        sticker->setPosition(record.position);
        sticker->setScaleX(record.scaleX);
        sticker->setScaleY(record.scaleY);
        sticker->setUserObject(ZRCarStruct::carDecoInfo::create(record.pasterId, record.serial));
        m_stickers.push_back(sticker);
    }
    // New stickers go above every loaded serial, so no two of one kind share one.
    m_serial = largestPaterSerial(records);
    drawRenderBegin(false);
    // The texture is anchored at its centre and the body layer's origin is the body's bottom
    // centre, so a body 200 high puts the texture at y 100.
    if (m_stickerTexture)
        m_stickerTexture->setPosition(0.0f, size.height / 2);
}

// Repaints from an empty texture each time, because a sticker already blended in cannot be taken
// out again. List order is paint order: later stickers cover earlier ones. Without a texture or a
// body it does nothing.
void ZRP008CarDeco::drawRenderBegin(bool refreshBody)
{
    VKSprite* body = getCar();
    if (!m_stickerTexture || !body)
        return;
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
    m_stickerTexture->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
    m_bodyCopy->setPosition(m_stickerTexture->getPixelsWide() / 2.0f, m_stickerTexture->getPixelsHigh() / 2.0f);
    m_bodyCopy->visit(renderer, engine::AffineTransform::IDENTITY, true);
    engine::BlendFunc overBody;
    // The body has to be painted before this, since the sticker's colour is weighted by the alpha
    // already in the texture. Where the body left alpha 0, the sticker adds nothing.
    overBody.src = kStickerBlendSrc;
    overBody.dst = kStickerBlendDst;
    for (engine::Sprite* sticker : m_stickers)
    {
        sticker->setBlendFunc(overBody);
        sticker->visit(renderer, engine::AffineTransform::IDENTITY, true);
    }
    m_stickerTexture->end();
    renderer->render();
}

// The copy is painted into the car before the scene's sticker turns transparent, so it takes over
// in the same place. A null sticker, a missing body or a failed copy returns early, using no
// serial and not calling onFull.
void ZRP008CarDeco::addPasterAttach(VKSprite* sticker, int pasterId, const std::function<void()>& onFull)
{
    VKSprite* body = getCar();
    if (!sticker || !body)
        return;
    engine::Sprite* copy = engine::Sprite::createWithTexture(sticker->getTexture());
    if (!copy)
        return;
    ++m_serial;
    copy->retain();
    m_stickers.push_back(copy);
    copy->setUserObject(ZRCarStruct::carDecoInfo::create(pasterId, m_serial));
    const Vec2 inBody = sticker->getPositionInNode(getCarBodyLayer());
    // Moves x from the body layer, where 0 is the middle, to the texture, where 0 is the left
    // edge: on a body 400 wide, x -50 becomes 150. Both have y 0 at the bottom.
    copy->setPosition(inBody + Vec2(body->getContentSize().width / 2, 0.0f));
    copy->setRotationSkewX(sticker->getRotationSkewX());
    copy->setRotationSkewY(sticker->getRotationSkewY());
    copy->setScaleX(sticker->getScaleX());
    copy->setScaleY(sticker->getScaleY());
    drawRenderBegin(false);
    sticker->setOpacity(0);
    // This serial is how removePatsterAttach finds the copy again. An existing record keeps its
    // own paster id, so pasterId has to equal it or the pair will not match later.
    if (ZRCarStruct::carDecoInfo* record = recordOfSticker(sticker))
        record->serial = m_serial;
    else
        sticker->setUserRef(ZRCarStruct::carDecoInfo::create(pasterId, m_serial));
    if (onFull && getPasterCount() >= kMaxStickers)
        onFull();
}

// The callback check and the return to full opacity also happen when no entry matched, for example
// for a sticker that was never attached.
void ZRP008CarDeco::removePatsterAttach(VKSprite* sticker, const std::function<void()>& onNotFull)
{
    if (ZRCarStruct::carDecoInfo* record = recordOfSticker(sticker))
    {
        for (auto it = m_stickers.begin(); it != m_stickers.end(); ++it)
        {
            ZRCarStruct::carDecoInfo* own = recordOf(*it);
            // Two stickers of one kind share the paster id, so the serial decides which of them
            // goes.
            if (own && own->pasterId == record->pasterId && own->serial == record->serial)
            {
                engine::Sprite* copy = *it;
                m_stickers.erase(it);
                copy->setUserObject(nullptr);
                copy->release();
                drawRenderBegin(false);
                break;
            }
        }
    }
    if (onNotFull && getPasterCount() < kMaxStickers)
        onNotFull();
    if (sticker)
        sticker->setOpacity(255);
}

void ZRP008CarDeco::judgePaterNum(const std::function<void()>& onFull)
{
    if (onFull && getPasterCount() >= kMaxStickers)
        onFull();
}

// Reads the list and not the painted texture, so it works without a texture too. Each copy has its
// own record, so changing that leaves the car's sticker alone. A sticker that cannot be copied is
// left out, which can make the result shorter than getPasterCount.
std::vector<engine::Sprite*> ZRP008CarDeco::getPasterList() const
{
    std::vector<engine::Sprite*> copies;
    for (engine::Sprite* sticker : m_stickers)
    {
        engine::Sprite* copy = engine::Sprite::createWithTexture(sticker->getTexture());
        if (!copy)
            continue;
        copy->setPosition(sticker->getPosition());
        copy->setRotationSkewX(sticker->getRotationSkewX());
        copy->setRotationSkewY(sticker->getRotationSkewY());
        copy->setScaleX(sticker->getScaleX());
        copy->setScaleY(sticker->getScaleY());
        if (ZRCarStruct::carDecoInfo* record = recordOf(sticker))
            copy->setUserObject(ZRCarStruct::carDecoInfo::create(record->pasterId, record->serial));
        copies.push_back(copy);
    }
    return copies;
}

// A second call would append another full set of markers to the list.
void ZRP008CarDeco::addDecoPointLayer()
{
    engine::Node* holder = getParent() ? getParent()->getChildByName("decoPoints") : nullptr;
    if (!holder)
    {
        logLine("ZRP008CarDeco::addDecoPointLayer", "no \"decoPoints\" for car " + std::to_string(m_carId));
        return;
    }
    const int count = getDecoPointNum(m_carId);
    for (int n = 1; n <= count; ++n)
    {
        const Vec2 point = getDecoPointByIndex(m_carId, n);
        // A missing decoId reads -1: no decoration.
        const int decoId = std::max(0, getDecoIdByIndex(m_carId, n));
        VKLayer* marker = VKLayer::create();
        marker->setContentSize(engine::Size(kMarkerSide, kMarkerSide));
        marker->setPosition(point);
        engine::LayerColor* shade =
            engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), kMarkerSide, kMarkerSide);
        shade->setPosition(point);
        holder->addChild(marker);
        holder->addChild(shade);
        marker->setUserRef(DecoPointInfo::create(n, decoId));
        VKSkeletonAnimation* deco = VKSkeletonAnimation::createWithFile(decoFile(decoId == 0 ? 1 : decoId).c_str());
        if (deco)
        {
            // Hidden and not left out, so an empty place has a "sprite" child like a decorated
            // one.
            if (decoId == 0)
                deco->setOpacity(0);
            deco->setName("sprite");
            marker->addChild(deco);
            deco->playAnimation("aniRun", true);
        }
        else
        {
            logLine("ZRP008CarDeco::addDecoPointLayer", "cannot load " + decoFile(decoId));
        }
        // The list holds plain pointers, so this retain keeps the marker valid even if the layer
        // drops it first. The destructor releases it.
        marker->retain();
        m_decoPoints.push_back(marker);
    }
}

VKLayer* ZRP008CarDeco::getDecoPointByID(int pointIndex) const
{
    for (VKLayer* marker : m_decoPoints)
    {
        auto* info = dynamic_cast<DecoPointInfo*>(marker->getUserRef());
        if (info && info->pointIndex == pointIndex)
            return marker;
    }
    return nullptr;
}

bool ZRP008CarDeco::saveFile()
{
    // The decoration comes from the marker's record, not from the skeleton on show, so code that
    // swaps the skeleton must set decoId as well.
    for (VKLayer* marker : m_decoPoints)
    {
        if (auto* info = dynamic_cast<DecoPointInfo*>(marker->getUserRef()))
            writeDecoPoint(m_carId, info->pointIndex, info->decoId);
    }
    std::string text;
    int order = 0;
    for (engine::Sprite* sticker : m_stickers)
    {
        ZRCarStruct::carDecoInfo* record = recordOf(sticker);
        // The first number is the place in the list, not the serial: stickers with serials 3, 7
        // and 9 are written as 1, 2 and 3. One without a record gets paster id 0.
        const std::vector<float> numbers = {static_cast<float>(++order),
                                            static_cast<float>(record ? record->pasterId : 0),
                                            sticker->getRotationSkewX(), sticker->getRotationSkewY(),
                                            sticker->getPositionX(), sticker->getPositionY(),
                                            sticker->getScaleX(), sticker->getScaleY()};
        // The colon goes only between entries. With no stickers the text stays empty and is still
        // written.
        if (!text.empty())
            text += ":";
        text += pasterEntryText(numbers);
    }
    writePasterInfo(m_carId, text);
    writeSelectCurCar(m_carId);
    // Qualified, because a plain saveFile() would call this method again without end.
    return ZRCarData::saveFile();
}

/*
 * Builds a car from its stored settings, lets stickers and decorations be changed on it, and
 * collects the result for saving. The view is itself a car store, so each view works on its own
 * dictionary. Colour and wheel writes go straight into that dictionary, while stickers live in
 * m_stickers and decorations in the user objects of the markers until saveFile gathers them. A
 * sticker on the car and its workshop counterpart are tied together by paster id and serial. init
 * must come first, and addDecoPointLayer only once the view has a parent.
 */
#include "game/mainmap/ZRCarDeco.h"

#include "framework/nodes/VKSprite.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/mainmap/ZRCar.h"
#include "game/mainmap/ZRCarStruct.h"
#include "platform/log/Log.h"
#include "platform/nodes/LayerColor.h"
#include "platform/nodes/Sprite.h"

#include <string>

namespace
{

const char* const kLogTag = "ZRCarDeco";
constexpr int kFirstCar = 1;
constexpr int kLastCar = 5;

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", function, text.c_str());
}

// Id 3 gives "deco03" and 12 gives "deco12". With no decoration it still names a real skeleton,
// which addDecoPointLayer then makes transparent.
std::string decoFile(int decoId)
{
    if (decoId <= 0)
        return "game/skeleton/p008/deco01";
    return (decoId < 10 ? "game/skeleton/p008/deco0" : "game/skeleton/p008/deco") + std::to_string(decoId);
}

} // namespace

ZRCarDeco* ZRCarDeco::create(int carId)
{
    auto* view = new ZRCarDeco();
    // The answer is not looked at, so a view whose layer failed has no m_car; the part getters
    // test for that. The view is autoreleased, so the caller has to add it to a parent or retain
    // it.
    view->init(carId);
    view->autorelease();
    return view;
}

ZRCarDeco::~ZRCarDeco()
{
    // Pairs with the retain in addDecoPointLayer.
    for (VKLayer* marker : m_decoPoints)
        marker->release();
}

bool ZRCarDeco::init(int carId)
{
    if (!VKLayer::init())
        return false;
    if (carId < kFirstCar || carId > kLastCar)
    {
        logLine(__func__, "car " + std::to_string(carId) + " is not 1 to 5, building car 1");
        // Corrected before it is stored, so later reads and saves for the current car also go to
        // car 1.
        carId = kFirstCar;
    }
    m_carId = carId;
    m_car = std::make_unique<ZRCar>();
    m_car->init(carId, ZRCarData::getCarColorByCarId(carId));
    // Has to stand between the two calls around it: init makes the body layer, and
    // addOtherCarElement needs that layer to have a parent.
    addChild(m_car->getCarBodyLayer(), kBodyLayerZ);
    m_car->addOtherCarElement(ZRCarData::getFrontWheelID(carId), ZRCarData::getBackWheelID(carId));
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    setContentSize(engine::Size(2.0f, 2.0f));

    // Loaded stickers keep their stored order as serial; new ones count on from the largest, so a new sticker
    // never shares (paster id, serial) with a loaded one.
    const std::vector<ZRCarData::PaterRecord> stored = getPaterList(carId);
    // With stored serials 1, 2 and 5, the next sticker gets 6.
    m_serial = ZRCarData::largestPaterSerial(stored);
    // m_stickers is handed a bare pointer to the car. It is declared after m_car and therefore
    // destroyed before it.
    m_stickers.setUp(m_car.get(), stored);
    return true;
}

VKSprite* ZRCarDeco::getCar() const
{
    return m_car ? m_car->getCar() : nullptr;
}

VKSprite* ZRCarDeco::getFrontWheel() const
{
    return m_car ? m_car->getFrontWheel() : nullptr;
}

VKSprite* ZRCarDeco::getBackWheel() const
{
    return m_car ? m_car->getBackWheel() : nullptr;
}

VKSprite* ZRCarDeco::getFrontBackWheel() const
{
    return m_car ? m_car->getFrontBackWheel() : nullptr;
}

VKSprite* ZRCarDeco::getBackBackWheel() const
{
    return m_car ? m_car->getBackBackWheel() : nullptr;
}

VKLayer* ZRCarDeco::getCarBodyLayer() const
{
    return m_car ? m_car->getCarBodyLayer() : nullptr;
}

void ZRCarDeco::startRunWheel(bool reverse)
{
    if (m_car)
        m_car->startRunWheel(slideVelocityXByCarId(m_carId), reverse);
}

void ZRCarDeco::stopRunWheel()
{
    if (m_car)
        m_car->stopRunWheel();
}

// --- Stickers

void ZRCarDeco::drawRenderBegin(bool refreshBody)
{
    m_stickers.draw(refreshBody);
}

void ZRCarDeco::addCarAttach()
{
    // The body's picture has changed, so it must be taken again; adding or removing a sticker
    // passes false.
    drawRenderBegin(true);
}

void ZRCarDeco::addPasterAttach(VKSprite* sticker, int pasterId, const std::function<void()>& onFull)
{
    VKLayer* bodyLayer = getCarBodyLayer();
    VKSprite* body = getCar();
    if (!sticker || !bodyLayer)
        return;
    engine::Sprite* copy = engine::Sprite::createWithTexture(sticker->getTexture());
    if (!copy)
    {
        logLine(__func__, "the sticker has no picture");
        return;
    }
    ++m_serial;
    copy->setUserObject(ZRCarStruct::carDecoInfo::create(pasterId, m_serial));
    const float halfWidth = body ? body->getContentSize().width / 2 : 0.0f;
    // The body stands at x = 0 in its layer, so adding half its width counts x from its left edge:
    // with a body 200 wide, -30 becomes 70.
    copy->setPosition(sticker->getPositionInNode(bodyLayer) + engine::Vec2(halfWidth, 0.0f));
    copy->setRotationSkewX(sticker->getRotationSkewX());
    copy->setRotationSkewY(sticker->getRotationSkewY());
    copy->setScaleX(sticker->getScaleX());
    copy->setScaleY(sticker->getScaleY());
    m_stickers.add(copy);
    drawRenderBegin(false);
    // From here the copy is what shows. The workshop sticker stays usable as the handle for
    // removePatsterAttach.
    sticker->setOpacity(0);

    // An existing info keeps its own paster id and gets only the new serial, so that id must equal
    // pasterId for a later removal to find the copy.
    if (auto* info = dynamic_cast<ZRCarStruct::carDecoInfo*>(sticker->getUserObject()))
        info->serial = m_serial;
    else
        sticker->setUserObject(ZRCarStruct::carDecoInfo::create(pasterId, m_serial));
    // Counts the sticker just added: the 50th one already triggers onFull.
    judgePaterNum(onFull);
}

void ZRCarDeco::removePatsterAttach(VKSprite* sticker, const std::function<void()>& onNotFull)
{
    if (!sticker)
        return;
    // A sticker without this info was never linked to a copy; the removal is skipped, but the
    // callback and the opacity reset still run.
    const auto* info = dynamic_cast<const ZRCarStruct::carDecoInfo*>(sticker->getUserObject());
    if (info && m_stickers.remove(info->pasterId, info->serial))
        drawRenderBegin(false);
    // The sticker is used again after the callback, so onNotFull must not destroy it.
    if (onNotFull && static_cast<int>(m_stickers.getStickers().size()) < kStickerLimit)
        onNotFull();
    sticker->setOpacity(255);
}

void ZRCarDeco::judgePaterNum(const std::function<void()>& onFull)
{
    if (onFull && static_cast<int>(m_stickers.getStickers().size()) >= kStickerLimit)
        onFull();
}

// --- Deco points

void ZRCarDeco::addDecoPointLayer()
{
    engine::Node* holder = getParent() ? getParent()->getChildByName("decoPoints") : nullptr;
    if (!holder)
    {
        logLine(__func__, "no decoPoints beside the view");
        return;
    }
    // At least 1: a car without deco text still gets one marker, at (0, 0) and without decoration.
    const int count = getDecoPointNum(m_carId);
    for (int n = 1; n <= count; ++n)
    {
        const engine::Vec2 point = getDecoPointByIndex(m_carId, n);
        // A missing decoId reads -1: no decoration, like 0.
        const int decoId = getDecoIdByIndex(m_carId, n);
        VKLayer* marker = VKLayer::create();
        marker->setContentSize(engine::Size(kMarkerSide, kMarkerSide));
        marker->setPosition(point);
        // Fully transparent and a sibling of the marker, not its child, so moving one does not
        // move the other.
        engine::LayerColor* hit = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), kMarkerSide, kMarkerSide);
        hit->setPosition(point);
        holder->addChild(marker);
        holder->addChild(hit);
        // The index kept here is the one writeDecoPoint later uses to find the record; a missing
        // id is stored as 0.
        marker->setUserObject(ZRCarStruct::carDecoPointLayerInfo::create(n, decoId > 0 ? decoId : 0));

        const std::string file = decoFile(decoId);
        if (VKSkeletonAnimation* deco = VKSkeletonAnimation::createWithFile(file.c_str()))
        {
            if (decoId <= 0)
                deco->setOpacity(0);
            deco->setName("sprite");
            marker->addChild(deco);
            deco->setUserObject(nullptr);
            deco->playAnimation("aniRun", true);
        }
        else
        {
            // The marker is still kept without its skeleton, so its decoId is saved like the
            // others.
            logLine(__func__, "cannot load " + file);
        }
        // The holder owns the markers, but the list must stay valid even if the holder goes first.
        marker->retain();
        m_decoPoints.push_back(marker);
    }
}

VKLayer* ZRCarDeco::getDecoPointByID(int pointIndex) const
{
    for (VKLayer* marker : m_decoPoints)
    {
        const auto* info = dynamic_cast<const ZRCarStruct::carDecoPointLayerInfo*>(marker->getUserObject());
        if (info && info->pointIndex == pointIndex)
            return marker;
    }
    return nullptr;
}

// --- Saving

void ZRCarDeco::writeDecoPoint()
{
    for (VKLayer* marker : m_decoPoints)
    {
        if (const auto* info = dynamic_cast<const ZRCarStruct::carDecoPointLayerInfo*>(marker->getUserObject()))
            ZRCarData::writeDecoPoint(m_carId, info->pointIndex, info->decoId);
    }
}

void ZRCarDeco::writePasterInfo()
{
    std::string text;
    int place = 0;
    for (engine::Sprite* sticker : m_stickers.getStickers())
    {
        const auto* info = dynamic_cast<const ZRCarStruct::carDecoInfo*>(sticker->getUserObject());
        // Places are numbered afresh, closing gaps left by removed stickers: serials 2, 5, 6 are
        // saved as 1, 2, 3. The serials on the sprites stay as they are, so removal still works
        // after a save.
        ++place;
        // The order must match the indexes getPaterList reads. A sticker without info is written
        // with paster id 0, which keeps the entry at eight numbers.
        const std::vector<float> numbers = {static_cast<float>(place), static_cast<float>(info ? info->pasterId : 0),
            sticker->getRotationSkewX(), sticker->getRotationSkewY(), sticker->getPositionX(),
            sticker->getPositionY(), sticker->getScaleX(), sticker->getScaleY()};
        if (!text.empty())
            text += ":";
        text += ZRCarData::pasterEntryText(numbers);
    }
    ZRCarData::writePasterInfo(m_carId, text);
}

bool ZRCarDeco::saveFile()
{
    // These three fill the dictionary and must run before the store writes it; a deco point that
    // cannot be written is only logged and does not change the answer.
    writeDecoPoint();
    writePasterInfo();
    writeSelectCurCar();
    return ZRCarData::saveFile();
}

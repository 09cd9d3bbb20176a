#pragma once

#include "framework/nodes/VKLayer.h"
#include "game/mainmap/ZRCarData.h"
#include "game/mainmap/ZRCarStickers.h"

#include <functional>
#include <memory>
#include <vector>

class VKSprite;
class ZRCar;

namespace engine
{
class Sprite;
}

// The car workshop's view of one car: the car as stored (colour, wheels, stickers, decorations), through which
// the workshop changes colour and wheels, sticks stickers on (at most 50, reported through callbacks), puts
// decorations on the deco points and saves. Changes stay in the view's working copy of the car store until
// saveFile. Made by the workshop with create and kept by its parent; main thread only.
class ZRCarDeco : public VKLayer, public ZRCarData
{
public:
    static constexpr int kStickerLimit = 50;
    static constexpr int kBodyLayerZ = 28;
    static constexpr float kMarkerSide = 10.0f;

    // Autoreleased; built for carId (car 1, logged, for an id outside 1 to 5) whatever init answered.
    static ZRCarDeco* create(int carId);
    // False only when the layer itself cannot be initialised.
    virtual bool init(int carId);

    // --- The car's parts; borrowed, null when the picture is missing.
    VKSprite* getCar() const;
    VKSprite* getFrontWheel() const;
    VKSprite* getBackWheel() const;
    VKSprite* getFrontBackWheel() const;
    VKSprite* getBackBackWheel() const;
    VKLayer* getCarBodyLayer() const;
    // Spins the wheels by the car's slide velocity (degrees every 0.1 s) until stopRunWheel.
    void startRunWheel(bool reverse);
    void stopRunWheel();

    // --- The current car's fields (the store's readers for this car).
    using ZRCarData::getBackWheelID;
    using ZRCarData::getCarColorByCarId;
    using ZRCarData::getFrontWheelID;
    int getCarColorByCarId() const { return ZRCarData::getCarColorByCarId(m_carId); }
    int getCarLockLevel() const { return getCarLockLevelByCarId(m_carId); }
    int getFrontWheelID() const { return ZRCarData::getFrontWheelID(m_carId); }
    int getBackWheelID() const { return ZRCarData::getBackWheelID(m_carId); }
    int getWheelTypeNumByLevel(int level) const { return wheelTypeNumByLevel(level); }
    int getPaterTypeNumByLevel(int level) const { return paterTypeNumByLevel(level); }
    int getDecoTypeNumByLevel(int level) const { return decoTypeNumByLevel(level); }
    int getCarId() const { return m_carId; }

    // --- Writers to the working copy, for the current car.
    using ZRCarData::writeBackWheelInfo;
    using ZRCarData::writeCarColorInfo;
    using ZRCarData::writeDecoPoint;
    using ZRCarData::writeFrontWheelInfo;
    using ZRCarData::writePasterInfo;
    using ZRCarData::writeSelectCurCar;
    void writeCarColorInfo(int colour) { ZRCarData::writeCarColorInfo(m_carId, colour); }
    void writeFrontWheelInfo(int wheel) { ZRCarData::writeFrontWheelInfo(m_carId, wheel); }
    void writeBackWheelInfo(int wheel) { ZRCarData::writeBackWheelInfo(m_carId, wheel); }
    void writeSelectCurCar() { ZRCarData::writeSelectCurCar(m_carId); }
    // Every marker's decoId into its point.
    void writeDecoPoint();
    // The stickers in list order as "pasterInfo" + id: per sticker its place (from 1), paster id, rotation
    // skews, position and scales joined by ","; stickers joined by ":"; "" for none.
    void writePasterInfo();

    // --- Stickers.
    // Redraws the body copy and the stickers; refreshBody first takes the body's current picture.
    void drawRenderBegin(bool refreshBody);
    // After the workshop changed the body's colour picture.
    void addCarAttach();
    // Copies the dropped workshop sticker (borrowed) onto the car at its place, linked to it by paster id and a
    // new serial, redraws and makes the sticker transparent. onFull (may be empty) runs when 50 or more
    // stickers are then on the car; a 51st is not refused.
    void addPasterAttach(VKSprite* sticker, int pasterId, const std::function<void()>& onFull);
    // Takes the sticker's copy off the car (nothing when none matches), then runs onNotFull (may be empty)
    // when fewer than 50 remain and makes the sticker opaque again.
    void removePatsterAttach(VKSprite* sticker, const std::function<void()>& onNotFull);
    // Runs onFull (may be empty) when 50 or more stickers are on the car.
    void judgePaterNum(const std::function<void()>& onFull);
    // Copies; the sprites are borrowed.
    std::vector<engine::Sprite*> getPasterList() const { return m_stickers.getStickers(); }

    // --- Deco points.
    // Under the parent's child "decoPoints": per deco point a 10 x 10 marker (user object carDecoPointLayerInfo)
    // holding its decoration skeleton "sprite" (an invisible "deco01" for none). Call after adding the view to
    // its parent; without a parent or "decoPoints" it logs and builds nothing.
    void addDecoPointLayer();
    // Copies; the markers are borrowed.
    std::vector<VKLayer*> getDecoPointList() const { return m_decoPoints; }
    // Null when no marker has that index.
    VKLayer* getDecoPointByID(int pointIndex) const;

    // writeDecoPoint, writePasterInfo, writeSelectCurCar, then the store's file; the file's answer.
    bool saveFile();

protected:
    ZRCarDeco() = default;
    ~ZRCarDeco() override;

private:
    std::unique_ptr<ZRCar> m_car;
    ZRCarStickers m_stickers;
    std::vector<VKLayer*> m_decoPoints;
    int m_serial = 0;
    int m_carId = 1;
};

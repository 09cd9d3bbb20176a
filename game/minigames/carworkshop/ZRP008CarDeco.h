#pragma once

#include "framework/nodes/VKLayer.h"
#include "game/mainmap/ZRCarData.h"
#include "platform/base/Ref.h"

#include <functional>
#include <memory>
#include <vector>

class VKSprite;
class ZRCar;

namespace engine
{
class RenderTexture;
class Sprite;
} // namespace engine

// The workshop's view of one car of the car store: the body in its stored colour, four wheels, the stickers
// drawn with a copy of the body into a texture laid over the body (so they only show on painted texels), and
// the deco point markers. Every change of colour, wheels, stickers and decorations goes through it, and it
// saves the car. Anchor (0.5, 0), content 2 x 2, so its position is the car's bottom centre. Made by the
// workshop scene, kept by its parent; main thread only.
class ZRP008CarDeco : public VKLayer, public ZRCarData
{
public:
    static constexpr int kMaxStickers = 50;

    // The user object of a deco point marker: its 1-based place in the car's list and the decoration on it
    // (0 none). The workshop writes decoId; saveFile stores it.
    class DecoPointInfo : public engine::Ref
    {
    public:
        static DecoPointInfo* create(int pointIndex, int decoId);
        int pointIndex = 0;
        int decoId = 0;

    private:
        DecoPointInfo(int index, int id) : pointIndex(index), decoId(id) {}
    };

    // Autoreleased; car ids outside 1 to 5 are built as car 1 (logged).
    static ZRP008CarDeco* create(int carId);

    // Borrowed; null when the picture is missing.
    VKSprite* getCar() const;
    VKSprite* getFrontWheel() const;
    VKSprite* getBackWheel() const;
    VKSprite* getFrontBackWheel() const;
    VKSprite* getBackBackWheel() const;
    VKLayer* getCarBodyLayer() const;
    // Spins the four wheels by the car's slide velocity; reverse when driving left.
    void startRunWheel(bool reverse);
    void stopRunWheel();

    int getCarID() const { return m_carId; }
    int getCarColorByCarId() const { return ZRCarData::getCarColorByCarId(m_carId); }
    int getCarLockLevel() const { return getCarLockLevelByCarId(m_carId); }
    int getFrontWheelID() const { return ZRCarData::getFrontWheelID(m_carId); }
    int getBackWheelID() const { return ZRCarData::getBackWheelID(m_carId); }
    int getWheelTypeNumByLevel(int level) const { return wheelTypeNumByLevel(level); }
    int getPaterTypeNumByLevel(int level) const { return paterTypeNumByLevel(level); }
    int getDecoTypeNumByLevel(int level) const { return decoTypeNumByLevel(level); }
    void writeCarColorInfo(int colour) { ZRCarData::writeCarColorInfo(m_carId, colour); }
    void writeFrontWheelInfo(int wheel) { ZRCarData::writeFrontWheelInfo(m_carId, wheel); }
    void writeBackWheelInfo(int wheel) { ZRCarData::writeBackWheelInfo(m_carId, wheel); }

    // Redraws the body copy and the stickers; refreshBody first takes the body's current picture.
    void drawRenderBegin(bool refreshBody);
    // After the body's picture changed; the stickers stay.
    void addCarAttach() { drawRenderBegin(true); }

    // Copies the sticker (a node of the scene, borrowed) into the car's picture under a new serial, makes it
    // transparent and gives its carDecoInfo that serial (a new record when it had none). onFull (may be empty)
    // runs when the car then carries 50 or more. A 51st sticker is not refused.
    void addPasterAttach(VKSprite* sticker, int pasterId, const std::function<void()>& onFull);
    // Takes the sticker whose record matches (id and serial) out of the picture and makes the sticker opaque;
    // a sticker without a record matches nothing. onNotFull (may be empty) runs when 49 or fewer remain.
    void removePatsterAttach(VKSprite* sticker, const std::function<void()>& onNotFull);
    // onFull runs when 50 or more stickers are on the car.
    void judgePaterNum(const std::function<void()>& onFull);
    int getPasterCount() const { return static_cast<int>(m_stickers.size()); }
    // Autoreleased copies of the stickers: texture, position in the sticker texture's space, skews, scales and
    // a carDecoInfo with the same id and serial.
    std::vector<engine::Sprite*> getPasterList() const;

    // Markers at the car's deco points, in the layer "decoPoints" of the view's parent (none without it,
    // logged): each a VKLayer with a DecoPointInfo and a skeleton child "sprite" showing the stored decoration
    // (an invisible deco01 for none). Call once, after adding the view to its parent.
    void addDecoPointLayer();
    // Borrowed, in the car's order.
    const std::vector<VKLayer*>& getDecoPointList() const { return m_decoPoints; }
    // Null when no marker has that index.
    VKLayer* getDecoPointByID(int pointIndex) const;

    // Writes the deco points, the stickers and this car as the chosen one, then the store file. False (logged)
    // when the file cannot be written.
    bool saveFile();
    void writePlayerLevel(int level) { ZRCarData::writePlayerLevel(level); }

protected:
    ZRP008CarDeco();
    ~ZRP008CarDeco() override;
    virtual bool init(int carId);

private:
    void setUpStickers();

    engine::RenderTexture* m_stickerTexture = nullptr;
    std::vector<engine::Sprite*> m_stickers;
    std::vector<VKLayer*> m_decoPoints;
    std::unique_ptr<ZRCar> m_car;
    engine::Sprite* m_bodyCopy = nullptr;
    int m_serial = 0;
    int m_carId = 1;
};

#pragma once

#include "game/mainmap/ZRCarData.h"

#include <vector>

class ZRCar;

namespace engine
{
class RenderTexture;
class Sprite;
} // namespace engine

// The sticker texture of a car view: a render texture laid over the car body into which a copy of the body
// and then every sticker are drawn, so that a sticker shows only over the body's opaque pixels and the car
// costs one quad however many stickers it carries. A plain member of its car view (HallCar, ZRCarDeco);
// main thread only.
class ZRCarStickers
{
public:
    static constexpr const char* kPasterFormat = "game/p008_car/paster/paster%d.png";

    ZRCarStickers() = default;
    // Clears every sticker's user object and releases it, and the body copy.
    ~ZRCarStickers();
    ZRCarStickers(const ZRCarStickers&) = delete;
    ZRCarStickers& operator=(const ZRCarStickers&) = delete;

    // Adds the texture (the body's size) to car's body layer at the body's z + 1, exactly over the body, and
    // draws the stored stickers into it, each with a carDecoInfo of its paster id and stored order. car is
    // borrowed and must outlive this object. Without GL (no render texture) or without a body: logged, the
    // stickers are still kept but nothing is drawn.
    void setUp(ZRCar* car, const std::vector<ZRCarData::PaterRecord>& stored);
    // Redraws the body copy and all stickers; refreshBody first takes the body's current picture.
    void draw(bool refreshBody);
    // Retains sticker and appends it (drawn last); not redrawn until draw.
    void add(engine::Sprite* sticker);
    // The first sticker whose carDecoInfo has this paster id and serial: user object cleared, released and
    // removed. False when none matches (nothing changes).
    bool remove(int pasterId, int serial);

    // Borrowed; in drawing order.
    const std::vector<engine::Sprite*>& getStickers() const { return m_stickers; }
    // Null without GL.
    engine::RenderTexture* getTexture() const { return m_texture; }

private:
    ZRCar* m_car = nullptr;
    engine::RenderTexture* m_texture = nullptr;
    engine::Sprite* m_bodyCopy = nullptr;
    std::vector<engine::Sprite*> m_stickers;
};

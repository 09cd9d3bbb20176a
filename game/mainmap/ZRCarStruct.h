#pragma once

#include "platform/base/Ref.h"

// Records the car views hang on their nodes as user objects.
namespace ZRCarStruct
{

// The user object of a sticker sprite, both of its copy drawn on the car and of the workshop sticker it came
// from: the two are linked by the same paster id and serial. rotation, scale and flag belong to the workshop;
// the car views only store and hand them back.
class carDecoInfo : public engine::Ref
{
public:
    // Autoreleased; rotation 0, scale 1 and flag 1 (made here).
    static carDecoInfo* create(int pasterId, int serial);

    // Sticker kind: picks "game/p008_car/paster/paster" + id + ".png".
    int pasterId = 0;
    int serial = 0;
    // Rotation skew x in degrees and horizontal scale of the workshop sticker.
    float rotation = 0.0f;
    float scale = 1.0f;
    int flag = 1;

private:
    carDecoInfo(int pasterIdIn, int serialIn);
};

// The user object of a deco point's marker layer in the decorating view: the point's 1-based place in the
// car's "carDeco" list and the decoration standing on it (0 none). The workshop changes decoId; saving writes
// it back.
class carDecoPointLayerInfo : public engine::Ref
{
public:
    // Autoreleased.
    static carDecoPointLayerInfo* create(int pointIndex, int decoId);

    int pointIndex = 0;
    int decoId = 0;

private:
    carDecoPointLayerInfo(int pointIndexIn, int decoIdIn);
};

} // namespace ZRCarStruct

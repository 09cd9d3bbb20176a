/*
 * Both factories pass a freshly constructed record through autoreleaseIfInitialised with a fixed
 * true, as there is no further set-up that could fail; a caller that keeps the record for longer
 * has to retain it.
 */
#include "game/mainmap/ZRCarStruct.h"

namespace ZRCarStruct
{

carDecoInfo* carDecoInfo::create(int pasterId, int serial)
{
    return engine::autoreleaseIfInitialised(new carDecoInfo(pasterId, serial), true);
}

carDecoInfo::carDecoInfo(int pasterIdIn, int serialIn)
    : pasterId(pasterIdIn)
    , serial(serialIn)
{
}

carDecoPointLayerInfo* carDecoPointLayerInfo::create(int pointIndex, int decoId)
{
    return engine::autoreleaseIfInitialised(new carDecoPointLayerInfo(pointIndex, decoId), true);
}

carDecoPointLayerInfo::carDecoPointLayerInfo(int pointIndexIn, int decoIdIn)
    : pointIndex(pointIndexIn)
    , decoId(decoIdIn)
{
}

} // namespace ZRCarStruct

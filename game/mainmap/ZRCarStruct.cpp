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

} // namespace ZRCarStruct

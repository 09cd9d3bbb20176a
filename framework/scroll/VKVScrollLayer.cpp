/*
 * Gives the scroll layer its vertical item positions and page walk.
 */
#include "framework/scroll/VKVScrollLayer.h"

#include <algorithm>

VKVScrollLayer* VKVScrollLayer::create()
{
    auto* layer = new VKVScrollLayer();
    return engine::autoreleaseIfInitialised(layer, layer->init());
}

float VKVScrollLayer::getItemScrollPosition(int index)
{
    // The cap stops late items at the scroll end: 900 with a maximum of 700 gives 700.
    return std::min(slotsLength(index), getMaxPosition());
}

void VKVScrollLayer::getPageItems(float page, int* first, int* last, float* offset)
{
    walkPageItems(page, true, first, last, offset);
}

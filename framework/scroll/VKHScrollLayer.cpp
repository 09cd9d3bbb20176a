/*
 * Creates the x-axis scroll layer and works out an item's scroll position, held at the range's
 * lower end.
 */
#include "framework/scroll/VKHScrollLayer.h"

#include <algorithm>

VKHScrollLayer* VKHScrollLayer::create()
{
    auto* layer = new VKHScrollLayer();
    return engine::autoreleaseIfInitialised(layer, layer->init());
}

float VKHScrollLayer::getItemScrollPosition(int index)
{
    return std::max(-slotsLength(index), getMinPosition());
}

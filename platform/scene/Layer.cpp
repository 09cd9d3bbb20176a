/*
 * Makes a window-sized node whose position is its lower left corner while it scales and turns
 * about its middle; the size is read once, in init.
 */
#include "platform/scene/Layer.h"

#include "platform/scene/Director.h"

namespace engine
{

Layer::Layer()
{
    m_ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

Layer* Layer::create()
{
    auto* layer = new Layer();
    return autoreleaseIfInitialised(layer, layer->init());
}

bool Layer::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

} // namespace engine

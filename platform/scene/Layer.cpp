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
    Layer* layer = new Layer();
    if (!layer->init())
    {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Layer::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

} // namespace engine

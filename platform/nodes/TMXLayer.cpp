#include "platform/nodes/TMXLayer.h"

#include "platform/log/Log.h"
#include "platform/nodes/TMXMapInfo.h"

namespace engine
{

TMXLayer* TMXLayer::create(const TMXLayerInfo& info, const Size& tileSize)
{
    auto* layer = new TMXLayer();
    layer->m_layerName = info.name;
    layer->m_layerSize = Size(static_cast<float>(info.width), static_cast<float>(info.height));
    layer->m_gids = info.gids;
    layer->setName(info.name);
    const bool isInitialised = layer->init();
    layer->setContentSize(Size(info.width * tileSize.width, info.height * tileSize.height));
    return autoreleaseIfInitialised(layer, isInitialised);
}

uint32_t TMXLayer::getTileGIDAndFlagsAt(const Vec2& tileCoordinate) const
{
    const int column = static_cast<int>(tileCoordinate.x);
    const int row = static_cast<int>(tileCoordinate.y);
    const int width = static_cast<int>(m_layerSize.width);
    const int height = static_cast<int>(m_layerSize.height);
    if (column < 0 || row < 0 || column >= width || row >= height)
    {
        ENGINE_LOG("TMXLayer::getTileGIDAt: %s: (%g, %g) is outside %dx%d", m_layerName.c_str(), tileCoordinate.x,
                   tileCoordinate.y, width, height);
        return 0;
    }
    return m_gids[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoordinate) const
{
    return getTileGIDAndFlagsAt(tileCoordinate) & ~TMXMapInfo::kFlipMask;
}

} // namespace engine

/*
 * Holds the cell GIDs of one map layer and answers lookups by tile coordinate. create() accepts
 * only a grid whose cell count matches its size, and the lookups rely on that to index without a
 * further check.
 */
#include "platform/nodes/TMXLayer.h"

#include "platform/log/Log.h"
#include "platform/nodes/TMXMapInfo.h"

#include <algorithm>
#include <cmath>

namespace engine
{

TMXLayer* TMXLayer::create(const TMXLayerInfo& info, const Size& tileSize)
{
    // Widened before multiplying, as 50000 x 50000 would overflow an int.
    if (info.width <= 0 || info.height <= 0
        || info.gids.size() != static_cast<size_t>(info.width) * static_cast<size_t>(info.height))
    {
        ENGINE_LOG("TMXLayer::create: %s: %zu cells for %dx%d", info.name.c_str(), info.gids.size(), info.width,
                   info.height);
        return nullptr;
    }
    auto* layer = new TMXLayer();
    layer->m_layerName = info.name;
    layer->m_width = info.width;
    layer->m_height = info.height;
    layer->m_layerSize = Size(static_cast<float>(info.width), static_cast<float>(info.height));
    layer->m_gids = info.gids;
    layer->setName(info.name);
    const bool isInitialised = layer->init();
    layer->setContentSize(Size(info.width * tileSize.width, info.height * tileSize.height));
    return autoreleaseIfInitialised(layer, isInitialised);
}

uint32_t TMXLayer::getTileGIDAndFlagsAt(const Vec2& tileCoordinate) const
{
    // Compared as floats first: a coordinate beyond the int range (or NaN) cannot be converted.
    const float x = std::trunc(tileCoordinate.x);
    const float y = std::trunc(tileCoordinate.y);
    // Written as a negated test so that NaN, which fails each comparison, is refused too. -0.5
    // truncates to -0 and counts as cell 0.
    if (!(x >= 0.0f && y >= 0.0f && x < static_cast<float>(m_width) && y < static_cast<float>(m_height)))
    {
        ENGINE_LOG("TMXLayer::getTileGIDAt: %s: (%g, %g) is outside %dx%d", m_layerName.c_str(), tileCoordinate.x,
                   tileCoordinate.y, m_width, m_height);
        return 0;
    }
    // A float near a size above 2^24 can round up to the size itself.
    const auto column = std::min(static_cast<size_t>(x), static_cast<size_t>(m_width) - 1);
    const auto row = std::min(static_cast<size_t>(y), static_cast<size_t>(m_height) - 1);
    // Row by row from the top: in a layer 10 wide, (3, 2) is index 23.
    return m_gids[row * static_cast<size_t>(m_width) + column];
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoordinate) const
{
    return getTileGIDAndFlagsAt(tileCoordinate) & ~TMXMapInfo::kFlipMask;
}

} // namespace engine

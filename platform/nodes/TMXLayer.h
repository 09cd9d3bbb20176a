#pragma once

#include "platform/base/Geometry.h"
#include "platform/scene/Node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

struct TMXLayerInfo;

// One tile layer of a tiled map, a child of the map node: its name, size and the GID of every cell.
// Tiles are not drawn (the maps the game loads only carry data). Kept by its map; main thread only.
class TMXLayer : public Node
{
public:
    // Autoreleased; tileSize in points. Null with a log line when the cells do not fill width x height.
    static TMXLayer* create(const TMXLayerInfo& info, const Size& tileSize);

    const std::string& getLayerName() const { return m_layerName; }
    // In tiles; a float, so sizes above 2^24 read rounded (the lookups use the exact ones).
    const Size& getLayerSize() const { return m_layerSize; }
    // The GID at (column, row from the top) with the flip bits masked off; 0 for an empty cell. A
    // coordinate outside the layer answers 0 with a log line. The fractions of the coordinate are dropped.
    uint32_t getTileGIDAt(const Vec2& tileCoordinate) const;
    // The same with the flip bits kept.
    uint32_t getTileGIDAndFlagsAt(const Vec2& tileCoordinate) const;

protected:
    TMXLayer() = default;

private:
    std::string m_layerName;
    int m_width = 0;
    int m_height = 0;
    Size m_layerSize;
    std::vector<uint32_t> m_gids;
};

} // namespace engine

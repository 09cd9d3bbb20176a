#pragma once

#include "platform/base/Geometry.h"
#include "platform/value/Value.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine
{

// A custom property as the file gives it: type is "int", "float", "bool", "string" (also for an absent
// type), "color", "file" or "object"; the value is the file's text.
struct TMXProperty
{
    std::string name;
    std::string type;
    std::string value;
};
using TMXProperties = std::vector<TMXProperty>;

struct TMXLayerInfo
{
    std::string name;
    int width = 0;
    int height = 0;
    // Row-major from the top row, flip bits still set; 0 is an empty cell.
    std::vector<uint32_t> gids;
};

struct TMXObjectInfo
{
    std::string name;
    std::string type;
    // Map points, origin bottom left: x as in the file, y = map height - file y - height.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    TMXProperties properties;
};

struct TMXObjectGroupInfo
{
    std::string name;
    std::vector<TMXObjectInfo> objects;
};

// The content of an orthogonal TMX map file: sizes, per-tile properties of the tilesets, tile layers and
// object groups, in file order. Plain data with no GL, so it can be parsed on any thread.
// Tile layer data may be CSV, XML tile elements, or base64 with no compression, zlib or gzip.
// Not read: external tilesets, infinite maps (chunks), image layers and tile pictures.
class TMXMapInfo
{
public:
    static constexpr uint32_t kFlippedHorizontally = 0x80000000u;
    static constexpr uint32_t kFlippedVertically = 0x40000000u;
    static constexpr uint32_t kFlippedDiagonally = 0x20000000u;
    static constexpr uint32_t kRotatedHexagonal = 0x10000000u;
    static constexpr uint32_t kFlipMask =
        kFlippedHorizontally | kFlippedVertically | kFlippedDiagonally | kRotatedHexagonal;
    // A layer of more cells (2048 x 2048) is refused: no map of the game comes near it.
    static constexpr long long kMaxLayerCells = 2048LL * 2048LL;

    // Through the search paths. False and a log line naming the file when it is missing or broken; the
    // info is then left as it was. Broken includes a map, tile or layer size that is not a whole number
    // above 0 in the int range ("2.5" and "1e3" are refused) and a layer over kMaxLayerCells cells.
    [[nodiscard]] bool parseFile(const std::string& filename);
    // The same from the file's text; name is used in log lines only.
    [[nodiscard]] bool parseXml(const std::string& xml, const std::string& name);

    // In tiles.
    const Size& getMapSize() const { return m_mapSize; }
    // In points.
    const Size& getTileSize() const { return m_tileSize; }
    const std::vector<TMXLayerInfo>& getLayers() const { return m_layers; }
    const std::vector<TMXObjectGroupInfo>& getObjectGroups() const { return m_objectGroups; }
    // Keyed by GID (first GID of the tileset + local tile id); tiles without properties are absent.
    const std::map<uint32_t, TMXProperties>& getTileProperties() const { return m_tileProperties; }

    // Typed values: int and float properties as numbers (a value that is no number reads as 0; an int
    // beyond the int range is clamped to it with a log line), bool as
    // "true" or "1", anything else as text.
    static ValueMap toValueMap(const TMXProperties& properties);

private:
    Size m_mapSize;
    Size m_tileSize;
    std::vector<TMXLayerInfo> m_layers;
    std::vector<TMXObjectGroupInfo> m_objectGroups;
    std::map<uint32_t, TMXProperties> m_tileProperties;
};

} // namespace engine

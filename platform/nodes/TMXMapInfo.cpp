// Reads the TMX text in one pass over the tinyxml2 tree. Everything is parsed into local copies first and
// moved into the info only when the whole file was good, so a failed parse leaves the info unchanged.
// Base64 layer data is a run of little-endian 32-bit GIDs, optionally deflated (zlib or gzip).
#include "platform/nodes/TMXMapInfo.h"

#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/text/EncodedData.h"

#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace engine
{

namespace
{

// The fallback stands in for a missing attribute only; one that is present but empty gives "". The
// pointer belongs to the XML document and must not outlive it.
const char* attributeOr(const tinyxml2::XMLElement* element, const char* name, const char* fallback)
{
    const char* value = element->Attribute(name);
    return value ? value : fallback;
}

// A size attribute: a whole decimal number in the int range, else 0 (which every caller refuses). A
// fraction or an exponent is not cut down to its leading digits.
int sizeAttribute(const tinyxml2::XMLElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    if (!text)
        return 0;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error has to be
    // wiped first.
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // "12.5" stops at the point, so *end is not the terminator and the answer is 0. An empty text
    // leaves end at the start and is refused too.
    if (end == text || *end != '\0' || errno != 0 || value < 0 || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}

// An element without a property list gives an empty result, which is not an error.
TMXProperties readProperties(const tinyxml2::XMLElement* owner)
{
    TMXProperties properties;
    const tinyxml2::XMLElement* list = owner->FirstChildElement("properties");
    if (!list)
        return properties;
    for (const tinyxml2::XMLElement* p = list->FirstChildElement("property"); p;
         p = p->NextSiblingElement("property"))
    {
        TMXProperty property;
        property.name = attributeOr(p, "name", "");
        property.type = attributeOr(p, "type", "string");
        // Multi-line strings are written as the element's text instead of the value attribute.
        const char* value = p->Attribute("value");
        // A value attribute that is present but empty stays an empty string; the element text is
        // used only when the attribute is absent.
        if (!value)
            value = p->GetText();
        property.value = value ? value : "";
        properties.push_back(std::move(property));
    }
    return properties;
}

// Commas and white space are skipped as one run, so line breaks between rows do not matter and
// "1,,2" gives two values. Values read before a failure stay in gids; readLayer() then refuses the
// layer.
bool readCsv(const char* text, std::vector<uint32_t>& gids)
{
    const char* cursor = text;
    while (*cursor)
    {
        while (*cursor == ' ' || *cursor == '\n' || *cursor == '\r' || *cursor == '\t' || *cursor == ',')
            ++cursor;
        if (!*cursor)
            break;
        char* end = nullptr;
        errno = 0;
        const unsigned long value = std::strtoul(cursor, &end, 10);
        // end == cursor means no number starts here: "12;5" reads 12, then fails at the semicolon.
        // The upper limit matters where unsigned long has 64 bits.
        if (end == cursor || errno != 0 || value > 0xFFFFFFFFul)
            return false;
        gids.push_back(static_cast<uint32_t>(value));
        cursor = end;
    }
    return true;
}

// Returns false on an empty decode, an unknown compression name or a length that is not a whole
// number of GIDs. An empty compression name means the decoded bytes are used as they are.
bool readBase64(const char* text, const char* compression, std::vector<uint32_t>& gids)
{
    std::vector<uint8_t> bytes = EncodedData::decodeBase64(text);
    if (bytes.empty())
        return false;
    if (std::strcmp(compression, "zlib") == 0 || std::strcmp(compression, "gzip") == 0)
        bytes = EncodedData::inflate(bytes);
    else if (compression[0] != '\0')
        return false;
    if (bytes.empty() || bytes.size() % 4 != 0)
        return false;
    gids.reserve(bytes.size() / 4);
    // Built byte by byte, so the result does not depend on the machine's byte order: 02 01 00 00
    // becomes 0x00000102, which is 258.
    for (size_t i = 0; i < bytes.size(); i += 4)
        gids.push_back(static_cast<uint32_t>(bytes[i]) | static_cast<uint32_t>(bytes[i + 1]) << 8 |
                       static_cast<uint32_t>(bytes[i + 2]) << 16 | static_cast<uint32_t>(bytes[i + 3]) << 24);
    return true;
}

// Fills the caller's layer as it goes, so after a false return the layer is only partly filled and
// must be dropped, as parseXml() does.
bool readLayer(const tinyxml2::XMLElement* element, TMXLayerInfo& layer, const std::string& file)
{
    layer.name = attributeOr(element, "name", "");
    layer.width = sizeAttribute(element, "width");
    layer.height = sizeAttribute(element, "height");
    const tinyxml2::XMLElement* data = element->FirstChildElement("data");
    if (!data || layer.width <= 0 || layer.height <= 0)
    {
        ENGINE_LOG("TMXMapInfo: %s: layer '%s' has no data or no size", file.c_str(), layer.name.c_str());
        return false;
    }
    // Checked before the data is decoded, so a bad size cannot make it allocate.
    if (static_cast<long long>(layer.width) * layer.height > TMXMapInfo::kMaxLayerCells)
    {
        ENGINE_LOG("TMXMapInfo: %s: layer '%s' of %dx%d tiles is over %lld cells", file.c_str(), layer.name.c_str(),
                   layer.width, layer.height, static_cast<long long>(TMXMapInfo::kMaxLayerCells));
        return false;
    }
    if (data->FirstChildElement("chunk"))
    {
        ENGINE_LOG("TMXMapInfo: %s: layer '%s' is infinite (chunks are not read)", file.c_str(), layer.name.c_str());
        return false;
    }
    const char* encoding = attributeOr(data, "encoding", "");
    const char* text = data->GetText();
    // Stays false for an encoding none of the branches knows, so that case ends in the same log
    // line as broken data. GetText() can be null, hence the checks before each reader.
    bool isRead = false;
    if (std::strcmp(encoding, "csv") == 0)
    {
        isRead = text && readCsv(text, layer.gids);
    }
    else if (std::strcmp(encoding, "base64") == 0)
    {
        isRead = text && readBase64(text, attributeOr(data, "compression", ""), layer.gids);
    }
    else if (encoding[0] == '\0')
    {
        // Without an encoding each cell is a tile element; one with no gid counts as 0, an empty
        // cell.
        for (const tinyxml2::XMLElement* tile = data->FirstChildElement("tile"); tile;
             tile = tile->NextSiblingElement("tile"))
            layer.gids.push_back(tile->UnsignedAttribute("gid", 0));
        isRead = true;
    }
    // The count must match exactly, as cells are later found by row and column: a 3x2 layer needs
    // 6 values, and 5 or 7 are refused.
    const size_t expected = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
    if (!isRead || layer.gids.size() != expected)
    {
        ENGINE_LOG("TMXMapInfo: %s: layer '%s' data is broken (%zu of %zu tiles, encoding '%s')", file.c_str(),
                   layer.name.c_str(), layer.gids.size(), expected, encoding);
        return false;
    }
    return true;
}

void readTileset(const tinyxml2::XMLElement* element, std::map<uint32_t, TMXProperties>& tileProperties,
                 const std::string& file)
{
    // An external tileset is logged and skipped without failing the map; its tiles just get no
    // properties.
    if (element->Attribute("source"))
    {
        ENGINE_LOG("TMXMapInfo: %s: external tileset '%s' is not read", file.c_str(), element->Attribute("source"));
        return;
    }
    const uint32_t firstGid = element->UnsignedAttribute("firstgid", 1);
    for (const tinyxml2::XMLElement* tile = element->FirstChildElement("tile"); tile;
         tile = tile->NextSiblingElement("tile"))
    {
        // Tile ids are local to the tileset, while the map is keyed by GID: firstgid 17 and id 3
        // give key 20. Tiles without properties get no entry.
        TMXProperties properties = readProperties(tile);
        if (!properties.empty())
            tileProperties[firstGid + tile->UnsignedAttribute("id", 0)] = std::move(properties);
    }
}

TMXObjectGroupInfo readObjectGroup(const tinyxml2::XMLElement* element, float mapHeightPoints)
{
    TMXObjectGroupInfo group;
    group.name = attributeOr(element, "name", "");
    for (const tinyxml2::XMLElement* o = element->FirstChildElement("object"); o; o = o->NextSiblingElement("object"))
    {
        TMXObjectInfo object;
        object.name = attributeOr(o, "name", "");
        // Newer files call the type "class".
        object.type = attributeOr(o, "type", attributeOr(o, "class", ""));
        object.width = o->FloatAttribute("width", 0.0f);
        object.height = o->FloatAttribute("height", 0.0f);
        object.x = o->FloatAttribute("x", 0.0f);
        // The file measures y downwards from the top of the map to the object's top edge; this
        // turns it into the height of the bottom edge above the map's bottom. In a map 320 high, y
        // 64 and height 32 give 224.
        object.y = mapHeightPoints - o->FloatAttribute("y", 0.0f) - object.height;
        object.properties = readProperties(o);
        group.objects.push_back(std::move(object));
    }
    return group;
}

// An "int" property out of the int range is clamped to it.
int intProperty(const TMXProperty& property)
{
    errno = 0;
    const long long value = std::strtoll(property.value.c_str(), nullptr, 10);
    if (errno == 0 && value >= INT_MIN && value <= INT_MAX)
        return static_cast<int>(value);
    ENGINE_LOG("TMXMapInfo: property '%s' = '%s' is out of the int range, clamped", property.name.c_str(),
               property.value.c_str());
    // On overflow strtoll returns its own largest or smallest value, so the sign still picks the
    // right end: "3000000000" becomes INT_MAX.
    return value < 0 ? INT_MIN : INT_MAX;
}

} // namespace

// Types other than int, float and bool are kept as strings. When a name occurs twice, the later
// property wins.
ValueMap TMXMapInfo::toValueMap(const TMXProperties& properties)
{
    ValueMap map;
    for (const TMXProperty& property : properties)
    {
        const char* text = property.value.c_str();
        if (property.type == "int")
            map[property.name] = Value(intProperty(property));
        else if (property.type == "float")
            map[property.name] = Value(std::strtof(text, nullptr));
        else if (property.type == "bool")
            map[property.name] = Value(property.value == "true" || property.value == "1");
        else
            map[property.name] = Value(property.value);
    }
    return map;
}

// The filename is passed on to parseXml() only to name the map in log lines.
bool TMXMapInfo::parseFile(const std::string& filename)
{
    const std::string xml = FileUtils::getInstance().getStringFromFile(filename);
    if (xml.empty())
    {
        ENGINE_LOG("TMXMapInfo::parseFile: %s: missing or empty", filename.c_str());
        return false;
    }
    return parseXml(xml, filename);
}

bool TMXMapInfo::parseXml(const std::string& xml, const std::string& name)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
    {
        ENGINE_LOG("TMXMapInfo: %s: not XML (%s)", name.c_str(), document.ErrorStr());
        return false;
    }
    const tinyxml2::XMLElement* map = document.FirstChildElement("map");
    if (!map)
    {
        ENGINE_LOG("TMXMapInfo: %s: no map element", name.c_str());
        return false;
    }
    // A map without the attribute is taken as orthogonal.
    const char* orientation = attributeOr(map, "orientation", "orthogonal");
    if (std::strcmp(orientation, "orthogonal") != 0)
    {
        ENGINE_LOG("TMXMapInfo: %s: orientation '%s' is not supported", name.c_str(), orientation);
        return false;
    }
    const Size mapSize(static_cast<float>(sizeAttribute(map, "width")),
                       static_cast<float>(sizeAttribute(map, "height")));
    const Size tileSize(static_cast<float>(sizeAttribute(map, "tilewidth")),
                        static_cast<float>(sizeAttribute(map, "tileheight")));
    // sizeAttribute() answers 0 for missing or malformed text, so this one test covers those cases
    // as well as a real zero.
    if (mapSize.width <= 0 || mapSize.height <= 0 || tileSize.width <= 0 || tileSize.height <= 0)
    {
        ENGINE_LOG("TMXMapInfo: %s: bad map or tile size", name.c_str());
        return false;
    }

    std::vector<TMXLayerInfo> layers;
    std::vector<TMXObjectGroupInfo> groups;
    std::map<uint32_t, TMXProperties> tileProperties;
    // Visits the direct children of the map element in file order, so layers and groups keep that
    // order; other tags are passed over.
    for (const tinyxml2::XMLElement* child = map->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const char* tag = child->Name();
        if (std::strcmp(tag, "tileset") == 0)
        {
            readTileset(child, tileProperties, name);
        }
        else if (std::strcmp(tag, "layer") == 0)
        {
            TMXLayerInfo layer;
            // One bad layer fails the whole map, and the local lists are discarded.
            if (!readLayer(child, layer, name))
                return false;
            layers.push_back(std::move(layer));
        }
        else if (std::strcmp(tag, "objectgroup") == 0)
        {
            // Map height in points, rows times tile height, which readObjectGroup() needs to turn
            // y over.
            groups.push_back(readObjectGroup(child, mapSize.height * tileSize.height));
        }
    }

    // Nothing below can fail, so the members change together or not at all.
    m_mapSize = mapSize;
    m_tileSize = tileSize;
    m_layers = std::move(layers);
    m_objectGroups = std::move(groups);
    m_tileProperties = std::move(tileProperties);
    return true;
}

} // namespace engine

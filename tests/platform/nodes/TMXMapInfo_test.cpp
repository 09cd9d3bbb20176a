/*
 * Feeds TMX text to TMXMapInfo and compares the parsed sizes, layers, tile properties and objects
 * with known values. Small encoders turn the cells of one 3 x 2 layer into the forms a data
 * element may take: gids become little-endian bytes, optionally a zlib or gzip stream, then
 * base64, and mapXml wraps the result in a complete map. Other tests push the limits with
 * malformed files, oversized layers and integers past the int range. A failed parse must return
 * false and keep what was parsed before.
 */
#include "platform/nodes/TMXMapInfo.h"

#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace engine
{
namespace
{

// A 3 x 2 layer with a flipped tile in the top row and an empty cell in the bottom row.
const std::vector<uint32_t> kGids = {1, 2, 3 | TMXMapInfo::kFlippedHorizontally, 0, 4, 1};

// Takes 3 bytes as one 24-bit number and writes it as four 6-bit digits, highest first: {1, 0, 0}
// gives AQAA. Missing bytes of the last group count as 0 and their digits become '=', so {1} gives
// AQ==. Empty input gives an empty string.
std::string base64(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        const uint32_t chunk = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                               (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += digits[(chunk >> 18) & 63];
        out += digits[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[chunk & 63] : '=';
    }
    return out;
}

// Writes the low byte first whatever the host's byte order: 0x80000003 becomes 03 00 00 80.
std::vector<uint8_t> littleEndian(const std::vector<uint32_t>& gids)
{
    std::vector<uint8_t> bytes;
    for (uint32_t gid : gids)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(gid >> shift));
    return bytes;
}

// windowBits 15 writes a zlib stream, 15 + 16 a gzip one.
std::vector<uint8_t> deflate(const std::vector<uint8_t>& bytes, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // A single Z_FINISH call has to write the whole stream, so the buffer takes zlib's upper bound
    // plus 32 spare bytes and is cut to total_out afterwards.
    std::vector<uint8_t> out(deflateBound(&stream, bytes.size()) + 32);
    // zlib takes a non-const input pointer but does not write through it.
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    ::deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// dataElement goes into the layer as it is, so an empty string gives a layer with no data. Global
// ids are firstgid + id: the two tiles with properties are 1 + 1 = 2 and 10 + 0 = 10.
std::string mapXml(const std::string& dataElement)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="3" height="2" tilewidth="32" tileheight="16">
 <tileset firstgid="1" name="ground" tilewidth="32" tileheight="16">
  <tile id="1"><properties><property name="type" value="river"/></properties></tile>
 </tileset>
 <tileset firstgid="10" name="more" tilewidth="32" tileheight="16">
  <tile id="0"><properties><property name="note">two
lines</property></properties></tile>
 </tileset>
 <layer name="ground" width="3" height="2">)" +
           dataElement + R"(</layer>
 <objectgroup name="building">
  <object id="1" name="tent" x="10.5" y="4" width="20" height="8">
   <properties>
    <property name="gameNo" type="int" value="5"/>
    <property name="open" type="bool" value="true"/>
   </properties>
  </object>
  <object id="2" name="dot" x="3" y="30"/>
 </objectgroup>
</map>)";
}

TEST(TMXMapInfo, ReadsEveryLayerEncoding)
{
    const std::vector<uint8_t> raw = littleEndian(kGids);
    // 2147483651 is 0x80000003, gid 3 with the horizontal flip bit, so the flag must survive the
    // parse. A tile element without a gid stands for 0, and line breaks or blanks around the text
    // are ignored.
    const struct
    {
        const char* label;
        std::string data;
    } cases[] = {
        {"csv", "<data encoding=\"csv\">\n1,2,2147483651,\n0,4,1\n</data>"},
        {"xml tiles", "<data><tile gid=\"1\"/><tile gid=\"2\"/><tile gid=\"2147483651\"/><tile/>"
                      "<tile gid=\"4\"/><tile gid=\"1\"/></data>"},
        {"base64", "<data encoding=\"base64\">\n   " + base64(raw) + "\n  </data>"},
        {"base64 zlib", "<data encoding=\"base64\" compression=\"zlib\">" + base64(deflate(raw, 15)) + "</data>"},
        {"base64 gzip", "<data encoding=\"base64\" compression=\"gzip\">" + base64(deflate(raw, 31)) + "</data>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        TMXMapInfo info;
        ASSERT_TRUE(info.parseXml(mapXml(c.data), c.label));
        EXPECT_EQ(info.getMapSize(), Size(3, 2));
        EXPECT_EQ(info.getTileSize(), Size(32, 16));
        ASSERT_EQ(info.getLayers().size(), 1u);
        EXPECT_EQ(info.getLayers()[0].name, "ground");
        EXPECT_EQ(info.getLayers()[0].gids, kGids);
    }
}

TEST(TMXMapInfo, TilePropertiesAreKeyedByGlobalId)
{
    TMXMapInfo info;
    ASSERT_TRUE(info.parseXml(mapXml("<data encoding=\"csv\">1,2,3,0,4,1</data>"), "map"));
    const auto& properties = info.getTileProperties();
    ASSERT_EQ(properties.size(), 2u);
    ASSERT_EQ(properties.count(2), 1u);
    EXPECT_EQ(properties.at(2)[0].name, "type");
    EXPECT_EQ(properties.at(2)[0].value, "river");
    ASSERT_EQ(properties.count(10), 1u);
    // This value is the element's text rather than a value attribute, and its line break is kept.
    EXPECT_EQ(properties.at(10)[0].value, "two\nlines");
}

TEST(TMXMapInfo, ObjectYIsMeasuredFromTheBottomOfTheMap)
{
    TMXMapInfo info;
    ASSERT_TRUE(info.parseXml(mapXml("<data encoding=\"csv\">1,2,3,0,4,1</data>"), "map"));
    ASSERT_EQ(info.getObjectGroups().size(), 1u);
    const TMXObjectGroupInfo& group = info.getObjectGroups()[0];
    EXPECT_EQ(group.name, "building");
    ASSERT_EQ(group.objects.size(), 2u);
    // Map height 2 tiles of 16 = 32 points.
    EXPECT_EQ(group.objects[0].name, "tent");
    EXPECT_FLOAT_EQ(group.objects[0].x, 10.5f);
    EXPECT_FLOAT_EQ(group.objects[0].y, 32.0f - 4.0f - 8.0f);
    ASSERT_EQ(group.objects[0].properties.size(), 2u);
    EXPECT_EQ(group.objects[0].properties[0].type, "int");
    EXPECT_EQ(group.objects[0].properties[0].value, "5");
    // A missing height counts as 0: 32 - 30 - 0 = 2.
    EXPECT_FLOAT_EQ(group.objects[1].y, 2.0f);
}

TEST(TMXMapInfo, BrokenFilesFailAndLeaveTheInfoUnchanged)
{
    TestEngine engine;
    const std::vector<uint8_t> raw = littleEndian(kGids);
    // Half a stream inside well-formed base64, so it is the decompression that has to fail.
    std::vector<uint8_t> truncated = deflate(raw, 15);
    truncated.resize(truncated.size() / 2);
    const struct
    {
        const char* label;
        std::string xml;
    } cases[] = {
        {"not xml", "<map"},
        {"no map element", "<other/>"},
        {"isometric", "<map orientation=\"isometric\" width=\"1\" height=\"1\" tilewidth=\"1\" tileheight=\"1\"/>"},
        {"zero size", "<map width=\"0\" height=\"2\" tilewidth=\"32\" tileheight=\"32\"/>"},
        {"too few csv tiles", mapXml("<data encoding=\"csv\">1,2,3</data>")},
        {"csv garbage", mapXml("<data encoding=\"csv\">1,x,3,0,4,1</data>")},
        {"bad base64", mapXml("<data encoding=\"base64\">!!!!</data>")},
        {"truncated zlib", mapXml("<data encoding=\"base64\" compression=\"zlib\">" + base64(truncated) + "</data>")},
        {"unknown compression", mapXml("<data encoding=\"base64\" compression=\"zstd\">" + base64(raw) + "</data>")},
        {"no data", mapXml("")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        TMXMapInfo info;
        // A good map comes first, so that the size and layer checks below can tell an untouched
        // info from an emptied one.
        ASSERT_TRUE(info.parseXml(mapXml("<data encoding=\"csv\">1,2,3,0,4,1</data>"), "good"));
        engine.clearLog();
        EXPECT_FALSE(info.parseXml(c.xml, c.label));
        // The name passed to parseXml must turn up in the log.
        EXPECT_GE(engine.countLogLines(c.label), 1);
        EXPECT_EQ(info.getMapSize(), Size(3, 2));
        EXPECT_EQ(info.getLayers().size(), 1u);
    }
}

// A map of one layer with the given size attributes and data of its cells, all 0, zlib-compressed.
std::string sizedMapXml(const std::string& width, const std::string& height, size_t cells)
{
    // 4 bytes per cell: the largest case below is about 16 MiB, and zeros keep the compressed text
    // small. The sizes are passed as text so that malformed numbers can be written too.
    const std::vector<uint8_t> raw(cells * 4, 0);
    return "<map orientation=\"orthogonal\" width=\"" + width + "\" height=\"" + height +
           "\" tilewidth=\"1\" tileheight=\"1\"><layer name=\"l\" width=\"" + width + "\" height=\"" + height +
           "\"><data encoding=\"base64\" compression=\"zlib\">" + base64(deflate(raw, 15)) + "</data></layer></map>";
}

TEST(TMXMapInfo, WideLayerFromTheReproducerIsRefused)
{
    TestEngine engine;
    TMXMapInfo info;
    EXPECT_FALSE(info.parseFile(std::string(VELLI_TEST_DATA) + "/platform/nodes/data/wide_layer.tmx"));
    // 16777219 x 2 = 33554438 cells. The width must reach the log exactly; a float would round it
    // to 16777220.
    EXPECT_EQ(engine.countLogLines("of 16777219x2 tiles is over 4194304 cells"), 1);
    EXPECT_TRUE(info.getLayers().empty());
}

TEST(TMXMapInfo, LayerSizesAreWholeNumbersUpToTheCellLimit)
{
    // The limit of 2048 x 2048 = 4194304 cells is itself accepted. The fraction, exponent and
    // overflow cases come with the cell count a lenient reading would expect (3.5 cut to 3, 3e0
    // read as 3, 4294967299 = 2^32 + 3 wrapped to 3), so the number itself has to be refused; a
    // count check would let them pass.
    const struct
    {
        const char* label;
        const char* width;
        const char* height;
        size_t cells;
        bool isRead;
    } cases[] = {
        {"at the cell limit", "2048", "2048", 2048u * 2048u, true},
        {"one row past the cell limit", "2048", "2049", 2048u * 2049u, false},
        {"one tile", "1", "1", 1, true},
        {"fraction", "3.5", "2", 6, false},
        {"exponent", "3e0", "2", 6, false},
        {"negative", "-3", "2", 6, false},
        {"beyond int", "4294967299", "1", 3, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        TestEngine engine;
        TMXMapInfo info;
        EXPECT_EQ(info.parseXml(sizedMapXml(c.width, c.height, c.cells), c.label), c.isRead);
        EXPECT_EQ(info.getLayers().size(), c.isRead ? 1u : 0u);
    }
}

TEST(TMXMapInfo, IntPropertiesBeyondTheIntRangeAreClamped)
{
    TestEngine engine;
    // The lowest int is spelt -2147483647 - 1 because 2147483648 does not fit an int literal. The
    // last text is beyond 64 bits too, so reading it into a wider integer and clamping that is not
    // enough.
    const struct
    {
        const char* label;
        const char* text;
        int expected;
    } cases[] = {
        {"highest", "2147483647", 2147483647},
        {"past the highest", "2147483648", 2147483647},
        {"lowest", "-2147483648", -2147483647 - 1},
        {"past the lowest", "-2147483649", -2147483647 - 1},
        {"far past", "99999999999999999999", 2147483647},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const ValueMap map = TMXMapInfo::toValueMap({{"n", "int", c.text}});
        EXPECT_EQ(map.at("n").asInt(), c.expected);
    }
}

} // namespace
} // namespace engine

#include "platform/text/EncodedData.h"

#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine
{
namespace
{

std::vector<uint8_t> bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(EncodedData, DecodesBase64WithPaddingAndLineBreaks)
{
    TestEngine engine;
    const struct
    {
        const char* label;
        const char* input;
        std::string expected;
    } cases[] = {
        {"empty", "", ""},
        {"no padding", "TWFu", "Man"},
        {"one pad", "TWE=", "Ma"},
        {"two pads", "TQ==", "M"},
        {"wrapped", "TW\nFu\r\n  TWE=", "ManMa"},
        {"bad character", "TW*u", ""},
        {"data after padding", "TQ==TWFu", ""},
        {"three pads", "T===", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(EncodedData::decodeBase64(c.input), bytes(c.expected));
    }
}

TEST(EncodedData, InflatesZlibAndGzipAndRefusesGarbage)
{
    TestEngine engine;
    // "hello hello hello" packed by zlib and by gzip.
    const std::vector<uint8_t> zlibStream = {0x78, 0xda, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x57, 0xc8, 0x40, 0x90,
                                             0x00, 0x3a, 0x2e, 0x06, 0x7d};
    const std::vector<uint8_t> gzipStream = EncodedData::decodeBase64("H4sIAAAAAAACA8tIzcnJV8hAkACAiPnlEQAAAA==");
    EXPECT_EQ(EncodedData::inflate(zlibStream), bytes("hello hello hello"));
    EXPECT_EQ(EncodedData::inflate(gzipStream), bytes("hello hello hello"));
    EXPECT_TRUE(EncodedData::inflate({}).empty());
    EXPECT_TRUE(EncodedData::inflate(bytes("not packed at all")).empty());
    EXPECT_TRUE(EncodedData::inflate({zlibStream.begin(), zlibStream.begin() + 8}).empty());
}

} // namespace
} // namespace engine

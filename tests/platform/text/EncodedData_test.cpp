/*
 * Checks the two steps that turn packed text into bytes: base64 decoding, then inflating a zlib or
 * gzip stream. Both answer a refusal with an empty vector, which looks the same as the result for
 * empty input. Inflating also has an upper bound on its output, and going past it leaves a log
 * line.
 */
#include "platform/text/EncodedData.h"

#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <zlib.h>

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
        // Four characters give three bytes, less one per pad. A bad input yields nothing at all:
        // "TQ==TWFu" does not even return the "M" before its padding.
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
    // This goes through decodeBase64, so a broken decoder fails the gzip check too.
    const std::vector<uint8_t> gzipStream = EncodedData::decodeBase64("H4sIAAAAAAACA8tIzcnJV8hAkACAiPnlEQAAAA==");
    EXPECT_EQ(EncodedData::inflate(zlibStream), bytes("hello hello hello"));
    EXPECT_EQ(EncodedData::inflate(gzipStream), bytes("hello hello hello"));
    EXPECT_TRUE(EncodedData::inflate({}).empty());
    EXPECT_TRUE(EncodedData::inflate(bytes("not packed at all")).empty());
    // Half of the 16 bytes: a stream cut short gives nothing, not the part unpacked so far.
    EXPECT_TRUE(EncodedData::inflate({zlibStream.begin(), zlibStream.begin() + 8}).empty());
}

TEST(EncodedData, InflateRefusesOutputBeyondTheLimit)
{
    TestEngine engine;
    auto packedZeros = [](size_t count) {
        const std::vector<uint8_t> plain(count, 0);
        // compressBound is the worst case; compress2 takes size as the room available and rewrites
        // it with the bytes used, hence the resize afterwards.
        uLongf size = compressBound(static_cast<uLong>(count));
        std::vector<uint8_t> packed(size);
        if (compress2(packed.data(), &size, plain.data(), static_cast<uLong>(count), 9) != Z_OK)
            return std::vector<uint8_t>();
        packed.resize(size);
        return packed;
    };
    const struct
    {
        const char* label;
        size_t count;
        bool isAccepted;
    } cases[] = {
        {"exactly the limit", EncodedData::kMaxInflatedBytes, true},
        {"one byte past it", EncodedData::kMaxInflatedBytes + 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::vector<uint8_t> packed = packedZeros(c.count);
        // An empty vector means that packing failed. It would inflate to 0 bytes and so pass the
        // size check of the refused row.
        ASSERT_FALSE(packed.empty());
        // Both rows share one engine, so old lines must go before counting.
        engine.clearLog();
        EXPECT_EQ(EncodedData::inflate(packed).size(), c.isAccepted ? c.count : 0u);
        EXPECT_EQ(engine.countLogLines("EncodedData::inflate: refused"), c.isAccepted ? 0 : 1);
    }
}

} // namespace
} // namespace engine

/*
 * Loads text font descriptions through parseFile and parseText, then asks the font for metrics,
 * page paths, glyphs and kerning. Two kinds of failure are kept apart. A text without a common or
 * page record fails as a whole and leaves the font as it was, while a single record with a number
 * out of range is dropped with a log line and the rest still loads.
 */
#include "platform/text/BitmapFont.h"

#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace engine
{
namespace
{

const std::string kData = std::string(VELLI_TEST_DATA) + "/platform/text/data/";

TEST(BitmapFont, ReadsGlyphsPagesAndKerning)
{
    TestEngine engine;
    BitmapFont font;
    ASSERT_TRUE(font.parseFile(kData + "digits.fnt"));
    EXPECT_FLOAT_EQ(font.getLineHeight(), 36.0f);
    EXPECT_FLOAT_EQ(font.getBase(), 29.0f);
    ASSERT_EQ(font.getPages().size(), 1u);
    // The page name comes back with the directory of the .fnt file in front; parseText with an
    // empty second argument, used further down, leaves "a.png" as it is.
    EXPECT_EQ(font.getPages()[0], kData + "digits.png");

    const BitmapFont::Char* one = font.findChar(U'1');
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->rect, Rect(21, 0, 12, 30));
    EXPECT_FLOAT_EQ(one->xOffset, 4.0f);
    EXPECT_FLOAT_EQ(one->yOffset, 3.0f);
    EXPECT_FLOAT_EQ(one->xAdvance, 22.0f);
    EXPECT_NE(font.findChar(0x4F60), nullptr);
    EXPECT_EQ(font.findChar(U'2'), nullptr);
    // Kerning belongs to an ordered pair: 1 before 0 moves by -3, the reverse pair answers 0.
    EXPECT_FLOAT_EQ(font.kerning(U'1', U'0'), -3.0f);
    EXPECT_FLOAT_EQ(font.kerning(U'0', U'1'), 0.0f);
}

TEST(BitmapFont, RefusesFilesWithoutCommonOrPageAndStaysUnchanged)
{
    TestEngine engine;
    BitmapFont font;
    // A good font goes in first, so that a failed parse has something to spoil.
    ASSERT_TRUE(font.parseFile(kData + "digits.fnt"));
    const struct
    {
        const char* label;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"no common", "page id=0 file=\"a.png\"\nchar id=48 x=0 y=0 width=1 height=1 xadvance=1\n"},
        {"no page", "common lineHeight=10 base=8\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(font.parseText(c.text, "", c.label));
        // The "no page" text carries lineHeight 10, so 36 shows that values read from a refused
        // text do not reach the font.
        EXPECT_FLOAT_EQ(font.getLineHeight(), 36.0f);
        EXPECT_NE(font.findChar(U'0'), nullptr);
    }
    EXPECT_FALSE(font.parseFile(kData + "missing.fnt"));
}

TEST(BitmapFont, OutOfRangeIdFromTheReproducerIsSkippedWithALogLine)
{
    TestEngine engine;
    BitmapFont font;
    EXPECT_FALSE(font.parseFile(kData + "fnt_id_cast.fnt"));
    EXPECT_EQ(engine.countLogLines("id=inf is out of range"), 1);
}

TEST(BitmapFont, RecordsWithNumbersOutOfRangeAreSkipped)
{
    // One common and one page record are enough to parse, so the outcome of a row depends on its
    // own record.
    const std::string head = "common lineHeight=10 base=8\npage id=0 file=\"a.png\"\n";
    const struct
    {
        const char* label;
        const char* record;
        // For a dropped id this is a value that a careless conversion could land on, such as
        // 0xFFFFFFFF for -1, so a wrapped glyph would be found.
        char32_t codepoint;
        bool isKept;
    } cases[] = {
        {"id 0", "char id=0 width=1 height=1", 0, true},
        {"highest code point", "char id=1114111 width=1 height=1", 0x10FFFF, true},
        {"past the highest code point", "char id=1114112 width=1 height=1", 0x110000, false},
        {"negative id", "char id=-1 width=1 height=1", 0xFFFFFFFF, false},
        {"inf id", "char id=inf width=1 height=1", 0, false},
        {"nan id", "char id=nan width=1 height=1", 0, false},
        {"huge id", "char id=1e30 width=1 height=1", 0, false},
        {"highest page", "char id=65 page=65535 width=1 height=1", U'A', true},
        {"page past the highest", "char id=65 page=65536 width=1 height=1", U'A', false},
        {"negative page", "char id=65 page=-1 width=1 height=1", U'A', false},
        {"inf page", "char id=65 page=inf width=1 height=1", U'A', false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Fresh objects per row: the log count covers one record, and the 'A' kept by "highest
        // page" cannot answer the lookups of the rows after it.
        TestEngine engine;
        BitmapFont font;
        ASSERT_TRUE(font.parseText(head + c.record + "\n", "", c.label));
        EXPECT_EQ(font.findChar(c.codepoint) != nullptr, c.isKept);
        EXPECT_EQ(engine.countLogLines("is out of range, record skipped"), c.isKept ? 0 : 1);
    }
}

TEST(BitmapFont, PagesAndKerningsWithNumbersOutOfRangeAreSkipped)
{
    TestEngine engine;
    BitmapFont font;
    ASSERT_TRUE(font.parseText("common lineHeight=10 base=8\npage id=0 file=\"a.png\"\npage id=inf file=\"b.png\"\n"
                               "page id=65536 file=\"c.png\"\nkerning first=65 second=66 amount=-2\n"
                               "kerning first=inf second=66 amount=-3\nkerning first=65 second=-1 amount=-4\n",
        "", "pages"));
    ASSERT_EQ(font.getPages().size(), 1u);
    EXPECT_EQ(font.getPages()[0], "a.png");
    EXPECT_FLOAT_EQ(font.kerning(U'A', U'B'), -2.0f);
    // Two bad pages (inf, 65536) and two bad kerning pairs (first inf, second -1) make four.
    EXPECT_EQ(engine.countLogLines("is out of range, record skipped"), 4);
}

// Inputs that once made the reader convert out-of-range numbers; the sanitizer build fails on any such cast.
TEST(BitmapFont, FuzzFoundInputsReadWithoutBadConversions)
{
    const char* const files[] = {
        "crash-2e9ff57f5af444b1580ac8ecf3e342a40544fccc",
        "crash-5f2075a4c58486049dbf2b7bcec44de5c4d4a85f",
        "crash-f308ca9dd659695635b08aba9f4005ca18b61ddc",
    };
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        // Either parse result will do here, so it is discarded.
        BitmapFont font;
        (void)font.parseFile(kData + "fuzz/" + file);
    }
}

} // namespace
} // namespace engine

/*
 * Lays out text with a font made of two callbacks, so the expected positions can be worked out by
 * hand without a font file or an engine. The first test covers where lines break and how wide the
 * result is, the second kerning and horizontal alignment.
 */
#include "platform/text/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine
{
namespace
{

// Every glyph 10 wide, CJK ones 20; "A" then "V" kerns by -2; "#" is missing.
TextLayout::Font fakeFont()
{
    TextLayout::Font font;
    font.advance = [](char32_t c) { return c == U'#' ? 0.0f : c >= 0x4E00 ? 20.0f : 10.0f; };
    font.kerning = [](char32_t left, char32_t right) { return left == U'A' && right == U'V' ? -2.0f : 0.0f; };
    return font;
}

std::vector<std::u32string> linesOf(const TextLayout::Result& result)
{
    // Sized by lineWidths and not by the glyphs, so a line without glyphs still appears: empty
    // text gives one empty line.
    std::vector<std::u32string> lines(result.lineWidths.size());
    for (const TextLayout::Glyph& g : result.glyphs)
        lines[static_cast<size_t>(g.line)].push_back(g.codepoint);
    return lines;
}

TEST(TextLayout, BreaksLines)
{
    const struct
    {
        const char* label;
        std::u32string text;
        // 0 means no limit. A line may fill the limit exactly: five glyphs of 10 stay together at
        // 50.
        float maxWidth;
        std::vector<std::u32string> lines;
        // Without a limit this is the widest line; with one it is the limit itself. "ab cd" at 40
        // breaks into two lines of 20 and still reports 40.
        float width;
    } cases[] = {
        {"empty", U"", 0, {U""}, 0},
        {"no limit", U"ab cd", 0, {U"ab cd"}, 50},
        {"explicit newline", U"ab\ncde", 0, {U"ab", U"cde"}, 30},
        {"exact fit stays", U"abcde", 50, {U"abcde"}, 50},
        {"wrap at space drops it", U"ab cd", 40, {U"ab", U"cd"}, 40},
        {"wrap moves the word", U"ab cdef", 50, {U"ab", U"cdef"}, 50},
        {"long word breaks where it overflows", U"abcdefg", 30, {U"abc", U"def", U"g"}, 30},
        {"cjk breaks anywhere", U"\u4F60\u597D\u4E16\u754C", 50, {U"\u4F60\u597D", U"\u4E16\u754C"}, 50},
        {"latin after cjk", U"\u4F60ab", 30, {U"\u4F60", U"ab"}, 30},
        {"missing glyphs take no room", U"a#b", 0, {U"a#b"}, 20},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const TextLayout::Result result = TextLayout::layout(c.text, fakeFont(), c.maxWidth, TextHAlignment::Left);
        EXPECT_EQ(linesOf(result), c.lines);
        EXPECT_FLOAT_EQ(result.width, c.width);
    }
}

TEST(TextLayout, AlignsEachLineAndAppliesKerning)
{
    const struct
    {
        const char* label;
        TextHAlignment alignment;
        // Lines are aligned within the widest one, so the spare 16 is halved for center and used
        // whole for right.
        float secondLineStart;
    } cases[] = {
        {"left", TextHAlignment::Left, 0},
        {"center", TextHAlignment::Center, 8},
        {"right", TextHAlignment::Right, 16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // "AVAV" is 40 less two AV kerns = 36 wide; "ab" is 20, so 16 is left over.
        const auto result = TextLayout::layout(U"AVAV\nab", fakeFont(), 0, c.alignment);
        // The newline produces no glyph: 4 + 2 = 6.
        ASSERT_EQ(result.glyphs.size(), 6u);
        EXPECT_FLOAT_EQ(result.width, 36.0f);
        // The first V starts at 10 - 2 = 8.
        EXPECT_FLOAT_EQ(result.glyphs[1].x, 8.0f);
        EXPECT_FLOAT_EQ(result.glyphs[4].x, c.secondLineStart);
    }
}

} // namespace
} // namespace engine

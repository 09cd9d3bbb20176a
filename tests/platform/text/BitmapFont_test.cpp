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
    EXPECT_EQ(font.getPages()[0], kData + "digits.png");

    const BitmapFont::Char* one = font.findChar(U'1');
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->rect, Rect(21, 0, 12, 30));
    EXPECT_FLOAT_EQ(one->xOffset, 4.0f);
    EXPECT_FLOAT_EQ(one->yOffset, 3.0f);
    EXPECT_FLOAT_EQ(one->xAdvance, 22.0f);
    EXPECT_NE(font.findChar(0x4F60), nullptr);
    EXPECT_EQ(font.findChar(U'2'), nullptr);
    EXPECT_FLOAT_EQ(font.kerning(U'1', U'0'), -3.0f);
    EXPECT_FLOAT_EQ(font.kerning(U'0', U'1'), 0.0f);
}

TEST(BitmapFont, RefusesFilesWithoutCommonOrPageAndStaysUnchanged)
{
    TestEngine engine;
    BitmapFont font;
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
        EXPECT_FLOAT_EQ(font.getLineHeight(), 36.0f);
        EXPECT_NE(font.findChar(U'0'), nullptr);
    }
    EXPECT_FALSE(font.parseFile(kData + "missing.fnt"));
}

} // namespace
} // namespace engine

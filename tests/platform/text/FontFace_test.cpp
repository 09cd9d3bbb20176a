/*
 * Opens font files at a pixel size and compares the measured glyphs with the font's own design
 * units, scaled by size / 2048. The same path and size give back the same face, and a failed load
 * gives null and a log line. The tests read fonts installed on the system, so they fail where
 * those are missing.
 */
#include "platform/text/FontFace.h"

#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace engine
{
namespace
{

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(FontFace, MetricsOfAKnownString)
{
    TestEngine engine;
    FontFace* face = FontFace::get(kDejaVu, 32);
    ASSERT_NE(face, nullptr);
    // DejaVu Sans: H 1503, e 1260, l 569, o 1253 units of a 2048 em; hinting rounds each advance.
    float width = 0.0f;
    // Looping over a u32string leaves out the terminating zero that the bare literal would add.
    for (char32_t c : std::u32string(U"Hello"))
        width += face->glyph(c).advance;
    // 1503 + 1260 + 2 * 569 + 1253 = 5154 units, about 80.5 pixels at size 32.
    EXPECT_NEAR(width, 5154.0f * 32.0f / 2048.0f, 1.5f);
    // Ascender 1901, descender 483 units.
    EXPECT_NEAR(face->getAscender(), 1901.0f * 32.0f / 2048.0f, 1.0f);
    // The descender is a positive distance below the baseline, about 7.5 pixels here.
    EXPECT_NEAR(face->getDescender(), 483.0f * 32.0f / 2048.0f, 1.0f);
    EXPECT_GE(face->getLineHeight(), face->getAscender() + face->getDescender() - 1.0f);

    const FontFace::Glyph& h = face->glyph(U'H');
    ASSERT_TRUE(h.isPresent);
    // The cap height of DejaVu Sans is 1493 units: about 23 pixels above the baseline.
    EXPECT_NEAR(h.fill.top, 1493.0f * 32.0f / 2048.0f, 1.0f);
    EXPECT_GT(h.fill.width, 0);
    // One coverage entry per pixel, with no padding at the row ends.
    EXPECT_EQ(h.fill.coverage.size(), static_cast<size_t>(h.fill.width * h.fill.height));
    EXPECT_EQ(FontFace::get(kDejaVu, 32), face);
}

TEST(FontFace, OutlineGrowsTheGlyphBothWays)
{
    TestEngine engine;
    FontFace* face = FontFace::get(kDejaVu, 32);
    ASSERT_NE(face, nullptr);
    const FontFace::Bitmap& fill = face->glyph(U'O').fill;
    // The fill is still held by reference here, so making an outline must not move glyphs already
    // handed out.
    const FontFace::Bitmap& ring = face->outline(U'O', 2);
    // A thickness of 2 adds 2 pixels on each side, so 4 in width and height. The top grows by 2
    // because it is measured upwards from the baseline.
    EXPECT_NEAR(ring.width, fill.width + 4, 1);
    EXPECT_NEAR(ring.height, fill.height + 4, 1);
    EXPECT_NEAR(ring.left, fill.left - 2, 1);
    EXPECT_NEAR(ring.top, fill.top + 2, 1);
    EXPECT_TRUE(face->outline(U'O', 0).coverage.empty());
}

TEST(FontFace, SystemFontHasCjkGlyphs)
{
    TestEngine engine;
    const std::string path = FontFace::systemFontPath();
    ASSERT_FALSE(path.empty());
    FontFace* system = FontFace::get(path, 24);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->glyph(0x4F60).isPresent); // 你
    EXPECT_TRUE(system->glyph(U'A').isPresent);
    // Latin-only DejaVu lacks it: a missing glyph has no advance and no picture.
    const FontFace::Glyph& missing = FontFace::get(kDejaVu, 24)->glyph(0x4F60);
    EXPECT_FALSE(missing.isPresent);
    EXPECT_EQ(missing.advance, 0.0f);
    EXPECT_TRUE(missing.fill.coverage.empty());
}

TEST(FontFace, BadFilesAndSizesAnswerNull)
{
    TestEngine engine;
    EXPECT_EQ(FontFace::get("/nonexistent/font.ttf", 20), nullptr);
    // This file exists but is a font description, not a font.
    EXPECT_EQ(FontFace::get(std::string(VELLI_TEST_DATA) + "/platform/text/data/digits.fnt", 20), nullptr);
    EXPECT_EQ(FontFace::get(kDejaVu, 0), nullptr);
    EXPECT_GE(engine.countLogLines("FontFace::get"), 3);
}

} // namespace
} // namespace engine

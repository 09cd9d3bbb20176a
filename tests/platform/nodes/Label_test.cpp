/*
 * Checks Label at three stages: the size and line count from layout, the RGBA picture composed for
 * TrueType text, and the pixels on the render target. TrueType and system-font labels compose a
 * picture when getPicture() is called, so tests call it before they read the picture's width,
 * height or origin. Bitmap-font labels leave that picture empty and are checked through layout and
 * drawing instead. Fallback and limit cases also count log lines, since a label that falls back or
 * is clamped still works and the log is what reports it.
 */
#include "platform/nodes/Label.h"

#include "platform/testing/TestEngine.h"
#include "platform/text/FontFace.h"

#include "tests/platform/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace engine
{
namespace
{

// An absolute path: the expected advances and line heights below belong to this font, so it must
// be installed there.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kFnt = std::string(VELLI_TEST_DATA) + "/platform/text/data/digits.fnt";

// Rows (from the top) of the first and last pixel with any alpha; -1 when the picture is empty.
std::pair<int, int> inkRows(Label* label)
{
    const std::vector<uint8_t>& picture = label->getPicture();
    int first = -1;
    int last = -1;
    for (int y = 0; y < label->getPictureHeight(); ++y)
    {
        for (int x = 0; x < label->getPictureWidth(); ++x)
        {
            // The picture is row-major RGBA with four bytes per pixel, so + 3 picks the alpha. The
            // cast widens the product before it is multiplied further.
            if (picture[(static_cast<size_t>(y) * label->getPictureWidth() + x) * 4 + 3] > 0)
            {
                if (first < 0)
                    first = y;
                last = y;
                // One inked pixel is enough to mark the row.
                break;
            }
        }
    }
    return {first, last};
}

// Reads the composed picture, where y counts down from the top. The two-argument pixelAt in the
// draw tests reads the render target instead, where y counts up. Nothing is range-checked here, so
// x and y must lie inside the picture, and an empty picture may not be passed.
Color4B pixelAt(Label* label, int x, int y)
{
    const uint8_t* p = &label->getPicture()[(static_cast<size_t>(y) * label->getPictureWidth() + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

TEST(Label, MetricsOfAKnownString)
{
    TestEngine engine;
    // The expected width is 5154 * 32 / 2048 = 80.53; the tolerance of 2 leaves room for advances
    // rounded to whole pixels.
    Label* label = Label::createWithTTF("Hello", kDejaVu, 32);
    ASSERT_NE(label, nullptr);
    // DejaVu Sans advances of H, e, l, l, o: 5154 units of a 2048 em.
    EXPECT_NEAR(label->getContentSize().width, 5154.0f * 32.0f / 2048.0f, 2.0f);
    const float lineHeight = FontFace::get(kDejaVu, 32)->getLineHeight();
    EXPECT_FLOAT_EQ(label->getContentSize().height, std::ceil(lineHeight));
    EXPECT_EQ(label->getLineCount(), 1);

    label->setString("Hello\nHello");
    EXPECT_EQ(label->getLineCount(), 2);
    EXPECT_FLOAT_EQ(label->getContentSize().height, std::ceil(2 * lineHeight));
    // Empty text has no height either: it does not keep one blank line.
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
}

TEST(Label, DimensionsWrapAndFixTheBox)
{
    TestEngine engine;
    const float lineHeight = std::ceil(FontFace::get(kDejaVu, 32)->getLineHeight());
    const struct
    {
        const char* label;
        Size dimensions;
        int lines;
        // A content width of 0 means the width is not checked, as the unboxed text's width depends
        // on the font. A box dimension of 0 leaves that side free. "Hello" is about 80.5 wide, so
        // two words overflow 100 and the text takes three lines, while three words fit in 500. The
        // fixed height of 50 sets the content height without lowering the line count.
        Size content;
    } cases[] = {
        {"no box", Size(0, 0), 1, Size(0, lineHeight)},
        {"wide box keeps one line", Size(500, 0), 1, Size(500, lineHeight)},
        {"narrow box wraps per word", Size(100, 0), 3, Size(100, 3 * lineHeight)},
        {"fixed height", Size(100, 50), 3, Size(100, 50)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        Label* label = Label::createWithTTF("Hello Hello Hello", kDejaVu, 32, c.dimensions);
        EXPECT_EQ(label->getLineCount(), c.lines);
        if (c.content.width > 0)
        {
            EXPECT_EQ(label->getContentSize().width, c.content.width);
        }
        EXPECT_EQ(label->getContentSize().height, c.content.height);
    }
}

TEST(Label, SystemFontAndFallbacksDrawCjk)
{
    TestEngine engine;
    // CJK glyphs are one em wide.
    Label* system = Label::createWithSystemFont("\xE4\xBD\xA0\xE5\xA5\xBD", "Arial", 24);
    EXPECT_NEAR(system->getContentSize().width, 48.0f, 1.0f);

    // Drops earlier output so that the count below covers just the next two labels, which must log
    // one line between them.
    engine.clearLog();
    Label* emptyFile = Label::createWithTTF(TTFConfig("", 24), "\xE4\xBD\xA0\xE5\xA5\xBD");
    EXPECT_NEAR(emptyFile->getContentSize().width, 48.0f, 1.0f);
    Label* unreadable = Label::createWithTTF("\xE4\xBD\xA0\xE5\xA5\xBD", "fonts/none.ttf", 24);
    EXPECT_NEAR(unreadable->getContentSize().width, 48.0f, 1.0f);
    EXPECT_EQ(engine.countLogLines("Label::setTTFConfig"), 1);

    // DejaVu has no CJK glyphs: they take no room and draw nothing.
    Label* latin = Label::createWithTTF("A\xE4\xBD\xA0", kDejaVu, 24);
    Label* plain = Label::createWithTTF("A", kDejaVu, 24);
    EXPECT_EQ(latin->getContentSize(), plain->getContentSize());
}

TEST(Label, PictureHasTextOutlineAndShadowColours)
{
    TestEngine engine;
    Label* label = Label::createWithTTF("I", kDejaVu, 48);
    label->setTextColor(Color4B(255, 0, 0, 255));
    // The comma operator runs getPicture() first, so the width read after it belongs to a picture
    // that has been composed.
    const int plainWidth = (label->getPicture(), label->getPictureWidth());
    const int plainHeight = label->getPictureHeight();
    EXPECT_EQ(plainWidth, static_cast<int>(label->getContentSize().width));

    // The outline adds 3 on both sides of each axis, which makes 6, and the shadow's offset adds 6
    // more to the right and below. The origin is the picture's lower left corner relative to the
    // text box: x is -3 for the outline, y is -3 - 6 = -9 for outline and shadow.
    label->enableOutline(Color4B(0, 0, 255, 255), 3);
    label->enableShadow(Color4B(0, 255, 0, 255), Size(6, -6));
    label->getPicture();
    EXPECT_EQ(label->getPictureWidth(), plainWidth + 6 + 6);
    EXPECT_EQ(label->getPictureHeight(), plainHeight + 6 + 6);
    EXPECT_EQ(label->getPictureOrigin(), Vec2(-3, -9));

    // Scan the row through the middle of the stem: blue ring, red stem, blue ring, then the green shadow.
    const int row = label->getPictureHeight() / 2;
    std::string runs;
    for (int x = 0; x < label->getPictureWidth(); ++x)
    {
        const Color4B p = pixelAt(label, x, row);
        // Pixels that are nearly opaque but not a pure colour are blends at the edges. They become
        // '?' and are dropped, so they neither add a run nor split one.
        const char kind = p.a < 250 ? '.' : p == Color4B(255, 0, 0, 255) ? 'r'
                                          : p == Color4B(0, 0, 255, 255) ? 'b'
                                          : p == Color4B(0, 255, 0, 255) ? 'g'
                                                                         : '?';
        // The empty() test must come first, because back() on an empty string is undefined.
        if (kind != '?' && (runs.empty() || runs.back() != kind))
            runs.push_back(kind);
    }
    EXPECT_EQ(runs, ".brbg.");
}

TEST(Label, VerticalAlignmentMovesTheTextInItsBox)
{
    TestEngine engine;
    const struct
    {
        const char* label;
        TextVAlignment alignment;
    } cases[] = {
        {"top", TextVAlignment::Top},
        {"center", TextVAlignment::Center},
        {"bottom", TextVAlignment::Bottom},
    };
    int previousFirstRow = -1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        Label* label = Label::createWithTTF("Hi", kDejaVu, 20, Size(100, 200), TextHAlignment::Left, c.alignment);
        const auto rows = inkRows(label);
        // inkRows gives -1 for a picture without ink, which would make the comparisons below
        // meaningless.
        ASSERT_GE(rows.first, 0);
        // The bool switches the margin: the first case has to exceed just -1, while later ones
        // must start more than 50 rows below the previous one. A single line in a box of 200
        // leaves well over 100 rows to share, so half of that clears the margin.
        EXPECT_GT(rows.first, previousFirstRow + 50 * (previousFirstRow >= 0));
        EXPECT_LT(rows.second, 200);
        previousFirstRow = rows.first;
    }
}

TEST(Label, BitmapFontLaysOutFromTheFntFile)
{
    TestEngine engine;
    Label* label = Label::createWithBMFont(kFnt, "10");
    ASSERT_NE(label, nullptr);
    // Two advances of 22 with the 1-0 kerning of -3; one line of 36.
    EXPECT_EQ(label->getContentSize(), Size(41, 36));
    label->setString("121");
    EXPECT_EQ(label->getContentSize(), Size(44, 36));
    // The widest line sets the width and no kerning crosses the break: 22 rather than 41. Two
    // lines of 36 give 72.
    label->setString("1\n0");
    EXPECT_EQ(label->getContentSize(), Size(22, 72));
    EXPECT_TRUE(label->getPicture().empty());

    engine.clearLog();
    // A missing bitmap font yields no label at all, whereas an unreadable TrueType file above
    // still gives one that draws with a fallback.
    EXPECT_EQ(Label::createWithBMFont("fonts/none.fnt", "1"), nullptr);
    EXPECT_EQ(engine.countLogLines("Label::setBMFontFilePath"), 1);
}

using LabelDrawTest = RenderTest;

TEST_F(LabelDrawTest, TrueTypeGlyphsShowInTheTextColourTimesOpacity)
{
    const struct
    {
        const char* label;
        uint8_t opacity;
        Color4B expected;
    } cases[] = {
        {"opaque", 255, Color4B(255, 0, 0, 255)},
        {"half opacity over black", 128, Color4B(128, 0, 0, 255)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        Node* root = Node::create();
        // A full block fills its whole advance and line.
        Label* label = Label::createWithTTF("\xE2\x96\x88", kDejaVu, 40);
        label->setTextColor(Color4B(255, 0, 0, 255));
        label->setOpacity(c.opacity);
        // With the anchor at zero the label's lower left corner sits at (10, 10), so its middle is
        // 10 plus half its size and (5, 5) lies outside it.
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(10, 10);
        root->addChild(label);
        drawTree(root);
        const Size size = label->getContentSize();
        EXPECT_TRUE(colorNear(pixelAt(10 + static_cast<int>(size.width / 2), 10 + static_cast<int>(size.height / 2)),
                              c.expected));
        EXPECT_TRUE(colorNear(pixelAt(5, 5), Color4B(0, 0, 0, 255)));
    }
}

TEST_F(LabelDrawTest, BitmapFontGlyphsComeFromTheirPage)
{
    Node* root = Node::create();
    Label* label = Label::createWithBMFont("fonts/num.fnt", "7");
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2::ZERO);
    // Added to the block centres: column 0, row 0 is (4, 32) and lands on (14, 42); column 1, row
    // 6 is (8, 8) and lands on (18, 18).
    label->setPosition(10, 10);
    root->addChild(label);
    drawTree(root);
    // The sample "7" is a 5 x 7 pattern of 4-pixel blocks: the top row "#####", the bottom row ".#...".
    // Block (column c, row r) is centred at (4 + 4c, 32 - 4r) in the label.
    const struct
    {
        const char* label;
        int x;
        int y;
        Color4B expected;
    } blocks[] = {
        {"top row, first block", 14, 42, Color4B(255, 255, 255, 255)},
        {"bottom row, first block", 14, 18, Color4B(0, 0, 0, 255)},
        {"bottom row, second block", 18, 18, Color4B(255, 255, 255, 255)},
    };
    for (const auto& b : blocks)
    {
        SCOPED_TRACE(b.label);
        EXPECT_TRUE(colorNear(pixelAt(b.x, b.y), b.expected, 8));
    }
}

TEST(Label, OutlineAboveTheLimitIsClamped)
{
    const struct
    {
        const char* label;
        // Int max checks that the clamp comes before the size is doubled for the picture, since 2
        // * 2147483647 overflows an int.
        int size;
        int expected;
        int logLines;
    } cases[] = {
        {"negative", -1, 0, 0},
        {"off", 0, 0, 0},
        {"at the limit", Label::kMaxOutlineSize, Label::kMaxOutlineSize, 0},
        {"past the limit", Label::kMaxOutlineSize + 1, Label::kMaxOutlineSize, 1},
        {"int max", 2147483647, Label::kMaxOutlineSize, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A new engine for each case starts the log count afresh; otherwise the last case would
        // also count the line of the one before it.
        TestEngine engine;
        Label* label = Label::createWithTTF("I", kDejaVu, 20);
        label->enableOutline(Color4B(0, 0, 255, 255), c.size);
        EXPECT_EQ(label->getOutlineSize(), c.expected);
        EXPECT_EQ(engine.countLogLines("Label::enableOutline"), c.logLines);
        label->getPicture();
        EXPECT_EQ(label->getPictureWidth(), static_cast<int>(label->getContentSize().width) + 2 * c.expected);
    }
}

TEST(Label, PictureSidesAreCutToTheTextureLimit)
{
    const struct
    {
        const char* label;
        Size dimensions;
        // A shadow offset of 1e30 is far outside the range of int, and converting such a float is
        // undefined, so the side has to be limited before it becomes an integer.
        Size shadow;
        int expectedWidth;
        int expectedHeight;
        bool isCut;
    } cases[] = {
        {"at the limit", Size(Label::kMaxPictureSide, 20), Size(0, 0), Label::kMaxPictureSide, 20, false},
        {"one past", Size(Label::kMaxPictureSide + 1, 20), Size(0, 0), Label::kMaxPictureSide, 20, true},
        {"both sides", Size(100000, 100000), Size(0, 0), Label::kMaxPictureSide, Label::kMaxPictureSide, true},
        {"huge shadow", Size(10, 20), Size(1e30f, -1e30f), Label::kMaxPictureSide, Label::kMaxPictureSide, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        TestEngine engine;
        Label* label = Label::createWithTTF("Hi", kDejaVu, 20, c.dimensions);
        label->enableShadow(Color4B(0, 0, 0, 255), c.shadow);
        label->getPicture();
        EXPECT_EQ(label->getPictureWidth(), c.expectedWidth);
        EXPECT_EQ(label->getPictureHeight(), c.expectedHeight);
        // One line per picture, even when both sides are cut.
        EXPECT_EQ(engine.countLogLines("Label: picture of"), c.isCut ? 1 : 0);
        // The top edge stays where the full picture has it.
        if (!c.isCut)
            EXPECT_EQ(label->getPictureOrigin(), Vec2(0, 0));
    }
}

} // namespace
} // namespace engine

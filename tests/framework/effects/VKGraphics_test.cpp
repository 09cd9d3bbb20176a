/*
 * Checks pixel access, colour matching, alpha conversion and filling on tiny images made in
 * memory. SolidImage builds a picture of one colour and releases it at the end of the test; the
 * fills are then compared as text maps, one character per pixel, so that a wrong edge shows up as
 * a shape. Borders are given as colours with a tolerance, and the fill tests rely on the same
 * matching that is tested on its own.
 */
#include "framework/effects/VKGraphics.h"

#include "tests/framework/effects/VKEffectsTestSupport.h"

#include "platform/render/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using engine::Color4B;

// An image of one colour; released with the test.
struct SolidImage
{
    SolidImage(int width, int height, const Color4B& color)
    {
        const std::vector<uint8_t> pixels = vktest::solidPixels(color, width, height);
        image = new engine::Image();
        // The last argument marks the pixels as not premultiplied. EXPECT is used since the ASSERT
        // macros cannot return from a constructor.
        EXPECT_TRUE(image->initWithRawData(pixels.data(), width, height, false));
    }
    ~SolidImage() { image->release(); }

    // One character per pixel, rows from the first: '#' where the pixel has the colour, '.' elsewhere.
    std::string map(const Color4B& color) const
    {
        std::string text;
        for (int y = 0; y < image->getHeight(); ++y)
        {
            for (int x = 0; x < image->getWidth(); ++x)
                text += VKGraphics::getImagePointColor(image, x, y) == color ? '#' : '.';
            text += '\n';
        }
        return text;
    }

    engine::Image* image = nullptr;
};

const Color4B kWhite(255, 255, 255, 255);
const Color4B kRed(255, 0, 0, 255);
const Color4B kBlack(0, 0, 0, 255);

TEST(VKGraphics, PixelsAreAddressedByColumnAndRow)
{
    SolidImage solid(3, 2, kWhite);
    VKGraphics::setImagePointColor(solid.image, 2, 1, kRed);
    // Four bytes a pixel, rows in order: (2 + 1 x 3) x 4 = 20, the start of the last pixel in this
    // 24-byte image.
    const uint8_t* last = solid.image->getData() + (2 + 1 * 3) * 4;
    EXPECT_EQ(last[0], 255);
    EXPECT_EQ(last[1], 0);
    Color4B read;
    VKGraphics::getPointColor(solid.image, 2, 1, &read);
    EXPECT_EQ(read, kRed);
    EXPECT_EQ(VKGraphics::getImagePointColor(solid.image, 1, 1), kWhite);
}

TEST(VKGraphics, ColourMatchWithinTolerance)
{
    const struct
    {
        const char* label;
        Color4B color;
        std::vector<Color4B> list;
        int tolerance;
        // The differences of the four channels are added up, alpha included, and the limit itself
        // still matches: 1 + 1 + 1 + 1 = 4 passes at 4, while 2 + 1 + 1 + 1 = 5 does not.
        bool isMatch;
    } cases[] = {
        {"identical at 0", Color4B(10, 20, 30, 40), {Color4B(10, 20, 30, 40)}, 0, true},
        {"one away at 0", Color4B(10, 20, 30, 41), {Color4B(10, 20, 30, 40)}, 0, false},
        {"(1, 1, 1, 1) away at 4", Color4B(11, 21, 31, 41), {Color4B(10, 20, 30, 40)}, 4, true},
        {"five away at 4", Color4B(12, 21, 31, 41), {Color4B(10, 20, 30, 40)}, 4, false},
        {"below counts as well", Color4B(9, 19, 29, 39), {Color4B(10, 20, 30, 40)}, 4, true},
        {"second of the list", kRed, {kWhite, kRed}, 0, true},
        {"empty list", kRed, {}, 1000, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(VKGraphics::ccc4BEqual(c.color, c.list, c.tolerance), c.isMatch);
    }
}

TEST(VKGraphics, BlendAndUnblendAlpha)
{
    const struct
    {
        const char* label;
        Color4B pixel;
        bool isUnblend;
        // Worked values: 200 x 128 / 255 = 100.4 gives 100, and back again 100 x 255 / 128 = 199.2
        // gives 199, so a round trip can lose one. For alpha 100, 200 x 2.55 = 510 is held at 255
        // and 64 x 2.55 = 163.2 becomes 163.
        Color4B expected;
    } cases[] = {
        {"blend truncates", Color4B(200, 100, 50, 128), false, Color4B(100, 50, 25, 128)},
        {"unblend truncates", Color4B(100, 50, 25, 128), true, Color4B(199, 99, 49, 128)},
        {"unblend leaves alpha 0 alone", Color4B(10, 20, 30, 0), true, Color4B(10, 20, 30, 0)},
        {"unblend of a colour above its alpha stops at 255", Color4B(200, 64, 0, 100), true,
            Color4B(255, 163, 0, 100)},
        {"opaque unchanged", Color4B(1, 2, 3, 255), true, Color4B(1, 2, 3, 255)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        SolidImage solid(2, 1, c.pixel);
        if (c.isUnblend)
            VKGraphics::unblendAlpha(solid.image);
        else
            VKGraphics::blendAlpha(solid.image);
        EXPECT_EQ(VKGraphics::getImagePointColor(solid.image, 0, 0), c.expected);
        // The second pixel shows that the conversion goes through the image and does not stop
        // after the first.
        EXPECT_EQ(VKGraphics::getImagePointColor(solid.image, 1, 0), c.expected);
    }
}

TEST(VKGraphics, RowFillStopsAtBordersAndSparesTheEdgeColumns)
{
    SolidImage solid(8, 1, kWhite);
    VKGraphics::setImagePointColor(solid.image, 6, 0, kBlack);
    // Going right counts the start: columns 3, 4 and 5, up to the black pixel at 6.
    EXPECT_EQ(VKGraphics::fillLine(solid.image, engine::Vec2(3, 0), kRed, {kBlack}, false, 0), 3);
    // Going left does not count the start again: columns 2 and 1, with column 0 spared.
    EXPECT_EQ(VKGraphics::fillLine(solid.image, engine::Vec2(3, 0), kRed, {kBlack}, true, 0), 2);
    EXPECT_EQ(solid.map(kRed), ".#####..\n");
    // Starts outside the row.
    EXPECT_EQ(VKGraphics::fillLine(solid.image, engine::Vec2(10, 0), kRed, {}, false, 0), 2);
    EXPECT_EQ(VKGraphics::fillLine(solid.image, engine::Vec2(0, 0), kRed, {}, true, 0), 0);
}

TEST(VKGraphics, FloodFillWithoutBordersSparesTheImageEdges)
{
    SolidImage solid(6, 5, kWhite);
    // The empty list is spelled out because fillColor also accepts a single border colour, and
    // bare braces could mean either.
    VKGraphics::fillColor(solid.image, engine::Vec2(2, 0), kRed, std::vector<Color4B>{}, 0);
    // The seed's row is filled from column 1 to width - 2 too, though it is the first row.
    EXPECT_EQ(solid.map(kRed), ".####.\n"
                               ".####.\n"
                               ".####.\n"
                               ".####.\n"
                               "......\n");
}

TEST(VKGraphics, FloodFillStaysInsideABorderRing)
{
    SolidImage solid(8, 7, kWhite);
    for (int i = 1; i <= 6; ++i)
    {
        // The ring covers columns 1 to 6 and rows 1 to 5, leaving 4 x 3 pixels inside.
        VKGraphics::setImagePointColor(solid.image, i, 1, kBlack);
        VKGraphics::setImagePointColor(solid.image, i, 5, kBlack);
    }
    for (int j = 1; j <= 5; ++j)
    {
        VKGraphics::setImagePointColor(solid.image, 1, j, kBlack);
        VKGraphics::setImagePointColor(solid.image, 6, j, kBlack);
    }
    // A near-black border still stops the fill within the tolerance.
    VKGraphics::setImagePointColor(solid.image, 6, 3, Color4B(2, 2, 0, 255));
    // The pixel (2, 2, 0) is 2 + 2 = 4 away from black, just within the tolerance; at 3 the fill
    // would leak out through it. The fractional seed lies inside the ring whichever way it is
    // brought to whole pixels.
    VKGraphics::fillColor(solid.image, engine::Vec2(3.7f, 3.2f), kRed, kBlack, 4);
    EXPECT_EQ(solid.map(kRed), "........\n"
                               "........\n"
                               "..####..\n"
                               "..####..\n"
                               "..####..\n"
                               "........\n"
                               "........\n");
}

TEST(VKGraphics, FloodFillClampsTheSeedIntoTheImage)
{
    SolidImage solid(4, 3, kWhite);
    // The row above the seed gets columns 1 and 2 alone, and the first row is spared as an image
    // edge.
    VKGraphics::fillColor(solid.image, engine::Vec2(-5, 9), kRed, kBlack, 0);
    // Seed (0, 2): the last row, filled from column 0 (the rightward pass starts there).
    EXPECT_EQ(solid.map(kRed), "....\n"
                               ".##.\n"
                               "###.\n");
}

} // namespace

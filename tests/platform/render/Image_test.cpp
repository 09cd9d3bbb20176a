#include "platform/render/Image.h"

#include "platform/files/FileUtils.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace engine
{
namespace
{

class ImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileUtils::getInstance().setAssetRoot(VELLI_ASSETS);
        FileUtils::getInstance().setSearchPaths({});
    }

    static std::vector<uint8_t> pixel(const Image& image, int x, int y)
    {
        const uint8_t* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    TestEngine m_engine{Size(64, 64)};
};

TEST_F(ImageTest, DecodesPngWithRowZeroAtTheTop)
{
    Image image;
    ASSERT_TRUE(image.initWithImageFile("render/quadrants.png"));
    EXPECT_EQ(image.getWidth(), 8);
    EXPECT_EQ(image.getHeight(), 8);
    EXPECT_EQ(image.getFileFormat(), Image::Format::Png);
    struct Case
    {
        const char* label;
        int x, y;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"top left red", 0, 0, {255, 0, 0, 255}},
        {"top right green", 7, 0, {0, 255, 0, 255}},
        {"bottom left blue", 0, 7, {0, 0, 255, 255}},
        {"bottom right white", 7, 7, {255, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(pixel(image, c.x, c.y), c.expected);
    }
}

TEST_F(ImageTest, PremultiplicationIsPerLoad)
{
    Image premultiplied;
    Image straight;
    ASSERT_TRUE(premultiplied.initWithImageFile("render/half_red.png", true));
    ASSERT_TRUE(straight.initWithImageFile("render/half_red.png", false));
    EXPECT_TRUE(premultiplied.hasPremultipliedAlpha());
    EXPECT_FALSE(straight.hasPremultipliedAlpha());
    EXPECT_EQ(pixel(premultiplied, 3, 3), (std::vector<uint8_t>{128, 0, 0, 128}));
    EXPECT_EQ(pixel(straight, 3, 3), (std::vector<uint8_t>{255, 0, 0, 128}));
}

TEST_F(ImageTest, BadFilesFailAndLeaveTheImageUnchanged)
{
    struct Case
    {
        const char* label;
        const char* file;
    };
    const Case cases[] = {
        {"missing", "render/no_such.png"},
        {"broken png", "render/broken.png"},
        {"not a picture", "render/sheet.plist"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Image image;
        ASSERT_TRUE(image.initWithImageFile("render/quadrants.png"));
        m_engine.clearLog();
        EXPECT_FALSE(image.initWithImageFile(c.file));
        EXPECT_EQ(image.getWidth(), 8);
        EXPECT_GE(m_engine.countLogLines("Image:"), 1);
    }
    Image empty;
    EXPECT_FALSE(empty.initWithImageData(nullptr, 0));
    EXPECT_FALSE(empty.initWithRawData(nullptr, 4, 4, false));
}

TEST_F(ImageTest, PngRoundTripIsExactAndJpegIsClose)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 24; ++x)
        {
            rgba.push_back(static_cast<uint8_t>(x * 10));
            rgba.push_back(static_cast<uint8_t>(y * 15));
            rgba.push_back(128);
            rgba.push_back(static_cast<uint8_t>(255 - x));
        }
    }
    Image source;
    ASSERT_TRUE(source.initWithRawData(rgba.data(), 24, 16, false));

    const std::string folder = FileUtils::getInstance().getTemporaryPath();
    ASSERT_TRUE(source.saveToFile(folder + "round_trip.png", false));
    Image png;
    ASSERT_TRUE(png.initWithImageFile(folder + "round_trip.png", false));
    ASSERT_EQ(png.getDataLength(), rgba.size());
    EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), png.getData()));

    ASSERT_TRUE(source.saveToFile(folder + "round_trip_rgb.png", true));
    Image rgb;
    ASSERT_TRUE(rgb.initWithImageFile(folder + "round_trip_rgb.png", false));
    EXPECT_EQ(pixel(rgb, 5, 5), (std::vector<uint8_t>{50, 75, 128, 255}));

    ASSERT_TRUE(source.saveToFile(folder + "round_trip.jpg"));
    Image jpeg;
    ASSERT_TRUE(jpeg.initWithImageFile(folder + "round_trip.jpg"));
    EXPECT_EQ(jpeg.getFileFormat(), Image::Format::Jpeg);
    ASSERT_EQ(jpeg.getWidth(), 24);
    ASSERT_EQ(jpeg.getHeight(), 16);
    const std::vector<uint8_t> p = pixel(jpeg, 12, 8);
    EXPECT_NEAR(p[0], 120, 12);
    EXPECT_NEAR(p[1], 120, 12);
    EXPECT_NEAR(p[2], 128, 12);
    EXPECT_EQ(p[3], 255);

    EXPECT_FALSE(source.saveToFile(folder + "round_trip.bmp"));
}

TEST_F(ImageTest, DecodesOnSeveralThreadsAtOnce)
{
    bool results[4] = {};
    std::vector<std::thread> workers;
    for (bool& result : results)
    {
        workers.emplace_back([&result]() {
            Image* image = new Image();
            result = image->initWithImageFile("render/sheet.png") && image->getWidth() == 64;
            image->release();
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    for (bool result : results)
        EXPECT_TRUE(result);
}

} // namespace
} // namespace engine

/*
 * Runs Image through its decoders and encoders: PNG, JPEG and TIFF go in as files or byte buffers,
 * and size, format, pixels and the premultiplied flag are compared. Some pictures are assets,
 * others are built on the fly by Image itself or directly by libpng and libtiff. A refused picture
 * must return false, log a line and leave the image as it was. Most tests get by with a plain
 * TestEngine; the one on the RenderTest fixture compares the side limit with the context's.
 */
#include "platform/render/Image.h"

#include "platform/files/FileUtils.h"
#include "platform/render/GL.h"
#include "platform/testing/TestEngine.h"
#include "tests/platform/render/RenderTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace engine
{
namespace
{

class ImageTest : public ::testing::Test
{
protected:
    // FileUtils is shared by the whole process, so the root and search paths that an earlier test
    // may have set are replaced here.
    void SetUp() override
    {
        FileUtils::getInstance().setAssetRoot(VELLI_ASSETS);
        FileUtils::getInstance().setSearchPaths({});
    }

    // Pixels are 4 bytes each, row by row from the top without padding: (7, 7) in a picture 8 wide
    // starts at (7 x 8 + 7) x 4 = 252. There is no bounds check, so x and y must lie inside a
    // loaded image.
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
    // Four different corners, so a picture mirrored on either axis or with red and blue swapped
    // would fail.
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
    // Both images of the same file are alive at once, so the choice made for one load must not
    // leak into the other. Red at alpha 128 becomes 255 x 128 / 255 = 128 when premultiplied and
    // stays 255 when straight.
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
        // A good picture comes first, so that a failed load has something it could spoil.
        ASSERT_TRUE(image.initWithImageFile("render/quadrants.png"));
        m_engine.clearLog();
        EXPECT_FALSE(image.initWithImageFile(c.file));
        EXPECT_EQ(image.getWidth(), 8);
        EXPECT_GE(m_engine.countLogLines("Image:"), 1);
    }
    Image empty;
    EXPECT_FALSE(empty.initWithImageData(nullptr, 0));
    // Null pixels are refused even with a plausible 4 x 4 size.
    EXPECT_FALSE(empty.initWithRawData(nullptr, 4, 4, false));
}

TEST_F(ImageTest, PngRoundTripIsExactAndJpegIsClose)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 24; ++x)
        {
            // The ramps stay within a byte: at most 23 x 10 = 230 and 15 x 15 = 225, with alpha
            // running from 255 down to 232.
            rgba.push_back(static_cast<uint8_t>(x * 10));
            rgba.push_back(static_cast<uint8_t>(y * 15));
            rgba.push_back(128);
            rgba.push_back(static_cast<uint8_t>(255 - x));
        }
    }
    Image source;
    ASSERT_TRUE(source.initWithRawData(rgba.data(), 24, 16, false));

    const std::string folder = FileUtils::getInstance().getTemporaryPath();
    // Here false keeps the alpha channel. Source and reload both stay straight, because
    // multiplying by alpha and dividing again would lose low bits and the bytes could not match
    // exactly.
    ASSERT_TRUE(source.saveToFile(folder + "round_trip.png", false));
    Image png;
    ASSERT_TRUE(png.initWithImageFile(folder + "round_trip.png", false));
    ASSERT_EQ(png.getDataLength(), rgba.size());
    EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), png.getData()));

    // Here true drops alpha: source pixel (5, 5) has alpha 255 - 5 = 250 and comes back as 255
    // with its colour unchanged.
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
    // At (12, 8) the source holds 12 x 10 = 120, 8 x 15 = 120 and 128. JPEG is lossy, hence the
    // margin of 12, and has no alpha, so 255 comes back instead of 243.
    const std::vector<uint8_t> p = pixel(jpeg, 12, 8);
    EXPECT_NEAR(p[0], 120, 12);
    EXPECT_NEAR(p[1], 120, 12);
    EXPECT_NEAR(p[2], 128, 12);
    EXPECT_EQ(p[3], 255);

    // The format follows the file extension, and this one is refused.
    EXPECT_FALSE(source.saveToFile(folder + "round_trip.bmp"));
}

const std::string kData = std::string(VELLI_TEST_DATA) + "/platform/render/data/";

// RGBA pixels, row 0 at the top, as a PNG written by libpng itself (no size limit of ours on the way).
std::vector<uint8_t> pngBytes(int width, int height, const std::vector<uint8_t>& rgba)
{
    png_image image;
    // libpng expects a zeroed png_image with its version set.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng just reports the size needed; the second call does the writing. A
    // row stride of 0 means tightly packed rows.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
        return {};
    // size now holds the number of bytes actually written.
    out.resize(size);
    return out;
}

// RGBA pixels with straight alpha as an uncompressed TIFF written by libtiff into the temporary folder.
std::vector<uint8_t> tiffBytes(int width, int height, const std::vector<uint8_t>& rgba)
{
    const std::string path = FileUtils::getInstance().getTemporaryPath() + "picture.tiff";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return {};
    // Declares the fourth sample as straight alpha; the tag is passed as a count and an array.
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // Puts the whole picture into one strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
    // After a failed row the remaining writes are skipped, but the loop runs out normally so that
    // the file still gets closed.
    bool isWritten = true;
    for (int y = 0; y < height; ++y)
    {
        // Copied because TIFFWriteScanline takes a non-const buffer.
        std::vector<uint8_t> row(rgba.begin() + static_cast<size_t>(y) * width * 4,
                                 rgba.begin() + static_cast<size_t>(y + 1) * width * 4);
        isWritten = isWritten && TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    // Closing writes out what libtiff still holds, the directory included, so it has to come
    // before the file is read back.
    TIFFClose(tiff);
    if (!isWritten)
        return {};
    return FileUtils::getInstance().getDataFromFile(path);
}

TEST_F(ImageTest, DecodesTiffStraightOrPremultiplied)
{
    // Red opaque, white at half alpha, black transparent; row 1 is the same in blue.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 255, 255, 255, 128, 0, 0, 0, 0,
                                       0, 0, 255, 255, 0, 0, 255, 128, 0, 0, 0, 0};
    const std::vector<uint8_t> bytes = tiffBytes(3, 2, rgba);
    ASSERT_FALSE(bytes.empty());
    // White at alpha 128 premultiplies to 255 x 128 / 255 = 128 in its colour channels.
    const struct
    {
        const char* label;
        bool premultiply;
        std::vector<uint8_t> halfWhite;
    } cases[] = {
        {"premultiplied", true, {128, 128, 128, 128}},
        {"straight", false, {255, 255, 255, 128}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        Image image;
        ASSERT_TRUE(image.initWithImageData(bytes.data(), bytes.size(), c.premultiply));
        EXPECT_EQ(image.getFileFormat(), Image::Format::Tiff);
        EXPECT_EQ(image.hasPremultipliedAlpha(), c.premultiply);
        ASSERT_EQ(image.getWidth(), 3);
        ASSERT_EQ(image.getHeight(), 2);
        EXPECT_EQ(pixel(image, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
        const std::vector<uint8_t> half = pixel(image, 1, 0);
        // One step of slack for rounding in the alpha conversion.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(half[k], c.halfWhite[k], 1) << "channel " << k;
        // A fully transparent pixel shows no colour, so its alpha alone is compared.
        EXPECT_EQ(pixel(image, 2, 0)[3], 0);
        EXPECT_EQ(pixel(image, 0, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
    }
}

TEST_F(ImageTest, PicturesCutShortAreRefused)
{
    // A gradient compresses less well than a flat colour, which leaves enough bytes in half a file
    // for the size check below.
    std::vector<uint8_t> gradient;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            gradient.insert(gradient.end(), {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 90, 255});
    Image source;
    ASSERT_TRUE(source.initWithRawData(gradient.data(), 64, 64, false));
    const std::vector<uint8_t> jpeg = source.encodeJpeg();
    const std::vector<uint8_t> png = source.encodePng(false);
    const std::vector<uint8_t> tiff = tiffBytes(64, 64, gradient);
    ASSERT_FALSE(jpeg.empty());
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(tiff.empty());
    // The first header announces 8960 x 16131 pixels, 578135040 bytes as RGBA, with very little
    // data behind it. The halves begin like real files, so it is the missing rest that has to be
    // noticed.
    const struct
    {
        const char* label;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"jpeg header of 8960x16131 over a few bytes",
         FileUtils::getInstance().getDataFromFile(kData + "jpeg_truncated_8960x16131.jpg")},
        {"jpeg cut in half", {jpeg.begin(), jpeg.begin() + jpeg.size() / 2}},
        {"png cut in half", {png.begin(), png.begin() + png.size() / 2}},
        {"tiff cut in half", {tiff.begin(), tiff.begin() + tiff.size() / 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // An asset that was not found would give an empty buffer and be refused for the wrong
        // reason.
        ASSERT_GT(c.bytes.size(), 100u);
        m_engine.clearLog();
        Image image;
        EXPECT_FALSE(image.initWithImageData(c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE(image.isEmpty());
        EXPECT_GE(m_engine.countLogLines("Image:"), 1);
    }
}

TEST_F(ImageTest, PicturesOverTheMaxTextureSideAreRefused)
{
    // Asked at run time, so that the edge cases follow the limit in force.
    const int most = Image::getMaxTextureSide();
    using Encoder = std::vector<uint8_t> (*)(int, int, const std::vector<uint8_t>&);
    const struct
    {
        const char* label;
        Encoder encode;
    } formats[] = {
        {"png", pngBytes},
        {"tiff", tiffBytes},
    };
    // Pictures one pixel thin reach the limit with little memory: a side of 4096 would take 4096 x
    // 4 = 16384 bytes.
    const struct
    {
        const char* label;
        int width;
        int height;
        bool isAccepted;
    } sizes[] = {
        {"as wide as the limit", most, 1, true},
        {"one wider", most + 1, 1, false},
        {"as tall as the limit", 1, most, true},
        {"one taller", 1, most + 1, false},
    };
    for (const auto& format : formats)
    {
        for (const auto& size : sizes)
        {
            SCOPED_TRACE(std::string(format.label) + ": " + size.label);
            const std::vector<uint8_t> bytes =
                format.encode(size.width, size.height, std::vector<uint8_t>(size_t(size.width) * size.height * 4, 200));
            ASSERT_FALSE(bytes.empty());
            m_engine.clearLog();
            Image image;
            EXPECT_EQ(image.initWithImageData(bytes.data(), bytes.size()), size.isAccepted);
            // The size message tells a refusal for the side from a decoding failure.
            EXPECT_EQ(m_engine.countLogLines("refused (largest side"), size.isAccepted ? 0 : 1);
        }
    }
}

using ImageGLTest = RenderTest;

// A worker thread has no current context and cannot query GL, so it has to get the value known
// from the context's own thread. onWorker starts at 0, which the assertion on most rules out as a
// real limit.
TEST_F(ImageGLTest, MaxTextureSideIsTheContextsOnEveryThread)
{
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    ASSERT_GT(most, 0);
    EXPECT_EQ(Image::getMaxTextureSide(), most);
    int onWorker = 0;
    std::thread worker([&onWorker]() { onWorker = Image::getMaxTextureSide(); });
    worker.join();
    EXPECT_EQ(onWorker, most);
}

TEST_F(ImageTest, DecodesOnSeveralThreadsAtOnce)
{
    // Workers write separate elements of a plain array, which needs no lock; std::vector<bool>
    // packs its bits and would race.
    bool results[4] = {};
    std::vector<std::thread> workers;
    for (bool& result : results)
    {
        // result refers to an array element, so the captured reference stays valid after the loop
        // step ends, and the joins below finish before the array goes away.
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

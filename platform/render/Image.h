#pragma once

#include "platform/base/Ref.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

// Decoded pixels, always RGBA 8888 with row 0 at the top. Decoding and encoding are safe on any thread
// (each Image on one thread at a time). Made with create() on the main thread; worker code makes one with
// new and releases it, never autoreleases.
// A decoded picture is at most getMaxTextureSide() on either side, so that every picture can become a texture.
class Image : public Ref
{
public:
    enum class Format
    {
        Unknown,
        Png,
        Jpeg,
        Tiff,
        Raw,
    };

    // The limit before any GL context has been seen: every GL ES 2.0 device the game runs on offers it.
    static constexpr int kDefaultMaxTextureSide = 2048;

    Image() = default;
    // Autoreleased; main thread.
    static Image* create();

    // The largest side in pixels a decoded picture may have: GL_MAX_TEXTURE_SIZE. Read from GL once per
    // context, by the first call on the thread that holds the context (the first decode there, or the
    // texture cache before it hands a file to its loader thread); other threads get the value kept from
    // then, and kDefaultMaxTextureSide while no context has been seen. Safe on any thread.
    static int getMaxTextureSide();

    // The name resolves through the file utilities. premultiply multiplies rgb by alpha after decoding
    // (JPEG pictures are opaque and unaffected; TIFF pictures decode premultiplied, and a straight load
    // divides alpha out again, so fully transparent texels read black). False and a log line on a missing
    // or broken file (also one cut short), or a picture larger than getMaxTextureSide() on either side; the
    // image is then unchanged.
    [[nodiscard]] bool initWithImageFile(const std::string& filename, bool premultiply = true);
    // PNG, JPEG or TIFF bytes, told apart by their signature.
    [[nodiscard]] bool initWithImageData(const uint8_t* data, size_t length, bool premultiply = true);
    // Copies width * height * 4 bytes of RGBA, row 0 at the top; isPremultiplied says what the data holds.
    [[nodiscard]] bool initWithRawData(const uint8_t* rgba, int width, int height, bool isPremultiplied);

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    const uint8_t* getData() const { return m_data.data(); }
    uint8_t* getData() { return m_data.data(); }
    size_t getDataLength() const { return m_data.size(); }
    bool hasPremultipliedAlpha() const { return m_isPremultiplied; }
    // Multiplies rgb by alpha in place, rounding to nearest, for RGBA 8888 pixels. Safe on any thread.
    static void premultiplyAlpha(std::vector<uint8_t>& rgba);
    Format getFileFormat() const { return m_format; }
    bool isEmpty() const { return m_data.empty(); }

    // Full path; ".png" writes RGBA (or RGB with isToRGB), ".jpg"/".jpeg" writes RGB. Premultiplied pixels are
    // written as they are. Written atomically through the file utilities. False and a log line on failure.
    [[nodiscard]] bool saveToFile(const std::string& fullPath, bool isToRGB = true) const;
    // Encoded bytes; empty and a log line on failure.
    std::vector<uint8_t> encodePng(bool isToRGB) const;
    std::vector<uint8_t> encodeJpeg(int quality = 90) const;

private:
    std::vector<uint8_t> m_data;
    int m_width = 0;
    int m_height = 0;
    bool m_isPremultiplied = false;
    Format m_format = Format::Unknown;
};

} // namespace engine

#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace engine
{

class Image;

// An RGBA 8888 GL texture. One pixel is one point (content scale 1). Usually kept by the texture cache.
// The GL upload happens on the main thread: a texture made before a context exists keeps its pixels and
// uploads them at the first getName() on the GL thread. In the null-GL mode getName() is 0
// and everything else works. The GL name is freed on the GL thread even when the last release is elsewhere.
class Texture2D : public Ref
{
public:
    struct TexParams
    {
        unsigned int minFilter;
        unsigned int magFilter;
        unsigned int wrapS;
        unsigned int wrapT;
    };

    // Autoreleased; main thread. Null and a log line when the image is empty.
    static Texture2D* createWithImage(const Image* image);
    // An uninitialised texture of the size (for render textures); autoreleased; main thread; null without GL.
    static Texture2D* createEmpty(int pixelsWide, int pixelsHigh);

    // Main thread. Uploads pending pixels first; 0 in the null-GL mode or when the upload failed.
    unsigned int getName();
    int getPixelsWide() const { return m_pixelsWide; }
    int getPixelsHigh() const { return m_pixelsHigh; }
    // In points, equal to the pixel size.
    Size getContentSize() const;
    bool hasPremultipliedAlpha() const { return m_isPremultiplied; }
    bool isPowerOfTwo() const;

    // Main thread. GL_REPEAT on a texture that is not a power of two falls back to clamping (logged) unless
    // the GL supports such textures.
    void setTexParameters(const TexParams& params);
    // As set (after any clamping fallback).
    const TexParams& getTexParameters() const { return m_params; }
    // Linear (anti-aliased) or nearest filtering; linear is the default.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool isAntiAlias() const { return m_params.magFilter != 0x2600; }

    // Replaces a region with width * height * 4 bytes of RGBA (row 0 at the region's top in GL order, as GL
    // takes it), unpack alignment 1, on texture unit 0. Main thread; false without GL or when out of bounds.
    bool updateWithData(const void* rgba, int offsetX, int offsetY, int width, int height);

    // A unique id for caches of GPU state (addresses get reused).
    uint32_t getId() const { return m_id; }

protected:
    Texture2D();
    ~Texture2D() override;

private:
    bool initWithPixels(const uint8_t* rgba, int width, int height, bool isPremultiplied, bool canUploadNow);
    void upload();
    void applyParams();

    uint32_t m_id = 0;
    unsigned int m_name = 0;
    unsigned int m_contextGeneration = 0;
    int m_pixelsWide = 0;
    int m_pixelsHigh = 0;
    bool m_isPremultiplied = false;
    TexParams m_params;
    // Pixels waiting for the upload; guarded because a worker may make the texture while the main thread
    // is the one to upload it.
    std::mutex m_pendingMutex;
    std::vector<uint8_t> m_pendingPixels;
};

} // namespace engine

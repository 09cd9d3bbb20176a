#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"

#include <vector>

namespace engine
{
class Image;
}

// Static helpers on RGBA 8888 images (four bytes per pixel, row 0 first, no padding): single pixels, alpha
// premultiplication and its undoing, and a scanline flood fill bounded by border colours. No instances.
// The image is borrowed for the call. Pixel coordinates are whole pixels, (x + y * width) * 4 bytes in; the
// caller keeps them inside the image: nothing is bounds-checked. Any thread, one image on one thread at a time.
class VKGraphics
{
public:
    VKGraphics() = delete;

    static void getPointColor(engine::Image* image, int x, int y, engine::Color4B* out);
    static void setPointColor(engine::Image* image, int x, int y, const engine::Color4B& color);
    static engine::Color4B getImagePointColor(engine::Image* image, int x, int y);
    static void getImagePointColor(engine::Image* image, int x, int y, engine::Color4B* out);
    static void setImagePointColor(engine::Image* image, int x, int y, const engine::Color4B& color);

    // True when some colour of the list lies within tolerance: |dr| + |dg| + |db| + |da| <= tolerance.
    static bool ccc4BEqual(const engine::Color4B& color, const std::vector<engine::Color4B>& list, int tolerance);

    // rgb = int(rgb * a / 255), alpha kept.
    static void blendAlpha(engine::Image* image);
    // rgb = int(rgb / (a / 255)), at most 255; alpha kept; pixels with alpha 0 are left alone.
    static void unblendAlpha(engine::Image* image);

    // Fills one row from the seed, rightward from the seed's column or leftward from the column before it,
    // up to the first border pixel; the last column (rightward) and column 0 (leftward) are never filled.
    // Answers the number of pixels filled, or x - width (rightward) / -x (leftward) when the start lies
    // outside the row.
    static int fillLine(engine::Image* image, const engine::Vec2& seed, const engine::Color4B& fill,
        const std::vector<engine::Color4B>& borders, bool leftward, int tolerance);
    // Pushes the seeds of row y between xLeft and xRight (inclusive): the first pixel that is not fillable
    // after each run of fillable ones, and the last fillable one of a run that reaches xRight. A pixel is
    // fillable when it differs from fill and is no border. The first and the last row are never seeded.
    static void searchNewSeed(engine::Image* image, std::vector<engine::Vec2>& seeds, int xLeft, int xRight, int y,
        const engine::Color4B& fill, const std::vector<engine::Color4B>& borders, int tolerance);
    // Flood fill from the seed (clamped into the image), row by row; the first and the last row and column are
    // reached only by the seed's own row.
    static void fillColor(engine::Image* image, const engine::Vec2& seed, const engine::Color4B& fill,
        const std::vector<engine::Color4B>& borders, int tolerance);
    static void fillColor(engine::Image* image, const engine::Vec2& seed, const engine::Color4B& fill,
        const engine::Color4B& border, int tolerance);
};

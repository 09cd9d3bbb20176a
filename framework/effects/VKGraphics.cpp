/*
 * Reads and changes pixels directly in the image's own buffer. The flood fill works on a stack of
 * seeds: fillColor pops one, fillLine paints its row to both sides, and searchNewSeed scans the
 * rows above and below the painted span for further seeds. It ends because painted pixels equal
 * the fill colour and no longer count as fillable.
 */
#include "framework/effects/VKGraphics.h"

#include "platform/render/Image.h"

#include <algorithm>
#include <cstdlib>

namespace
{

uint8_t* pixelAt(engine::Image* image, int x, int y)
{
    // At width 10, pixel (3, 2) starts at byte (3 + 2 * 10) * 4 = 92. Widening before the
    // multiplication keeps large images from overflowing int.
    return image->getData() + (static_cast<size_t>(x) + static_cast<size_t>(y) * image->getWidth()) * 4;
}

bool isFillable(engine::Image* image, int x, int y, const engine::Color4B& fill,
    const std::vector<engine::Color4B>& borders, int tolerance)
{
    const engine::Color4B color = VKGraphics::getImagePointColor(image, x, y);
    // The fill colour is compared exactly, while borders use the tolerance. A pixel merely close
    // to the fill colour is therefore still painted.
    return !(color == fill) && !VKGraphics::ccc4BEqual(color, borders, tolerance);
}

} // namespace

void VKGraphics::getPointColor(engine::Image* image, int x, int y, engine::Color4B* out)
{
    const uint8_t* p = pixelAt(image, x, y);
    *out = engine::Color4B(p[0], p[1], p[2], p[3]);
}

void VKGraphics::setPointColor(engine::Image* image, int x, int y, const engine::Color4B& color)
{
    uint8_t* p = pixelAt(image, x, y);
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

engine::Color4B VKGraphics::getImagePointColor(engine::Image* image, int x, int y)
{
    engine::Color4B color;
    getPointColor(image, x, y, &color);
    return color;
}

void VKGraphics::getImagePointColor(engine::Image* image, int x, int y, engine::Color4B* out)
{
    getPointColor(image, x, y, out);
}

void VKGraphics::setImagePointColor(engine::Image* image, int x, int y, const engine::Color4B& color)
{
    setPointColor(image, x, y, color);
}

bool VKGraphics::ccc4BEqual(const engine::Color4B& color, const std::vector<engine::Color4B>& list, int tolerance)
{
    for (const engine::Color4B& other : list)
    {
        // Colours (255, 0, 0, 255) and (250, 4, 0, 255) are 5 + 4 = 9 apart, so they match at
        // tolerance 9 but not at 8. An empty list matches nothing, which means a fill without
        // borders.
        const int distance = std::abs(color.r - other.r) + std::abs(color.g - other.g) +
            std::abs(color.b - other.b) + std::abs(color.a - other.a);
        if (distance <= tolerance)
            return true;
    }
    return false;
}

void VKGraphics::blendAlpha(engine::Image* image)
{
    uint8_t* p = image->getData();
    // Adding to i, rather than subtracting from the length, avoids unsigned wrap on an empty
    // buffer.
    for (size_t i = 0; i + 3 < image->getDataLength(); i += 4)
    {
        // Colour 200 at alpha 128 becomes 200 * 128 / 255 = 100, with the fraction dropped.
        for (int c = 0; c < 3; ++c)
            p[i + c] = static_cast<uint8_t>(p[i + c] * p[i + 3] / 255);
    }
}

void VKGraphics::unblendAlpha(engine::Image* image)
{
    uint8_t* p = image->getData();
    for (size_t i = 0; i + 3 < image->getDataLength(); i += 4)
    {
        // Avoids dividing by zero; blendAlpha has already reduced such colours to 0, so nothing
        // could be recovered.
        if (p[i + 3] == 0)
            continue;
        // The round trip is not exact: 100 at alpha 128 comes back as 199, not 200.
        const float alpha = p[i + 3] / 255.0f;
        // A straight-alpha pixel (colour above its alpha) would pass 255 and wrap.
        for (int c = 0; c < 3; ++c)
            p[i + c] = static_cast<uint8_t>(std::min(255, static_cast<int>(p[i + c] / alpha)));
    }
}

int VKGraphics::fillLine(engine::Image* image, const engine::Vec2& seed, const engine::Color4B& fill,
    const std::vector<engine::Color4B>& borders, bool leftward, int tolerance)
{
    const int x0 = static_cast<int>(seed.x);
    const int y = static_cast<int>(seed.y);
    const int width = image->getWidth();
    int count = 0;
    if (!leftward)
    {
        if (x0 > width - 1)
            return x0 - width;
        // The seed's own column belongs to this pass. At width 10 a seed in column 4 paints
        // columns 4 to 8 and counts 5. Only borders stop it, so pixels already painted are passed
        // over and counted again.
        for (int x = x0; x != width - 1; ++x)
        {
            if (ccc4BEqual(getImagePointColor(image, x, y), borders, tolerance))
                break;
            setPointColor(image, x, y, fill);
            ++count;
        }
        return count;
    }
    if (x0 - 1 < 0)
        return -x0;
    // Starts beside the seed even when the seed itself is a border, which searchNewSeed relies on.
    // From column 4 it paints 3, 2 and 1 and counts 3.
    for (int x = x0 - 1; x != 0; --x)
    {
        if (ccc4BEqual(getImagePointColor(image, x, y), borders, tolerance))
            break;
        setPointColor(image, x, y, fill);
        ++count;
    }
    return count;
}

void VKGraphics::searchNewSeed(engine::Image* image, std::vector<engine::Vec2>& seeds, int xLeft, int xRight, int y,
    const engine::Color4B& fill, const std::vector<engine::Color4B>& borders, int tolerance)
{
    if (y <= 0 || y >= image->getHeight() - 1)
        return;
    // Columns start at 0, so -1 can stand for no open run.
    int lastFillable = -1;
    for (int x = xLeft; x <= xRight; ++x)
    {
        // With columns 2 to 4 and 6 to 7 fillable, 5 a border and xRight 7, the seeds are 5 and 7.
        if (isFillable(image, x, y, fill, borders, tolerance))
        {
            lastFillable = x;
        }
        else if (lastFillable >= 0)
        {
            // The leftward pass from this pixel fills the run just left of it.
            seeds.emplace_back(static_cast<float>(x), static_cast<float>(y));
            lastFillable = -1;
        }
    }
    // The run may go on beyond xRight; the rightward pass from this seed paints the rest.
    if (lastFillable >= 0)
        seeds.emplace_back(static_cast<float>(lastFillable), static_cast<float>(y));
}

void VKGraphics::fillColor(engine::Image* image, const engine::Vec2& seed, const engine::Color4B& fill,
    const std::vector<engine::Color4B>& borders, int tolerance)
{
    const int width = image->getWidth();
    const int height = image->getHeight();
    // Without a pixel the upper clamp limits below would be less than 0, which std::clamp does not
    // allow.
    if (width <= 0 || height <= 0)
        return;
    std::vector<engine::Vec2> seeds;
    seeds.emplace_back(std::clamp(static_cast<float>(static_cast<int>(seed.x)), 0.0f, static_cast<float>(width - 1)),
        std::clamp(static_cast<float>(static_cast<int>(seed.y)), 0.0f, static_cast<float>(height - 1)));
    while (!seeds.empty())
    {
        const engine::Vec2 point = seeds.back();
        seeds.pop_back();
        const int right = fillLine(image, point, fill, borders, false, tolerance);
        const int left = fillLine(image, point, fill, borders, true, tolerance);
        const int px = static_cast<int>(point.x);
        const int py = static_cast<int>(point.y);
        // Turns the two counts into the painted span: seed 4 with 5 right and 3 left gives columns
        // 1 to 8. A border seed at 5 with 0 right and 3 left gives 2 to 4, leaving the seed out.
        const int xLeft = std::max(0, px - left);
        const int xRight = std::min(width - 1, right + px - 1);
        // Only columns directly above or below the span are scanned, so the fill does not slip
        // diagonally between border pixels.
        searchNewSeed(image, seeds, xLeft, xRight, py - 1, fill, borders, tolerance);
        searchNewSeed(image, seeds, xLeft, xRight, py + 1, fill, borders, tolerance);
    }
}

void VKGraphics::fillColor(engine::Image* image, const engine::Vec2& seed, const engine::Color4B& fill,
    const engine::Color4B& border, int tolerance)
{
    fillColor(image, seed, fill, std::vector<engine::Color4B>{border}, tolerance);
}

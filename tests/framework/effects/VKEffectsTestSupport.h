// For tests/framework only: pictures made in code for the sprite-effect and screenshot tests.
#pragma once

#include "tests/platform/render/RenderTestSupport.h"

#include "platform/render/Image.h"
#include "platform/render/TextureCache.h"

#include <string>
#include <vector>

namespace vktest
{

// RGBA bytes of a w x h picture of one colour.
inline std::vector<uint8_t> solidPixels(const engine::Color4B& color, int w, int h)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = color.r;
        pixels[i + 1] = color.g;
        pixels[i + 2] = color.b;
        pixels[i + 3] = color.a;
    }
    return pixels;
}

// A w x h picture of one colour, cached under key so that a sprite can be made from the key as a file name.
// The pixels are taken as premultiplied, as pictures load by default.
inline engine::Texture2D* solidTexture(const std::string& key, const engine::Color4B& color, int w = 8, int h = 8)
{
    const std::vector<uint8_t> pixels = solidPixels(color, w, h);
    auto* image = new engine::Image();
    engine::Texture2D* texture = nullptr;
    if (image->initWithRawData(pixels.data(), w, h, true))
        texture = engine::TextureCache::getInstance()->addImage(image, key);
    image->release();
    return texture;
}

} // namespace vktest

/*
 * Static helpers without state of their own: number-to-text joins, a test of one pixel of a
 * sprite's file, random draws and conversions between world and node space. The shuffle, the
 * bounded draw and the world position are handed to VelliUtils, so a change there reaches the
 * callers of this class.
 */
#include "game/core/ZRTools.h"

#include "framework/effects/VKGraphics.h"
#include "framework/nodes/VKSprite.h"
#include "game/core/VelliUtils.h"
#include "platform/clock/Random.h"
#include "platform/render/Image.h"

#include <algorithm>
#include <random>
#include <sstream>

std::string ZRTools::stringAddInt(const char* text, int n)
{
    // Building a std::string from a null pointer is undefined, so null is replaced before the
    // other overload is called.
    return stringAddInt(std::string(text ? text : ""), n);
}

std::string ZRTools::stringAddInt(const std::string& text, int n)
{
    return text + std::to_string(n);
}

std::string ZRTools::stringAddIntAddStr(const std::string& a, int n, const std::string& b)
{
    return a + std::to_string(n) + b;
}

std::string ZRTools::stringAddIntAddStr(const std::string& a, float x, const std::string& b)
{
    std::ostringstream out;
    // std::to_string would turn 3.0 into "3.000000"; the stream gives "3".
    out << static_cast<double>(x);
    return a + out.str() + b;
}

bool ZRTools::isPixelAlphaZero(VKSprite* sprite, const engine::Vec2& p)
{
    if (!sprite)
        return false;
    const engine::Rect& rect = sprite->getTextureRect();
    const float qx = p.x;
    const float qy = rect.size.height - p.y;
    if (qx < 0.0f || qx > rect.size.width || qy < 0.0f || qy > rect.size.height)
        return false;
    engine::Image* image = engine::Image::create();
    if (!image || !image->initWithImageFile(sprite->getSpriteFileName()))
        return false;
    const int column = std::clamp(static_cast<int>(p.x), 0, image->getWidth() - 1);
    // p counts y upwards while rows count the other way, hence the flip. In an image 100 high, p.y
    // = 0 gives 100, which the clamp brings to the last row, 99; p.y = 100 gives row 0.
    const int row = std::clamp(static_cast<int>(image->getHeight() - p.y), 0, image->getHeight() - 1);
    return VKGraphics::getImagePointColor(image, column, row).a > 0;
}

void ZRTools::randomAay(std::vector<int>& list)
{
    VelliUtils::randomShuffleVector(list);
}

int ZRTools::getRandomNum(int n)
{
    // An empty range would make the uniform draw undefined.
    if (n <= 0)
        return 0;
    // The generator lives for one call, so no state carries over and the result depends on the
    // seed and n alone.
    std::mt19937 generator(engine::Random::deviceSeed());
    return static_cast<int>(VelliUtils::drawUpTo(generator, static_cast<uint32_t>(n)));
}

engine::Vec2 ZRTools::getNodePointInWorld(engine::Node* node)
{
    return VelliUtils::getPositionWorld(node);
}

engine::Vec2 ZRTools::getPointInNodeParent(engine::Node* node, const engine::Vec2& world)
{
    // The parent's space is the one setPosition works in, so the result can be given to node as
    // its position.
    if (!node || !node->getParent())
        return world;
    return node->getParent()->convertToNodeSpace(world);
}

engine::Vec2 ZRTools::getPointInNode(engine::Node* node, const engine::Vec2& world)
{
    return node ? node->convertToNodeSpace(world) : world;
}

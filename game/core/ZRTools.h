#pragma once

#include "platform/base/Geometry.h"

#include <string>
#include <vector>

namespace engine
{
class Node;
}

class VKSprite;

// Small static helpers shared by the mini-games and the car data: texts with numbers, a sprite's pixel test,
// shuffles and random numbers, position conversions. No instances; main thread only.
class ZRTools
{
public:
    ZRTools() = delete;

    // The text followed by the number in decimal ("hat", 12 gives "hat12"). A null text reads as "".
    static std::string stringAddInt(const char* text, int n);
    static std::string stringAddInt(const std::string& text, int n);
    static std::string stringAddIntAddStr(const std::string& a, int n, const std::string& b);
    // x printed as a default stream prints it: six significant digits, no trailing zeros ("p", 3.0, ".png"
    // gives "p3.png"; 1234567 gives "1.23457e+06").
    static std::string stringAddIntAddStr(const std::string& a, float x, const std::string& b);

    // Whether the sprite's pixel under p (node space, y up) is not fully transparent. The sprite's whole file is
    // read again (premultiplied; points taken as pixels), so a sheet frame answers false. False for null, for
    // points outside the texture rectangle (edges are inside) and for files that do not load.
    static bool isPixelAlphaZero(VKSprite* sprite, const engine::Vec2& p);

    // The uniform shuffle of VelliUtils::randomShuffleVector.
    static void randomAay(std::vector<int>& list);
    // Uniform in [0, n] from a generator seeded by the engine's device seed (fixed in tests); 0 for n <= 0.
    static int getRandomNum(int n);

    // node's position in world space (its own position without a parent); (0, 0) for null.
    static engine::Vec2 getNodePointInWorld(engine::Node* node);
    // A world point in node's parent space (unchanged without a parent or node).
    static engine::Vec2 getPointInNodeParent(engine::Node* node, const engine::Vec2& world);
    // A world point in node's own space (unchanged for null).
    static engine::Vec2 getPointInNode(engine::Node* node, const engine::Vec2& world);
};

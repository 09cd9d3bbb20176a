/*
 * Plain value types for byte colours, float colours and blend factor pairs, compared member by
 * member. A colour built without arguments is opaque white, and a BlendFunc built that way equals
 * ALPHA_PREMULTIPLIED.
 */
#pragma once

#include <cstdint>

namespace engine
{

struct Color3B
{
    uint8_t r = 255, g = 255, b = 255;

    Color3B() = default;
    Color3B(uint8_t pr, uint8_t pg, uint8_t pb) : r(pr), g(pg), b(pb) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE;
    static const Color3B BLACK;
};

struct Color4B
{
    uint8_t r = 255, g = 255, b = 255, a = 255;

    Color4B() = default;
    Color4B(uint8_t pr, uint8_t pg, uint8_t pb, uint8_t pa) : r(pr), g(pg), b(pb), a(pa) {}
    // Alpha has to be passed in because Color3B carries none.
    Color4B(const Color3B& c, uint8_t pa) : r(c.r), g(c.g), b(c.b), a(pa) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE;
    static const Color4B BLACK;
};

struct Color4F
{
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    Color4F() = default;
    Color4F(float pr, float pg, float pb, float pa) : r(pr), g(pg), b(pb), a(pa) {}
    // Divides by 255, not 256, so that 255 maps to exactly 1.0; 51 becomes about 0.2. Explicit, so
    // a byte colour does not turn into a float one unnoticed.
    explicit Color4F(const Color4B& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
    // Compares exactly: channels that differ only by rounding are unequal, and a NaN channel makes
    // a colour unequal even to itself.
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Source and destination factors, as GL enums.
struct BlendFunc
{
    unsigned int src = 1;      // GL_ONE
    unsigned int dst = 0x0303; // GL_ONE_MINUS_SRC_ALPHA
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
    static const BlendFunc DISABLE;
};

} // namespace engine

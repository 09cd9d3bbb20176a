/*
 * Arithmetic for vectors, rects and 2D affine transforms, and parsing of points, sizes and rects
 * from text. The transform methods all follow the column form given at AffineTransform, which
 * fixes the order of factors in concat, invert and translate. Results come back as new values,
 * except that normalize changes its vector in place. The three parsers share readNumbers and give
 * a zero value when the text holds too few numbers.
 */
#include "platform/base/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine
{

const Vec2 Vec2::ZERO(0.0f, 0.0f);
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Size Size::ZERO(0.0f, 0.0f);
const Rect Rect::ZERO(0.0f, 0.0f, 0.0f, 0.0f);
const AffineTransform AffineTransform::IDENTITY{};

float Vec2::length() const
{
    return std::sqrt(x * x + y * y);
}

void Vec2::normalize()
{
    const float n = lengthSquared();
    // Compares the squared length, so the cut-off is a length of about 1e-6.
    if (n < 1e-12f)
        return;
    const float inv = 1.0f / std::sqrt(n);
    x *= inv;
    y *= inv;
}

Vec2 Vec2::getNormalized() const
{
    Vec2 v(*this);
    v.normalize();
    return v;
}

float Vec2::getAngle() const
{
    return std::atan2(y, x);
}

Vec2 Vec2::rotateByAngle(const Vec2& pivot, float radians) const
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const Vec2 r = *this - pivot;
    // Turns the offset from the pivot, then adds the pivot back: (2,1) about (1,1) by a quarter
    // turn has offset (1,0), which becomes (0,1) and ends at (1,2).
    return Vec2(r.x * c - r.y * s, r.x * s + r.y * c) + pivot;
}

bool Rect::containsPoint(const Vec2& p) const
{
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& o) const
{
    // The rects miss each other only when one ends before the other begins on some axis. Assumes
    // sizes are not negative.
    return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() || o.getMaxY() < getMinY());
}

Rect Rect::unionWithRect(const Rect& o) const
{
    // A rect of zero size still counts as a point: Rect::ZERO joined with (5,5,1,1) gives
    // (0,0,6,6).
    const float minX = std::min(getMinX(), o.getMinX());
    const float minY = std::min(getMinY(), o.getMinY());
    const float maxX = std::max(getMaxX(), o.getMaxX());
    const float maxY = std::max(getMaxY(), o.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect AffineTransform::apply(const Rect& r) const
{
    // Under rotation any corner can become an extreme, so all four are needed. A quarter turn
    // counter-clockwise takes (0,0,2,1) to (-1,0,1,2).
    const Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                       apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p)
    {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::concat(const AffineTransform& o) const
{
    AffineTransform r;
    r.a = a * o.a + b * o.c;
    r.b = a * o.b + b * o.d;
    r.c = c * o.a + d * o.c;
    r.d = c * o.b + d * o.d;
    // The first translation passes through the second transform's linear part: moving by 1 in x
    // and then scaling by 2 gives tx 2.
    r.tx = tx * o.a + ty * o.c + o.tx;
    r.ty = tx * o.b + ty * o.d + o.ty;
    return r;
}

AffineTransform AffineTransform::invert() const
{
    const float det = a * d - b * c;
    // A collapsed transform, such as one with a scale of 0, yields the identity instead of
    // infinities.
    if (std::fabs(det) < 1e-20f)
        return IDENTITY;
    const float inv = 1.0f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

AffineTransform AffineTransform::translate(float x, float y) const
{
    AffineTransform r = *this;
    // The shift is applied before this transform, in its input space: under a scale of 2,
    // translate(3, 0) adds 6 to tx.
    r.tx += a * x + c * y;
    r.ty += b * x + d * y;
    return r;
}

namespace
{

// Reads the numbers of "{a,b}" or "{{a,b},{c,d}}" in order; answers how many were read.
int readNumbers(const std::string& text, float* out, int maxCount)
{
    int count = 0;
    const char* p = text.c_str();
    while (*p && count < maxCount)
    {
        if (*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9'))
        {
            char* end = nullptr;
            const float v = std::strtof(p, &end);
            // A lone sign or dot starts no number, so strtof consumes nothing; stepping over it
            // keeps the loop from running forever.
            if (end == p)
            {
                ++p;
                continue;
            }
            out[count++] = v;
            p = end;
        }
        else
        {
            // Braces, commas and spaces are skipped without checking that they balance, so "1 2"
            // reads like "{1,2}".
            ++p;
        }
    }
    return count;
}

} // namespace

Vec2 pointFromString(const std::string& text)
{
    float v[2] = {0.0f, 0.0f};
    // A partial read is dropped whole: "{5}" gives (0,0), not (5,0). Numbers after the second are
    // ignored.
    if (readNumbers(text, v, 2) != 2)
        return Vec2::ZERO;
    return Vec2(v[0], v[1]);
}

Size sizeFromString(const std::string& text)
{
    float v[2] = {0.0f, 0.0f};
    if (readNumbers(text, v, 2) != 2)
        return Size::ZERO;
    return Size(v[0], v[1]);
}

Rect rectFromString(const std::string& text)
{
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (readNumbers(text, v, 4) != 4)
        return Rect::ZERO;
    return Rect(v[0], v[1], v[2], v[3]);
}

} // namespace engine

/*
 * Builds, multiplies, applies and inverts 4x4 matrices held as 16 floats by column, so the element
 * at a row and column sits at m[column * 4 + row]. The builders start from the identity that a
 * default Mat4 holds and overwrite only the entries that differ. In a product the right-hand
 * matrix acts first, which rotationXYZ relies on for its axis order.
 */
#include "platform/base/Mat4.h"

#include "platform/base/Geometry.h"

#include <cmath>
#include <cstring>

namespace engine
{

namespace
{

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

} // namespace

Mat4::Mat4(const float columnMajor[16])
{
    // The parameter is really a pointer, so the size comes from the member array; the caller must
    // supply 16 readable floats.
    std::memcpy(m, columnMajor, sizeof(m));
}

Mat4 Mat4::fromAffine(const AffineTransform& t)
{
    Mat4 out;
    // The pairs (a,b), (c,d) and (tx,ty) fill the top of columns 0, 1 and 3. Column 2 stays as in
    // the identity, which is what leaves z alone.
    out.m[0] = t.a;
    out.m[1] = t.b;
    out.m[4] = t.c;
    out.m[5] = t.d;
    out.m[12] = t.tx;
    out.m[13] = t.ty;
    return out;
}

Mat4 Mat4::rotationXYZ(const Vec3& degrees)
{
    const float ax = degrees.x * kDegreesToRadians;
    const float ay = degrees.y * kDegreesToRadians;
    const float az = degrees.z * kDegreesToRadians;
    // Column 1 becomes (0, cos, sin), so 90 degrees about x takes +y to +z.
    Mat4 rx;
    rx.m[5] = std::cos(ax);
    rx.m[6] = std::sin(ax);
    rx.m[9] = -std::sin(ax);
    rx.m[10] = std::cos(ax);
    // The minus sign sits on the other side of the diagonal than for x and z: 90 degrees about y
    // takes +z to +x and +x to -z.
    Mat4 ry;
    ry.m[0] = std::cos(ay);
    ry.m[2] = -std::sin(ay);
    ry.m[8] = std::sin(ay);
    ry.m[10] = std::cos(ay);
    Mat4 rz;
    rz.m[0] = std::cos(az);
    rz.m[1] = std::sin(az);
    rz.m[4] = -std::sin(az);
    rz.m[5] = std::cos(az);
    // The order matters: with x and z both at 90 degrees, +y first goes to +z and the z turn
    // leaves it there. In the opposite order it would end at -x.
    return rz * ry * rx;
}

Mat4 Mat4::operator*(const Mat4& other) const
{
    Mat4 out;
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            // Dots a row of this matrix with a column of other. The sum goes into a separate
            // matrix, so a = a * b does not read entries already overwritten.
            for (int k = 0; k < 4; ++k)
                sum += m[k * 4 + row] * other.m[column * 4 + k];
            out.m[column * 4 + row] = sum;
        }
    }
    return out;
}

Vec3 Mat4::transformPoint(const Vec3& p) const
{
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // Only a w of exactly 0 skips the divide. A matrix whose bottom row is 0, 0, 0, 1 gives w 1,
    // so the divide changes nothing there.
    if (w == 0.0f)
        return {x, y, z};
    return {x / w, y / w, z / w};
}

Vec3 Mat4::transformVector(const Vec3& v) const
{
    // Uses the upper 3x3 part alone, with no divide, so scale still changes the length: under a
    // scale of 2, (1,0,0) becomes (2,0,0) wherever the matrix moves points.
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

bool Mat4::getInverse(Mat4& out) const
{
    // Cofactor expansion; the determinant comes from the first column of cofactors.
    float inv[16];
    // Each entry is a signed 3x3 minor stored at its transposed place. For example, inv[4] belongs
    // to m[1] and uses no element from that one's row or column. Once divided by the determinant,
    // the array is the inverse in the same column order as m.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Multiplies each element of the first column by its own cofactor, which the transposition put
    // at inv[0], inv[4], inv[8] and inv[12]. For a scale of 2 on x, y and z, inv[0] is 4 and the
    // determinant 8, so the first entry of the inverse is 4 / 8 = 0.5.
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // There is no tolerance here, unlike in AffineTransform::invert: a tiny but non-zero
    // determinant still counts as invertible. Overflow and NaN are refused.
    if (det == 0.0f || !std::isfinite(det))
        return false;
    const float scale = 1.0f / det;
    for (float& v : inv)
        v *= scale;
    // Written only after the last read of m, so out may be this same matrix.
    out = Mat4(inv);
    return true;
}

} // namespace engine

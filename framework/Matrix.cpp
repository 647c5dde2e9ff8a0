/*
 * Implements matrix arithmetic, the builders for rotation, projection, world and view matrices,
 * inversion, and the transforms of vectors by a matrix. Vectors are rows multiplied from the left,
 * so translation sits in M41 to M43 and a * b applies a first, then b. Element-wise operators copy
 * the matrix into a flat array of 16 floats and back, which relies on the members being stored row
 * by row. The builders and the vector transforms share this convention and must change together.
 */
#include "Matrix.h"

#include "Quaternion.h"
#include "Vector2.h"
#include "Vector4.h"

#include <array>
#include <bit>
#include <cmath>

namespace Framework {

namespace {
using Elements = std::array<float, 16>;
// The bit_casts below need equal sizes; an extra member or padding in Matrix would stop the build
// here.
static_assert(sizeof(Matrix) == sizeof(Elements));
} // namespace

// Each result element is row i of a times column j of b. Columns are read in steps of 4, so
// element (1, 2), counted from 0, lands in r[6] and uses y[2], y[6], y[10] and y[14].
Matrix operator*(const Matrix& a, const Matrix& b)
{
    const Elements x = std::bit_cast<Elements>(a), y = std::bit_cast<Elements>(b);
    Elements r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = x[i * 4] * y[j] + x[i * 4 + 1] * y[4 + j] + x[i * 4 + 2] * y[8 + j] + x[i * 4 + 3] * y[12 + j];
    return std::bit_cast<Matrix>(r);
}

Matrix operator*(const Matrix& a, float s)
{
    Elements x = std::bit_cast<Elements>(a);
    for (float& v : x)
        v *= s;
    return std::bit_cast<Matrix>(x);
}

Matrix operator+(const Matrix& a, const Matrix& b)
{
    Elements x = std::bit_cast<Elements>(a);
    const Elements y = std::bit_cast<Elements>(b);
    for (int i = 0; i < 16; ++i)
        x[i] += y[i];
    return std::bit_cast<Matrix>(x);
}

Matrix operator-(const Matrix& a, const Matrix& b)
{
    Elements x = std::bit_cast<Elements>(a);
    const Elements y = std::bit_cast<Elements>(b);
    for (int i = 0; i < 16; ++i)
        x[i] -= y[i];
    return std::bit_cast<Matrix>(x);
}

// Blends each element on its own, so the blend of two rotations is in general no rotation: halfway
// between 0 and 180 degrees about Z, the upper left 2x2 block is about zero.
Matrix Matrix::Lerp(const Matrix& a, const Matrix& b, float amount)
{
    Elements x = std::bit_cast<Elements>(a);
    const Elements y = std::bit_cast<Elements>(b);
    for (int i = 0; i < 16; ++i)
        x[i] = MathHelper::Lerp(x[i], y[i], amount);
    return std::bit_cast<Matrix>(x);
}

// A positive quarter turn takes +Y to +Z, as the second row (0, c, s) shows.
Matrix Matrix::CreateRotationX(float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}

// The sines have the opposite placement to the X and Z rotations: a positive quarter turn takes +Z
// to +X and +X to -Z.
Matrix Matrix::CreateRotationY(float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

// A positive quarter turn takes +X to +Y.
Matrix Matrix::CreateRotationZ(float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix Matrix::CreateFromAxisAngle(Vector3 axis, float radians)
{
    return CreateFromQuaternion(Quaternion::CreateFromAxisAngle(axis, radians));
}

// Expects a unit quaternion; other lengths scale or skew the result. A quarter turn about Z has Z
// = W = 0.7071, so zz and zw are 0.5 and the first row becomes (0, 1, 0), the same as
// CreateRotationZ gives.
Matrix Matrix::CreateFromQuaternion(const Quaternion& q)
{
    // Every term is a product of two components, so the zero quaternion leaves the identity.
    const float xx = q.X * q.X, yy = q.Y * q.Y, zz = q.Z * q.Z;
    const float xy = q.X * q.Y, xz = q.X * q.Z, yz = q.Y * q.Z;
    const float xw = q.X * q.W, yw = q.Y * q.W, zw = q.Z * q.W;
    return {1 - 2 * (yy + zz), 2 * (xy + zw),     2 * (xz - yw),     0,
            2 * (xy - zw),     1 - 2 * (xx + zz), 2 * (yz + xw),     0,
            2 * (xz + yw),     2 * (yz - xw),     1 - 2 * (xx + yy), 0,
            0,                 0,                 0,                 1};
}

// Maps the box to -1..1 in x and y and to 0..1 in depth, looking along -Z: z = -zNear gives 0 and
// z = -zFar gives 1. With left 0 and right 800, M11 is 0.0025 and M41 is -1, so x = 800 maps to 1.
// Passing bottom 600 and top 0 makes y grow downwards. The two values of each pair must differ, as
// their difference is a divisor.
Matrix Matrix::CreateOrthographicOffCenter(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // Seven entries are assigned; the projection needs the other nine to be zero from the start.
    Matrix m;
    m.M11 = 2.0f / (right - left);
    m.M22 = 2.0f / (top - bottom);
    m.M33 = 1.0f / (zNear - zFar);
    m.M41 = (left + right) / (left - right);
    m.M42 = (top + bottom) / (bottom - top);
    m.M43 = zNear / (zNear - zFar);
    m.M44 = 1.0f;
    return m;
}

Matrix Matrix::CreateOrthographic(float width, float height, float zNear, float zFar)
{
    return CreateOrthographicOffCenter(-width / 2, width / 2, -height / 2, height / 2, zNear, zFar);
}

// Builds an object's placement with its own axes as rows. The object faces along its -Z, hence the
// negated third row. Forward and up need no unit length, and up need not be perpendicular to
// forward, but the two must not be parallel, or their cross product is zero and gives no
// direction.
Matrix Matrix::CreateWorld(Vector3 position, Vector3 forward, Vector3 up)
{
    const Vector3 z = Vector3::Normalize(forward);
    const Vector3 x = Vector3::Normalize(Vector3::Cross(forward, up));
    // Up is computed again from the other two axes so that all three are perpendicular.
    const Vector3 y = Vector3::Normalize(Vector3::Cross(x, forward));
    return {x.X,        x.Y, x.Z,        0,
            y.X,        y.Y,           y.Z,        0,
            -z.X,       -z.Y,          -z.Z,       0,
            position.X, position.Y,    position.Z, 1};
}

// Builds the inverse of a camera's placement: the axes go into columns, which inverts the
// rotation, and the dot products move the camera to the origin. A camera at (0, 0, 5) looking at
// the origin gets M43 = -5, so the origin ends up 5 units ahead, at z = -5. The target must differ
// from the position, and up must not be parallel to the view direction.
Matrix Matrix::CreateLookAt(Vector3 cameraPosition, Vector3 target, Vector3 up)
{
    const Vector3 z = Vector3::Normalize(cameraPosition - target);
    const Vector3 x = Vector3::Normalize(Vector3::Cross(up, z));
    // Needs no normalizing, since z and x are already unit length and perpendicular.
    const Vector3 y = Vector3::Cross(z, x);
    return {x.X, y.X, z.X, 0, x.Y, y.Y, z.Y, 0, x.Z, y.Z, z.Z, 0,
            -Vector3::Dot(x, cameraPosition), -Vector3::Dot(y, cameraPosition), -Vector3::Dot(z, cameraPosition), 1};
}

float Matrix::Determinant() const
{
    // The six 2x2 minors of the lower two rows are computed once and shared by the four cofactors
    // of the first row.
    const float s0 = M33 * M44 - M34 * M43, s1 = M32 * M44 - M34 * M42, s2 = M32 * M43 - M33 * M42;
    const float s3 = M31 * M44 - M34 * M41, s4 = M31 * M43 - M33 * M41, s5 = M31 * M42 - M32 * M41;
    return M11 * (M22 * s0 - M23 * s1 + M24 * s2) - M12 * (M21 * s0 - M23 * s3 + M24 * s4) +
           M13 * (M21 * s1 - M22 * s3 + M24 * s5) - M14 * (M21 * s2 - M22 * s4 + M23 * s5);
}

// Needs an invertible matrix: a zero determinant makes the reciprocal infinite and the result
// unusable.
Matrix Matrix::Invert(const Matrix& m)
{
    // Cofactor expansion through the 2x2 minors of the top and bottom row pairs.
    const float a0 = m.M11 * m.M22 - m.M12 * m.M21, a1 = m.M11 * m.M23 - m.M13 * m.M21;
    const float a2 = m.M11 * m.M24 - m.M14 * m.M21, a3 = m.M12 * m.M23 - m.M13 * m.M22;
    const float a4 = m.M12 * m.M24 - m.M14 * m.M22, a5 = m.M13 * m.M24 - m.M14 * m.M23;
    const float b0 = m.M31 * m.M42 - m.M32 * m.M41, b1 = m.M31 * m.M43 - m.M33 * m.M41;
    const float b2 = m.M31 * m.M44 - m.M34 * m.M41, b3 = m.M32 * m.M43 - m.M33 * m.M42;
    const float b4 = m.M32 * m.M44 - m.M34 * m.M42, b5 = m.M33 * m.M44 - m.M34 * m.M43;
    // Each top minor is paired with the bottom minor of the two remaining columns: a1 uses columns
    // 1 and 3, b4 columns 2 and 4.
    const float det = a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
    const float inv = 1.0f / det;
    Matrix r;
    // The cofactors are written transposed, so r.M12 is the cofactor of m.M21. The first two
    // columns of r use the bottom minors, the last two the top ones. For a pure translation with
    // M41 = 5, b1 is -5 and r.M41 comes out as -5.
    r.M11 = (m.M22 * b5 - m.M23 * b4 + m.M24 * b3) * inv;
    r.M12 = (-m.M12 * b5 + m.M13 * b4 - m.M14 * b3) * inv;
    r.M13 = (m.M42 * a5 - m.M43 * a4 + m.M44 * a3) * inv;
    r.M14 = (-m.M32 * a5 + m.M33 * a4 - m.M34 * a3) * inv;
    r.M21 = (-m.M21 * b5 + m.M23 * b2 - m.M24 * b1) * inv;
    r.M22 = (m.M11 * b5 - m.M13 * b2 + m.M14 * b1) * inv;
    r.M23 = (-m.M41 * a5 + m.M43 * a2 - m.M44 * a1) * inv;
    r.M24 = (m.M31 * a5 - m.M33 * a2 + m.M34 * a1) * inv;
    r.M31 = (m.M21 * b4 - m.M22 * b2 + m.M24 * b0) * inv;
    r.M32 = (-m.M11 * b4 + m.M12 * b2 - m.M14 * b0) * inv;
    r.M33 = (m.M41 * a4 - m.M42 * a2 + m.M44 * a0) * inv;
    r.M34 = (-m.M31 * a4 + m.M32 * a2 - m.M34 * a0) * inv;
    r.M41 = (-m.M21 * b3 + m.M22 * b1 - m.M23 * b0) * inv;
    r.M42 = (m.M11 * b3 - m.M12 * b1 + m.M13 * b0) * inv;
    r.M43 = (-m.M41 * a3 + m.M42 * a1 - m.M43 * a0) * inv;
    r.M44 = (m.M31 * a3 - m.M32 * a1 + m.M33 * a0) * inv;
    return r;
}

// Vector transforms live here, beside the matrix layout they depend on.

Vector2 Vector2::Transform(Vector2 v, const Matrix& m)
{
    // Treats the point as having Z 0 and W 1, so the translation row is added in full.
    return {v.X * m.M11 + v.Y * m.M21 + m.M41, v.X * m.M12 + v.Y * m.M22 + m.M42};
}

// Leaves the translation out, for directions and offsets, which do not change when the origin
// moves.
Vector2 Vector2::TransformNormal(Vector2 v, const Matrix& m)
{
    return {v.X * m.M11 + v.Y * m.M21, v.X * m.M12 + v.Y * m.M22};
}

// Uses W 1 but ignores the fourth column and does not divide by W; a perspective matrix needs the
// Vector4 form.
Vector3 Vector3::Transform(Vector3 v, const Matrix& m)
{
    return {v.X * m.M11 + v.Y * m.M21 + v.Z * m.M31 + m.M41, v.X * m.M12 + v.Y * m.M22 + v.Z * m.M32 + m.M42,
            v.X * m.M13 + v.Y * m.M23 + v.Z * m.M33 + m.M43};
}

Vector3 Vector3::TransformNormal(Vector3 v, const Matrix& m)
{
    return {v.X * m.M11 + v.Y * m.M21 + v.Z * m.M31, v.X * m.M12 + v.Y * m.M22 + v.Z * m.M32,
            v.X * m.M13 + v.Y * m.M23 + v.Z * m.M33};
}

// The caller's W scales the translation row, 1 for points and 0 for directions, and the resulting
// W is returned undivided.
Vector4 Vector4::Transform(Vector4 v, const Matrix& m)
{
    return {v.X * m.M11 + v.Y * m.M21 + v.Z * m.M31 + v.W * m.M41, v.X * m.M12 + v.Y * m.M22 + v.Z * m.M32 + v.W * m.M42,
            v.X * m.M13 + v.Y * m.M23 + v.Z * m.M33 + v.W * m.M43, v.X * m.M14 + v.Y * m.M24 + v.Z * m.M34 + v.W * m.M44};
}

} // namespace Framework

/*
 * Builds quaternions from an axis and angle or from a matrix, blends two of them, and rotates
 * vectors by them. Slerp and Lerp both negate the second input's weight when the dot product is
 * negative, because q and -q are the same rotation. The vector Transform functions live here too,
 * with the 2D one going through the 3D one.
 */
#include "Quaternion.h"

#include "Matrix.h"
#include "Vector2.h"

#include <cmath>

namespace Framework {

Quaternion Quaternion::CreateFromAxisAngle(Vector3 axis, float radians)
{
    // Half the angle, because the quaternion acts twice on a vector: a half turn about Z gives
    // about (0, 0, 1, 0). The axis is not normalised here.
    const float s = std::sin(radians * 0.5f);
    return {axis.X * s, axis.Y * s, axis.Z * s, std::cos(radians * 0.5f)};
}

Quaternion Quaternion::CreateFromRotationMatrix(const Matrix& m)
{
    // Taken from the largest of w, x, y, z so the square root never sees a small number.
    const float trace = m.M11 + m.M22 + m.M33;
    // A quarter turn about Z has M12 = 1, M21 = -1 and trace 1, so s is 2.83 and both Z and W come
    // out as 0.707.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f; // 4w
        return {(m.M23 - m.M32) / s, (m.M31 - m.M13) / s, (m.M12 - m.M21) / s, 0.25f * s};
    }
    // A half turn about X has diagonal 1, -1, -1 and trace -1; here s is 4 and X is 1, where the
    // trace branch would divide by zero.
    if (m.M11 >= m.M22 && m.M11 >= m.M33) {
        const float s = std::sqrt(1.0f + m.M11 - m.M22 - m.M33) * 2.0f; // 4x
        return {0.25f * s, (m.M12 + m.M21) / s, (m.M13 + m.M31) / s, (m.M23 - m.M32) / s};
    }
    if (m.M22 > m.M33) {
        const float s = std::sqrt(1.0f + m.M22 - m.M11 - m.M33) * 2.0f; // 4y
        return {(m.M21 + m.M12) / s, 0.25f * s, (m.M32 + m.M23) / s, (m.M31 - m.M13) / s};
    }
    const float s = std::sqrt(1.0f + m.M33 - m.M11 - m.M22) * 2.0f; // 4z
    return {(m.M31 + m.M13) / s, (m.M32 + m.M23) / s, 0.25f * s, (m.M12 - m.M21) / s};
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float amount)
{
    float cosTheta = Dot(a, b);
    float sign = 1.0f;
    if (cosTheta < 0.0f) {
        cosTheta = -cosTheta;
        sign = -1.0f;
    }
    float wa, wb;
    // Close to 1 the sine nears zero and the division would blow up; rounding may even push the
    // dot product past 1, where acos gives NaN.
    if (cosTheta > 0.999999f) {
        wa = 1.0f - amount;
        wb = amount;
    } else {
        const float theta = std::acos(cosTheta);
        const float invSin = 1.0f / std::sin(theta);
        wa = std::sin((1.0f - amount) * theta) * invSin;
        wb = std::sin(amount * theta) * invSin;
    }
    wb *= sign;
    return {wa * a.X + wb * b.X, wa * a.Y + wb * b.Y, wa * a.Z + wb * b.Z, wa * a.W + wb * b.W};
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float amount)
{
    const float wa = 1.0f - amount;
    const float wb = Dot(a, b) >= 0.0f ? amount : -amount;
    // A straight blend cuts inside the unit sphere: halfway between (0, 0, 0, 1) and (0, 0, 1, 0)
    // the length is only 0.707.
    return Normalize({wa * a.X + wb * b.X, wa * a.Y + wb * b.Y, wa * a.Z + wb * b.Z, wa * a.W + wb * b.W});
}

Vector3 Vector3::Transform(Vector3 v, const Quaternion& q)
{
    // v + 2w(u x v) + 2u x (u x v), with u the vector part.
    const Vector3 u{q.X, q.Y, q.Z};
    // Holds for a unit q only. A half turn about Z takes (1, 0, 0) to t = (0, 2, 0), and Cross(u,
    // t) = (-2, 0, 0) brings the sum to (-1, 0, 0).
    const Vector3 t = Cross(u, v) * 2.0f;
    return v + t * q.W + Cross(u, t);
}

Vector2 Vector2::Transform(Vector2 v, const Quaternion& q)
{
    return Vector3::Transform(Vector3(v, 0.0f), q).XY();
}

} // namespace Framework

/*
 * Provides a four-float vector that can be built from the smaller vectors plus the components they
 * lack. W is treated like the other three components throughout, in lengths, dot products and
 * arithmetic alike. The binary operators copy their left operand and apply the compound form to
 * it.
 */
#pragma once
#include "MathHelper.h"
#include "Vector2.h"
#include "Vector3.h"

#include <cmath>

namespace Framework {

struct Matrix;

struct Vector4 {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float W = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : X(x), Y(y), Z(z), W(w) {}
    constexpr Vector4(Vector2 xy, float z, float w) : X(xy.X), Y(xy.Y), Z(z), W(w) {}
    // For a matrix transform, W 1 makes xyz a point that translation moves, and W 0 a direction
    // that it does not.
    constexpr Vector4(Vector3 xyz, float w) : X(xyz.X), Y(xyz.Y), Z(xyz.Z), W(w) {}
    constexpr explicit Vector4(float value) : X(value), Y(value), Z(value), W(value) {}

    static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Vector4 UnitX() { return {1.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 UnitY() { return {0.0f, 1.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 UnitZ() { return {0.0f, 0.0f, 1.0f, 0.0f}; }
    static constexpr Vector4 UnitW() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    float Length() const { return std::sqrt(LengthSquared()); }
    // W counts too: a point (3, 4, 0) with W 1 gives 26, not 25. Use XYZ() first for the spatial
    // length.
    constexpr float LengthSquared() const { return X * X + Y * Y + Z * Z + W * W; }
    // Drops W without dividing by it, so a projected position needs its perspective division done
    // separately.
    constexpr Vector3 XYZ() const { return {X, Y, Z}; }

    static constexpr float Dot(Vector4 a, Vector4 b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z + a.W * b.W; }
    // W is interpolated as well, so blending a W of 0 with a W of 1 halfway is not a plain point
    // or direction.
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t)
    {
        return {MathHelper::Lerp(a.X, b.X, t), MathHelper::Lerp(a.Y, b.Y, t), MathHelper::Lerp(a.Z, b.Z, t),
                MathHelper::Lerp(a.W, b.W, t)};
    }
    static Vector4 Transform(Vector4 v, const Matrix& m);

    constexpr Vector4 operator-() const { return {-X, -Y, -Z, -W}; }
    constexpr Vector4& operator+=(Vector4 o) { X += o.X; Y += o.Y; Z += o.Z; W += o.W; return *this; }
    constexpr Vector4& operator-=(Vector4 o) { X -= o.X; Y -= o.Y; Z -= o.Z; W -= o.W; return *this; }
    constexpr Vector4& operator*=(Vector4 o) { X *= o.X; Y *= o.Y; Z *= o.Z; W *= o.W; return *this; }
    constexpr Vector4& operator*=(float s) { X *= s; Y *= s; Z *= s; W *= s; return *this; }
    // Scales W along with the rest; dividing by W itself therefore leaves W at 1 when it is finite
    // and not zero.
    constexpr Vector4& operator/=(float s) { X /= s; Y /= s; Z /= s; W /= s; return *this; }
    friend constexpr Vector4 operator+(Vector4 a, Vector4 b) { return a += b; }
    friend constexpr Vector4 operator-(Vector4 a, Vector4 b) { return a -= b; }
    friend constexpr Vector4 operator*(Vector4 a, Vector4 b) { return a *= b; }
    friend constexpr Vector4 operator*(Vector4 a, float s) { return a *= s; }
    friend constexpr Vector4 operator*(float s, Vector4 a) { return a *= s; }
    friend constexpr Vector4 operator/(Vector4 a, float s) { return a /= s; }
    // Vectors with equal xyz but different W are unequal.
    friend constexpr bool operator==(Vector4, Vector4) = default;
};

} // namespace Framework

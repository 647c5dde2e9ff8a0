/*
 * Provides a two-float vector as a plain value type, with arithmetic, length and interpolation
 * worked out component by component. Arguments are passed by value and the static functions return
 * new vectors; the compound operators and the member Normalize change the object itself.
 * Interpolation and clamping hand each component to MathHelper, so their edge cases are settled
 * there.
 */
#pragma once
#include "MathHelper.h"

#include <cmath>

namespace Framework {

// Declarations are enough here because Transform takes these types by reference; its bodies need
// the full definitions.
struct Matrix;
struct Quaternion;

struct Vector2 {
    float X = 0.0f;
    float Y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : X(x), Y(y) {}
    // Explicit, so a lone float does not silently become a vector with both components equal.
    constexpr explicit Vector2(float value) : X(value), Y(value) {}

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }
    static constexpr Vector2 UnitX() { return {1.0f, 0.0f}; }
    static constexpr Vector2 UnitY() { return {0.0f, 1.0f}; }

    float Length() const { return std::sqrt(X * X + Y * Y); }
    // Avoids the square root, which is enough for comparing lengths and lets this be constexpr.
    constexpr float LengthSquared() const { return X * X + Y * Y; }
    // A zero vector becomes NaN, as a plain division by its length does.
    void Normalize() { *this = Normalize(*this); }

    // One division, then two multiplications: (3, 4) has length 5, so the factor is 0.2 and the
    // result about (0.6, 0.8).
    static Vector2 Normalize(Vector2 v)
    {
        const float inv = 1.0f / v.Length();
        return {v.X * inv, v.Y * inv};
    }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.X * b.X + a.Y * b.Y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Length(); }
    // Compare this with a squared radius: points 3 and 4 apart along the axes give 25, not 5.
    static constexpr float DistanceSquared(Vector2 a, Vector2 b) { return (a - b).LengthSquared(); }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float amount)
    {
        return {MathHelper::Lerp(a.X, b.X, amount), MathHelper::Lerp(a.Y, b.Y, amount)};
    }
    // Works per component, so the result may equal neither input: (1, 5) and (3, 2) give (1, 2).
    // If either value is NaN the comparison fails and b's component is taken.
    static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {a.X < b.X ? a.X : b.X, a.Y < b.Y ? a.Y : b.Y}; }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {a.X > b.X ? a.X : b.X, a.Y > b.Y ? a.Y : b.Y}; }
    static constexpr Vector2 Clamp(Vector2 v, Vector2 min, Vector2 max)
    {
        return {MathHelper::Clamp(v.X, min.X, max.X), MathHelper::Clamp(v.Y, min.Y, max.Y)};
    }
    static constexpr Vector2 Negate(Vector2 v) { return {-v.X, -v.Y}; }
    static constexpr Vector2 Add(Vector2 a, Vector2 b) { return {a.X + b.X, a.Y + b.Y}; }
    static constexpr Vector2 Subtract(Vector2 a, Vector2 b) { return {a.X - b.X, a.Y - b.Y}; }
    static constexpr Vector2 Multiply(Vector2 a, float s) { return {a.X * s, a.Y * s}; }
    // Mirror of v about the plane with the given unit normal.
    static constexpr Vector2 Reflect(Vector2 v, Vector2 normal)
    {
        // Takes away twice the part of v along the normal. For v (1, -1) and normal (0, 1), the
        // dot product is -1 and d is -2, giving (1, 1). A normal that is not of unit length would
        // scale this part wrongly.
        const float d = 2.0f * Dot(v, normal);
        return {v.X - normal.X * d, v.Y - normal.Y * d};
    }
    // Each point is followed by its own tangent; the order matters, as all four have the same
    // type.
    static constexpr Vector2 Hermite(Vector2 v1, Vector2 t1, Vector2 v2, Vector2 t2, float amount)
    {
        return {MathHelper::Hermite(v1.X, t1.X, v2.X, t2.X, amount),
                MathHelper::Hermite(v1.Y, t1.Y, v2.Y, t2.Y, amount)};
    }
    static constexpr Vector2 CatmullRom(Vector2 a, Vector2 b, Vector2 c, Vector2 d, float amount)
    {
        return {MathHelper::CatmullRom(a.X, b.X, c.X, d.X, amount),
                MathHelper::CatmullRom(a.Y, b.Y, c.Y, d.Y, amount)};
    }
    static constexpr Vector2 SmoothStep(Vector2 a, Vector2 b, float amount)
    {
        return {MathHelper::SmoothStep(a.X, b.X, amount), MathHelper::SmoothStep(a.Y, b.Y, amount)};
    }
    // As a point (z 0, w 1): rotation, scale and translation apply.
    static Vector2 Transform(Vector2 v, const Matrix& m);
    // As a direction: translation does not apply.
    static Vector2 TransformNormal(Vector2 v, const Matrix& m);
    static Vector2 Transform(Vector2 v, const Quaternion& q);

    constexpr Vector2 operator-() const { return {-X, -Y}; }
    constexpr Vector2& operator+=(Vector2 o) { X += o.X; Y += o.Y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { X -= o.X; Y -= o.Y; return *this; }
    // Multiplies matching components; for the scalar product use Dot.
    constexpr Vector2& operator*=(Vector2 o) { X *= o.X; Y *= o.Y; return *this; }
    constexpr Vector2& operator*=(float s) { X *= s; Y *= s; return *this; }
    constexpr Vector2& operator/=(Vector2 o) { X /= o.X; Y /= o.Y; return *this; }
    // A zero divisor is not checked and gives infinity or NaN, as float division does.
    constexpr Vector2& operator/=(float s) { X /= s; Y /= s; return *this; }
    // `a` is already a copy, so the compound operator can work on it without touching the caller's
    // vector.
    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return a += b; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return a -= b; }
    friend constexpr Vector2 operator*(Vector2 a, Vector2 b) { return a *= b; }
    friend constexpr Vector2 operator*(Vector2 a, float s) { return a *= s; }
    friend constexpr Vector2 operator*(float s, Vector2 a) { return a *= s; }
    friend constexpr Vector2 operator/(Vector2 a, Vector2 b) { return a /= b; }
    friend constexpr Vector2 operator/(Vector2 a, float s) { return a /= s; }
    // Compares exactly, without tolerance: 0 equals -0, and a vector holding NaN does not equal
    // itself.
    friend constexpr bool operator==(Vector2, Vector2) = default;
};

} // namespace Framework

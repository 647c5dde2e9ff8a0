/*
 * Provides the three-float counterpart of Vector2, with the same value semantics and a cross
 * product and named directions added. The binary operators are built on the compound ones, and
 * distances on subtraction and length. Scalar interpolation and clamping come from MathHelper, one
 * component at a time.
 */
#pragma once
#include "MathHelper.h"
#include "Vector2.h"

#include <cmath>

namespace Framework {

struct Matrix;
struct Quaternion;

struct Vector3 {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : X(x), Y(y), Z(z) {}
    // Extends a 2-D vector by a Z; XY() goes the other way and drops it.
    constexpr Vector3(Vector2 xy, float z) : X(xy.X), Y(xy.Y), Z(z) {}
    constexpr explicit Vector3(float value) : X(value), Y(value), Z(value) {}

    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 UnitX() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 UnitY() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 UnitZ() { return {0.0f, 0.0f, 1.0f}; }
    // Right-handed: forward looks down -Z.
    static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
    // Equals -UnitZ. Code that assumes +Z is forward would have its depth direction reversed.
    static constexpr Vector3 Forward() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 Backward() { return {0.0f, 0.0f, 1.0f}; }

    // Not constexpr, because std::sqrt is not; LengthSquared can be used in constant expressions.
    float Length() const { return std::sqrt(X * X + Y * Y + Z * Z); }
    constexpr float LengthSquared() const { return X * X + Y * Y + Z * Z; }
    void Normalize() { *this = Normalize(*this); }
    constexpr Vector2 XY() const { return {X, Y}; }

    // A zero vector is not caught: its factor is 1 / 0, infinity, and 0 times infinity makes all
    // three components NaN. Test the length first where that can happen.
    static Vector3 Normalize(Vector3 v)
    {
        const float inv = 1.0f / v.Length();
        return {v.X * inv, v.Y * inv, v.Z * inv};
    }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
    // The result is perpendicular to both inputs, and swapping them flips its sign: UnitX with
    // UnitY gives (0, 0, 1), UnitY with UnitX gives (0, 0, -1). Parallel inputs give zero, so
    // normalizing the result then yields NaN.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b)
    {
        return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Length(); }
    static constexpr float DistanceSquared(Vector3 a, Vector3 b) { return (a - b).LengthSquared(); }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t)
    {
        return {MathHelper::Lerp(a.X, b.X, t), MathHelper::Lerp(a.Y, b.Y, t), MathHelper::Lerp(a.Z, b.Z, t)};
    }
    // The smaller value is picked for each axis on its own, so Min and Max over a set of points
    // give the corners of its bounding box. A NaN on either side selects b's value.
    static constexpr Vector3 Min(Vector3 a, Vector3 b)
    {
        return {a.X < b.X ? a.X : b.X, a.Y < b.Y ? a.Y : b.Y, a.Z < b.Z ? a.Z : b.Z};
    }
    static constexpr Vector3 Max(Vector3 a, Vector3 b)
    {
        return {a.X > b.X ? a.X : b.X, a.Y > b.Y ? a.Y : b.Y, a.Z > b.Z ? a.Z : b.Z};
    }
    // Limits each axis separately, which can change the vector's direction.
    static constexpr Vector3 Clamp(Vector3 v, Vector3 min, Vector3 max)
    {
        return {MathHelper::Clamp(v.X, min.X, max.X), MathHelper::Clamp(v.Y, min.Y, max.Y),
                MathHelper::Clamp(v.Z, min.Z, max.Z)};
    }
    static Vector3 Transform(Vector3 v, const Matrix& m);
    static Vector3 TransformNormal(Vector3 v, const Matrix& m);
    static Vector3 Transform(Vector3 v, const Quaternion& q);

    constexpr Vector3 operator-() const { return {-X, -Y, -Z}; }
    constexpr Vector3& operator+=(Vector3 o) { X += o.X; Y += o.Y; Z += o.Z; return *this; }
    constexpr Vector3& operator-=(Vector3 o) { X -= o.X; Y -= o.Y; Z -= o.Z; return *this; }
    // Componentwise, as for scaling by a different factor on each axis.
    constexpr Vector3& operator*=(Vector3 o) { X *= o.X; Y *= o.Y; Z *= o.Z; return *this; }
    constexpr Vector3& operator*=(float s) { X *= s; Y *= s; Z *= s; return *this; }
    // Divides each component directly instead of multiplying by a reciprocal, so there is a single
    // rounding per component.
    constexpr Vector3& operator/=(float s) { X /= s; Y /= s; Z /= s; return *this; }
    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return a += b; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return a -= b; }
    friend constexpr Vector3 operator*(Vector3 a, Vector3 b) { return a *= b; }
    friend constexpr Vector3 operator*(Vector3 a, float s) { return a *= s; }
    friend constexpr Vector3 operator*(float s, Vector3 a) { return a *= s; }
    friend constexpr Vector3 operator/(Vector3 a, float s) { return a /= s; }
    // Exact comparison of all three floats; computed values that differ in the last bit are
    // unequal.
    friend constexpr bool operator==(Vector3, Vector3) = default;
};

} // namespace Framework

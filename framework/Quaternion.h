#pragma once
#include "Vector3.h"

#include <cmath>

namespace Framework {

struct Matrix;

// Rotation quaternion (X, Y, Z vector part, W scalar part). The product a * b is the Hamilton
// product: as a rotation it applies b first, then a.
struct Quaternion {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float W = 0.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : X(x), Y(y), Z(z), W(w) {}
    constexpr Quaternion(Vector3 v, float w) : X(v.X), Y(v.Y), Z(v.Z), W(w) {}

    static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    float Length() const { return std::sqrt(LengthSquared()); }
    constexpr float LengthSquared() const { return X * X + Y * Y + Z * Z + W * W; }
    void Normalize() { *this = Normalize(*this); }

    static Quaternion Normalize(const Quaternion& q)
    {
        const float inv = 1.0f / q.Length();
        return {q.X * inv, q.Y * inv, q.Z * inv, q.W * inv};
    }
    static constexpr Quaternion Conjugate(const Quaternion& q) { return {-q.X, -q.Y, -q.Z, q.W}; }
    static Quaternion Inverse(const Quaternion& q)
    {
        const float inv = 1.0f / q.LengthSquared();
        return {-q.X * inv, -q.Y * inv, -q.Z * inv, q.W * inv};
    }
    static constexpr float Dot(const Quaternion& a, const Quaternion& b)
    {
        return a.X * b.X + a.Y * b.Y + a.Z * b.Z + a.W * b.W;
    }
    // Turns by the angle about the axis (a unit vector), counter-clockwise looking down the axis.
    static Quaternion CreateFromAxisAngle(Vector3 axis, float radians);
    // The rotation part of a matrix without scale or shear.
    static Quaternion CreateFromRotationMatrix(const Matrix& m);
    // Spherical interpolation along the shorter arc; nearly equal inputs interpolate linearly.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float amount);
    // Component-wise along the shorter arc, normalised.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float amount);

    friend constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b)
    {
        return {a.W * b.X + a.X * b.W + a.Y * b.Z - a.Z * b.Y, a.W * b.Y - a.X * b.Z + a.Y * b.W + a.Z * b.X,
                a.W * b.Z + a.X * b.Y - a.Y * b.X + a.Z * b.W, a.W * b.W - a.X * b.X - a.Y * b.Y - a.Z * b.Z};
    }
    friend constexpr Quaternion operator*(const Quaternion& a, float s) { return {a.X * s, a.Y * s, a.Z * s, a.W * s}; }
    friend constexpr Quaternion operator+(const Quaternion& a, const Quaternion& b)
    {
        return {a.X + b.X, a.Y + b.Y, a.Z + b.Z, a.W + b.W};
    }
    friend constexpr Quaternion operator-(const Quaternion& a) { return {-a.X, -a.Y, -a.Z, -a.W}; }
    friend constexpr bool operator==(const Quaternion&, const Quaternion&) = default;
};

} // namespace Framework

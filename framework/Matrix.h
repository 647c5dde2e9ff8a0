#pragma once
#include "Vector3.h"

namespace Framework {

struct Quaternion;

// 4x4 matrix for row vectors: a point p transforms as p * M, so A * B applies A first, then
// B, and the translation sits in the fourth row (M41, M42, M43).
struct Matrix {
    float M11 = 0, M12 = 0, M13 = 0, M14 = 0;
    float M21 = 0, M22 = 0, M23 = 0, M24 = 0;
    float M31 = 0, M32 = 0, M33 = 0, M34 = 0;
    float M41 = 0, M42 = 0, M43 = 0, M44 = 0;

    constexpr Matrix() = default;
    constexpr Matrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                     float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
        : M11(m11), M12(m12), M13(m13), M14(m14), M21(m21), M22(m22), M23(m23), M24(m24),
          M31(m31), M32(m32), M33(m33), M34(m34), M41(m41), M42(m42), M43(m43), M44(m44)
    {
    }

    static constexpr Matrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

    constexpr Vector3 Translation() const { return {M41, M42, M43}; }
    constexpr void SetTranslation(Vector3 t) { M41 = t.X; M42 = t.Y; M43 = t.Z; }
    constexpr Vector3 Right() const { return {M11, M12, M13}; }
    constexpr Vector3 Up() const { return {M21, M22, M23}; }
    constexpr Vector3 Backward() const { return {M31, M32, M33}; }
    constexpr Vector3 Forward() const { return {-M31, -M32, -M33}; }

    static constexpr Matrix CreateTranslation(float x, float y, float z)
    {
        return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    }
    static constexpr Matrix CreateTranslation(Vector3 t) { return CreateTranslation(t.X, t.Y, t.Z); }
    static constexpr Matrix CreateScale(float x, float y, float z)
    {
        return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
    }
    static constexpr Matrix CreateScale(float s) { return CreateScale(s, s, s); }
    static constexpr Matrix CreateScale(Vector3 s) { return CreateScale(s.X, s.Y, s.Z); }
    // Rotations turn +X toward +Y (about Z), +Y toward +Z (about X), +Z toward +X (about Y).
    static Matrix CreateRotationX(float radians);
    static Matrix CreateRotationY(float radians);
    static Matrix CreateRotationZ(float radians);
    static Matrix CreateFromAxisAngle(Vector3 axis, float radians);
    // The quaternion need not be normalised; a zero quaternion gives the identity.
    static Matrix CreateFromQuaternion(const Quaternion& q);
    // Maps x from left..right to -1..1, y from bottom..top to -1..1 and view depth z from
    // -zNear..-zFar to 0..1.
    static Matrix CreateOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                              float zFar);
    static Matrix CreateOrthographic(float width, float height, float zNear, float zFar);
    // Rows: right, up, backward (-forward), then the position.
    static Matrix CreateWorld(Vector3 position, Vector3 forward, Vector3 up);
    static Matrix CreateLookAt(Vector3 cameraPosition, Vector3 target, Vector3 up);

    static constexpr Matrix Transpose(const Matrix& m)
    {
        return {m.M11, m.M21, m.M31, m.M41, m.M12, m.M22, m.M32, m.M42,
                m.M13, m.M23, m.M33, m.M43, m.M14, m.M24, m.M34, m.M44};
    }
    float Determinant() const;
    // A singular matrix yields non-finite elements.
    static Matrix Invert(const Matrix& m);
    static Matrix Multiply(const Matrix& a, const Matrix& b) { return a * b; }
    static Matrix Lerp(const Matrix& a, const Matrix& b, float amount);

    friend Matrix operator*(const Matrix& a, const Matrix& b);
    friend Matrix operator*(const Matrix& a, float s);
    friend Matrix operator+(const Matrix& a, const Matrix& b);
    friend Matrix operator-(const Matrix& a, const Matrix& b);
    Matrix& operator*=(const Matrix& b) { return *this = *this * b; }
    friend constexpr bool operator==(const Matrix&, const Matrix&) = default;
};

} // namespace Framework

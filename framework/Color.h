#pragma once
#include "MathHelper.h"
#include "NumericCast.h"
#include "Vector3.h"
#include "Vector4.h"

#include <cstdint>

namespace Framework {

// 8-bit RGBA colour. Drawing treats it as premultiplied by alpha.
struct Color {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    uint8_t A = 0;

    constexpr Color() = default;
    // Each channel clamped to 0..255.
    constexpr Color(int r, int g, int b, int a = 255) : R(Byte(r)), G(Byte(g)), B(Byte(b)), A(Byte(a)) {}
    // Each channel clamped to 0..1 and rounded to the nearest of 256 steps; NaN gives 0.
    Color(float r, float g, float b, float a = 1.0f) : R(Unit(r)), G(Unit(g)), B(Unit(b)), A(Unit(a)) {}
    explicit Color(Vector4 v) : Color(v.X, v.Y, v.Z, v.W) {}
    explicit Color(Vector3 v) : Color(v.X, v.Y, v.Z, 1.0f) {}
    // The same colour with another alpha (the other channels unchanged).
    constexpr Color(Color rgb, int a) : R(rgb.R), G(rgb.G), B(rgb.B), A(Byte(a)) {}

    static constexpr Color Transparent() { return {0, 0, 0, 0}; }
    static constexpr Color Black() { return {0, 0, 0, 255}; }
    static constexpr Color White() { return {255, 255, 255, 255}; }
    static constexpr Color Red() { return {255, 0, 0, 255}; }
    static constexpr Color Green() { return {0, 128, 0, 255}; }
    static constexpr Color Lime() { return {0, 255, 0, 255}; }
    static constexpr Color Blue() { return {0, 0, 255, 255}; }
    static constexpr Color Yellow() { return {255, 255, 0, 255}; }
    static constexpr Color Gray() { return {128, 128, 128, 255}; }
    static constexpr Color Gold() { return {255, 215, 0, 255}; }

    constexpr Vector4 ToVector4() const { return {R / 255.0f, G / 255.0f, B / 255.0f, A / 255.0f}; }
    constexpr Vector3 ToVector3() const { return {R / 255.0f, G / 255.0f, B / 255.0f}; }
    // R in the lowest byte, A in the highest.
    constexpr uint32_t PackedValue() const
    {
        return uint32_t(R) | uint32_t(G) << 8 | uint32_t(B) << 16 | uint32_t(A) << 24;
    }
    static constexpr Color FromPacked(uint32_t packed)
    {
        return {int(packed & 0xFF), int(packed >> 8 & 0xFF), int(packed >> 16 & 0xFF), int(packed >> 24)};
    }
    // Premultiplies straight-alpha channels (0..255 each).
    static Color FromNonPremultiplied(int r, int g, int b, int a)
    {
        return {r * a / 255, g * a / 255, b * a / 255, a};
    }

    // Per channel a + (b - a) * amount, truncated toward zero; the amount is clamped to 0..1
    // (NaN counts as 0).
    static Color Lerp(Color a, Color b, float amount)
    {
        const float t = amount > 0.0f ? (amount < 1.0f ? amount : 1.0f) : 0.0f;
        return {Channel(a.R + (b.R - a.R) * t), Channel(a.G + (b.G - a.G) * t), Channel(a.B + (b.B - a.B) * t),
                Channel(a.A + (b.A - a.A) * t)};
    }
    // Every channel (alpha too) times the scale, truncated toward zero, clamped to 0..255.
    friend Color operator*(Color c, float scale)
    {
        return {Channel(c.R * scale), Channel(c.G * scale), Channel(c.B * scale), Channel(c.A * scale)};
    }
    friend Color operator*(float scale, Color c) { return c * scale; }
    friend constexpr bool operator==(Color, Color) = default;

private:
    static constexpr uint8_t Byte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
    static int Channel(float v) { return SaturatingCast<int>(v); }
    static uint8_t Unit(float v) { return static_cast<uint8_t>(SaturatingCast<int>(MathHelper::Clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f)); }
};

} // namespace Framework

#pragma once
#include "Vector2.h"
#include "Vector4.h"

#include <cstdint>

namespace Framework {

// IEEE 754 binary16 conversions: rounding to nearest, ties to even; values beyond the half
// range become infinities, NaN stays NaN.
uint16_t FloatToHalf(float value);
float HalfToFloat(uint16_t half);

// One half-precision channel (the pixel format of single-channel float render targets).
struct HalfSingle {
    uint16_t PackedValue = 0;

    constexpr HalfSingle() = default;
    explicit HalfSingle(float value) : PackedValue(FloatToHalf(value)) {}
    float ToSingle() const { return HalfToFloat(PackedValue); }
    Vector4 ToVector4() const { return {ToSingle(), 0.0f, 0.0f, 1.0f}; }
    friend constexpr bool operator==(HalfSingle, HalfSingle) = default;
};

// Two half-precision channels, X in the low 16 bits.
struct HalfVector2 {
    uint32_t PackedValue = 0;

    constexpr HalfVector2() = default;
    HalfVector2(float x, float y) : PackedValue(uint32_t(FloatToHalf(x)) | uint32_t(FloatToHalf(y)) << 16) {}
    explicit HalfVector2(Vector2 v) : HalfVector2(v.X, v.Y) {}
    Vector2 ToVector2() const { return {HalfToFloat(uint16_t(PackedValue)), HalfToFloat(uint16_t(PackedValue >> 16))}; }
    Vector4 ToVector4() const { const Vector2 v = ToVector2(); return {v.X, v.Y, 0.0f, 1.0f}; }
    friend constexpr bool operator==(HalfVector2, HalfVector2) = default;
};

// Four half-precision channels, X in the low 16 bits, W in the high 16 bits.
struct HalfVector4 {
    uint64_t PackedValue = 0;

    constexpr HalfVector4() = default;
    HalfVector4(float x, float y, float z, float w)
        : PackedValue(uint64_t(FloatToHalf(x)) | uint64_t(FloatToHalf(y)) << 16 | uint64_t(FloatToHalf(z)) << 32 |
                      uint64_t(FloatToHalf(w)) << 48)
    {
    }
    explicit HalfVector4(Vector4 v) : HalfVector4(v.X, v.Y, v.Z, v.W) {}
    Vector4 ToVector4() const
    {
        return {HalfToFloat(uint16_t(PackedValue)), HalfToFloat(uint16_t(PackedValue >> 16)),
                HalfToFloat(uint16_t(PackedValue >> 32)), HalfToFloat(uint16_t(PackedValue >> 48))};
    }
    friend constexpr bool operator==(HalfVector4, HalfVector4) = default;
};

} // namespace Framework

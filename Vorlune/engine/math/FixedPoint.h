#pragma once
// 16.16 fixed-point number with exact, platform-independent integer arithmetic. The game's
// own systems work in floats; scripts construct these, read them back and call Floor.
// Integer arithmetic wraps on overflow unless a member says it saturates.
#include <cstdint>

namespace Zividuz::Engine {

struct FixedPoint {
    static constexpr int32_t precisionBits = 16;
    static constexpr int32_t one = 65536;
    static constexpr int32_t min = -32768;
    static constexpr int32_t max = 32767;
    static constexpr float toFloat = 1.52587890625e-05f;
    static constexpr double toDouble = 1.0 / 65536.0;

    int32_t rawValue = 0;

    constexpr FixedPoint() = default;
    constexpr explicit FixedPoint(int32_t raw) : rawValue(raw) {}
    static constexpr FixedPoint CreateRaw(int32_t raw) { return FixedPoint(raw); }

    // Outside (-32768, 32767) the value saturates to the raw limits; NaN gives 0.
    static FixedPoint FromFloat(float f) noexcept;
    static FixedPoint FromDouble(double d) noexcept;
    float ToFloat() const noexcept { return static_cast<float>(rawValue) * toFloat; }
    double ToDouble() const noexcept { return static_cast<double>(rawValue) * toDouble; }
    explicit operator float() const noexcept { return ToFloat(); }
    explicit operator double() const noexcept { return ToDouble(); }

    FixedPoint Floor() const noexcept { return FixedPoint(rawValue & ~(one - 1)); }

    static int32_t FixedDiv(int32_t a, int32_t b) noexcept;

    FixedPoint& operator++() noexcept;
    FixedPoint& operator--() noexcept;
    FixedPoint operator>>(int32_t v) const noexcept { return FixedPoint(rawValue >> (v & 31)); }
    FixedPoint operator<<(int32_t v) const noexcept;

    friend constexpr bool operator==(FixedPoint, FixedPoint) = default;
};

FixedPoint operator+(FixedPoint a, FixedPoint b) noexcept;
FixedPoint operator-(FixedPoint a, FixedPoint b) noexcept;
FixedPoint operator+(FixedPoint a, int32_t b) noexcept;
FixedPoint operator-(FixedPoint a, int32_t b) noexcept;
FixedPoint operator+(int32_t a, FixedPoint b) noexcept;
FixedPoint operator-(int32_t a, FixedPoint b) noexcept;
FixedPoint operator*(FixedPoint a, FixedPoint b) noexcept;
FixedPoint operator*(FixedPoint a, int32_t b) noexcept;
FixedPoint operator*(int32_t a, FixedPoint b) noexcept;
FixedPoint operator/(FixedPoint a, FixedPoint b) noexcept;
FixedPoint operator/(FixedPoint a, int32_t b); // raises DivideByZeroException, OverflowException
FixedPoint operator/(int32_t a, FixedPoint b) noexcept;
inline bool operator>(FixedPoint a, FixedPoint b) noexcept { return a.rawValue > b.rawValue; }
inline bool operator<(FixedPoint a, FixedPoint b) noexcept { return a.rawValue < b.rawValue; }
// Against the whole number b, exactly, whatever its size.
inline bool operator>(FixedPoint a, int32_t b) noexcept { return a.rawValue > static_cast<int64_t>(b) * FixedPoint::one; }
inline bool operator<(FixedPoint a, int32_t b) noexcept { return a.rawValue < static_cast<int64_t>(b) * FixedPoint::one; }

} // namespace Zividuz::Engine

/*
 * Gives scalar constants, clamping, interpolation and angle helpers as stateless static functions.
 * The curve functions build on each other: SmoothStep clamps its amount and calls Hermite. All but
 * WrapAngle are constexpr.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace Framework {

// Scalar helpers in single precision, as the rest of the framework's math.
struct MathHelper {
    static constexpr float E = 2.71828182845904523536f;
    static constexpr float Pi = 3.14159265358979323846f;
    static constexpr float TwoPi = 6.28318530717958647692f;
    static constexpr float PiOver2 = 1.57079632679489661923f;
    static constexpr float PiOver4 = 0.78539816339744830962f;

    // The lower bound is applied last and wins if the bounds are swapped: Clamp(5, 10, 0) gives
    // 10. A NaN value fails both comparisons and comes back unchanged.
    static constexpr float Clamp(float value, float min, float max)
    {
        value = value > max ? max : value;
        return value < min ? min : value;
    }
    static constexpr int Clamp(int value, int min, int max)
    {
        value = value > max ? max : value;
        return value < min ? min : value;
    }
    // The amount is not clamped, so values outside 0..1 extrapolate: Lerp(10, 20, 1.5) is 25.
    static constexpr float Lerp(float a, float b, float amount) { return a + (b - a) * amount; }
    static constexpr float Distance(float a, float b) { return a > b ? a - b : b - a; }
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }

    // Cubic Hermite spline; exact at both ends.
    static constexpr float Hermite(float value1, float tangent1, float value2, float tangent2, float amount)
    {
        // Leaving early at the ends also keeps an infinite tangent from giving NaN when multiplied
        // by a zero weight.
        if (amount == 0.0f)
            return value1;
        if (amount == 1.0f)
            return value2;
        // At amount 0.5 the four weights below are 0.5, 0.125, 0.5 and -0.125.
        const float s = amount, s2 = s * s, s3 = s2 * s;
        return (2.0f * s3 - 3.0f * s2 + 1.0f) * value1 + (s3 - 2.0f * s2 + s) * tangent1 +
               (-2.0f * s3 + 3.0f * s2) * value2 + (s3 - s2) * tangent2;
    }
    // Hermite step with zero tangents, the amount clamped to 0..1.
    static constexpr float SmoothStep(float value1, float value2, float amount)
    {
        // For 0 to 10 at amount 0.25 this gives 1.5625, below the linear 2.5, because the curve
        // starts flat.
        return Hermite(value1, 0.0f, value2, 0.0f, Clamp(amount, 0.0f, 1.0f));
    }
    // Catmull-Rom spline through value2 (amount 0) and value3 (amount 1).
    static constexpr float CatmullRom(float value1, float value2, float value3, float value4, float amount)
    {
        const float s = amount, s2 = s * s, s3 = s2 * s;
        return 0.5f * (2.0f * value2 + (value3 - value1) * s +
                       (2.0f * value1 - 5.0f * value2 + 4.0f * value3 - value4) * s2 +
                       (3.0f * value2 - value1 - 3.0f * value3 + value4) * s3);
    }
    static constexpr float ToRadians(float degrees) { return degrees * (Pi / 180.0f); }
    static constexpr float ToDegrees(float radians) { return radians * (180.0f / Pi); }
    // Into (-Pi, Pi].
    static float WrapAngle(float angle)
    {
        // The remainder of an infinity would be NaN, so such input is returned as it is.
        if (!std::isfinite(angle))
            return angle;
        // Subtracts the nearest whole number of turns: 3 Pi / 2 becomes -Pi / 2.
        angle = std::remainder(angle, TwoPi);
        // The remainder can land on either end of the range; the lower end is moved to the upper
        // one.
        if (angle <= -Pi)
            angle += TwoPi;
        return angle;
    }
};

} // namespace Framework

#pragma once
// Small numeric routines that gameplay, physics, lighting and drawing call every step:
// table-driven sine and cosine at 256 steps per turn, a smooth-step table, cheap arc
// tangents, scalar helpers and angle arithmetic for any angle unit. Everything is 32-bit
// float unless a signature says otherwise; the tables are filled once by InitLookupTables.
#include "Matrix.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <span>
#include <utility>

namespace Zividuz::Engine {

class EngineMath {
public:
    static constexpr float safeEpsilon = 1e-20f;
    static constexpr float raycastEpsilon = 0.01f;
    static constexpr float invByte = 1.0f / 255.0f;
    static constexpr float fSqrt2 = 1.4142135f;
    static constexpr float fPI = 3.1415927f;
    static constexpr float fHalfPI = 1.5707964f;
    static constexpr float fQuarterPI = 0.7853982f;
    static constexpr double TAU = 6.283185307179586;
    static constexpr float fTAU = 6.2831855f;
    static constexpr double RadTo256 = 40.74366543152521;
    static constexpr float degToRad = 0.017453292f;
    static constexpr float radToDeg = 57.29578f;
    static constexpr int32_t maxCosSin = 256;
    static constexpr int32_t maxSmoothFunction = 1024;
    static constexpr uint32_t simpleRandScaler = 0xFFFFFFFFu;
    static constexpr float simpleRandToFloat = 2.3283064e-10f;

    // ---- lookup tables ----
    static void InitLookupTables();
    static const std::array<float, maxCosSin>& CosTable() noexcept { return cosTable; }
    static const std::array<float, maxCosSin>& SinTable() noexcept { return sinTable; }
    static const std::array<float, maxSmoothFunction>& SmoothTable() noexcept { return smootFunction; }

    static float QuickCos(double angle) noexcept { return cosTable[AngleToIndex(angle)]; }
    static float QuickSin(double angle) noexcept { return sinTable[AngleToIndex(angle)]; }
    static float QuickCos(int32_t angle) noexcept { return cosTable[static_cast<uint32_t>(angle) & 255u]; }
    static float QuickSin(int32_t angle) noexcept { return sinTable[static_cast<uint32_t>(angle) & 255u]; }
    static float QuickCos(uint8_t angle) noexcept { return cosTable[angle]; }
    static float QuickSin(uint8_t angle) noexcept { return sinTable[angle]; }
    static float Smooth01(float x) noexcept;
    static int32_t IntLog2(int32_t value) noexcept;
    // Not normalised: the diagonals are (±1, ±1).
    static Framework::Vector2 Dir8(int32_t i) noexcept { return dir8[static_cast<uint32_t>(i) & 7u]; }
    // Computed, not from the tables.
    static Framework::Vector2 AngleToVector2(float angle) noexcept;
    static Framework::Vector2 AngleToVector2(double angle) noexcept { return AngleToVector2(static_cast<float>(angle)); }

    // ---- scalars ----
    static float PingPong01(float x, float offset, float amplification) noexcept;
    static float Loop(float x, float max) noexcept;
    static int32_t Loop(int32_t x, int32_t max); // max 0 raises DivideByZeroException
    static float ApproxAtan(float x) noexcept;
    static float ApproxAtan2(float y, float x) noexcept;
    static float SimpleApproxAtan2(float y, float x) noexcept;
    static bool IsFinite(double d) noexcept;
    static bool IsFinite(float f) noexcept;

    // a > b raises ArgumentException "'{a}' cannot be greater than {b}."
    static uint32_t Clamp(uint32_t x, uint32_t a, uint32_t b);
    static int32_t Clamp(int32_t x, int32_t a, int32_t b);
    static float Clamp(float x, float a, float b);
    static double Clamp(double x, double a, double b);
    static float ClampAvg(float value, float min, float max);

    static double StdDeviation(std::span<const int32_t> samples, double& avg) noexcept;
    static int32_t GCD(int32_t a, int32_t b);
    static int32_t LCM(int32_t a, int32_t b);
    static void GetRatio(int32_t w, int32_t h, int32_t& a, int32_t& b);
    template <class T>
    static void Swap(T& a, T& b) noexcept(noexcept(std::swap(a, b)))
    {
        std::swap(a, b);
    }

    // Our renderer needs no half-texel shift; kept so callers read the same everywhere.
    static void GLHalfTexelOffset(Framework::Matrix& m) noexcept { (void)m; }

    static uint32_t GetSimpleRandRaw(double f) noexcept;
    static void SimpleRand(uint32_t& x) noexcept
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
    }
    static uint32_t ValidateSeed(uint32_t input) noexcept { return input == 0 ? 1u : input; }

    // ---- angles; angleUnit is a full turn in the caller's unit (2π, 360, 256, ...) ----
    static float AngleBetweenCCW(float angleSmaller, float angleLarger, float angleUnit) noexcept;
    static int32_t AngleBetweenCCW(int32_t angleSmaller, int32_t angleLarger, int32_t angleUnit);
    static float AbsoluteAngleDifference(float angleA, float angleB, float angleUnit) noexcept;
    static int32_t AbsoluteAngleDifference(int32_t angleA, int32_t angleB, int32_t angleUnit);
    static float AngleDifferenceWithSide(float angleA, float angleB, float angleUnit) noexcept;
    static int32_t AngleDifferenceWithSide(int32_t angleA, int32_t angleB, int32_t angleUnit);
    static float AngleLerpCCW(float angleA, float angleB, float t, float angleUnit) noexcept;

private:
    static uint8_t AngleToIndex(double angle) noexcept;

    // Zero until InitLookupTables runs (the program entry calls it before anything else).
    static std::array<float, maxCosSin> cosTable;
    static std::array<float, maxCosSin> sinTable;
    static std::array<float, maxSmoothFunction> smootFunction;
    static const std::array<int32_t, 32> intLogTable;
    static constexpr std::array<Framework::Vector2, 8> dir8 = {
        Framework::Vector2(1, 0), Framework::Vector2(1, 1), Framework::Vector2(0, 1), Framework::Vector2(-1, 1),
        Framework::Vector2(-1, 0), Framework::Vector2(-1, -1), Framework::Vector2(0, -1), Framework::Vector2(1, -1)};
};

} // namespace Zividuz::Engine

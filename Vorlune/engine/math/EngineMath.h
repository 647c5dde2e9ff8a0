#pragma once
// Small numeric routines that gameplay, physics, lighting and drawing call every step:
// table-driven sine and cosine at 256 steps per turn, a smooth-step table, cheap arc
// tangents, scalar helpers and angle arithmetic for any angle unit. Everything is 32-bit
// float unless a signature says otherwise; the tables are filled once by InitLookupTables.
#include "Matrix.h"
#include "engine/math/Segment.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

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

    // ---- winding and polygons ----
    static int32_t GetWinding(Framework::Vector2 a, Framework::Vector2 b, Framework::Vector2 c) noexcept;
    // The turns at vertices 1 to n-1 (the turn at vertex 0 is not counted: callers rely on it).
    static int32_t ComputePolyWinding(std::span<const Framework::Vector2> polygon) noexcept;
    static void EnsureConvexWinding(std::span<Framework::Vector2> polygon, int32_t windingSign) noexcept;
    static float Sign(Framework::Vector2 a, Framework::Vector2 b, Framework::Vector2 c) noexcept;
    // Strictly inside a triangle turning clockwise in a y-up frame; edges are outside.
    static bool InTriangle(Framework::Vector2 a, Framework::Vector2 b, Framework::Vector2 c, Framework::Vector2 p) noexcept;
    static bool TestTriangle(int32_t a, int32_t b, int32_t c, std::span<const Framework::Vector2> poly) noexcept;
    // Ear clipping: three indices per triangle, in clipping order. A polygon wound against
    // winding logs an error and gives what was clipped before (nothing, for a convex one).
    static std::vector<int32_t> TriangulatePoly(std::span<const Framework::Vector2> poly, int32_t winding);
    static bool IsPointInPoly(Framework::Vector2 test, std::span<const Framework::Vector2> verts) noexcept;
    static bool IsPointInPoly(Framework::Vector2 test, std::span<const Framework::Vector2> verts, Framework::Vector2 offset) noexcept;
    static bool TestPointInPoly(Framework::Vector2 test, Framework::Vector2 a, Framework::Vector2 b, bool passed) noexcept;
    static bool IsVectorBetweenVectors(float crossProduct, Framework::Vector2 vec, Framework::Vector2 a, Framework::Vector2 b) noexcept;
    static bool IsVectorBetweenVectors(Framework::Vector2 vec, Framework::Vector2 a, Framework::Vector2 b) noexcept;
    static bool IsVectorBetweenVectorsNonReflex(Framework::Vector2 vec, Framework::Vector2 a, Framework::Vector2 b) noexcept;

    // ---- lines, segments, rectangles and circles ----
    // norm receives the segment's direction (normalised).
    static float DistanceToLine(Framework::Vector2 p, const Segment& s, Framework::Vector2& norm) noexcept;
    static float DistanceToLine(Framework::Vector2 p, Framework::Vector2 lineNormal, Framework::Vector2 linePoint) noexcept;
    // slopeY is 1 / (end.y - start.y). Accepts a touch within 1e-20 (the vertical test is strict).
    static bool SegmentHorizAxisIntersection(const Segment& segment, float horizAxis, float slopeY, float& x) noexcept;
    static bool SegmentVertAxisIntersection(const Segment& segment, float vertAxis, float slopeX, float& y) noexcept;
    // Entry of A->B into the rectangle; slopes = (1 / (B.x - A.x), 1 / (B.y - A.y)).
    static bool SegmentRectIntersection(Framework::Vector2 vecA, Framework::Vector2 vecB, Framework::Vector2 slopes, float rectX1,
                                        float rectY1, float rectX2, float rectY2, Framework::Vector2& point) noexcept;
    static bool SegmentRectIntersection(const Segment& segment, float rectX1, float rectY1, float rectX2, float rectY2,
                                        bool intersectFromInside, Framework::Vector2& point, Framework::Vector2& normal) noexcept;
    static bool SegmentFilledRectIntersection(Framework::Vector2 vecA, Framework::Vector2 vecB, Framework::Vector2 slopes,
                                              float rectX1, float rectY1, float rectX2, float rectY2) noexcept;
    // One-sided: only crossings of one sense are reported (1 % margin on both segments).
    static bool SegmentIntersection(const Segment& s1, const Segment& s2, Framework::Vector2& p) noexcept;
    static bool SegmentIntersectionTwoSides(const Segment& s1, const Segment& s2, Framework::Vector2& p) noexcept;
    static bool HalfLineIntersection(Framework::Vector2 start, Framework::Vector2 normal, const Segment& segment, float& k,
                                     float& parallel) noexcept;
    static void ComputeSegmentIntersectionParams(const Segment& s1, const Segment& s2, Framework::Vector2 dir1,
                                                 Framework::Vector2 dir2, float parallel, float& factor1, float& factor2,
                                                 float& accur1, float& accur2) noexcept;
    static float DistanceToSegment(Framework::Vector2 center, const Segment& s, Framework::Vector2& projection) noexcept;
    static bool CircleSegmentTest(Framework::Vector2 center, float radius, const Segment& s) noexcept;
    static float BeamSegmentDistTest(Framework::Vector2 center, float radius, const Segment& s) noexcept;
    static bool CircleSegmentIntersection(Framework::Vector2 center, float radius, const Segment& s, Framework::Vector2 segmentNormal,
                                          Framework::Vector2& p, Framework::Vector2& n, float& k) noexcept;
    // segmentNormal carries the segment's unit direction.
    static bool SegmentCircleIntersection(const Segment& segment, Framework::Vector2 segmentNormal, Framework::Vector2 center,
                                          float radius, bool intersectFromInside, Framework::Vector2& p, Framework::Vector2& n) noexcept;
    // A circle's centre moving along ray against a segment, from one side only.
    static bool CircleToSegmentCast(float radius, const Segment& ray, const Segment& segment, Framework::Vector2& point,
                                    Framework::Vector2& normal, float& factor2) noexcept;
    // t is not limited to [0, 1].
    static bool CircleSweepCollision(Framework::Vector2 centerA, Framework::Vector2 centerB, Framework::Vector2 movementA,
                                     Framework::Vector2 movementB, float radiusA, float radiusB, float& t) noexcept;

    // ---- vectors, shapes, curves and aiming ----
    static Framework::Vector2 GetRelativeNormal(Framework::Vector2 a, Framework::Vector2 b) noexcept;
    static Framework::Vector2 MakeSquare(Framework::Vector2 normal) noexcept;
    static void ComputeQuadRotation(Framework::Vector2 position, Framework::Vector2 pivot, Framework::Vector2 direction,
                                    Framework::Vector2 size, Framework::Vector2& a, Framework::Vector2& b, Framework::Vector2& c,
                                    Framework::Vector2& d) noexcept;
    static Framework::Vector2 QuadraticBezierCurve(Framework::Vector2 a, Framework::Vector2 b, Framework::Vector2 c, float t) noexcept;
    static Framework::Vector2 CubicBezierCurve(Framework::Vector2 a, Framework::Vector2 b, Framework::Vector2 c, Framework::Vector2 d,
                                               float t) noexcept;
    // linkLength 0 raises DivideByZeroException.
    static std::vector<Framework::Vector2> ApproximateCatenary(Framework::Vector2 start, Framework::Vector2 end, float expectedLength,
                                                               int32_t maxIterations, int32_t linkLength, float expectedError);
    static float ApproximateCatenaryCore(Framework::Vector2 start, Framework::Vector2 end, std::span<Framework::Vector2> points,
                                         float expectedLength, float param) noexcept;
    // projectileVelocity is a velocity of length projectileSpeed; time is +infinity when unreachable.
    static bool AimProjectileAtMovingTarget(float projectileSpeed, Framework::Vector2 projectilePosition,
                                            Framework::Vector2 targetPosition, Framework::Vector2 targetVelocity,
                                            Framework::Vector2& projectileVelocity, float& time) noexcept;
    static bool GetThrowAngle(Framework::Vector2 offset, float speed, float gravity, float& angle) noexcept;

private:
    // Wraps instead of saturating: angles grow with game time and must keep turning. Inline, as
    // the quick sine and cosine are looked up in drawing loops.
    static uint8_t AngleToIndex(double angle) noexcept
    {
        const double index = angle * RadTo256 + 0.5;
        // The low byte of the truncated value is the wrapped one; only values beyond 64 bits (and
        // those that are not finite) take the general cast.
        if (index < 9.0e18 && index > -9.0e18) [[likely]]
            return static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(index)));
        return WideAngleToIndex(index);
    }
    static uint8_t WideAngleToIndex(double index) noexcept;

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

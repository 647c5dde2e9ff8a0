/*
 * Checks vector arithmetic, interpolation and the scalar helpers against values worked out by
 * hand. Most inputs are chosen so that floats hold the results exactly and plain equality works;
 * comparisons involving pi use a small tolerance.
 */
#include "MathHelper.h"
#include "Vector2.h"
#include "Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Framework;

TEST(Vector2, ArithmeticAndMeasures)
{
    // Evaluated by the compiler, so the build fails if these operations give another result or can
    // no longer be used in constant expressions.
    static_assert(Vector2(1, 2) + Vector2(3, 4) == Vector2(4, 6));
    static_assert(Vector2::Zero() == Vector2() && Vector2::One() == Vector2(1));
    static_assert(Vector2::UnitX() + Vector2::UnitY() == Vector2::One());
    const Vector2 v{3, 4};
    EXPECT_EQ(v.Length(), 5.0f);
    EXPECT_EQ(v.LengthSquared(), 25.0f);
    EXPECT_EQ(Vector2::Normalize(v), Vector2(0.6f, 0.8f));
    EXPECT_EQ(Vector2::Dot(v, {2, -1}), 2.0f);
    EXPECT_EQ(Vector2::Distance({1, 1}, {4, 5}), 5.0f);
    EXPECT_EQ(Vector2::DistanceSquared({1, 1}, {4, 5}), 25.0f);
    EXPECT_EQ(v * 2.0f, Vector2(6, 8));
    EXPECT_EQ(2.0f * v, Vector2(6, 8));
    EXPECT_EQ(v * Vector2(2, 3), Vector2(6, 12));
    EXPECT_EQ(v / 2.0f, Vector2(1.5f, 2));
    EXPECT_EQ(-v, Vector2(-3, -4));
    EXPECT_NE(v, Vector2(3, 5));
    // Normalising nothing is not a direction.
    EXPECT_TRUE(std::isnan(Vector2::Normalize(Vector2::Zero()).X));
}

TEST(Vector2, InterpolationAndLimits)
{
    EXPECT_EQ(Vector2::Lerp({0, 10}, {10, 20}, 0.25f), Vector2(2.5f, 12.5f));
    EXPECT_EQ(Vector2::Min({1, 5}, {3, 2}), Vector2(1, 2));
    EXPECT_EQ(Vector2::Max({1, 5}, {3, 2}), Vector2(3, 5));
    // Each component is limited on its own: -5 rises to 0 and 50 drops to 10.
    EXPECT_EQ(Vector2::Clamp({-5, 50}, {0, 0}, {10, 10}), Vector2(0, 10));
    // v - 2(v·n)n with v·n = -1 gives (1, -1) + (0, 2) = (1, 1). The normal must have length 1.
    EXPECT_EQ(Vector2::Reflect({1, -1}, {0, 1}), Vector2(1, 1));
    // Catmull-Rom through evenly spaced points is linear between the middle two.
    EXPECT_EQ(Vector2::CatmullRom({0, 0}, {1, 2}, {2, 4}, {3, 6}, 0.5f), Vector2(1.5f, 3));
    // Hermite basis at 0.5: value weights 1/2 each, tangent weights 1/8 and -1/8.
    EXPECT_EQ(Vector2::Hermite({0, 0}, {1, 0}, {0, 0}, {0, 0}, 0.5f), Vector2(0.125f, 0));
    EXPECT_EQ(Vector2::Hermite({0, 0}, {0, 0}, {0, 0}, {1, 0}, 0.5f), Vector2(-0.125f, 0));
    // The arguments are value, tangent, value, tangent. At amount 1 only the second value counts,
    // so the large tangents must have no effect.
    EXPECT_EQ(Vector2::Hermite({2, 3}, {9, 9}, {5, 7}, {9, 9}, 1.0f), Vector2(5, 7));
}

TEST(MathHelper, ScalarHelpers)
{
    EXPECT_EQ(MathHelper::Clamp(5.0f, 0.0f, 2.0f), 2.0f);
    EXPECT_EQ(MathHelper::Clamp(-5, 0, 2), 0);
    // Smooth step: 3t² − 2t³, with t clamped.
    EXPECT_EQ(MathHelper::SmoothStep(0, 10, 0.5f), 5.0f);
    // 3 * 0.0625 - 2 * 0.015625 = 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(MathHelper::SmoothStep(0, 1, 0.25f), 0.15625f);
    EXPECT_EQ(MathHelper::SmoothStep(0, 10, 3.0f), 10.0f);
    EXPECT_EQ(MathHelper::SmoothStep(0, 10, -1.0f), 0.0f);
    // Three quarters of a turn becomes minus one quarter. The next line fixes the end of the
    // range: -Pi itself maps to +Pi.
    EXPECT_NEAR(MathHelper::WrapAngle(3 * MathHelper::Pi / 2), -MathHelper::PiOver2, 1e-6f);
    EXPECT_NEAR(MathHelper::WrapAngle(-MathHelper::Pi), MathHelper::Pi, 1e-6f);
    EXPECT_NEAR(MathHelper::ToRadians(180), MathHelper::Pi, 1e-6f);
}

TEST(Vector3, CrossFollowsTheRightHand)
{
    EXPECT_EQ(Vector3::Cross(Vector3::UnitX(), Vector3::UnitY()), Vector3::UnitZ());
    // Swapping the operands flips the sign.
    EXPECT_EQ(Vector3::Cross(Vector3::UnitY(), Vector3::UnitX()), -Vector3::UnitZ());
    EXPECT_EQ(Vector3::Dot({1, 2, 3}, {4, 5, 6}), 32.0f);
    // 4 + 9 + 36 = 49, whose root is 7.
    EXPECT_EQ(Vector3(2, 3, 6).Length(), 7.0f);
}

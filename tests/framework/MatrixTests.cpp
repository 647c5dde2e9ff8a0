/*
 * Checks matrix and quaternion maths against results that can be worked out by hand. Two opposite
 * orders matter throughout: vectors are rows, so in a matrix product the left factor acts first,
 * while in a quaternion product the right factor does. Forward is -Z, and positive rotations turn
 * X toward Y, Y toward Z and Z toward X. Results that involve sines or roots are compared within a
 * tolerance, and many whole-number results exactly.
 */
#include "Matrix.h"
#include "Quaternion.h"
#include "Vector2.h"
#include "Vector4.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Framework;

namespace {

// Leaves room for single-precision rounding in sines, roots and chained products.
constexpr float Eps = 1e-5f;

void ExpectNear(const Matrix& actual, const Matrix& expected, float eps = Eps)
{
    // Walks all 16 elements from M11 on, so the fields must lie next to each other in row order. A
    // failure names row and column: i = 6 prints as element 23.
    const float* a = &actual.M11;
    const float* e = &expected.M11;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], e[i], eps) << "element " << i / 4 + 1 << i % 4 + 1;
}

void ExpectNear(Vector3 actual, Vector3 expected, float eps = Eps)
{
    EXPECT_NEAR(actual.X, expected.X, eps);
    EXPECT_NEAR(actual.Y, expected.Y, eps);
    EXPECT_NEAR(actual.Z, expected.Z, eps);
}

// Same rotation: q and -q are the same rotation.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float eps = Eps)
{
    // The dot product of two unit quaternions is the cosine of half the angle between the
    // rotations, so 1 and -1 both mean the same rotation. This holds for inputs of length 1 only.
    EXPECT_NEAR(std::abs(Quaternion::Dot(a, b)), 1.0f, eps) << a.X << " " << a.Y << " " << a.Z << " " << a.W;
}

} // namespace

TEST(Matrix, RowVectorsApplyTheLeftFactorFirst)
{
    const Vector2 p{1, 0};
    // Scaling first gives 1 × 2 + 10 = 12, while moving first, on the next line, gives (1 + 10) ×
    // 2 = 22.
    EXPECT_EQ(Vector2::Transform(p, Matrix::CreateScale(2) * Matrix::CreateTranslation(10, 0, 0)), Vector2(12, 0));
    EXPECT_EQ(Vector2::Transform(p, Matrix::CreateTranslation(10, 0, 0) * Matrix::CreateScale(2)), Vector2(22, 0));
    // Directions ignore the translation row.
    EXPECT_EQ(Vector2::TransformNormal(p, Matrix::CreateScale(3) * Matrix::CreateTranslation(10, 7, 0)), Vector2(3, 0));
    EXPECT_EQ(Vector3::Transform({1, 2, 3}, Matrix::CreateTranslation(1, 1, 1)), Vector3(2, 3, 4));
    // A W of 0 marks a direction, so the translation adds nothing. Vector3::Transform above
    // behaves as if W were 1.
    EXPECT_EQ(Vector4::Transform({1, 2, 3, 0}, Matrix::CreateTranslation(1, 1, 1)), Vector4(1, 2, 3, 0));
    EXPECT_EQ(Matrix::CreateTranslation(5, 6, 7).Translation(), Vector3(5, 6, 7));
}

TEST(Matrix, RotationsTurnEachAxisTowardTheNext)
{
    const float quarter = MathHelper::PiOver2;
    ExpectNear(Vector3::Transform({1, 0, 0}, Matrix::CreateRotationZ(quarter)), {0, 1, 0});
    ExpectNear(Vector3::Transform({0, 1, 0}, Matrix::CreateRotationX(quarter)), {0, 0, 1});
    ExpectNear(Vector3::Transform({0, 0, 1}, Matrix::CreateRotationY(quarter)), {1, 0, 0});
    // Turning (2, 0) by 30 degrees gives 2 × cos 30° = √3 and 2 × sin 30° = 1.
    const Vector2 turned = Vector2::Transform(Vector2(2, 0), Matrix::CreateRotationZ(MathHelper::Pi / 6));
    EXPECT_NEAR(turned.X, std::sqrt(3.0f), Eps);
    EXPECT_NEAR(turned.Y, 1.0f, Eps);
}

TEST(Matrix, OrthographicOffCenterMapsPixelsToClipSpaceAndDepthToZeroOne)
{
    // A 320 x 180 screen with y down, view depth 0 near and -1 far.
    const Matrix m = Matrix::CreateOrthographicOffCenter(0, 320, 180, 0, 0, 1);
    // For the last row, x is 80 / 320 × 2 - 1 = -0.5 and y is 1 - 45 / 180 × 2 = 0.5, positive
    // because clip space has y up. Depth is the negated z, so -1 becomes 1.
    struct Case { Vector3 in; Vector4 out; };
    const Case cases[] = {
        {{0, 0, 0}, {-1, 1, 0, 1}},
        {{320, 180, 0}, {1, -1, 0, 1}},
        {{160, 90, -0.25f}, {0, 0, 0.25f, 1}},
        {{80, 45, -1}, {-0.5f, 0.5f, 1, 1}},
    };
    for (const Case& c : cases) {
        const Vector4 r = Vector4::Transform(Vector4(c.in, 1), m);
        EXPECT_NEAR(r.X, c.out.X, Eps);
        EXPECT_NEAR(r.Y, c.out.Y, Eps);
        EXPECT_NEAR(r.Z, c.out.Z, Eps);
        // An orthographic projection leaves W at exactly 1, so no perspective division is needed.
        EXPECT_EQ(r.W, 1.0f);
    }
    // Near 10, far 20: z -10 → 0, z -20 → 1, z -15 → 0.5.
    const Matrix d = Matrix::CreateOrthographicOffCenter(-1, 1, -1, 1, 10, 20);
    EXPECT_NEAR(Vector3::Transform({0, 0, -10}, d).Z, 0.0f, Eps);
    EXPECT_NEAR(Vector3::Transform({0, 0, -20}, d).Z, 1.0f, Eps);
    EXPECT_NEAR(Vector3::Transform({0, 0, -15}, d).Z, 0.5f, Eps);
}

// A singular matrix raises no error: CreateScale(1, 0, 1) has determinant 0, and its inverse comes
// back with a first element that is infinite or NaN. Callers that may meet one have to test for
// that.
TEST(Matrix, InvertUndoesTheTransform)
{
    ExpectNear(Matrix::Invert(Matrix::CreateTranslation(3, 4, 5)), Matrix::CreateTranslation(-3, -4, -5));
    ExpectNear(Matrix::Invert(Matrix::CreateScale(2, 4, 8)), Matrix::CreateScale(0.5f, 0.25f, 0.125f));
    ExpectNear(Matrix::Invert(Matrix::CreateRotationZ(0.7f)), Matrix::CreateRotationZ(-0.7f));
    // A dense matrix: every cofactor matters.
    const Matrix dense{4, 7, 2, 3, 0, 5, 1, 2, 3, 1, 6, 0, 2, 2, 1, 8};
    ExpectNear(dense * Matrix::Invert(dense), Matrix::Identity(), 1e-5f);
    ExpectNear(Matrix::Invert(dense) * dense, Matrix::Identity(), 1e-5f);
    // Upper triangular: the determinant is the product of the diagonal.
    EXPECT_FLOAT_EQ((Matrix{2, 5, 7, 1, 0, 3, 4, 9, 0, 0, 5, 6, 0, 0, 0, 7}).Determinant(), 210.0f);
    // Singular: no finite inverse.
    EXPECT_FALSE(std::isfinite(Matrix::Invert(Matrix::CreateScale(1, 0, 1)).M11));
}

TEST(Matrix, WorldAndLookAtPlaceTheAxes)
{
    // With the default forward and up the axes stay unturned, so just the translation remains.
    ExpectNear(Matrix::CreateWorld({1, 2, 3}, Vector3::Forward(), Vector3::Up()), Matrix::CreateTranslation(1, 2, 3));
    // Looking along +X with Y up: right is +Z, backward is -X.
    const Matrix w = Matrix::CreateWorld({0, 0, 0}, {2, 0, 0}, {0, 1, 0});
    // Right is forward × up: (1, 0, 0) × (0, 1, 0) = (0, 0, 1). The forward passed in has length
    // 2, yet the axes read back have length 1, so callers need not normalize it.
    ExpectNear(w.Right(), {0, 0, 1});
    ExpectNear(w.Up(), {0, 1, 0});
    ExpectNear(w.Forward(), {1, 0, 0});
    // A view from (0, 0, 5) toward the origin only moves the world back by 5.
    ExpectNear(Matrix::CreateLookAt({0, 0, 5}, {0, 0, 0}, Vector3::Up()), Matrix::CreateTranslation(0, 0, -5));
}

TEST(Quaternion, ZeroQuaternionGivesIdentityAndAxisAngleMatchesRotation)
{
    // A quaternion of all zeros is no rotation, but it must still give the identity, so that a
    // value never set leaves things unturned.
    EXPECT_EQ(Matrix::CreateFromQuaternion(Quaternion()), Matrix::Identity());
    EXPECT_EQ(Matrix::CreateFromQuaternion(Quaternion::Identity()), Matrix::Identity());
    ExpectNear(Matrix::CreateFromQuaternion(Quaternion::CreateFromAxisAngle(Vector3::UnitZ(), 0.9f)),
               Matrix::CreateRotationZ(0.9f));
    ExpectNear(Matrix::CreateFromAxisAngle(Vector3::UnitX(), -1.2f), Matrix::CreateRotationX(-1.2f));
    ExpectNear(Matrix::CreateFromAxisAngle(Vector3::UnitY(), 2.5f), Matrix::CreateRotationY(2.5f));
    const Quaternion q = Quaternion::CreateFromAxisAngle(Vector3::UnitZ(), MathHelper::PiOver2);
    // Turning a vector by the quaternion directly must agree with the matrix route, here X to Y
    // for a quarter turn.
    ExpectNear(Vector3::Transform({1, 0, 0}, q), {0, 1, 0});
}

TEST(Quaternion, RotationMatrixRoundTripsThroughEveryBranch)
{
    // Small angles take the trace branch; angles near pi about each axis take the others.
    const Vector3 axes[] = {Vector3::UnitX(), Vector3::UnitY(), Vector3::UnitZ(), Vector3::Normalize({1, 2, 3}),
                            Vector3::Normalize({-3, 1, 0.5f})};
    for (const Vector3& axis : axes) {
        // The diagonal of a rotation matrix sums to 1 + 2 × cos(angle). That is about 2.84 at 0.4,
        // but about -0.98 at 3.0 and -1 at pi. There W is close to 0 and cannot serve as a
        // divisor, so the conversion has to start from the largest of X, Y and Z, which the
        // different axes select in turn.
        for (float angle : {0.0f, 0.4f, -1.3f, 3.0f, MathHelper::Pi}) {
            const Quaternion q = Quaternion::CreateFromAxisAngle(axis, angle);
            const Matrix m = Matrix::CreateFromQuaternion(q);
            const Quaternion back = Quaternion::CreateFromRotationMatrix(m);
            // The conversion may return either sign, so the quaternions are compared as rotations.
            // The matrices on the next line do not depend on the sign and can be compared element
            // by element.
            ExpectSameRotation(back, q);
            ExpectNear(Matrix::CreateFromQuaternion(back), m);
        }
    }
}

TEST(Quaternion, ProductAppliesTheRightFactorFirst)
{
    // The axes must differ, because rotations about a single axis commute and would pass in either
    // order.
    const Quaternion a = Quaternion::CreateFromAxisAngle(Vector3::UnitX(), 0.5f);
    const Quaternion b = Quaternion::CreateFromAxisAngle(Vector3::UnitZ(), 1.1f);
    // In the matrix product b stands on the left and so acts first, which matches its place on the
    // right of a * b.
    ExpectNear(Matrix::CreateFromQuaternion(a * b), Matrix::CreateFromQuaternion(b) * Matrix::CreateFromQuaternion(a));
    ExpectNear(Vector3::Transform({1, 2, 3}, Quaternion::Inverse(a) * a), {1, 2, 3});
}

TEST(Quaternion, SlerpFollowsTheShorterArcAtConstantSpeed)
{
    const Quaternion from = Quaternion::Identity();
    // The dot product with `from` is cos 45°, about 0.707. For the negated target it is -0.707,
    // and that sign tells Slerp to flip one end to stay on the short path.
    const Quaternion to = Quaternion::CreateFromAxisAngle(Vector3::UnitZ(), MathHelper::PiOver2);
    ExpectSameRotation(Quaternion::Slerp(from, to, 0.0f), from);
    ExpectSameRotation(Quaternion::Slerp(from, to, 1.0f), to);
    ExpectSameRotation(Quaternion::Slerp(from, to, 0.5f), Quaternion::CreateFromAxisAngle(Vector3::UnitZ(), MathHelper::PiOver4));
    // The quarter point is what shows constant speed. A normalized straight blend also hits the
    // midpoint exactly by symmetry, but here it would give about 21.6 degrees and not 22.5.
    ExpectSameRotation(Quaternion::Slerp(from, to, 0.25f),
                       Quaternion::CreateFromAxisAngle(Vector3::UnitZ(), MathHelper::PiOver4 / 2));
    // The negated target is the same rotation: the path stays the short one.
    ExpectSameRotation(Quaternion::Slerp(from, -to, 0.5f), Quaternion::CreateFromAxisAngle(Vector3::UnitZ(), MathHelper::PiOver4));
    // Nearly equal inputs still give a unit result.
    const Quaternion near = Quaternion::CreateFromAxisAngle(Vector3::UnitZ(), 1e-4f);
    // The usual slerp weights divide by the sine of the angle between the inputs, which is almost
    // 0 here, so this case must not blow up or lose length.
    EXPECT_NEAR(Quaternion::Slerp(from, near, 0.5f).Length(), 1.0f, Eps);
}

/*
 * Converts a clip key between its stored rotation and translation and a matrix; scale does not
 * survive the round trip.
 */
#include "models/AnimationClipData.h"

namespace Zividuz::Graphics3D {

using Framework::Matrix;
using Framework::Vector3;

Matrix AnimationClipData::Keyframe::Transform() const
{
    return Matrix::CreateFromQuaternion(rotation) * Matrix::CreateTranslation(translation);
}

void AnimationClipData::Keyframe::SetTransform(const Matrix& m)
{
    Matrix r = m;
    // The quaternion conversion expects unit rows, so scale is divided out first: a row (0, 2, 0)
    // becomes (0, 1, 0).
    const Vector3 rows[3] = {Vector3::Normalize(m.Right()), Vector3::Normalize(m.Up()),
                             Vector3::Normalize(m.Backward())};
    r.M11 = rows[0].X, r.M12 = rows[0].Y, r.M13 = rows[0].Z;
    r.M21 = rows[1].X, r.M22 = rows[1].Y, r.M23 = rows[1].Z;
    r.M31 = rows[2].X, r.M32 = rows[2].Y, r.M33 = rows[2].Z;
    rotation = Framework::Quaternion::CreateFromRotationMatrix(r);
    translation = m.Translation();
}

} // namespace Zividuz::Graphics3D

/*
 * Holds a bone's pose as a rotation and translation applied before its bind transform, with the
 * bind scale split off at construction and put back first. A parent's absolute transform must be
 * current before a child's is computed.
 */
#include "models/Bone.h"

namespace Zividuz::Graphics3D {

using Framework::Matrix;
using Framework::Vector3;

namespace {

// The rows' lengths, and the rows scaled to unit length.
Vector3 TakeScaleOut(Matrix& m)
{
    const Vector3 scale(m.Right().Length(), m.Up().Length(), m.Backward().Length());
    m.M11 /= scale.X, m.M12 /= scale.X, m.M13 /= scale.X;
    m.M21 /= scale.Y, m.M22 /= scale.Y, m.M23 /= scale.Y;
    m.M31 /= scale.Z, m.M32 /= scale.Z, m.M33 /= scale.Z;
    return scale;
}

} // namespace

Bone::Bone(std::string name, const Matrix& bind, Bone* parent)
    : parent(parent), bindTransform(bind), name(std::move(name))
{
    // The parent keeps this raw address, so a Bone has to stay where it was constructed.
    if (parent)
        parent->children.push_back(this);
    bindScale = TakeScaleOut(bindTransform);
    ComputeAbsoluteTransform();
    skinTransform = Matrix::Invert(absoluteTransform);
}

Matrix Bone::LocalTransform() const
{
    return Matrix::CreateScale(bindScale) * Matrix::CreateFromQuaternion(rotation) *
           Matrix::CreateTranslation(translation) * bindTransform;
}

void Bone::ComputeAbsoluteTransform()
{
    const Matrix local = LocalTransform();
    absoluteTransform = parent ? local * parent->absoluteTransform : local;
}

void Bone::SetCompleteTransform(const Matrix& m)
{
    // Cancelling the bind transform here lets LocalTransform, which multiplies by it again, arrive
    // at the bind scale times m.
    const Matrix k = m * Matrix::Invert(bindTransform);
    translation = k.Translation();
    rotation = Framework::Quaternion::CreateFromRotationMatrix(k);
}

} // namespace Zividuz::Graphics3D

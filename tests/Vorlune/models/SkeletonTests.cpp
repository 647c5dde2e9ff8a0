/*
 * Checks skeleton posing on the CPU alone, against matrices and keys worked out by hand. Most
 * tests build an AnimatedSkeleton from the small rig, start a clip with PlayNewAnimation, call
 * ComputeAnimation with a clip time and a separate clock time, and read the result from the hips
 * or from the skin matrices. A skeleton keeps its keyframe index and its last pose between calls,
 * so the order of calls within a test matters. Matrix products apply the left factor first, which
 * is why scale stands before rotation and translation.
 */
#include "ModelTestSupport.h"
#include "engine/errors/ArgumentException.h"
#include "models/AnimatedSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zividuz::Graphics3D;
using namespace Zividuz::Graphics3D::Testing;

namespace {

// Members initialise in declaration order, so payload must stay above skeleton, whose initialiser
// reads its bones and slots.
struct Rig {
    RiggedModelContentReader::Payload payload = SmallRig();
    AnimatedSkeleton skeleton{payload.model.bones, payload.skinningSlots};

    // Dereferences the lookup directly, which holds only while SmallRig has a bone of this name.
    AnimatedSkeleton::AnimatedBone& Hips() { return *skeleton.FindBone("rig:Hips"); }
};

// The clip has a single track, for the hips; the rest of the rig goes without keys. Key times are
// expected in ascending order, equal times included.
AnimationClipData Clip(std::vector<AnimationClipData::Keyframe> hipKeys, double duration = 2.0)
{
    AnimationClipData clip;
    clip.name = "test";
    clip.duration = duration;
    clip.bones = {{"rig:Hips", std::move(hipKeys)}};
    return clip;
}

void ExpectPose(const AnimatedSkeleton::AnimatedBone& bone, Quaternion rotation, Vector3 translation)
{
    // A quaternion and its negative are the same rotation but have a dot product of -1, so the
    // absolute value is compared with 1.
    const Quaternion r = bone.CurrentRotation();
    EXPECT_NEAR(std::abs(Quaternion::Dot(r, rotation)), 1.0f, 1e-5f)
        << r.X << " " << r.Y << " " << r.Z << " " << r.W;
    EXPECT_NEAR(bone.CurrentTranslation().X, translation.X, 1e-5f);
    EXPECT_NEAR(bone.CurrentTranslation().Y, translation.Y, 1e-5f);
    EXPECT_NEAR(bone.CurrentTranslation().Z, translation.Z, 1e-5f);
}

} // namespace

TEST(Bone, SplitsTheBindScaleOutAndPosesOverIt)
{
    // Scale is the leftmost factor, so it can be taken off the front: (2, 3, 4) becomes the bind
    // scale and rotation times translation remains as the bind transform.
    const Matrix bind = Matrix::CreateScale(2, 3, 4) * Matrix::CreateRotationZ(0.7f) * Matrix::CreateTranslation(5, 6, 7);
    Bone bone("b", bind, nullptr);
    EXPECT_NEAR(bone.BindScale().X, 2.0f, 1e-5f);
    EXPECT_NEAR(bone.BindScale().Y, 3.0f, 1e-5f);
    EXPECT_NEAR(bone.BindScale().Z, 4.0f, 1e-5f);
    ExpectNear(bone.BindTransform(), Matrix::CreateRotationZ(0.7f) * Matrix::CreateTranslation(5, 6, 7));
    // The zero rotation and zero translation leave the bind matrix itself.
    ExpectNear(bone.LocalTransform(), bind);
    // The skin matrix undoes the absolute bind matrix, so a bone still in its bind pose moves no
    // vertex.
    ExpectNear(bone.AbsoluteTransform() * bone.SkinTransform(), Matrix::Identity());

    const Matrix m = Matrix::CreateRotationX(0.3f) * Matrix::CreateTranslation(-1, 2, 0.5f);
    // The matrix passed in carries no scale; the bone puts its own bind scale back in front of it.
    bone.SetCompleteTransform(m);
    ExpectNear(bone.LocalTransform(), Matrix::CreateScale(2, 3, 4) * m);
}

TEST(Bone, ChildrenComposeWithTheirParentsAndResetKeepsTheBindScale)
{
    RiggedModelContentReader::Payload payload = SmallRig();
    // A scale on the shoulder shows whether composing with the parent and resetting both keep it.
    payload.model.bones[2].transform = Matrix::CreateScale(2) * Matrix::CreateTranslation(1, 0, 0);
    AnimatedSkeleton skeleton(payload.model.bones, payload.skinningSlots);
    const Bone& shoulder = *skeleton.Bones()[2];
    EXPECT_EQ(shoulder.Parent(), skeleton.Bones()[1].get());
    ASSERT_EQ(skeleton.Bones()[1]->Children().size(), 1u);
    // The hips add (0, 1, 0) to the shoulder's own (1, 0, 0), giving (1, 1, 0). The scale of 2
    // applies before both translations and so does not stretch them.
    ExpectNear(shoulder.AbsoluteTransform(), Matrix::CreateScale(2) * Matrix::CreateTranslation(1, 1, 0));
    // Resetting drops rotation and translation, bind translation included, and leaves the scale: 2
    // for the shoulder, 1 for the others.
    skeleton.ResetBones();
    for (const auto& bone : skeleton.Bones())
        ExpectNear(bone->LocalTransform(), Matrix::CreateScale(bone->BindScale()));
}

TEST(Bone, ASkeletonRefusesRepeatedNamesAndLateParents)
{
    auto payload = SmallRig();
    // The hand now shares its name with the hips, which would make a lookup by name ambiguous.
    payload.model.bones[3].name = "rig:Hips";
    EXPECT_THROW(AnimatedSkeleton(payload.model.bones, payload.skinningSlots), Zividuz::Engine::ArgumentException);
    payload = SmallRig();
    // Bone 1 names bone 3 as its parent, breaking the rule that a parent comes earlier in the list
    // than its children.
    payload.model.bones[1].parent = 3;
    EXPECT_THROW(AnimatedSkeleton(payload.model.bones, payload.skinningSlots), Zividuz::Engine::ArgumentException);
}

TEST(AnimatedBone, OneKeyHoldsItsPoseAtEveryTime)
{
    Rig rig;
    const auto clip = Clip({Key(0.75, AboutZ(0.4f), {1, 2, 3})});
    rig.skeleton.PlayNewAnimation(clip, 0.0, 0.25f);
    // The times fall before, on and after the only key at 0.75. With no second key there is no
    // pair to interpolate.
    for (double t : {0.0, 0.5, 0.75, 1.0, 1.99}) {
        // The clock value of 10 lies far beyond the 0.25 transition, so no blend can hide a wrong
        // pose.
        rig.skeleton.ComputeAnimation(t, 10.0);
        ExpectPose(rig.Hips(), AboutZ(0.4f), {1, 2, 3});
    }
}

TEST(AnimatedBone, BeforeTheFirstKeyHoldsTheFirstKeyNeverTheSecond)
{
    Rig rig;
    const auto clip = Clip({Key(1.0, AboutZ(0.2f), {1, 0, 0}), Key(2.0, AboutZ(0.6f), {3, 0, 0})});
    rig.skeleton.PlayNewAnimation(clip, 0.0, 0.0f);
    // Extending the line through both keys would give a factor of -0.5 and x = 0; holding the
    // first key gives x = 1.
    rig.skeleton.ComputeAnimation(0.5, 10.0);
    ExpectPose(rig.Hips(), AboutZ(0.2f), {1, 0, 0});
    // After the last pair was reached, time 0 (a loop's start) is before the keys too.
    rig.skeleton.ComputeAnimation(1.9, 10.0);
    rig.skeleton.ComputeAnimation(0.0, 10.0);
    ExpectPose(rig.Hips(), AboutZ(0.2f), {1, 0, 0});
}

TEST(AnimatedBone, InterpolatesBetweenKeysAndSearchesBothWays)
{
    Rig rig;
    // Four keys form three pairs, numbered by their first key: 0, 1 and 2.
    const auto clip = Clip({Key(0.0, AboutZ(0.0f), {0, 0, 0}), Key(1.0, AboutZ(1.0f), {2, 0, 0}),
                            Key(2.0, AboutZ(0.0f), {2, 4, 0}), Key(3.0, AboutZ(0.5f), {0, 0, 0})},
                           3.0);
    rig.skeleton.PlayNewAnimation(clip, 0.0, 0.0f);
    rig.skeleton.ComputeAnimation(0.25, 10.0);
    ExpectPose(rig.Hips(), Quaternion::Slerp(AboutZ(0.0f), AboutZ(1.0f), 0.25f), {0.5f, 0, 0});
    // The search jumps from pair 0 to pair 2 in one call. Halfway between (2, 4, 0) and (0, 0, 0)
    // is (1, 2, 0).
    rig.skeleton.ComputeAnimation(2.5, 10.0);
    EXPECT_EQ(rig.Hips().CurrentKeyframe(), 2);
    ExpectPose(rig.Hips(), Quaternion::Slerp(AboutZ(0.0f), AboutZ(0.5f), 0.5f), {1, 2, 0});
    // An earlier time on the same clip makes the search go backwards, from pair 2 to pair 1.
    rig.skeleton.ComputeAnimation(1.5, 10.0);
    EXPECT_EQ(rig.Hips().CurrentKeyframe(), 1);
    ExpectPose(rig.Hips(), Quaternion::Slerp(AboutZ(1.0f), AboutZ(0.0f), 0.5f), {2, 2, 0});
    // Past the last key at 3.0 the last key is held, not extrapolated.
    rig.skeleton.ComputeAnimation(5.0, 10.0);
    ExpectPose(rig.Hips(), AboutZ(0.5f), {0, 0, 0});
}

TEST(AnimatedBone, TwoKeysAtOneTimeGiveTheLaterKeyNotNaN)
{
    Rig rig;
    // The first two keys have no time between them, so a plain division for the factor would be 0
    // / 0, which is NaN.
    const auto clip = Clip({Key(0.5, AboutZ(0.3f), {1, 0, 0}), Key(0.5, AboutZ(0.9f), {5, 0, 0}),
                            Key(1.5, AboutZ(0.0f), {0, 0, 0})});
    rig.skeleton.PlayNewAnimation(clip, 0.0, 0.0f);
    // Exactly at the shared time the pair is still the two equal keys.
    rig.skeleton.ComputeAnimation(0.5, 10.0);
    EXPECT_EQ(rig.Hips().CurrentKeyframe(), 0);
    ExpectPose(rig.Hips(), AboutZ(0.9f), {5, 0, 0});
    // The slots map one to one to the bones, so slot 1 is the hips. M11 would show a NaN from the
    // rotation and M41 one from the translation.
    const Matrix m = rig.skeleton.Skeleton()[1];
    EXPECT_FALSE(std::isnan(m.M11) || std::isnan(m.M41));
}

TEST(AnimatedBone, TheFirstClipSnapsAndTheNextBlendsOverItsTransition)
{
    Rig rig;
    const auto first = Clip({Key(0.0, AboutZ(0.0f), {0, 0, 0})});
    const auto second = Clip({Key(0.0, AboutZ(1.0f), {4, 0, 0})});
    rig.skeleton.PlayNewAnimation(first, 10.0, 0.5f);
    // There is no earlier clip to blend from, so the requested 0.5 is replaced by 0 and the first
    // pose shows at once.
    EXPECT_EQ(rig.Hips().TransitionTime(), 0.0f);
    rig.skeleton.ComputeAnimation(0.0, 10.0);
    ExpectPose(rig.Hips(), AboutZ(0.0f), {0, 0, 0});

    rig.skeleton.PlayNewAnimation(second, 20.0, 0.5f);
    EXPECT_EQ(rig.Hips().TransitionTime(), 0.5f);
    // The blend follows the clock, not the clip time, which stays 0: (20.25 - 20) / 0.5 is 0.5, so
    // x lies halfway from 0 to 4.
    rig.skeleton.ComputeAnimation(0.0, 20.25);
    ExpectPose(rig.Hips(), Quaternion::Slerp(AboutZ(0.0f), AboutZ(1.0f), 0.5f), {2, 0, 0});
    rig.skeleton.ComputeAnimation(0.0, 20.5);
    ExpectPose(rig.Hips(), AboutZ(1.0f), {4, 0, 0});
    // The hips' pose replaces their bind translation; the child follows.
    ExpectNear(rig.skeleton.Bones()[1]->LocalTransform(),
               Matrix::CreateRotationZ(1.0f) * Matrix::CreateTranslation(4, 0, 0));
}

TEST(AnimatedBone, BonesWithoutKeysKeepTheirBindPoseAndClipBonesWithoutABoneAreIgnored)
{
    Rig rig;
    auto clip = Clip({Key(0.0, AboutZ(0.0f), {0, 0, 0})});
    clip.bones.push_back({"mixamo:Nowhere", {Key(0.0, AboutZ(1.0f), {9, 9, 9})}});
    rig.skeleton.PlayNewAnimation(clip, 0.0, 0.0f);
    rig.skeleton.ComputeAnimation(0.0, 1.0);
    EXPECT_FALSE(rig.skeleton.FindBone("rig:LeftShoulder")->IsAnimated());
    // The shoulder keeps its own offset, but its absolute position drops from (1, 1, 0) to (1, 0,
    // 0) along with the hips. The difference from the bind pose is the (0, -1, 0) in its skin
    // matrix.
    ExpectNear(rig.skeleton.Bones()[2]->LocalTransform(), Matrix::CreateTranslation(1, 0, 0));
    // Slot 2 (the shoulder) still moves with the hips, which lost their bind translation.
    ExpectNear(rig.skeleton.Skeleton()[2], Matrix::CreateTranslation(0, -1, 0));
}

TEST(AnimatedBone, TurningAShoulderOffHidesEverythingBelowIt)
{
    Rig rig;
    // An unknown name is accepted and changes nothing.
    rig.skeleton.TurnBoneOff("no such bone");
    rig.skeleton.ComputeAnimation(0.0, 0.0);
    for (const Matrix& m : rig.skeleton.Skeleton())
        EXPECT_FALSE(std::isnan(m.M11));

    // Turning a bone off fills its matrix with NaN, which spreads to the hand through the parent
    // product, while the root and hips stay finite.
    rig.skeleton.TurnBoneOff("rig:LeftShoulder");
    rig.skeleton.ComputeAnimation(0.0, 0.0);
    const auto matrices = rig.skeleton.Skeleton();
    EXPECT_FALSE(std::isnan(matrices[0].M11));
    EXPECT_FALSE(std::isnan(matrices[1].M44));
    for (int slot : {2, 3}) {
        // Walks the sixteen floats from M11 onwards, relying on the matrix elements lying next to
        // each other.
        const float* f = &matrices[static_cast<size_t>(slot)].M11;
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isnan(f[i])) << slot;
    }
}

TEST(Keyframe, TransformAndItsInverseAndShift)
{
    AnimationClipData::Keyframe key;
    // A keyframe stores only rotation and translation, so the scale of 3 is lost and does not come
    // back from Transform().
    key.SetTransform(Matrix::CreateScale(3) * Matrix::CreateRotationY(0.8f) * Matrix::CreateTranslation(1, 2, 3));
    EXPECT_NEAR(std::abs(Quaternion::Dot(key.rotation, Quaternion::CreateFromAxisAngle({0, 1, 0}, 0.8f))), 1.0f, 1e-5f);
    EXPECT_EQ(key.translation, Vector3(1, 2, 3));
    ExpectNear(key.Transform(), Matrix::CreateRotationY(0.8f) * Matrix::CreateTranslation(1, 2, 3));
    // Shift moves the first component to the end and the other three forward by one.
    EXPECT_EQ(AnimationClipData::Keyframe::Shift({1, 2, 3, 4}), Quaternion(2, 3, 4, 1));
}

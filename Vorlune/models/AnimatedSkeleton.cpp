/*
 * Poses a model's bones from the keys of a clip and turns them into one skinning matrix per slot.
 * The constructor builds the bones parents first; PlayNewAnimation binds clip keys to bones by
 * name; ComputeAnimation samples them, blends from the earlier pose and fills the skeleton array,
 * which Draw and ComputeAnimationAABB hand to the model. Call ComputeAnimation before those two,
 * as they use whatever matrices it last wrote. The clip's keys are referenced, not copied, so it
 * must stay alive and unchanged while it plays.
 */
#include "models/AnimatedSkeleton.h"

#include "engine/errors/ArgumentException.h"
#include "models/RiggedModel.h"

#include <algorithm>
#include <limits>

namespace Zividuz::Graphics3D {

using Framework::Matrix;
using Framework::Quaternion;
using Framework::Vector3;

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

Vector3 LerpVector(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

} // namespace

// NaN survives multiplication and addition, so a position blended with this matrix becomes NaN
// instead of gathering at some visible point.
const Matrix AnimatedSkeleton::AnimatedBone::nanMatrix{nan, nan, nan, nan, nan, nan, nan, nan,
                                                        nan, nan, nan, nan, nan, nan, nan, nan};

void AnimatedSkeleton::AnimatedBone::StartNewAnimation(const AnimationClipData::BoneReference& clipBone,
                                                       float transition)
{
    if (isFirstTime) {
        transitionTime = 0.0f;
        isFirstTime = false;
    } else {
        transitionTime = transition;
    }
    keyframes = &clipBone.keyframes;
    keyframesCount = static_cast<int32_t>(clipBone.keyframes.size());
    isAnimated = keyframesCount > 0;
    // The blend starts from the last computed pose, even one halfway through another transition,
    // so an interrupted blend carries on from there.
    previousRotation = currentRotation;
    previousTranslation = currentTranslation;
    currentKeyframe = 0;
}

Matrix AnimatedSkeleton::AnimatedBone::Compute(double loopTime, double elapsed)
{
    if (isTurnedOff)
        return nanMatrix;
    if (isAnimated) {
        const auto& keys = *keyframes;
        const int32_t last = keyframesCount - 1;
        currentKeyframe = std::clamp(currentKeyframe, 0, last);
        auto pair = [&](int32_t i) { return std::pair(&keys[i], &keys[std::min(i + 1, last)]); };
        auto [s, n] = pair(currentKeyframe);
        // The search starts from the last pair, so slow forward playback steps a key or two.
        while (loopTime < s->time && currentKeyframe >= 1 && loopTime > 0.0)
            std::tie(s, n) = pair(--currentKeyframe);
        while (loopTime > n->time && currentKeyframe < last)
            std::tie(s, n) = pair(++currentKeyframe);

        // Also reached when a clip wraps to exactly 0: with currentKeyframe at 5, the backward
        // search does not run for a time of 0, and the first key is used directly.
        if (loopTime < s->time) {
            // Before the keys: hold the first one, never extrapolate.
            currentRotation = keys[0].rotation;
            currentTranslation = keys[0].translation;
        } else if (s == n || !(n->time > s->time)) {
            // The last key, or two keys at one time (h would be 0/0).
            currentRotation = n->rotation;
            currentTranslation = n->translation;
        } else {
            // With keys at 0, 1 and 2 seconds, a time of 1.5 selects the keys at 1 and 2 and gives
            // h = 0.5.
            const float h = static_cast<float>((loopTime - s->time) / (n->time - s->time));
            currentRotation = Quaternion::Slerp(s->rotation, n->rotation, h);
            currentTranslation = LerpVector(s->translation, n->translation, h);
        }
        // The clip keeps advancing during the blend: 0.1 s into a 0.5 s transition, w is 0.2, so
        // the pose is one fifth new. A negative elapsed time clamps to the old pose.
        if (elapsed < transitionTime) {
            const float w = std::max(0.0f, static_cast<float>(elapsed / transitionTime));
            currentRotation = Quaternion::Slerp(previousRotation, currentRotation, w);
            currentTranslation = LerpVector(previousTranslation, currentTranslation, w);
        }
        Matrix pose = Matrix::CreateFromQuaternion(currentRotation);
        pose.SetTranslation(currentTranslation);
        bone->SetCompleteTransform(pose);
    }
    // Runs for bones without keys as well, since they still have to follow their parent.
    bone->ComputeAbsoluteTransform();
    // The skin transform takes a vertex from the model's bind pose into the bone's space, and the
    // absolute transform then places it in the new pose.
    return bone->SkinTransform() * bone->AbsoluteTransform();
}

AnimatedSkeleton::AnimatedSkeleton(RiggedModel& model)
    : AnimatedSkeleton(model.UnderlyingModel().Bones(), model.SkinningSlots())
{
    this->model = &model;
}

AnimatedSkeleton::AnimatedSkeleton(std::span<const ModelBone> modelBones, std::vector<int32_t> slots)
    : skinningSlots(std::move(slots))
{
    const int32_t count = static_cast<int32_t>(modelBones.size());
    bones.reserve(modelBones.size());
    animatedBones.reserve(modelBones.size());
    for (int32_t i = 0; i < count; ++i) {
        const ModelBone& source = modelBones[static_cast<size_t>(i)];
        // The parent is read from bones below, so it must already be built: bone 3 may name -1 to
        // 2.
        if (source.parent < -1 || source.parent >= i)
            throw Engine::ArgumentException("model", "Bone \"" + source.name + "\" has the parent index " +
                                                         std::to_string(source.parent) + ", not a bone before it.");
        if (!bonesLookup.emplace(source.name, i).second)
            throw Engine::ArgumentException("model", "The bone name \"" + source.name + "\" is repeated.");
        Bone* parent = source.parent >= 0 ? bones[static_cast<size_t>(source.parent)].get() : nullptr;
        bones.push_back(std::make_unique<Bone>(source.name, source.transform, parent));
        animatedBones.emplace_back(*bones.back());
    }
    // ComputeAnimation writes one skeleton entry per slot, and the array has one per bone. With 40
    // bones and 30 slots, entries 30 to 39 stay identity.
    if (skinningSlots.size() > modelBones.size())
        throw Engine::ArgumentException("model", "The skinning-slot map has more slots than the model has bones.");
    for (int32_t slot : skinningSlots)
        if (slot < 0 || slot >= count)
            throw Engine::ArgumentException("model", "A skinning slot names the bone " + std::to_string(slot) +
                                                         ", outside the model's bones.");
    skeleton.assign(modelBones.size(), Matrix::Identity());
}

int32_t AnimatedSkeleton::GetMeshIndex(const std::string& name) const
{
    return model ? model->GetMeshIndex(name) : -1;
}

AnimatedSkeleton::AnimatedBone* AnimatedSkeleton::FindBone(const std::string& name)
{
    const auto it = bonesLookup.find(name);
    return it == bonesLookup.end() ? nullptr : &animatedBones[static_cast<size_t>(it->second)];
}

void AnimatedSkeleton::TurnBoneOff(const std::string& name)
{
    if (AnimatedBone* bone = FindBone(name))
        TurnOff(bone->GetBone());
}

void AnimatedSkeleton::TurnOff(Bone& bone)
{
    if (AnimatedBone* animated = FindBone(bone.Name()))
        animated->isTurnedOff = true;
    for (Bone* child : bone.Children())
        TurnOff(*child);
}

void AnimatedSkeleton::PlayNewAnimation(const AnimationClipData& clip, double startTime, float transitionTime)
{
    // Bones absent from the new clip must stop reading the old clip's keys; they keep the local
    // pose they had.
    for (AnimatedBone& bone : animatedBones) {
        bone.DisableAnimation();
        bone.GetBone().ComputeAbsoluteTransform();
    }
    animationStartTime = startTime;
    duration = clip.duration;
    for (const AnimationClipData::BoneReference& clipBone : clip.bones)
        if (AnimatedBone* bone = FindBone(clipBone.name))
            bone->StartNewAnimation(clipBone, transitionTime);
}

// loopTime chooses the keys and absoluteTime only the blend, so a wrapping clip does not blend
// again: started at 10, a one-second clip at 12.3 has loopTime 0.3 but elapsed 2.3.
void AnimatedSkeleton::ComputeAnimation(double loopTime, double absoluteTime)
{
    const double elapsed = absoluteTime - animationStartTime;
    // Slots run in order and each bone multiplies by its parent's stored absolute transform, so a
    // parent listed earlier is already posed for this call.
    for (size_t i = 0; i < skinningSlots.size(); ++i)
        skeleton[i] = animatedBones[static_cast<size_t>(skinningSlots[i])].Compute(loopTime, elapsed);
}

// Only local poses change; absolute transforms and the skeleton array wait for the next
// ComputeAnimation.
void AnimatedSkeleton::ResetBones()
{
    for (auto& bone : bones)
        bone->SetCompleteTransform(Matrix::Identity());
}

Engine::AABB AnimatedSkeleton::ComputeAnimationAABB(int32_t meshIndex, const Matrix& projection, Vector3 position,
                                                    Quaternion rotation, std::vector<Framework::Vector2>* points)
{
    if (!model)
        throw Engine::ArgumentException("meshIndex", "This skeleton has no model to measure.");
    model->ComputeWorldViewProjection(position, rotation);
    const Matrix worldViewProj = model->WorldView() * projection;
    if (meshIndex == ALL_MESHES_INDEX)
        return model->ComputeAnimationAABB(worldViewProj, skeleton, points);
    return model->ComputeAnimationAABB(meshIndex, worldViewProj, skeleton, points);
}

void AnimatedSkeleton::Draw(int32_t meshIndex, const Matrix& projection, Vector3 position, Quaternion rotation,
                            Framework::Color color)
{
    if (!model)
        throw Engine::ArgumentException("meshIndex", "This skeleton has no model to draw.");
    if (meshIndex == ALL_MESHES_INDEX)
        model->Draw(position, rotation, projection, color, skeleton);
    else
        model->Draw(meshIndex, position, rotation, projection, color, skeleton);
}

} // namespace Zividuz::Graphics3D

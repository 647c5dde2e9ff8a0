#pragma once
#include "Color.h"
#include "Matrix.h"
#include "engine/math/AABB.h"
#include "Quaternion.h"
#include "models/AnimationClipData.h"
#include "models/Bone.h"
#include "models/Model.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zividuz::Graphics3D {

class RiggedModel;

// Plays clips on a model's bones and fills the skinning matrices the model draws with.
class AnimatedSkeleton {
public:
    static constexpr int32_t ALL_MESHES_INDEX = -1;

    // One bone's player: the keys of its clip bone and the pose it blends from.
    class AnimatedBone {
    public:
        explicit AnimatedBone(Bone& bone) : bone(&bone) {}

        void StartNewAnimation(const AnimationClipData::BoneReference& clipBone, float transitionTime);
        void DisableAnimation() { isAnimated = false; }
        // The bone's skinning matrix at loopTime (seconds within the clip), elapsed seconds
        // after the clip started.
        Framework::Matrix Compute(double loopTime, double elapsed);

        Bone& GetBone() const { return *bone; }
        bool IsAnimated() const { return isAnimated; }
        bool IsTurnedOff() const { return isTurnedOff; }
        float TransitionTime() const { return transitionTime; }
        Framework::Quaternion CurrentRotation() const { return currentRotation; }
        Framework::Vector3 CurrentTranslation() const { return currentTranslation; }
        int32_t CurrentKeyframe() const { return currentKeyframe; }

        static const Framework::Matrix nanMatrix;

    private:
        friend class AnimatedSkeleton;
        float transitionTime = 0.5f;
        Bone* bone;
        bool isAnimated = false;
        bool isFirstTime = true;
        int32_t currentKeyframe = 0;
        int32_t keyframesCount = 0;
        Framework::Quaternion previousRotation;
        Framework::Quaternion currentRotation;
        Framework::Vector3 previousTranslation;
        Framework::Vector3 currentTranslation;
        const std::vector<AnimationClipData::Keyframe>* keyframes = nullptr;
        bool isTurnedOff = false;
    };

    explicit AnimatedSkeleton(RiggedModel& model);
    // A skeleton of bones alone (slot i is filled from bone skinningSlots[i]), for posing
    // without a model on the device. Raises ArgumentException for a repeated bone name, a
    // parent not before its child or a slot outside the bones.
    AnimatedSkeleton(std::span<const ModelBone> modelBones, std::vector<int32_t> skinningSlots);
    AnimatedSkeleton(const AnimatedSkeleton&) = delete;
    AnimatedSkeleton& operator=(const AnimatedSkeleton&) = delete;

    // The model's mesh index, or -1.
    int32_t GetMeshIndex(const std::string& name) const;
    // Hides the bone and every bone below it; a name without a bone does nothing.
    void TurnBoneOff(const std::string& name);
    void PlayNewAnimation(const AnimationClipData& clip, double startTime, float transitionTime);
    void ComputeAnimation(double loopTime, double absoluteTime);
    // Every bone back to its bind scale alone.
    void ResetBones();
    // Needs a model.
    Engine::AABB ComputeAnimationAABB(int32_t meshIndex, const Framework::Matrix& projection,
                                         Framework::Vector3 position, Framework::Quaternion rotation,
                                         std::vector<Framework::Vector2>* points);
    void Draw(int32_t meshIndex, const Framework::Matrix& projection, Framework::Vector3 position,
              Framework::Quaternion rotation, Framework::Color color);

    double Duration() const { return duration; }
    double AnimationStartTime() const { return animationStartTime; }
    RiggedModel* Model() const { return model; }
    std::span<const Framework::Matrix> Skeleton() const { return skeleton; }
    const std::vector<std::unique_ptr<Bone>>& Bones() const { return bones; }
    AnimatedBone* FindBone(const std::string& name);

private:
    void TurnOff(Bone& bone);

    double duration = 0.0;
    RiggedModel* model = nullptr;
    std::vector<Framework::Matrix> skeleton;
    std::vector<std::unique_ptr<Bone>> bones;
    std::vector<AnimatedBone> animatedBones;
    std::unordered_map<std::string, int32_t> bonesLookup;
    double animationStartTime = 0.0;
    std::vector<int32_t> skinningSlots;
};

} // namespace Zividuz::Graphics3D

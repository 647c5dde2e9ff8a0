#pragma once
#include "Quaternion.h"
#include "Vector3.h"
#include "animation/Animation3DNode.h"
#include "animation/AnimationState.h"
#include "engine/math/AABB.h"
#include "models/AnimatedSkeleton.h"

#include <memory>
#include <vector>

namespace Zividuz::Graphics3D {
class RiggedModel;
}

namespace Zividuz::Animation {

// The composite of the 3-D graph: its children are Animation3DNodes, and every change of the
// current node restarts the skeleton on the new node's clip, blending over the node's
// transition. It poses and draws the model through the batch manager's transform.
class Animation3DSystem : public AnimationState {
public:
    static constexpr const char* nodeTypeName = "Zividuz.Animation.Animation3DNode";

    Animation3DSystem(const AnimationGame& game, Graphics3D::RiggedModel& model, Animation3DNode& root);
    // A system over a skeleton made elsewhere (one without a model poses but cannot draw).
    Animation3DSystem(const AnimationGame& game, std::unique_ptr<Graphics3D::AnimatedSkeleton> skeleton,
                      Animation3DNode& root);

    Graphics3D::AnimatedSkeleton& Skeleton() const { return *skeleton; }
    Animation3DNode& RootState() const { return rootState; }
    Animation3DNode& CurrentState() const { return *currentState; }
    // Null raises ArgumentException, as does a state that is not an Animation3DNode.
    void SetCurrentState(AnimationState* state);

    double animationStartTime = 0.0;
    // Set by an over-long change chain; the system then neither updates nor draws, for good.
    bool isInvalid = false;

    void SetAnimationStartTime(double time) { animationStartTime = time; }

    uint32_t GetCombinedFlags() const override { return flags | currentState->flags; }
    Graphics::SpriteAttachment CurrentAttachment() const override { return Graphics::SpriteAttachment::Default(); }
    void Reset(int32_t skin) override;
    void CleanUp() override;
    // The mesh index drawn; -1 draws every mesh.
    int32_t Skin() const override { return skin; }
    void SetSkin(int32_t value) override { skin = value; }
    int32_t MaxSkins() const override { return 0; }
    void Update() override;

    // Poses the skeleton for the batches' time.
    void ProcessAnimation(const AnimationBatches& batches);
    // Turned about the forward axis (0, 0, -1) by the direction's angle.
    void Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color);
    // Turned about (0, 1, 0) by the platform angle, then about (0, 0, 1) by the screen angle.
    void Draw(const AnimationBatches& batches, Vector2 position, float screenAngle, float platformAngle, Color color);
    void Draw(const AnimationBatches& batches, Framework::Vector3 position, Framework::Quaternion rotation,
              Color color);
    // Scales and the scissor rectangle are not used.
    void Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, float scaleX,
              float scaleY) override;
    void Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color, float scaleX,
              float scaleY) override;
    void DrawScissored(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color,
                       Engine::FloatRect& scissor, float scaleX, float scaleY) override;
    // The box of the angle form of Draw in projected units; the projected vertices are appended to points.
    Engine::AABB ComputeAnimationAABB(const AnimationBatches& batches, Vector2 position, float screenAngle,
                                      float platformAngle, std::vector<Vector2>* points);

    static Framework::Quaternion DirectionRotation(Vector2 direction);
    static Framework::Quaternion AngleRotation(float screenAngle, float platformAngle);

private:
    void ManageSystemState();
    static Animation3DNode& RequireNode(AnimationState* state);
    void Play(Animation3DNode& node);

    std::unique_ptr<Graphics3D::AnimatedSkeleton> skeleton;
    Animation3DNode& rootState;
    Animation3DNode* currentState;
    int32_t skin = 0;
};

} // namespace Zividuz::Animation

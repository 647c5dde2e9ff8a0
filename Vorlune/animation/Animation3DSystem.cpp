/*
 * Runs a graph of clip nodes and keeps one skeleton playing the clip of the current node. Update
 * advances the system's own clock, then the current node, and follows state changes until a node
 * has no next state; only then is the skeleton told what to play. Drawing poses the skeleton from
 * the current node's progress and draws it, so updating decides the clip and drawing decides the
 * pose. SetCurrentState, CleanUp and Reset change the node from outside that cycle.
 */
#include "animation/Animation3DSystem.h"

#include "animation/AnimationSystem.h"
#include "engine/errors/ArgumentException.h"
#include "engine/output/Out.h"
#include "models/RiggedModel.h"

#include <cmath>

namespace Zividuz::Animation {

using Framework::Quaternion;
using Framework::Vector3;

Animation3DSystem::Animation3DSystem(const AnimationGame& game, Graphics3D::RiggedModel& model, Animation3DNode& root)
    : Animation3DSystem(game, std::make_unique<Graphics3D::AnimatedSkeleton>(model), root)
{
}

// Takes ownership of the skeleton, which must not be null: CleanUp starts the root's clip on it at
// once. The root is held by reference and must outlive the system.
Animation3DSystem::Animation3DSystem(const AnimationGame& game,
                                     std::unique_ptr<Graphics3D::AnimatedSkeleton> animatedSkeleton,
                                     Animation3DNode& root)
    : AnimationState(game, 1.0, 0), skeleton(std::move(animatedSkeleton)), rootState(root), currentState(&root)
{
    CleanUp();
    root.AnimationState::CleanUp();
}

// Tests for null first because dynamic_cast also yields null for it, and the two cases report
// different messages.
Animation3DNode& Animation3DSystem::RequireNode(AnimationState* state)
{
    if (state == nullptr)
        throw Engine::ArgumentException("value", "Animation3DSystem doesn't support anything besides Animation3DNode.");
    auto* node = dynamic_cast<Animation3DNode*>(state);
    if (node == nullptr)
        throw Engine::ArgumentException("value", std::string("This animation system requires type ") + nodeTypeName);
    return *node;
}

void Animation3DSystem::Play(Animation3DNode& node)
{
    skeleton->PlayNewAnimation(node.Clip(), game.Time(), node.transitionTime);
}

// Setting the state that is already current does nothing, so its clip is not restarted. A null or
// unsuitable state throws before anything has changed. The previous state is stored last, after
// the clean-up, so the clean-up cannot overwrite it.
void Animation3DSystem::SetCurrentState(AnimationState* state)
{
    if (state == currentState)
        return;
    Animation3DNode& node = RequireNode(state);
    AnimationState* replaced = currentState;
    currentState = &node;
    Play(node);
    node.AnimationState::CleanUp();
    node.previousState = replaced;
}

// Returns to the root node and restarts its clip. An invalid system stays invalid, as isInvalid is
// not cleared here.
void Animation3DSystem::CleanUp()
{
    AnimationState::CleanUp();
    skin = 0;
    currentState = &rootState;
    Play(rootState);
    rootState.AnimationState::CleanUp();
}

void Animation3DSystem::Reset(int32_t)
{
    CleanUp();
    currentState->AnimationState::CleanUp();
}

void Animation3DSystem::Update()
{
    if (isInvalid)
        return;
    UpdateTime();
    CheckConditions();
    ManageSystemState();
}

// Follows a whole chain of changes within one update: each node entered is updated at once and may
// hand on to the next.
void Animation3DSystem::ManageSystemState()
{
    Animation3DNode* state = currentState;
    state->Update();
    int32_t changes = 0;
    while (AnimationState* nextState = state->Next()) {
        Animation3DNode& next = RequireNode(nextState);
        currentState = &next;
        if (next.syncTimeScaleWithPrevious && state->syncTimeScaleWithNext)
            next.timeScale = state->timeScale;
        next.CleanUp();
        // Copied after the clean-up, which could otherwise overwrite the time taken over. Both
        // nodes must agree to the sync.
        if (next.syncTimeOffsetWithPrevious && state->syncTimeOffsetWithNext)
            next.CopyTime(*state);
        next.previousState = state;
        // Two nodes that keep leading to each other would loop forever, so the chain is cut at the
        // limit. The return skips Play, leaving the skeleton on the clip it had.
        if (++changes >= AnimationSystem::maxStateChanges) {
            isInvalid = true;
            Engine::Out::Error("Animation system encountered a circular state change loop. Please fix the animation "
                               "design.");
            return;
        }
        next.Update();
        state = &next;
    }
    // Only the last node of the chain starts its clip: going from A through B to C plays C with
    // C's transition time, and B never reaches the skeleton.
    if (changes > 0)
        Play(*currentState);
}

// Progress is a fraction of the clip, so 0.5 of a 2-second clip poses it at 1.0 second. The second
// time counts from animationStartTime: drawing at 12.5 with a start of 10 passes 2.5.
void Animation3DSystem::ProcessAnimation(const AnimationBatches& batches)
{
    // The progress through the clip as seconds within it.
    const double loopTime = static_cast<double>(currentState->GetProgress()) * currentState->Clip().duration;
    skeleton->ComputeAnimation(loopTime, batches.time - animationStartTime);
}

// A direction of (0, 1) gives a quarter turn about the negative z axis; a zero direction gives
// angle 0 and so no turn.
Quaternion Animation3DSystem::DirectionRotation(Vector2 direction)
{
    return Quaternion::CreateFromAxisAngle(Vector3(0, 0, -1), std::atan2(direction.Y, direction.X));
}

Quaternion Animation3DSystem::AngleRotation(float screenAngle, float platformAngle)
{
    return Quaternion::CreateFromAxisAngle(Vector3(0, 0, 1), screenAngle) *
           Quaternion::CreateFromAxisAngle(Vector3(0, 1, 0), platformAngle);
}

// The other Draw forms all end here. The pose is computed first, since the skeleton draws whatever
// pose it holds.
void Animation3DSystem::Draw(const AnimationBatches& batches, Vector3 position, Quaternion rotation, Color color)
{
    ProcessAnimation(batches);
    skeleton->Draw(skin, batches.matrix, position, rotation, color);
}

void Animation3DSystem::Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color)
{
    Draw(batches, Vector3(position.X, position.Y, 0.0f), DirectionRotation(direction), color);
}

void Animation3DSystem::Draw(const AnimationBatches& batches, Vector2 position, float screenAngle,
                             float platformAngle, Color color)
{
    Draw(batches, Vector3(position.X, position.Y, 0.0f), AngleRotation(screenAngle, platformAngle), color);
}

void Animation3DSystem::Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, float, float)
{
    if (!isInvalid)
        Draw(batches, position, direction, Color::White());
}

void Animation3DSystem::Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color, float,
                             float)
{
    if (!isInvalid)
        Draw(batches, position, direction, color);
}

void Animation3DSystem::DrawScissored(const AnimationBatches& batches, Vector2 position, Vector2 direction,
                                      Color color, Engine::FloatRect&, float, float)
{
    if (!isInvalid)
        Draw(batches, position, direction, color);
}

// Uses the rotation and pose of the angle form of Draw, so the box fits what that form draws. Like
// drawing, it changes the skeleton's pose.
Engine::AABB Animation3DSystem::ComputeAnimationAABB(const AnimationBatches& batches, Vector2 position,
                                                     float screenAngle, float platformAngle,
                                                     std::vector<Vector2>* points)
{
    const Quaternion rotation = AngleRotation(screenAngle, platformAngle);
    ProcessAnimation(batches);
    return skeleton->ComputeAnimationAABB(skin, batches.matrix, Vector3(position.X, position.Y, 0.0f), rotation,
                                          points);
}

} // namespace Zividuz::Animation

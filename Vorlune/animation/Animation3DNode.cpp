/*
 * Gives a graph node its timing from the first clip of a skeletal animation and advances it by the
 * base state's clock and conditions.
 */
#include "animation/Animation3DNode.h"

#include "engine/errors/ArgumentException.h"

namespace Zividuz::Animation {

namespace {

// Runs while the base class is being constructed, so an animation without clips throws before the
// constructor takes the address of its first clip.
const Graphics3D::AnimationClipData& FirstClip(const Graphics3D::SkeletalAnimation& animation)
{
    if (animation.clips.empty())
        throw Engine::ArgumentException("skeletalAnimation", "A 3-D animation node needs a skeletal animation with "
                                                             "at least one clip; this one has none.");
    return animation.clips.front();
}

} // namespace

Animation3DNode::Animation3DNode(const AnimationGame& game, const Graphics3D::SkeletalAnimation& animation,
                                 uint32_t flags, bool syncTimeScaleWithPrevious, bool syncTimeOffsetWithPrevious)
    : AnimationState(game, FirstClip(animation).duration, flags, syncTimeScaleWithPrevious,
                     syncTimeOffsetWithPrevious),
      clip(&animation.clips.front())
{
}

// Restarts the base state only; the skin argument is not applied.
void Animation3DNode::Reset(int32_t)
{
    AnimationState::CleanUp();
}

void Animation3DNode::Update()
{
    UpdateTime();
    CheckConditions();
}

} // namespace Zividuz::Animation

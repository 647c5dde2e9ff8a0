#pragma once
#include "animation/AnimationState.h"
#include "models/AnimationClipData.h"

namespace Zividuz::Animation {

// A leaf of the 3-D graph: the clip the skeleton plays while this state is current. It draws
// nothing itself; its system poses and draws the model.
class Animation3DNode : public AnimationState {
public:
    static constexpr float defaultTransitionTime = 0.25f;

    // Plays the animation's first clip, for that clip's duration; the animation must outlive
    // the node. Raises ArgumentException for an animation without clips.
    Animation3DNode(const AnimationGame& game, const Graphics3D::SkeletalAnimation& animation, uint32_t flags = 0,
                    bool syncTimeScaleWithPrevious = false, bool syncTimeOffsetWithPrevious = false);

    const Graphics3D::AnimationClipData& Clip() const { return *clip; }
    // How long the skeleton blends from the previous pose when this node starts.
    float transitionTime = defaultTransitionTime;

    Graphics::SpriteAttachment CurrentAttachment() const override { return Graphics::SpriteAttachment::Default(); }
    void Reset(int32_t skin) override;
    int32_t Skin() const override { return skin; }
    void SetSkin(int32_t value) override { skin = value; }
    int32_t MaxSkins() const override { return 0; }
    void Update() override;
    void Draw(const AnimationBatches&, Vector2, Vector2, float, float) override {}
    void Draw(const AnimationBatches&, Vector2, Vector2, Color, float, float) override {}
    void DrawScissored(const AnimationBatches&, Vector2, Vector2, Color, Engine::FloatRect&, float, float) override {}

private:
    const Graphics3D::AnimationClipData* clip;
    int32_t skin = 0;
};

} // namespace Zividuz::Animation

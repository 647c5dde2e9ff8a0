#pragma once
#include "animation/AnimationSkin.h"
#include "animation/AnimationState.h"

#include <functional>
#include <vector>

namespace Zividuz::Animation {

class AnimationNode;
using AnimationProcess = std::function<void(AnimationNode&)>;

// The leaf state that draws sprites: one or more skins, of which the graph's current skin index
// chooses the one that draws; each picks its frame from the node's drawn progress.
class AnimationNode : public AnimationState {
public:
    using Vector2Curve = Curves::StateCurvePtr<Framework::Vector2>;
    using FloatCurve = Curves::StateCurvePtr<float>;

    AnimationNode(const AnimationGame& game, Color color, float durationSeconds, uint32_t flags = 0,
                  bool syncTimeScaleWithPrevious = false, bool syncTimeOffsetWithPrevious = false);

    const std::vector<AnimationSkin>& Skins() const { return skins; }
    Color color;
    // Engine time of the last clean-up; the fade starts there.
    double stateStartTime = 0.0;
    AnimationData animationData;
    // Skin offsets are multiplied by the draw scale.
    bool scaleOffsets = false;
    // The three random values are drawn again at every cycle wrap.
    bool randomizeOnLoop = false;
    // The colour goes through the sprite's multichannel colour before drawing.
    bool isMultichannel = false;
    // Meant to be 0 or greater; any index outside the skins draws nothing.
    int32_t currentSkin = 0;
    float fadeTime = 0.0f;
    FloatCurve fadeCurve;
    AnimationProcess Process;

    // Builders; each returns the node. Null collections and sprites are ignored.
    AnimationNode& AddSkin(const Graphics::SpriteCollection* collection, Vector2Curve scaleCurve = nullptr,
                           Vector2Curve offsetCurve = nullptr);
    AnimationNode& AddSkinReversed(const Graphics::SpriteCollection* collection, Vector2Curve scaleCurve = nullptr,
                                   Vector2Curve offsetCurve = nullptr);
    AnimationNode& AddSkin(const Graphics::Sprite* sprite, Vector2Curve scaleCurve = nullptr,
                           Vector2Curve offsetCurve = nullptr);
    // Skin i shows frame i of the collection, whatever the progress.
    AnimationNode& AddFramesAsSkins(const Graphics::SpriteCollection* collection, Vector2Curve scaleCurve = nullptr,
                                    Vector2Curve offsetCurve = nullptr);
    // Keeps skin indices aligned with other nodes; draws nothing.
    AnimationNode& AddFramelessSkin(Vector2Curve scaleCurve = nullptr, Vector2Curve offsetCurve = nullptr);
    // Raises ArgumentOutOfRangeException for an index outside the skins.
    AnimationNode& SetSkinFrames(int32_t skinIndex, const Graphics::SpriteCollection* collection);
    // Null for an index outside the skins (negative ones too).
    AnimationSkin* GetSkinData(int32_t skin)
    {
        return skin >= 0 && skin < static_cast<int32_t>(skins.size()) ? &skins[static_cast<size_t>(skin)] : nullptr;
    }
    AnimationNode& SetProcess(AnimationProcess process);

    int32_t MaxSkins() const override { return static_cast<int32_t>(skins.size()); }
    int32_t Skin() const override { return currentSkin; }
    void SetSkin(int32_t skin) override { currentSkin = skin; }
    Vector2 CurrentPivot() const override;
    Graphics::SpriteAttachment CurrentAttachment() const override;
    void Reset(int32_t skin) override;
    void CleanUp() override;
    void Update() override;
    void Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, float scaleX,
              float scaleY) override;
    void Draw(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color, float scaleX,
              float scaleY) override;
    void DrawScissored(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color,
                       Engine::FloatRect& scissor, float scaleX, float scaleY) override;
    AnimationNode* AsSpriteNode() override { return this; }

    void PerformDraw(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color,
                     float scaleX, float scaleY);
    // The fade weight in [0, 1] at an engine time, reshaped by fadeCurve when set.
    float ComputeFadeProgress(double time);

private:
    const AnimationSkin* CurrentSkinData() const;
    AnimationSkin* PrepareDraw(const AnimationBatches& batches, Vector2 position, Vector2 direction, Color color,
                               float scaleX, float scaleY);
    void DrawRandomValues();
    void RaiseQuantization(int32_t frames);

    std::vector<AnimationSkin> skins;
};

} // namespace Zividuz::Animation

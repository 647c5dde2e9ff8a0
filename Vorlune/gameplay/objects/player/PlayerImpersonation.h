#pragma once
// The creature's possession of a body with a brain: the player's controller drives the brain,
// a bowel rope joins the creature to the body, and the end of a possession pulls the rope back,
// morphs the creature into the victim, or completes an ultimate impersonation.
#include "engine/math/AABB.h"
#include "engine/objects/DisposableResource.h"
#include "engine/objects/Handle.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/creature/MonsterUtilityBowel.h"
#include "gameplay/objects/creature/Zividuz.h"

#include "Vector2.h"

#include "Color.h"
#include "Point.h"
#include "Rectangle.h"
#include "TimeSpan.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Framework {
class Effect;
class EffectParameter;
class GraphicsDevice;
class RenderTarget2D;
class Texture2D;
} // namespace Framework
namespace Zividuz::Engine {
class Controller;
template <class T>
class HotReloadMonoAsset;
} // namespace Zividuz::Engine
namespace Zividuz::Graphics {
class BatchManager;
}
namespace Zividuz::Postprocessing {
class ImpersonationFeedback;
}
namespace Zividuz::Gameplay::Objects::Components {
class Brain;
}

namespace Zividuz::Gameplay::Objects {

class IMonsterWorld;
class PlayerManager;

class PlayerImpersonation : public Engine::DisposableResource, public ICreaturePossession {
public:
    using Vector2 = Framework::Vector2;
    using Brain = Components::Brain;

    enum class Mode : int32_t {
        NORMAL = 0,
        MORPH_SQUEEZE = 1,
        MORPH_ANIMATION = 2,
        MORPH_END = 3,
        RETRACT_ANIMATION = 4,
        ULTIMATE_MORPH_ANIMATION = 5,
    };

    // The targets of the possession's screen effect, which eases toward them.
    struct FeedbackTargets {
        float level = 0.0f;
        float distanceCurrent = 0.0f;
        float distance = 0.0f;
        Vector2 position;
        void ResetDistance() { distanceCurrent = distance = 0.0f; }
    };

    // What drawing the victim's picture does on the host, step by step: the batches' layer
    // stack and drawing data, the device's target and clearing, and the brain's own drawing.
    class PictureStage {
    public:
        virtual ~PictureStage() = default;
        virtual void CleanUp() = 0;
        virtual void UpdateRenderData(Framework::Point camera, float lerp, double time, Framework::TimeSpan frameTime) = 0;
        virtual void SetViewport(const Framework::Rectangle& viewport) = 0;
        virtual void UpdateRenderTargetMatrix() = 0;
        virtual void SetRenderTarget(Framework::RenderTarget2D* target) = 0;
        virtual void Clear(Framework::Color colour) = 0;
        virtual void DrawTransformation(Brain& brain) = 0;
    };

    static constexpr float maxBowelLength = 960.0f;
    static constexpr int victimPictureSize = 128;
    static constexpr const char* morphEffectPath = "Effects/Enemies/MonsterTransformation";
    static constexpr const char* morphTexturePath = "Textures/Effects/Morph";

    PlayerImpersonation(IMonsterWorld& game, PlayerManager& manager);
    ~PlayerImpersonation() override;

    // The brain draws itself around (0, 0) into the target: the picture's centre.
    static void GenerateVictimPicture(PictureStage& stage, Framework::RenderTarget2D* target, Brain& brain,
                                      Framework::TimeSpan frameTime);

    void Impersonate(Engine::Controller* controller, Engine::GameObject* target, Brain* brain, bool isZombie,
                     bool isUltimate, bool canEndManually);
    void EndImpersonation() override;
    void UltimateImpersonationMorph(Vector2 position) override;
    // The player's controller takes over an object with a brain, as an ultimate possession.
    void Control(Engine::GameObject& brainyObject) override;
    // The creature's impersonation skill keeps its node positions.
    void SavePositions(Zividuz& monster) override;
    void Update();
    // The rope and the effect's targets, in the background object layer.
    void DrawBackground(const CreatureBatches& batches);
    // The morph shader's "Progress" in the morph modes; none in the others (nothing drawn).
    std::optional<float> MorphProgress(float lerp);
    // The morph picture, in the creature layer; nothing in a world without screen effects.
    void Draw(Graphics::BatchManager& batches);
    // The top left of the morph picture on the screen at a draw time.
    static Framework::Point MorphPictureCorner(Vector2 targetMorphPosition, Vector2 cameraDisplayPosition, double time);

    bool IsImpersonating() const { return (OccupiedBrain && Controller) || mode != Mode::NORMAL; }
    bool IsUltimate() const { return isUltimate; }
    Engine::GameObject* ImpersonatedObject() const { return impersonatedObject.Value(); }
    bool IsDead() const;
    Zividuz::ControllerAim& ControllerAim() { return *controllerAim; }
    const Zividuz::ControllerAim& ControllerAim() const { return *controllerAim; }
    Mode CurrentMode() const { return mode; }
    MonsterUtilityBowel& Bowel() { return bowel; }
    const FeedbackTargets& Feedback() const { return feedback; }
    // Null in a world without screen effects.
    Postprocessing::ImpersonationFeedback* FeedbackEffect() const { return feedbackEffect.get(); }
    Framework::RenderTarget2D* VictimPicture() const { return morphEnemyGraphics.get(); }
    using EffectAsset = Engine::HotReloadMonoAsset<Framework::Effect>;
    using TextureAsset = Engine::HotReloadMonoAsset<Framework::Texture2D>;
    EffectAsset* MorphAsset() const { return morph.get(); }
    TextureAsset* MorphTextureAsset() const { return morphTexture.get(); }

    Vector2 Followable_Position(float lerp);
    Vector2 Followable_Velocity();
    Vector2 Followable_ChamberPosition();
    Engine::AABB Followable_AABB();

    Brain* OccupiedBrain = nullptr;
    Engine::Controller* Controller = nullptr;
    int32_t morphNodeGrow = 0;
    Vector2 targetMorphPosition;

protected:
    void DisposeManaged() override;

private:
    Zividuz* Creature() const;
    void SetFeedbackLevel(float value);
    void ResetFeedbackDistance();
    void LookUpMorphParameters();
    void GenerateVictimPicture();
    void DrawMorphingBody(Graphics::BatchManager& batches);
    void HurtImpersonated(Engine::HurtType type, float amount, Vector2 position);
    void ProcessNormalMode();
    void ProcessSqueezeMode();
    void ProcessTransformationAnimationMode();
    void ProcessEndMode();
    void ProcessRetractAnimation();
    void ProcessUltimateMorphAnimation();
    void MorphIntoVictim(Vector2 position);
    void DropCreaturelessMode();

    IMonsterWorld* game;
    PlayerManager* manager;
    std::optional<Zividuz::ControllerAim> controllerAim;
    bool isUltimate = false;
    bool canEndManually = false;
    bool oldIsAnimating = false;
    bool isZombieImpersonation = false;
    MonsterUtilityBowel bowel;
    FeedbackTargets feedback;
    Vector2 lastOffset;
    Vector2 lastFollowPosition;
    Vector2 lastChamberPosition;
    Engine::AABB lastAABB;
    Mode mode = Mode::NORMAL;
    Engine::TimeTracker morphTimer;
    Engine::TimeTracker impersonationBreakTime;
    Engine::Handle<> impersonatedObject;
    // The host's parts, all null in a world without screen effects.
    std::unique_ptr<Postprocessing::ImpersonationFeedback> feedbackEffect;
    std::unique_ptr<EffectAsset> morph;
    std::unique_ptr<TextureAsset> morphTexture;
    uint64_t morphToken = 0, morphTextureToken = 0;
    Framework::EffectParameter* morphGraphicsParameter = nullptr;
    Framework::EffectParameter* morphTextureParameter = nullptr;
    Framework::EffectParameter* morphProgress = nullptr;
    Framework::EffectParameter* morphTime = nullptr;
    std::unique_ptr<Framework::RenderTarget2D> morphEnemyGraphics;
};

} // namespace Zividuz::Gameplay::Objects

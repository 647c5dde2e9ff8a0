#pragma once
// The creature's possession of a body with a brain: the player's controller drives the brain,
// a bowel rope joins the creature to the body, and the end of a possession pulls the rope back,
// morphs the creature into the victim, or completes an ultimate impersonation.
#include "engine/math/AABB.h"
#include "engine/objects/DisposableResource.h"
#include "engine/objects/Handle.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/MonsterUtilityBowel.h"
#include "gameplay/objects/Zividuz.h"

#include "Vector2.h"

#include <cstdint>
#include <optional>

namespace Zividuz::Engine {
class Controller;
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

    static constexpr float maxBowelLength = 960.0f;

    PlayerImpersonation(IMonsterWorld& game, PlayerManager& manager);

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

    bool IsImpersonating() const { return (OccupiedBrain && Controller) || mode != Mode::NORMAL; }
    bool IsUltimate() const { return isUltimate; }
    Engine::GameObject* ImpersonatedObject() const { return impersonatedObject.Value(); }
    bool IsDead() const;
    Zividuz::ControllerAim& ControllerAim() { return *controllerAim; }
    const Zividuz::ControllerAim& ControllerAim() const { return *controllerAim; }
    Mode CurrentMode() const { return mode; }
    MonsterUtilityBowel& Bowel() { return bowel; }
    const FeedbackTargets& Feedback() const { return feedback; }

    Vector2 Followable_Position(float lerp);
    Vector2 Followable_Velocity();
    Vector2 Followable_ChamberPosition();
    Engine::AABB Followable_AABB();

    Brain* OccupiedBrain = nullptr;
    Engine::Controller* Controller = nullptr;
    int32_t morphNodeGrow = 0;
    Vector2 targetMorphPosition;

private:
    Zividuz* Creature() const;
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
};

} // namespace Zividuz::Gameplay::Objects

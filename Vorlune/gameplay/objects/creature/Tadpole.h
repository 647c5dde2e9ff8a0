/*
 * Declares a pooled game object together with the nested brain through which it is steered and
 * followed. The brain keeps a plain pointer to its tadpole and answers from that object's live
 * state, while the tadpole takes its own follow position from the brain, so both report the same
 * point. Flags, counters and the victim's references are open to other objects; physics,
 * tentacles, brain and sound are owned privately. World and manager start null, so Initialize,
 * which receives both, belongs before Setup, which receives the creature and an aim.
 */
#pragma once
// The creature's scout: a small crawler on 16 movement tentacles that the player steers through
// its own brain, with the bowel rope running to it. It latches onto a body whose brain accepts
// tadpoles and, 110 steps later, hands the possession over to that brain. Pooled by the player
// manager.
#include "engine/objects/GameObject.h"
#include "engine/objects/Handle.h"
#include "engine/objects/Owned.h"
#include "gameplay/ai/Brain.h"
#include "gameplay/objects/humans/Corpse.h"
#include "gameplay/objects/creature/MovementTentacle.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "saves/DataModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Graphics {
class BatchManager;
}
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
} // namespace Zividuz::Sounds
namespace Zividuz::Physics {
class Body;
class PhysicalPoint;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics

namespace Zividuz::Gameplay::Objects {

class IMonsterWorld;
class PlayerManager;

class Tadpole : public Engine::GameObject {
public:
    // The bits 0x20, 0x2000 and 0x4000 add up to 0x6020, the creature's own capability mask; 0x2,
    // 0x80 and 0x40000 come on top of it.
    static constexpr uint32_t capabilities = 0x2 | 0x20 | 0x80 | 0x2000 | 0x4000 | 0x40000;
    static constexpr int tentacleCount = 16;
    static constexpr int32_t maxGrowingFrames = 6;
    static constexpr int32_t maxPossessionFrames = 110;

    class TadpoleBrain : public Components::Brain {
    public:
        explicit TadpoleBrain(Tadpole& owner);
        bool IsImpersonableByTadpole() override { return true; }
        bool CanTransformInto() override { return false; }
        bool ShowCursor() override { return false; }
        // Reads the flag on the tadpole at each call, so ResetFlags makes the impersonation
        // breakable again at once.
        bool CanBreakImpersonation() override { return !owner->isBrainer; }
        // Holds only while a victim's centre is set; clearing possessedCenter brings the
        // constraint back without a further call.
        bool OverrideDistanceConstraint() override { return owner->possessedCenter != nullptr; }
        float RangeMultiplier() override { return 0.5f; }
        Engine::AABB get__Followable_AABB() override;
        Vector2 get__Followable_ChamberPosition() override;
        Vector2 get__Followable_Velocity() override { return {}; }
        Vector2 BowelPosition(float t) override;
        Vector2 _Followable_Position(float t) override { return BowelPosition(t); }
        void EndImpersonation() override;

        // Not owned, and dereferenced above without a null check, so the brain must not be used
        // after its tadpole is gone.
        Tadpole* owner;
    };

    // The save record declares no fields: a tadpole is never restored mid-flight.
    struct Data : Saves::DataModel<Tadpole> {
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    Tadpole();
    // Defined out of line because the unique_ptr members hold types that are only forward declared
    // here and must be complete where they are deleted.
    ~Tadpole() override;
    static void Describe(Reflection::TypeBuilder<Tadpole>& type);

    void Initialize(IMonsterWorld& world, PlayerManager& manager);
    void Setup(Zividuz& parentCreature, Vector2 aim);
    void Update();
    void Draw(Graphics::BatchManager& batches);
    void Draw(const CreatureBatches& batches);
    void KillMe();
    void OnRevive();
    void OnReturnToPool(Tadpole* takingPlace);

    // Resolves the handle at each call, so the answer can be null, and with it the bomb target
    // below.
    Zividuz* ParentMonster() const { return parent.Value(); }
    TadpoleBrain& GetBrain() const { return *brain; }
    Physics::PhysicalPoint& Center() const { return *center; }
    Physics::Body& Body() const;
    std::vector<MovementTentacle>& Tentacles() { return tentacles; }

    // Capability members.
    bool get__Hurtable_IsDead() override { return isDead; }
    // There is no separate stunned state: dead and stunned are the same flag.
    bool get__Hurtable_IsStunned() override { return isDead; }
    bool _Hurtable_AbsorbsDamage(Engine::HurtType, Physics::Body*) override { return true; }
    void _Hurtable_ForceVulnerability() override {}
    void _Hurtable_Hurt(Engine::HurtType type, GameObject* aggressor, float amount, Vector2 force, Vector2 position,
                        Physics::Body* affectedBody) override;
    Components::Brain* get__HasBrain_Brain() override { return brain.get(); }
    Engine::Controller* get__HasBrain_AI() override { return nullptr; }
    uint32_t get_Affiliation() override;
    bool get__Camouflage_IsInvisible() override { return false; }
    void _Camouflage_BypassInvisibility(bool) override {}
    Engine::BlastShieldConfig get__BombTarget_BlastShield() override { return {}; }
    bool get__BombTarget_IsTeleporting() override { return false; }
    // A bomb counts the creature as its target, yet _BombTarget_GetNewPart keeps the tadpole
    // itself as the part, whatever the position.
    GameObject* get__BombTarget_TargetObject() override { return ParentMonster(); }
    GameObject* _BombTarget_GetNewPart(GameObject*, Vector2) override { return this; }
    void _BombTarget_ReceiveFullBlast() override {}
    // Sets the flag without calling KillMe.
    void _BombTarget_StickToBomb() override { isDead = true; }
    Engine::AABB get__Followable_AABB() override;
    Vector2 _Followable_Position(float t) override { return brain->BowelPosition(t); }
    Vector2 get__Followable_ChamberPosition() override;
    Vector2 get__Followable_Velocity() override { return {}; }

    int32_t poolIndex = -1;
    int32_t growingFrames = 0;
    int32_t possessionFrames = 0;
    // Starts true, so a new tadpole reports itself dead and stunned until something clears the
    // flag.
    bool isDead = true;
    bool isBrainer = false, isHurtable = false, isCharacter = false;
    Vector2 growingAim;
    // The victim's centre point while latched; null otherwise.
    Physics::PhysicalPoint* possessedCenter = nullptr;
    Engine::Handle<> objectToPossess;
    // The corpse when the victim is one of its parts.
    Engine::Handle<Corpse> corpseToPossess;

private:
    void ProbeInteractive();
    void Possess();
    void EvaluateFlags(GameObject& o);
    void ResetFlags() { isBrainer = isHurtable = isCharacter = false; }

    IMonsterWorld* world = nullptr;
    PlayerManager* manager = nullptr;
    Engine::Handle<Zividuz> parent;
    std::unique_ptr<Physics::PhysicalPoint> center;
    // Members are destroyed in reverse order, so the tentacles go first, then this body, then the
    // centre point; keep this order when moving fields.
    std::unique_ptr<Physics::Bodies::SinglePointBody> tadpoleBody;
    std::vector<MovementTentacle> tentacles;
    // Optional because a ControllerAim cannot be built without a world, which the constructor does
    // not receive.
    std::optional<Zividuz::ControllerAim> movementAim;
    Engine::Owned<TadpoleBrain> brain;
    std::vector<Physics::Body*> tmpBodies;
    // Null without a sound system.
    std::unique_ptr<Sounds::SoundSource> sound;
    Sounds::SoundDescription* loopSound = nullptr;
    Sounds::SoundDescription* penetrationSound = nullptr;
};

} // namespace Zividuz::Gameplay::Objects

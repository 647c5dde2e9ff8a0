#pragma once
// A glass jar holding a beating heart, the upgrade of one skill type. Blows, the grab's shaking
// and blasts tilt it until the glass cracks and bursts; the creature then squeezes in and, after
// 2 s, the player manager applies the upgrade. A creature placed inside breaks out through
// SpawnBreak. The level's UpgradeContainerSystem updates, draws and saves them all.
#include "engine/math/AABB.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Handle.h"
#include "engine/time/SweepFloat.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/hive/BreakableJar.h"
#include "vocabulary/SkillUpgradeType.h"
#include "gameplay/world/ExplosionTargets.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"

#include "Color.h"
#include "Vector2.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Engine {
class EngineRandom;
class IEngineTime;
} // namespace Zividuz::Engine
namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Physics {
class PhysicalPoint;
class PhysicsSystem;
struct BodyCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
class SoundSystem;
class IAISoundPropagation;
} // namespace Zividuz::Sounds
namespace Zividuz::Postprocessing {
class CellsEffect;
}
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}

namespace Zividuz::Gameplay::Objects {

class Zividuz;

// What a jar needs of the running level.
class IUpgradeContainerWorld {
public:
    enum class Particles : int32_t { GLASS_SHARDS, SMOKE, SPARKS, RUBBLE, PRESSURIZED_SMOKE };

    virtual ~IUpgradeContainerWorld() = default;
    virtual const Engine::IEngineTime& Clock() = 0;
    virtual Engine::EngineRandom& Random() = 0;
    virtual Physics::PhysicsSystem& PhysicsWorld() = 0;
    // The game-step counter.
    virtual uint64_t FrameCounter() = 0;
    // A missing name fails with the sprite container's KeyNotFoundException.
    virtual Graphics::SpriteCollection& Sprites(const std::string& name) = 0;
    // Null when the banks have no such event.
    virtual Sounds::SoundDescription* FindSoundDescription(const std::string& path) = 0;
    // Either may be null: no hiss, nobody hears.
    virtual Sounds::SoundSystem* SoundSystem() = 0;
    virtual Sounds::IAISoundPropagation* AISound() = 0;
    virtual void PlayOneShot(Framework::Vector2 position, float volume, Sounds::SoundDescription* sound) = 0;
    // A burst of count particles (factors 1); nothing without particles.
    virtual void Burst(Particles system, Framework::Vector2 position, int32_t count, float spread,
                       Framework::Vector2 offset, Framework::Color color) = 0;
    // One white particle, unit scale, life factor 1.
    virtual void Particle(Particles system, Framework::Vector2 position, Framework::Vector2 velocity) = 0;
    virtual void Shake(float amplitude, float duration) = 0;
    // The camera's view overlaps the box; true without a camera.
    virtual bool IsVisible(const Engine::AABB& box) = 0;
    // The camera's current chamber overlaps the box; false without one.
    virtual bool ChamberOverlaps(const Engine::AABB& box) = 0;
    // The burst's splat into the background (dark grey) and the foreground (white).
    virtual void PaintSplat(const Graphics::Sprite& splat, Framework::Vector2 centre) = 0;
    // Null without lighting: the jar casts no light.
    virtual Scene::Lighting* Lighting() = 0;
    virtual Logic::Nodes::State& NewState(float value) = 0;
    // The level's progress: a jar or optional solved or not.
    virtual void SetJarState(uint32_t id, bool solved) = 0;
    virtual void SetOptionalState(uint32_t id, bool solved) = 0;
    // The overworld unlocks the secret and the level shows the number found.
    virtual void UnlockSecret(uint32_t id) = 0;
    virtual void NotifyUpgrade() = 0;
    virtual void SaveCheckpoint() = 0;
    // Null while no device exists.
    virtual Postprocessing::CellsEffect* Cells() = 0;
    // Leaves the level for the sequence without beating it.
    virtual void CompleteWithoutBeating(const std::string& sequence) = 0;
};

// The world over a running game system (GameUpgradeContainerWorld.cpp).
std::unique_ptr<IUpgradeContainerWorld> MakeGameUpgradeContainerWorld(Engine::GameSystem& game);

class UpgradeContainer : public Engine::GameObject, public BreakableJar, public ISpinningContainer {
public:
    using Vector2 = Framework::Vector2;
    static constexpr uint32_t capabilities = 0x502; // HURTABLE, INTERACTIVE, CIRCUIT_OBJECT
    static constexpr float maxSkew = maxSpin;
    static constexpr float absorbingSeconds = 2.0f;
    static constexpr float explosionSeconds = 0.1f;

    // The restore step rebuilds the heart, timers and light: the moving parts go in afterwards.
    struct Data : Saves::DataModel<UpgradeContainer> {
        uint32_t id = 0;
        Vector2 position;
        bool isAbsorbing = false, isAbsorbed = false, isBroken = false;
        int32_t upgradeType = 0;
        int32_t glassCrack = -1;
        float skew = 0;
        bool startsBroken = false;
        Vector2 labelOffset;
        Saves::Ref monsterAbsorbingSkill;
        std::string sequence;
        bool returnFromSequence = false;
        Saves::Ref state;
        Saves::CopiedData::SweepFloat heartLife;
        Saves::CopiedData::TimeTracker absorbingTimer;
        Saves::CopiedData::TimeTracker explosion;
        void OnSave(Saves::DataInstances& instances, UpgradeContainer& jar) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, UpgradeContainer& jar) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    UpgradeContainer();
    ~UpgradeContainer() override;
    static void Describe(Reflection::TypeBuilder<UpgradeContainer>& type);

    // A type outside MORPHING_IN_WATER … BEHEMOTH_OFFENSIVE, or a sequence that is rooted or
    // climbs with "..", fails naming the jar and the value.
    static void Validate(SkillUpgradeType upgradeType, const std::string& sequence, const std::string& where);

    void Initialize(IUpgradeContainerWorld& world, uint32_t id, Vector2 position, SkillUpgradeType upgradeType,
                    bool isBroken, Vector2 labelOffset, const std::string& sequence);
    void InitializeForLoad(IUpgradeContainerWorld& world);
    void PostLevelLoad();
    void Update();
    void Draw(double seconds);

    bool CrackOpen(Vector2 force, int32_t cracks);
    void BreakJar(Vector2 force);
    bool SpawnBreak() override;
    void MonsterComesOutOfJar(Vector2 force);
    void Explode(Vector2 force);
    // A blast tilts the jar; the tilt is the skew the next blow sees.
    float Spin() const override { return skew; }
    void SetSpin(float spin) override { skew = spin; }
    void UpdateSteamAction();
    void UpdateFlags();
    void InteractionBody_OnCollision(const Physics::BodyCollision& collision);

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    void _Hurtable_ForceVulnerability() override {}
    bool _Hurtable_AbsorbsDamage(Engine::HurtType type, Physics::Body* affectedBody) override;
    void _Hurtable_Hurt(Engine::HurtType type, Engine::GameObject* aggressor, float amount, Vector2 force,
                        Vector2 position, Physics::Body* affectedBody) override;
    bool get__Hurtable_IsStunned() override { return isBroken; }
    bool get__Hurtable_IsDead() override { return isBroken; }
    void _Interactive_OnStartInteraction(MonsterNode*, Physics::Body*) override {}
    Physics::Body* _Interactive_OnContinueInteraction(MonsterNode* node, Physics::Body* own, Vector2 force,
                                                       bool& forceRelease) override;
    void _Interactive_OnStopInteraction(MonsterNode*, Physics::Body*) override {}
    bool get__Interactive_DisablesCloak() override { return false; }
    bool get__Interactive_CanInteract() override { return true; }
    bool get__Interactive_CanInteractWithCobweb() override { return true; }

    bool IsOptional() const { return isOptional; }
    Physics::Bodies::SinglePointBody& Body() const { return *interactionBody; }
    Logic::Nodes::State* StateNode() const { return state; }
    const Engine::SweepFloat& HeartLife() const { return *heartLife; }
    const Engine::TimeTracker& AbsorbingTimer() const { return *absorbingTimer; }
    const Engine::TimeTracker& Explosion() const { return *explosion; }
    const Graphics::SpriteCollection& Cracks() const { return *cracks; }
    const Graphics::Sprite& Cover() const { return *biohazardCover; }
    const Graphics::Sprite& Container() const { return *container; }
    const Graphics::Sprite& ContainerBroken() const { return *containerBroken; }
    const Engine::AABB& Bounds() const { return aabb; }
    Sounds::SoundSource* SteamSource() const { return steamSource.get(); }
    Zividuz* AbsorbingCreature() const;
    // The tilt direction the jar is drawn along.
    Vector2 TiltDirection() const;
    Scene::Lighting::Light* HeartLight() { return light ? &*light : nullptr; }
    Scene::Lighting::Light* ExplosionLight() { return explosionLight ? &*explosionLight : nullptr; }

    Vector2 position, center, labelOffset;
    uint32_t id = 0;
    bool isBroken = false;
    SkillUpgradeType upgradeType = SkillUpgradeType::MORPHING_IN_WATER;
    bool isAbsorbing = false, isAbsorbed = false;
    std::string sequence;
    bool returnFromSequence = false;
    bool spawnRubble = false, startsBroken = false, saveAdhocCheckpoint = false;
    float previousGlassLife = 0.0f, skew = 0.0f;
    int32_t glassCrack = -1;
    // Set by the level's creator; tests pass their own world.
    std::unique_ptr<IUpgradeContainerWorld> ownedWorld;

private:
    void InitializeCore(IUpgradeContainerWorld& world);
    void ReleaseSteam();
    void StartSequenceCover();

    IUpgradeContainerWorld* world = nullptr;
    const Graphics::Sprite* biohazardCover = nullptr;
    const Graphics::Sprite* heart = nullptr;
    const Graphics::Sprite* container = nullptr;
    const Graphics::Sprite* containerBroken = nullptr;
    const Graphics::Sprite* explosionSplat = nullptr;
    Graphics::SpriteCollection* cracks = nullptr;
    std::unique_ptr<Sounds::SoundSource> steamSource;
    int32_t actionParameterIndex = -1;
    Sounds::SoundDescription* steamSound = nullptr;
    Sounds::SoundDescription* explosionSound = nullptr;
    Sounds::SoundDescription* comingOutSound = nullptr;
    Sounds::SoundDescription* upgradeSound = nullptr;
    Sounds::SoundDescription* crackSound = nullptr;
    Logic::Nodes::State* state = nullptr;
    std::unique_ptr<Physics::PhysicalPoint> point;
    std::unique_ptr<Physics::Bodies::SinglePointBody> interactionBody;
    uint64_t collisionToken = 0;
    std::optional<Engine::SweepFloat> heartLife;
    std::optional<Scene::Lighting::Light> light, explosionLight;
    std::optional<Engine::TimeTracker> absorbingTimer, explosion;
    Engine::AABB aabb;
    Engine::Handle<> monsterAbsorbingSkill; // a creature
    bool isOptional = false;
};

class UpgradeContainerSystem final : public Scene::ObjectSystemOf<UpgradeContainer> {
public:
    static constexpr int32_t passOrder = 39;

    struct Data : Saves::DataModel<UpgradeContainerSystem> {
        Saves::RefList entities;
        void OnSave(Saves::DataInstances& instances, UpgradeContainerSystem& system) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, UpgradeContainerSystem& system) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit UpgradeContainerSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<UpgradeContainerSystem>& type);

    std::vector<UpgradeContainer*> entities;

    using Scene::ObjectSystemOf<UpgradeContainer>::Add;
    void Add(UpgradeContainer& object) override { entities.push_back(&object); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void PostLevelLoad() override;
    void Update() override;
    void DrawBackground1(BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

void RegisterUpgradeContainerSavedTypes();

} // namespace Zividuz::Gameplay::Objects

/*
 * Declares the pane as a game object that can be hurt and reports a material, its saved record,
 * and the system that lists the panes. A pane has no world until Initialize, for a new one, or
 * InitializeForLoad, for a restored one, is given it. Damage and contacts come in through
 * _Hurtable_Hurt and Body_OnCollision, while isDestroyed is the state that others read back as
 * death. The record carries the corners, flags, health and cracks; the remaining members have to
 * be set up again after a restore.
 */
#pragma once
// A pane of glass stretched across a passage. It blocks bodies like a gate and hides what lies
// behind it from AI sight except while the creature presses against it; unless reinforced, it
// cracks under gunfire, blows, blasts and collisions until it shatters into shards and smoke.
#include "gameplay/objects/components/GateBodiesConfig.h"
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/objects/GameObject.h"
#include "engine/objects/Owned.h"
#include "engine/time/TimeTracker.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"
#include "vocabulary/MaterialType.h"

#include "Color.h"
#include "FrameworkTypes.h"
#include "Vector2.h"
#include "Vector4.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Physics {
class PhysicalPoint;
struct BodyCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class SoundDescription;
}
namespace Zividuz::Gameplay::Objects::Components {
class GateBodies;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;

class GlassWall : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    using Body = Physics::Body;
    static constexpr uint32_t capabilities = 0x1002; // HURTABLE, MATERIAL
    // A live pane starts from this value, whereas the record's health defaults to 0, so a record
    // that was never filled does not describe a fresh pane.
    static constexpr int32_t startHealth = 20;
    static const Components::GateBodiesConfig defaultGateBodiesConfig;

    // A crack is one Vector4 here but a pair of Vector2 in the live pane, so saving and loading
    // must convert the list instead of copying it. The crack types have the same form on both
    // sides.
    struct Data : Saves::DataModel<GlassWall> {
        Vector2 leftTop;
        Vector2 rightBottom;
        bool isReinforced = false;
        bool isDestroyed = false;
        int32_t health = 0;
        std::vector<Framework::Vector4> cracks;
        std::vector<uint8_t> crackTypes;
        void OnSave(Saves::DataInstances& instances, GlassWall& wall) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, GlassWall& wall) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    GlassWall();
    // Defined out of line because the unique_ptr members point to types that are merely forward
    // declared here, and deleting them needs the complete types.
    ~GlassWall() override;
    static void Describe(Reflection::TypeBuilder<GlassWall>& type);

    GlassWall& Initialize(IMechanismWorld& world, Vector2 leftTop, Vector2 rightBottom, bool isReinforced);
    void InitializeForLoad(IMechanismWorld& world);
    void Update();
    // The pane, its cracks and the reinforcement (intact), then the ends in white: FG1.
    void Draw();
    // The reinforced pane and the ends in black; nothing once shattered.
    void DrawTranslucent();
    void DrawEnds(Framework::Color color);
    void Body_OnCollision(const Physics::BodyCollision& collision);

    void DisposeManaged() override;
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    void _Hurtable_ForceVulnerability() override {}
    // Answers true for every hurt type and body, whether or not the pane is reinforced or already
    // shattered.
    bool _Hurtable_AbsorbsDamage(Engine::HurtType, Body*) override { return true; }
    void _Hurtable_Hurt(Engine::HurtType type, Engine::GameObject* aggressor, float amount, Vector2 force,
                        Vector2 position, Body* affectedBody) override;
    bool get__Hurtable_IsStunned() override { return false; }
    // Reads the flag and not the health: a pane whose health has dropped to 0 still counts as
    // alive until isDestroyed is set.
    bool get__Hurtable_IsDead() override { return isDestroyed; }
    Scene::MaterialType get__Material_GetMaterial() override { return Scene::MaterialType::GLASS; }

    // Dereferences the owner directly, so it may be called only once the bodies exist.
    Components::GateBodies& Bodies() const { return *bodies; }
    int32_t DetectorCount() const { return static_cast<int32_t>(monsterDetectorBodies.size()); }
    // The index must lie in 0 to DetectorCount() - 1. It is not checked, and a negative one turns
    // into a huge unsigned value.
    Physics::Bodies::SinglePointBody& Detector(int32_t i) const
    {
        return *monsterDetectorBodies[static_cast<std::size_t>(i)];
    }

    Vector2 leftTop, rightBottom;
    bool isReinforced = false;
    bool isObscured = true;
    bool isDestroyed = false;
    int32_t health = startHealth;
    std::vector<std::pair<Vector2, Vector2>> cracks;
    std::vector<uint8_t> crackTypes;
    // Neither these, longSideLength nor isObscured have a field in Data, so a restored pane must
    // be given them anew.
    Vector2 size, middle, direction, glassSize, reinforcementPosition;
    float longSideLength = 0.0f;
    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    // Shattered: the bodies leave the simulation; loud only when it happens in play.
    void SetDestroyed();
    void ReleaseDetectors();

    // Not an owner. Where it points to ownedWorld, the world outlives the bodies and detectors
    // below, since members are destroyed in reverse order of declaration.
    IMechanismWorld* world = nullptr;
    Engine::Owned<Components::GateBodies> bodies;
    // Declared before the detector bodies so that, on destruction, the bodies go first and the
    // points after them.
    std::vector<std::unique_ptr<Physics::PhysicalPoint>> detectorPoints;
    std::vector<std::unique_ptr<Physics::Bodies::SinglePointBody>> monsterDetectorBodies;
    std::optional<Engine::TimeTracker> monsterDetectionTimeout;
    Sounds::SoundDescription* breakingGlassSound = nullptr;
    const Graphics::SpriteCollection* crackSprite = nullptr;
    const Graphics::Sprite* glassWallSprite = nullptr;
    const Graphics::Sprite* glassWallOverlaySprite = nullptr;
    const Graphics::Sprite* glassWallSpriteAdditive = nullptr;
    const Graphics::Sprite* endSprite1 = nullptr;
    const Graphics::Sprite* endSprite2 = nullptr;
};

class GlassWallSystem final : public Scene::ObjectSystemOf<GlassWall> {
public:
    struct Data : ObjectSystemData<GlassWallSystem, GlassWall> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.GlassWallSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit GlassWallSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<GlassWallSystem>& type);

    // Plain pointers: clearing or destroying the list does not delete a pane.
    std::vector<GlassWall*> entities;

    using Scene::ObjectSystemOf<GlassWall>::Add;
    // Appends without looking for duplicates, so a pane added twice is also counted twice by
    // EntitiesCount. Declaring Add here would hide the base overloads by name, which is why they
    // are brought back by the using line.
    void Add(GlassWall& wall) override { entities.push_back(&wall); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void DisposeManaged() override;
    void Update() override;
    void DrawForeground1(Graphics::BatchManager& batches) override;
    void DrawTranslucent(Graphics::BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects

/*
 * Declares a breakable puzzle item made of two physics balls, and the system that lists such items
 * and passes on their updates and drawing. The item owns its points, bodies and joint, and through
 * ownedWorld it can own the world it works in; receivers, sprites and its system are plain
 * pointers it does not free. Initialize serves a new item and InitializeForLoad a restored one,
 * and one of them has to run before any method that touches the balls. Update and Draw share the
 * box and the beam targets, while the smash sweep keeps its own list and progress count.
 */
#pragma once
// A small portable jammer of one of four channels: two balls on a springy joint that tumble,
// are held, thrown and carried. Intact and in view it beams at the active receivers of its
// channel; smashed, it bursts and sweeps the camera over each of them in turn, bypassing them.
#include "gameplay/objects/baseobjects/PuzzleItem.h"
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/camera/CameraSweep.h"
#include "engine/math/AABB.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/LevelObjectSeams.h"
#include "scene/objects/ObjectSystem.h"

#include "Color.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
}
namespace Zividuz::Physics {
class Body;
class DistanceJoint;
class PhysicalPoint;
struct BodyCollision;
struct WallCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class SoundDescription;
}
namespace Zividuz::Gameplay::Objects::Components {
class ImpactSound;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;
class JammerReceiver;
class JammerSystem;

class Jammer : public BaseObjects::PuzzleItem {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    static constexpr uint32_t capabilities = 0x1 | 0x2 | 0x800; // HOLDABLE, HURTABLE, DROPPABLE
    static constexpr int32_t totalModes = 4;
    // Indexed by mode: 0 green, 1 orange, 2 blue, 3 red. The length is tied to totalModes, which
    // IsMode also checks against.
    static constexpr std::array<Color, totalModes> modeColors{Color(0, 255, 0, 255), Color(255, 165, 0, 255),
                                                              Color(51, 127, 255, 255), Color(255, 0, 0, 255)};
    static constexpr float ballRadius = 8.0f;
    // Equal to the radius, so the balls start just touching: 16 between the centres and 32 from
    // end to end.
    static constexpr float halfSpan = 8.0f;
    static constexpr float jointHardness = 0.7f;
    static constexpr float activeInput = 0.02f;
    static constexpr std::size_t listRoom = 32;

    // True for a channel the colour table and the level's lists know.
    static bool IsMode(int32_t mode) { return mode >= 0 && mode < totalModes; }
    // The channel's colour; a mode outside the table (a script's) is white, not a read past it.
    static Color ModeColor(int32_t mode);
    // "<where>: \"Mode\" <mode> is no jammer channel (0 to 3)." for a mode outside them.
    static void ValidateMode(int32_t mode, const std::string& where);

    struct Data : Saves::DataModel<Jammer> {
        Saves::Ref sweepEvent;
        int32_t mode = 0;
        // The saved sweepProgress, an index into sR; a negative value is reported as corrupt on
        // load.
        int32_t sP = 0;
        bool isDestroyed = false;
        Vector2 initPosition;
        // The saved sweepReceivers. Their order matters, because sP counts along it.
        Saves::RefList sR;
        Saves::Ref system;
        // Copied over the newly built points and joint late in OnLoad, so the balls resume from
        // their saved state and not from initPosition.
        Saves::CopiedData::PhysicalPointSmall centerA, centerB;
        Saves::CopiedData::DistanceJointSmall joint;
        void OnSave(Saves::DataInstances& instances, Jammer& jammer) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, Jammer& jammer) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    Jammer();
    // Defined in the source file, where the forward-declared body, joint and sound types are
    // complete; the unique_ptr members need that to delete them.
    ~Jammer() override;
    static void Describe(Reflection::TypeBuilder<Jammer>& type);

    Jammer& Initialize(IMechanismWorld& world, Vector2 initPosition, int32_t mode);
    // Uses the current initPosition and mode, so a restore sets those first. Only the address of
    // the world is kept, so it has to live as long as the jammer uses it.
    void InitializeForLoad(IMechanismWorld& world);
    void Activate();
    // Takes the balls and joint out of the simulation but keeps the objects, so Activate can bring
    // them back.
    void Deactivate();
    void Update();
    // The drawn frame at the batches' interpolation factor; lights into the light map.
    void Draw(float lerp);
    void OnCollision(const Physics::BodyCollision& collision);
    void OnWallCollision(Physics::Body& body, const Physics::WallCollision& wallCollision);
    void OnSweepNotify();

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    void _Droppable_BeforeStore() override;
    void _Droppable_BeforeDrop(Vector2 dropPosition) override;
    Physics::Body* _Holdable_Hold(Physics::Body* body, GameObject* holder, Vector2 position, Vector2 angle,
                                  Engine::HoldType holdType, float smoothness) override;
    bool get__Holdable_DisablesCloak() override { return false; }
    void _Hurtable_ForceVulnerability() override {}
    // True for hits of every type, including those that do not break the jammer.
    bool _Hurtable_AbsorbsDamage(Engine::HurtType, Physics::Body*) override { return true; }
    void _Hurtable_Hurt(Engine::HurtType type, GameObject* aggressor, float amount, Vector2 force, Vector2 position,
                        Physics::Body* affectedBody) override;
    // Stunned and dead both simply mean smashed; there is no state in between.
    bool get__Hurtable_IsStunned() override { return isDestroyed; }
    bool get__Hurtable_IsDead() override { return isDestroyed; }
    // As it cannot be devoured, the four hooks for being eaten and carried in a monster are empty.
    bool IsDevourable() const override { return false; }
    void BeEaten(Objects::Zividuz&) override {}
    void BeThrownUp(Objects::Zividuz&, Vector2, Vector2) override {}
    void UpdateInMonster(Objects::Zividuz&) override {}
    void DrawInMonster(Graphics::BatchManager&, Objects::Zividuz&) override {}

    // The midpoint of the two balls; fails while the physics thread owns them.
    Vector2 get_Position() const;
    int32_t Mode() const { return mode; }
    // Scripts may change the channel later; colours are looked up checked.
    void SetMode(int32_t value) { mode = value; }
    bool IsDestroyed() const { return isDestroyed; }
    int32_t SweepProgress() const { return sweepProgress; }
    Vector2 InitPosition() const { return initPosition; }
    const std::vector<JammerReceiver*>& BeamTargets() const { return jammerReceivers; }
    const std::vector<JammerReceiver*>& SweepReceivers() const { return sweepReceivers; }
    const Engine::CameraSweep& Sweep() const { return sweep; }
    Engine::CameraSweepEvent* SweepEvent() const { return sweepEvent.get(); }
    JammerSystem* System() const { return system; }
    Physics::Bodies::SinglePointBody* BodyA() const { return bodyA.get(); }
    Physics::Bodies::SinglePointBody* BodyB() const { return bodyB.get(); }
    Physics::PhysicalPoint* CenterA() const { return centerA.get(); }
    Physics::PhysicalPoint* CenterB() const { return centerB.get(); }
    Physics::DistanceJoint* Joint() const { return joint.get(); }
    const Engine::AABB& Box() const { return aabb; }
    const std::optional<Scene::Lighting::Light>& Light() const { return light; }
    Vector2 MidPosition() const { return midPosition; }

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

protected:
    void DisposeManaged() override;

private:
    friend class JammerSystem;
    friend struct Data;
    void Release();
    void FindActiveReceivers(std::vector<JammerReceiver*>& into);
    void MakeBodies();

    IMechanismWorld* world = nullptr;
    int32_t mode = 0;
    // How many sweep receivers have been bypassed, and so the index of the next one.
    int32_t sweepProgress = 0;
    // Set by the first breaking hit and not cleared by later play; apart from that only a restore
    // writes it.
    bool isDestroyed = false;
    Vector2 initPosition;
    // The interpolated midpoint of the last drawn frame, which goes stale out of view.
    // get_Position works from the physics points instead.
    Vector2 midPosition;
    // Written by Update alone, so before the first Update it does not yet surround the balls.
    Engine::AABB aabb{};
    // Declared before the bodies and the joint that point at them: members are destroyed in
    // reverse order, so the points go last here too.
    std::unique_ptr<Physics::PhysicalPoint> centerA, centerB;
    std::unique_ptr<Physics::Bodies::SinglePointBody> bodyA, bodyB;
    std::unique_ptr<Physics::DistanceJoint> joint;
    std::unique_ptr<Components::ImpactSound> impact;
    const Graphics::Sprite* jammer = nullptr;
    const Graphics::Sprite* antenna = nullptr;
    const Graphics::Sprite* antennaGlow = nullptr;
    const Graphics::Sprite* lightSprite = nullptr;
    const Graphics::Sprite* lightGlow = nullptr;
    std::optional<Scene::Lighting::Light> light;
    Engine::CameraSweep sweep;
    std::shared_ptr<Engine::CameraSweepEvent> sweepEvent;
    JammerSystem* system = nullptr;
    Sounds::SoundDescription* destructionSound = nullptr;
    // Scratch for FindActiveReceivers, empty between calls.
    std::vector<Scene::LevelJammerReceiver*> found;
    // Refilled by each Update in view and emptied by each one out of view, so the pointers are at
    // most one step old when drawn.
    std::vector<JammerReceiver*> jammerReceivers;
    // Filled when the jammer is smashed and emptied after the last bypass. Its order must not
    // change in between, since sweepProgress indexes it.
    std::vector<JammerReceiver*> sweepReceivers;
};

class JammerSystem final : public Scene::ObjectSystemOf<Jammer> {
public:
    struct Data : ObjectSystemData<JammerSystem, Jammer> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.JammerSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit JammerSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<JammerSystem>& type);

    // Not owned. The loops follow each pointer unchecked, so no entry may outlast its jammer.
    std::vector<Jammer*> entities;

    using Scene::ObjectSystemOf<Jammer>::Add;
    void Add(Jammer& jammer) override;
    void Remove(Jammer& jammer);
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawBackground1(Graphics::BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
    // Activates the listed jammers, which Add alone does not do.
    void PostLevelLoad() override;
};

} // namespace Zividuz::Gameplay::Objects

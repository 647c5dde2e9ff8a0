#pragma once
// A security tripwire: an emitter on a wall shoots a beam in one of four directions to the
// first wall, where a receiver catches it. Powered, its node reports 1 while the beam is intact
// and 0 while a visible part of the creature is in it; there the beam stops and throws sparks.
// Losing power fades the beam out in 0.25 s.
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/math/AABB.h"
#include "engine/objects/GameObject.h"
#include "engine/time/TimeTracker.h"
#include "physics/CollisionMask.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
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
struct RaycastResult;
}
namespace Zividuz::Gameplay::Logic::Nodes {
class Filter;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;

class LaserBeam : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    static constexpr uint32_t capabilities = 0x400; // CIRCUIT_OBJECT
    static constexpr Color idleColor{120, 200, 20, 255};
    static constexpr Color detectedColor{255, 0, 0, 255};
    static constexpr Color sparkColor{255, 220, 100, 255};
    static constexpr float range = 1000.0f;
    static constexpr float fadeSeconds = 0.25f;
    static constexpr int32_t settlingSteps = 6;
    static constexpr std::array<Vector2, 4> directions{Vector2(-1, 0), Vector2(0, -1), Vector2(1, 0), Vector2(0, 1)};
    static constexpr std::array<const char*, 4> emitterSprites{"Objects/laser_left", "Objects/laser_up",
                                                               "Objects/laser_right", "Objects/laser_down"};
    static constexpr std::array<const char*, 4> receiverSprites{
        "Objects/laser_receiver_left", "Objects/laser_receiver_up", "Objects/laser_receiver_right",
        "Objects/laser_receiver_down"};
    static constexpr std::array<const char*, 4> progressSprites{
        "Objects/laser_beam_progress_left", "Objects/laser_beam_progress_up", "Objects/laser_beam_progress_right",
        "Objects/laser_beam_progress_down"};
    // What crosses the beam's path; only the creature's visible parts break it.
    static constexpr Physics::CollisionMask beamMask =
        Physics::CollisionMask::LEVEL_BLOCK | Physics::CollisionMask::LIGHT_BIOMASS | Physics::CollisionMask::CHARACTER |
        Physics::CollisionMask::STATIC_OBSTACLE | Physics::CollisionMask::WATER_BLOCK |
        Physics::CollisionMask::DARK_BIOMASS | Physics::CollisionMask::VEHICLE | Physics::CollisionMask::PIPE_BLOCK |
        Physics::CollisionMask::COCOON;

    struct Data : Saves::DataModel<LaserBeam> {
        int32_t direction = 0;
        Vector2 emitterPosition;
        Vector2 receiverPosition;
        Vector2 normal;
        bool wasCrossed = false;
        Saves::Ref deviceNode;
        Saves::CopiedData::TimeTracker stateSwitchCooldown;
        void OnSave(Saves::DataInstances& instances, LaserBeam& laser) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, LaserBeam& laser) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    LaserBeam();
    ~LaserBeam() override;
    static void Describe(Reflection::TypeBuilder<LaserBeam>& type);

    // A direction outside 0 to 3 fails, naming where it came from and "Direction".
    static void Validate(int32_t direction, const std::string& where);

    LaserBeam& Initialize(IMechanismWorld& world, Scene::Chamber* chamber, Vector2 emitterPosition, int32_t direction,
                          bool initOn);
    void InitializeForLoad(IMechanismWorld& world);
    void Update();
    // The housings in the first foreground layer, with this frame's lights.
    void Draw();
    // The beam and the fade mark.
    void DrawAdditive();
    void OnChamberDeactivate();
    // The beam test along one side of the beam: true when the ray met anything.
    bool Raycast(Vector2 offset, Physics::CollisionMask mask, Vector2 start, Vector2 finish);

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    Logic::Nodes::Filter* get_BeamCrossed() const { return deviceNode; }
    bool get_IsVisible() const;

    int32_t Direction() const { return direction; }
    Vector2 EmitterPosition() const { return emitterPosition; }
    Vector2 ReceiverPosition() const { return receiverPosition; }
    Vector2 BeamStopPosition() const { return beamStopPosition; }
    bool WasCrossed() const { return wasCrossed; }
    int32_t CollisionCounter() const { return collisionCounter; }
    const Engine::TimeTracker& StateSwitchCooldown() const { return *stateSwitchCooldown; }
    const Engine::AABB& Box() const { return aabb; }
    const Scene::Lighting::Light* EmitterLight() const { return emitterLight ? &*emitterLight : nullptr; }
    const Scene::Lighting::Light* ReceiverLight() const { return receiverLight ? &*receiverLight : nullptr; }
    IMechanismWorld* World() const { return world; }
    // The light's intensity and the beam's brightness at a time in seconds: saw-teeth falling
    // from their top every 0.1 s.
    static float LightIntensity(double t);
    static float BeamBrightness(double t);

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    friend struct Data;
    void SetOutput(float value);

    IMechanismWorld* world = nullptr;
    Vector2 emitterPosition;
    Vector2 receiverPosition;
    Vector2 normal;
    Vector2 beamStopPosition;
    const Graphics::Sprite* emitterSprite = nullptr;
    const Graphics::Sprite* receiverSprite = nullptr;
    const Graphics::Sprite* laserBeamProgress = nullptr;
    const Graphics::Sprite* laserBeam = nullptr;
    std::optional<Scene::Lighting::Light> emitterLight, receiverLight;
    Engine::AABB aabb{};
    std::optional<Engine::TimeTracker> stateSwitchCooldown;
    int32_t direction = 0;
    int32_t collisionCounter = 0;
    bool wasCrossed = false;
    Logic::Nodes::Filter* deviceNode = nullptr;
    std::vector<Physics::RaycastResult>* tmpRaycast = nullptr;
};

class LaserBeamSystem final : public Scene::ObjectSystemOf<LaserBeam> {
public:
    struct Data : ObjectSystemData<LaserBeamSystem, LaserBeam> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.LaserBeamSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit LaserBeamSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<LaserBeamSystem>& type);

    std::vector<LaserBeam*> entities;

    using Scene::ObjectSystemOf<LaserBeam>::Add;
    void Add(LaserBeam& laser) override { entities.push_back(&laser); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawForeground1(Graphics::BatchManager& batches) override;
    void DrawAdditive(Graphics::BatchManager& batches) override;
    void OnChamberDeactivate() override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects

#pragma once
// A large rotor seen from the side: a hub and a ring of blades turning about an axis that lies
// in the picture along the turbine's height. A circuit state runs it: running, it spins up and
// two killing segments across its faces hurt and cut what touches them; stopped, it spins down
// and short blade segments block the way where the blades came to rest. Its looping sound
// follows the rotor's speed while its chamber is active.
#include "engine/objects/GameObject.h"
#include "engine/time/SweepFloat.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"
#include "sound/SoundPath.h"

#include "Color.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
}
namespace Zividuz::Physics {
class PhysicalPoint;
struct BodyCollision;
namespace Bodies {
class SegmentBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
} // namespace Zividuz::Sounds
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;

class Turbine : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    static constexpr uint32_t capabilities = 0x400; // CIRCUIT_OBJECT
    static constexpr int32_t minBladeCount = 6;
    static constexpr int32_t maxBladeCount = 8;
    static constexpr float hubSizeRatio = 0.25f;
    static constexpr float maxSpeed = 12.0f;
    static constexpr float killerForce = 12.0f;
    static constexpr float killerDamage = 100.0f;
    static constexpr float blockingExtent = 16.0f;
    static constexpr Color edgeOnTint{51, 51, 51, 255};
    static const Sounds::SoundPath speedParam;

    // The geometry and the state go in before the rebuild, which sizes the rotor and makes its
    // bodies; the phase and the speed after it.
    struct Data : Saves::DataModel<Turbine> {
        Vector2 position;
        Vector2 size;
        Vector2 orientation;
        double progress = 0.0;
        Saves::Ref state;
        Saves::CopiedData::SweepFloat speed;
        void OnSave(Saves::DataInstances& instances, Turbine& turbine) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, Turbine& turbine) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    // One quad of a blade's drawing: corners from the sprite's top-left clockwise.
    struct Quad {
        std::array<Vector2, 4> corners;
        Color color;
    };

    Turbine();
    ~Turbine() override;
    static void Describe(Reflection::TypeBuilder<Turbine>& type);

    // A size without area or an orientation that is no direction fails naming them.
    static void Validate(Vector2 size, Vector2 orientation, const std::string& where);

    Turbine& Initialize(IMechanismWorld& world, Vector2 position, Vector2 size, Vector2 orientation, bool isOn);
    void InitializeForLoad(IMechanismWorld& world);
    void Update();
    void Draw();
    void OnChamberActivate() { isChamberActivated = true; }
    void OnChamberDeactivate();
    void OnKillerBladeCollision(const Physics::BodyCollision& collision);

    // The blade, tip and (while turning) blur quads of the blade at (cos, sin); returns the
    // next blade's angle, (cos, sin) turned by step.
    Vector2 DrawBlade(Vector2 base, Vector2 angle, Vector2 step, std::vector<Quad>* out = nullptr);

    void DisposeManaged() override;
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;

    Logic::Nodes::State* StateNode() const { return state; }
    const Engine::SweepFloat& Speed() const { return *speed; }
    int32_t BladeCount() const { return bladeCount; }
    float BladeSize() const { return bladeSize; }
    Vector2 RotorHubSize() const { return rotorHubSize; }
    Physics::Bodies::SegmentBody& KillerBladeA() const { return *killerBladeA; }
    Physics::Bodies::SegmentBody& KillerBladeB() const { return *killerBladeB; }
    const std::vector<std::unique_ptr<Physics::Bodies::SegmentBody>>& ActiveBlades() const { return activeBlades; }
    Sounds::SoundSource* Sound() const { return sound.get(); }
    bool IsChamberActivated() const { return isChamberActivated; }

    Vector2 position;
    Vector2 size;
    Vector2 orientation{1.0f, 0.0f};
    double progress = 0.0;
    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    friend struct Data;
    std::unique_ptr<Physics::Bodies::SegmentBody> MakeSegment(float extent, std::unique_ptr<Physics::PhysicalPoint>& point);
    void ReleaseBodies();
    void StopSound();

    IMechanismWorld* world = nullptr;
    bool isChamberActivated = false;
    const Graphics::Sprite* rotorHub = nullptr;
    const Graphics::Sprite* rotorBlade = nullptr;
    const Graphics::Sprite* rotorBladeTip = nullptr;
    const Graphics::Sprite* rotorBladeTipBlur = nullptr;
    Logic::Nodes::State* state = nullptr;
    std::optional<Engine::SweepFloat> speed;
    Sounds::SoundDescription* turbineSound = nullptr;
    std::unique_ptr<Sounds::SoundSource> sound;
    int32_t speedParamIndex = -1;
    int32_t bladeCount = minBladeCount;
    float bladeSize = 0.0f;
    Vector2 rotorHubSize;
    Vector2 bladeSeparationAngle{1.0f, 0.0f};
    Vector2 physicalAngleOfAttack;
    std::vector<std::unique_ptr<Physics::PhysicalPoint>> bladePoints;
    std::vector<std::unique_ptr<Physics::Bodies::SegmentBody>> activeBlades;
    std::unique_ptr<Physics::PhysicalPoint> killerPointA, killerPointB;
    std::unique_ptr<Physics::Bodies::SegmentBody> killerBladeA, killerBladeB;
    uint32_t tokenA = 0, tokenB = 0;
};

class TurbineSystem final : public Scene::ObjectSystemOf<Turbine> {
public:
    struct Data : Saves::DataModel<TurbineSystem> {
        Saves::RefList entities;
        void OnSave(Saves::DataInstances& instances, TurbineSystem& system) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, TurbineSystem& system) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit TurbineSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<TurbineSystem>& type);

    std::vector<Turbine*> entities;

    using Scene::ObjectSystemOf<Turbine>::Add;
    void Add(Turbine& turbine) override { entities.push_back(&turbine); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void OnChamberActivate() override;
    void OnChamberDeactivate() override;
    void Update() override;
    void DrawLevelBackground(Graphics::BatchManager& batches) override;
    void DrawForeground1(Graphics::BatchManager&) override {}
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects

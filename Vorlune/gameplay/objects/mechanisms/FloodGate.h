#pragma once
// The heavy two-leaf gate set in a floor or ceiling (the leaves slide apart sideways) or in a
// wall (up and down), opened and closed by a circuit. It vents steam as it opens and thuds with
// smoke, sparks and a shake as it closes; the creature can hammer on it. Ladders of the level
// that cross a floor gate are drawn over its background.
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/math/AABB.h"
#include "engine/math/FloatRect.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Owned.h"
#include "engine/time/TimeTracker.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"
#include "vocabulary/FloodGateMode.h"
#include "vocabulary/MaterialType.h"

#include "FrameworkTypes.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
}
namespace Zividuz::Physics {
struct BodyCollision;
}
namespace Zividuz::Scene {
class Chamber;
}
namespace Zividuz::Sounds {
class SoundDescription;
}
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}
namespace Zividuz::Gameplay::Objects::Components {
class GateBodies;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;

class FloodGate : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    static constexpr uint32_t capabilities = 0x1400; // CIRCUIT_OBJECT, MATERIAL
    static constexpr int32_t gateWidth = 128;
    static constexpr int32_t halfGateWidth = 64;
    static constexpr int32_t gateHeight = 32;
    static constexpr int32_t coverExcess = 36;
    static constexpr float halfSize = 64.0f;
    static constexpr float openingSeconds = 6.0f;
    static constexpr float closingSeconds = 4.0f;
    static constexpr float ramPuffProgress = 0.23f;
    static constexpr float knockSpeed = 3.0f;

    // The still states and the two motions.
    enum class Phase : int32_t { CLOSED, OPENING, OPENED, CLOSING };

    struct Data : Saves::DataModel<FloodGate> {
        Saves::Ref chamber;
        Saves::Ref state;
        Saves::Ref operating;
        Vector2 gatePosition;
        FloodGateMode mode = FloodGateMode::HORIZONTAL;
        void OnSave(Saves::DataInstances& instances, FloodGate& gate) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, FloodGate& gate) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    FloodGate();
    ~FloodGate() override;
    static void Describe(Reflection::TypeBuilder<FloodGate>& type);

    // A mode other than the two fails naming where.
    static void Validate(FloodGateMode mode, const std::string& where);
    // The covers' displacement at t of a motion: they slide between 20 % and 80 % of it and lift
    // bump pixels off the joint, across the opening direction n.
    static Vector2 ComputeSwing(Vector2 from, Vector2 to, float bump, float t, Vector2 n);
    // Moves the two ram positions apart along the axis (0 x, 1 y) so that they meet without
    // overlapping, a and b being the rams' reach past their pivots.
    static void SeparateRams(Vector2& pa, Vector2& pb, float a, float b, int32_t axis);

    FloodGate& Initialize(IMechanismWorld& world, Scene::Chamber* chamber, Vector2 gatePosition, FloodGateMode mode,
                          bool opened);
    void InitializeForLoad(IMechanismWorld& world);
    void Update();
    void OnChamberActivate();
    void OnChamberDeactivate();
    void DrawLevelBackground();
    void Draw();
    void SetOpened();
    void SetClosed();
    void Body_OnCollision(const Physics::BodyCollision& collision);

    // Skin 0 (leaf A) or 1 (leaf B) of the current phase at progress p.
    Vector2 LeafOffset(int32_t skin, Phase phase, float p) const;
    Vector2 GetCenter(float k) const;
    Vector2 CoverSwing() const;

    void DisposeManaged() override;
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    Scene::MaterialType get__Material_GetMaterial() override { return Scene::MaterialType::METAL; }
    Logic::Nodes::State* get_OperatingState() const { return operating; }
    Logic::Nodes::State* StateNode() const { return state; }
    Components::GateBodies& BodiesA() const { return *bodiesA; }
    Components::GateBodies& BodiesB() const { return *bodiesB; }
    Phase CurrentPhase() const { return phase; }
    float Progress() const;
    bool IsAnimating() const { return isAnimating; }
    const std::vector<Vector2>& Ladders() const { return ladders; }
    const Engine::AABB& Box() const { return aabb; }

    FloodGateMode mode = FloodGateMode::HORIZONTAL;
    Vector2 gatePosition;
    Vector2 rotation, scale;
    Vector2 doorOpenedOffsetA, doorOpenedOffsetB;
    Vector2 gateAOffset, gateBOffset;
    Vector2 coverAOffset, coverBOffset;
    Vector2 swingClosed, swingOpened;
    Engine::FloatRect coverClip;
    bool ramSmokePuff = true;
    bool coverSmokePuff = true;
    Scene::Chamber* chamber = nullptr;
    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    void StartMotion(Phase motion);
    void EndMotion();
    void SnapTo(bool opened);
    void TrySpawningSmokePuff(bool& flag, bool sparks, float amplitude, float spread);
    void DetectLadders();
    void Publish(float value);

    IMechanismWorld* world = nullptr;
    Logic::Nodes::State* state = nullptr;
    Logic::Nodes::State* operating = nullptr;
    Engine::Owned<Components::GateBodies> bodiesA, bodiesB;
    uint32_t collisionTokenA = 0, collisionTokenB = 0;
    Phase phase = Phase::CLOSED;
    int32_t motionSteps = 0;
    bool isAnimating = false;
    std::optional<Engine::TimeTracker> knockTime;
    Sounds::SoundDescription* knockSound = nullptr;
    Sounds::SoundDescription* openSound = nullptr;
    Sounds::SoundDescription* closeSound = nullptr;
    const Graphics::Sprite* gateA = nullptr;
    const Graphics::Sprite* gateB = nullptr;
    const Graphics::Sprite* ramA = nullptr;
    const Graphics::Sprite* ramB = nullptr;
    const Graphics::Sprite* coverA = nullptr;
    const Graphics::Sprite* coverB = nullptr;
    const Graphics::Sprite* teethA = nullptr;
    const Graphics::Sprite* teethB = nullptr;
    const Graphics::Sprite* coverShadowA = nullptr;
    const Graphics::Sprite* coverShadowB = nullptr;
    const Graphics::Sprite* background = nullptr;
    const Graphics::Sprite* ladder = nullptr;
    std::vector<Vector2> ladders;
    Engine::AABB aabb;
};

class FloodGateSystem final : public Scene::ObjectSystemOf<FloodGate> {
public:
    struct Data : ObjectSystemData<FloodGateSystem, FloodGate> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.FloodGateSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit FloodGateSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<FloodGateSystem>& type);

    std::vector<FloodGate*> entities;

    using Scene::ObjectSystemOf<FloodGate>::Add;
    void Add(FloodGate& gate) override { entities.push_back(&gate); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void DisposeManaged() override;
    void OnChamberActivate() override;
    void OnChamberDeactivate() override;
    void Update() override;
    void DrawLevelBackground(Graphics::BatchManager& batches) override;
    void DrawBackground1(Graphics::BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects

#pragma once
// An electrified floor or wall panel of 32 px cells. Its `state` arms it; its detection state is
// the trigger a level's script wires to a detector. Armed and triggered, and for 0.1 s after the
// trigger drops, it deals 1000 INSTAKILL_GRID to every hurtable body over its cells every 11
// steps, with shocks on up to four random victims. The grids of a level share one "active" loop.
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/math/AABB.h"
#include "engine/objects/GameObject.h"
#include "engine/time/TimeTracker.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"

#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
}
namespace Zividuz::Physics {
class Body;
}
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
} // namespace Zividuz::Sounds
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;

class InstakillGrid : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    static constexpr uint32_t capabilities = 0x400; // CIRCUIT_OBJECT
    static constexpr int32_t cellSize = 32;
    static constexpr float damage = 1000.0f;
    static constexpr int32_t hurtPeriodSteps = 11;
    static constexpr float actionSeconds = 0.1f;
    static constexpr int32_t maxShockedVictims = 4;
    static constexpr Color firingColor{0, 255, 255, 255};

    struct Data : Saves::DataModel<InstakillGrid> {
        int32_t aX = 0, aY = 0, bX = 0, bY = 0;
        Saves::Ref state;
        Saves::Ref detectionState;
        void OnSave(Saves::DataInstances& instances, InstakillGrid& grid) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, InstakillGrid& grid) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    InstakillGrid();
    ~InstakillGrid() override;
    static void Describe(Reflection::TypeBuilder<InstakillGrid>& type);

    InstakillGrid& Initialize(IMechanismWorld& world, Vector2 topLeft, Vector2 size, bool isOn);
    void InitializeForLoad(IMechanismWorld& world);
    // Whether the grid fires this step.
    bool Update();
    // Into the sprites' sheet batches at the frame's time, with this frame's lights.
    void Draw();

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    Logic::Nodes::State* get_DetectionState() const { return detectionState; }
    Logic::Nodes::State* State() const { return state; }
    IMechanismWorld* World() const { return world; }

    int32_t AX() const { return aX; }
    int32_t AY() const { return aY; }
    int32_t BX() const { return bX; }
    int32_t BY() const { return bY; }
    int32_t Columns() const { return w; }
    int32_t HurtAccumulator() const { return hurtAccumulator; }
    const Engine::AABB& Box() const { return aabb; }
    const std::vector<Scene::Lighting::Light>& Lights() const { return lights; }
    bool IsFiring() const { return actionTime && !actionTime->IsFinished(); }

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    friend struct Data;
    bool IsArmed() const;
    void HurtVictims();

    IMechanismWorld* world = nullptr;
    const Graphics::Sprite* spriteOff = nullptr;
    const Graphics::Sprite* spriteArmed = nullptr;
    const Graphics::Sprite* spriteAction = nullptr;
    Sounds::SoundDescription* electricDischarge = nullptr;
    Logic::Nodes::State* state = nullptr;
    Logic::Nodes::State* detectionState = nullptr;
    std::optional<Engine::TimeTracker> actionTime;
    std::vector<Scene::Lighting::Light> lights;
    std::vector<Physics::Body*> selectedBodies;
    int32_t aX = 0, aY = 0, bX = 0, bY = 0, w = 0;
    int32_t hurtAccumulator = 0;
    Engine::AABB aabb{};
};

class InstakillGridSystem final : public Scene::ObjectSystemOf<InstakillGrid> {
public:
    struct Data : ObjectSystemData<InstakillGridSystem, InstakillGrid> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.InstakillGridSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit InstakillGridSystem(uint32_t subtype = 0);
    ~InstakillGridSystem() override;
    static void Describe(Reflection::TypeBuilder<InstakillGridSystem>& type);

    std::vector<InstakillGrid*> entities;

    using Scene::ObjectSystemOf<InstakillGrid>::Add;
    void Add(InstakillGrid& grid) override;
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawLevelBackground(Graphics::BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
    // The level drops its systems before its sound system goes.
    void ReleaseSound();

    // The shared loop; null without a sound system.
    Sounds::SoundSource* ActionSource() const { return actionSource.get(); }

private:
    // Made on the first grid's world: the loop plays through its sound system.
    void Hook(IMechanismWorld& world);
    IMechanismWorld* world = nullptr;
    std::unique_ptr<Sounds::SoundSource> actionSource;
    Sounds::SoundDescription* actionSound = nullptr;
};

} // namespace Zividuz::Gameplay::Objects

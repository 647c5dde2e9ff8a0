#pragma once
// A barrier of tile-sized blocks that a circuit switches away and back: while its state is off
// the blocks stand and their gate bodies close the passage; when it turns on the blocks dissolve
// (the sprite's frames run along the door) and the bodies go.
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/objects/GameObject.h"
#include "engine/objects/Owned.h"
#include "engine/time/SweepFloat.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"
#include "vocabulary/MaterialType.h"

#include "FrameworkTypes.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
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

class BlockDoor : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    static constexpr uint32_t capabilities = 0x1400; // CIRCUIT_OBJECT, MATERIAL

    struct Data : Saves::DataModel<BlockDoor> {
        Vector2 position;
        int32_t width = 0;
        int32_t height = 0;
        Saves::Ref state;
        void OnSave(Saves::DataInstances& instances, BlockDoor& door) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, BlockDoor& door) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    BlockDoor();
    ~BlockDoor() override;
    static void Describe(Reflection::TypeBuilder<BlockDoor>& type);

    BlockDoor& Initialize(IMechanismWorld& world, Vector2 position, int32_t width, int32_t height, bool initialState);
    void InitializeForLoad(IMechanismWorld& world);
    void Update();
    // Advances the transition by the frame's time, then draws the chain (level background).
    void DrawLevelBackground();
    void DrawBlocks(const Graphics::Sprite& sprite) const;
    // clamp(trunc(n × current), 0, n − 1) of the n frames.
    int32_t FrameIndex() const;

    void DisposeManaged() override;
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    Scene::MaterialType get__Material_GetMaterial() override { return Scene::MaterialType::METAL; }

    Logic::Nodes::State* StateNode() const { return state; }
    Components::GateBodies& Gate() const { return *gate; }
    bool IsGateActive() const;
    Engine::SweepFloat& Animation() { return *animation; }

    Vector2 position;
    int32_t width = 0, height = 0;
    float tile = 0.0f;
    Vector2 tilePosition;
    Vector2 direction;
    bool oldState = false;
    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    IMechanismWorld* world = nullptr;
    Logic::Nodes::State* state = nullptr;
    std::optional<Engine::SweepFloat> animation;
    const Graphics::SpriteCollection* sprites = nullptr;
    Sounds::SoundDescription* activateSound = nullptr;
    Sounds::SoundDescription* deactivateSound = nullptr;
    Engine::Owned<Components::GateBodies> gate;
    bool gateActive = false;
};

class BlockDoorSystem final : public Scene::ObjectSystemOf<BlockDoor> {
public:
    struct Data : Saves::DataModel<BlockDoorSystem> {
        Saves::RefList entities;
        void OnSave(Saves::DataInstances& instances, BlockDoorSystem& system) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, BlockDoorSystem& system) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit BlockDoorSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<BlockDoorSystem>& type);

    std::vector<BlockDoor*> entities;

    using Scene::ObjectSystemOf<BlockDoor>::Add;
    void Add(BlockDoor& door) override { entities.push_back(&door); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void DisposeManaged() override;
    void Update() override;
    void DrawLevelBackground(Graphics::BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects

#pragma once
// A small arrow sign on a wall pointing toward one of the level's goals: dark while the goal is
// closed, lit green with a glow and a halo once it is open.
#include "engine/math/AABB.h"
#include "engine/objects/GameObject.h"
#include "gameplay/objects/scenery/LightHalo.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"
#include "vocabulary/ExitSignType.h"

#include "Reflection.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Graphics {
class SpriteCollection;
}

namespace Zividuz::Gameplay::Objects {

// What the signs reach of the running level: its goals, sprites, lighting, camera and halos.
class IExitSignWorld {
public:
    virtual ~IExitSignWorld() = default;
    virtual uint32_t GoalsOpened() = 0;
    // False when the level has no such goal.
    virtual bool GoalState(uint32_t goalId) = 0;
    // A missing name fails with the catalogue's KeyNotFoundException.
    virtual Graphics::SpriteCollection& Sprites(const std::string& name) = 0;
    // Null: no lights.
    virtual Scene::Lighting* Lighting() = 0;
    // What the camera shows of its chamber; everything without a camera.
    virtual Engine::AABB CameraBounds() = 0;
    virtual ILightHaloWorld& Halos() = 0;
};

std::unique_ptr<IExitSignWorld> MakeGameExitSignWorld(Engine::GameSystem& game);

class ExitSign : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    static constexpr float haloIntensity = 0.8f;

    ExitSign() = default;
    static void Describe(Reflection::TypeBuilder<ExitSign>& type);

    ExitSign& Initialize(IExitSignWorld& world, Vector2 position, ExitSignType type, uint32_t goalId);
    void InitializeForLoad(IExitSignWorld& world);
    void UpdateState();
    void Update();
    void Draw(Graphics::BatchManager& batches);
    void DrawAdditive(Graphics::BatchManager& batches);
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;

    bool IsLit() const { return state; }
    ExitSignType Type() const { return type; }
    uint32_t GoalId() const { return goalId; }
    Vector2 Position() const { return position; }
    const Engine::AABB& AABB() const { return aabb; }
    const LightHalo* Halo() const { return halo.get(); }
    const std::optional<Scene::Lighting::Light>& Light() const { return light; }
    IExitSignWorld& World() const { return *world; }

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IExitSignWorld> ownedWorld;

    struct Data : Saves::DataModel<ExitSign> {
        ExitSignType type = ExitSignType::RIGHT;
        Vector2 position;
        uint32_t goalId = 0;
        void OnSave(Saves::DataInstances& instances, ExitSign& sign) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, ExitSign& sign) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

private:
    IExitSignWorld* world = nullptr;
    Graphics::SpriteCollection* backgroundSprites = nullptr;
    Graphics::SpriteCollection* litSprites = nullptr;
    ExitSignType type = ExitSignType::RIGHT;
    Vector2 position;
    uint32_t goalId = 0;
    std::unique_ptr<LightHalo> halo;
    std::optional<Scene::Lighting::Light> light;
    bool state = false;
    Engine::AABB aabb;
};

class ExitSignSystem final : public Scene::ObjectSystemOf<ExitSign> {
public:
    struct Data : Saves::DataModel<ExitSignSystem> {
        Saves::RefList entities;
        void OnSave(Saves::DataInstances& instances, ExitSignSystem& system) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, ExitSignSystem& system) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit ExitSignSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<ExitSignSystem>& type);

    using Scene::ObjectSystemOf<ExitSign>::Add;
    void Add(ExitSign& sign) override { entities.push_back(&sign); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawLevelBackground(BatchManager& batches) override;
    void DrawAdditive(BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}

    std::vector<ExitSign*> entities;
    // Starts at 0, so a level restored with open goals refreshes its signs at once.
    uint32_t totalGoalsActivated = 0;
};

void RegisterExitSignSavedTypes();

} // namespace Zividuz::Gameplay::Objects

#pragma once
// A decorative tentacle of living tissue laid along a level polyline: invisible until its switch
// first turns on, then it grows out from its base over 8 s and keeps swaying, drawn as a
// textured strip behind the level (tinted purple) or in front of it (grey). The level's
// GrowingTentacleSystem updates and draws them all.
#include "engine/math/AABB.h"
#include "engine/objects/GameObject.h"
#include "engine/time/TimeTracker.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"

#include "Color.h"
#include "Vector2.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Engine {
class IEngineTime;
}
namespace Zividuz::Graphics {
class SpriteCollection;
}
namespace Zividuz::Gameplay::Logic {
class Circuit;
class CircuitNode;
namespace Nodes {
class Switch;
}
} // namespace Zividuz::Gameplay::Logic

namespace Zividuz::Gameplay::Objects {

// What a growing tentacle needs of the running level.
class IGrowingTentacleWorld {
public:
    virtual ~IGrowingTentacleWorld() = default;
    virtual const Engine::IEngineTime& Clock() = 0;
    // A missing name fails with the sprite container's KeyNotFoundException.
    virtual Graphics::SpriteCollection& Sprites(const std::string& name) = 0;
    // The camera's view overlaps the box; true without a camera.
    virtual bool IsVisible(const Engine::AABB& box) = 0;
    // A new switch node of the level's circuit.
    virtual Logic::Nodes::Switch& NewSwitch(bool initState) = 0;
};

// The world over a running game system.
class GameGrowingTentacleWorld final : public IGrowingTentacleWorld {
public:
    explicit GameGrowingTentacleWorld(Engine::GameSystem& game) : game(&game) {}
    ~GameGrowingTentacleWorld() override;
    const Engine::IEngineTime& Clock() override;
    Graphics::SpriteCollection& Sprites(const std::string& name) override;
    bool IsVisible(const Engine::AABB& box) override;
    Logic::Nodes::Switch& NewSwitch(bool initState) override;

private:
    Engine::GameSystem* game;
    std::unique_ptr<Logic::Circuit> ownCircuit;
};

class GrowingTentacle : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    static constexpr uint32_t capabilities = 0x400; // CIRCUIT_OBJECT
    static constexpr float growthSeconds = 8.0f;

    struct Data : Saves::DataModel<GrowingTentacle> {
        std::vector<Vector2> polyline;
        Saves::CopiedData::TimeTracker activationTimer;
        float radius = 0, colorScaler = 0;
        bool wasActivated = false, isForeground = false;
        Saves::Ref switchNode;
        void OnSave(Saves::DataInstances& instances, GrowingTentacle& tentacle) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, GrowingTentacle& tentacle) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    GrowingTentacle() : GameObject(capabilities) {}
    ~GrowingTentacle() override;
    static void Describe(Reflection::TypeBuilder<GrowingTentacle>& type);

    // Fewer than 3 points fail with "Growing tentacle requires at least 3 points.".
    void Initialize(IGrowingTentacleWorld& world, Vector2 origin, const std::vector<Vector2>& points, float radius,
                    bool isForeground, bool initState, float colorScaler);
    void InitializeForLoad(IGrowingTentacleWorld& world);
    static std::vector<Vector2> CreateBezier(Vector2 origin, const std::vector<Vector2>& points);
    void Update();
    // Behind the level (purple) or in front of it (grey), each only for its own side.
    void Draw(double time);
    void DrawForeground(double time);
    void DrawTentacle(double time, Framework::Color color);
    Framework::Color BackgroundColor() const;
    Framework::Color ForegroundColor() const;

    Logic::CircuitNode* get_CircuitNode() override;
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;

    const std::vector<Vector2>& Polyline() const { return polyline; }
    const std::vector<Vector2>& Extents() const { return extents; }
    const Engine::TimeTracker& ActivationTimer() const { return *activationTimer; }
    const Engine::AABB& Bounds() const { return aabb; }
    Logic::Nodes::Switch* SwitchNode() const { return switchNode; }

    bool isForeground = false;
    bool wasActivated = false;
    float colorScaler = 1.0f;
    float radius = 0.0f;
    // Set by the level's creator; tests pass their own world.
    std::unique_ptr<IGrowingTentacleWorld> ownedWorld;

private:
    void CreateExtents();

    IGrowingTentacleWorld* world = nullptr;
    Graphics::SpriteCollection* sprites = nullptr;
    Engine::AABB aabb;
    std::vector<Vector2> polyline, extents;
    float scaler = 0.0f;
    std::optional<Engine::TimeTracker> activationTimer;
    Logic::Nodes::Switch* switchNode = nullptr;
};

class GrowingTentacleSystem final : public Scene::ObjectSystemOf<GrowingTentacle> {
public:
    static constexpr int32_t passOrder = 15;

    struct Data : Saves::DataModel<GrowingTentacleSystem> {
        Saves::RefList entities;
        void OnSave(Saves::DataInstances& instances, GrowingTentacleSystem& system) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, GrowingTentacleSystem& system) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit GrowingTentacleSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<GrowingTentacleSystem>& type);

    std::vector<GrowingTentacle*> entities;

    using Scene::ObjectSystemOf<GrowingTentacle>::Add;
    void Add(GrowingTentacle& object) override { entities.push_back(&object); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawBackground1(BatchManager& batches) override;
    void DrawForeground1(BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

void RegisterGrowingTentacleSavedTypes();

} // namespace Zividuz::Gameplay::Objects

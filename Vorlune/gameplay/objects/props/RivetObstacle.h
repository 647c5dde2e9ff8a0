#pragma once
// A riveted panel that gives way in one direction only: a rigid, heavy obstacle of strength 2
// that a qualified strike or vortex breaks only along its weakness and on the half the test
// asks for. A refused hit shakes it for a second; half a second after giving way it is
// destroyed for good with rubble and sparks. Drawn in FG1 while intact, in BG1 afterwards.
#include "engine/objects/GameObject.h"
#include "engine/objects/Owned.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/props/IObstacleWorld.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"

#include "Reflection.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Gameplay::Objects {

class Obstacle;
class Zividuz;

class RivetObstacle : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    static const std::array<const char*, 4> rivetSprites;

    struct Data : Saves::DataModel<RivetObstacle> {
        Vector2 initPosition;
        bool isDestroyed = false, isPermaDestroyed = false;
        Vector2 weaknessOrientation;
        Saves::Ref obstacle;
        void OnSave(Saves::DataInstances& instances, RivetObstacle& rivet) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, RivetObstacle& rivet) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    RivetObstacle();
    ~RivetObstacle() override;
    static void Describe(Reflection::TypeBuilder<RivetObstacle>& type);

    // Only the orientation's two low bits count.
    RivetObstacle& Initialize(IObstacleWorld& world, Vector2 position, int32_t orientation);
    void InitializeForLoad(IObstacleWorld& world);

    bool Obstacle_OnMonsterDamageTest(Zividuz& aggressor, Vector2 damagePoint, Vector2 directionOfDamage,
                                      bool isSkillQualified, float skillDirectionMultiplier);
    void Update();
    void DrawObstacle(Graphics::BatchManager& batches);
    // The offset DrawObstacle draws at this step.
    Vector2 DrawOffset() const;
    void Draw(Graphics::BatchManager& batches)
    {
        if (isDestroyed)
            DrawObstacle(batches);
    }
    void DrawForeground(Graphics::BatchManager& batches)
    {
        if (!isDestroyed)
            DrawObstacle(batches);
    }

    Obstacle* GetObstacle() const { return obstacle; }
    const Engine::TimeTracker& FailedDamageFeedback() const { return *failedDamageFeedback; }
    const Engine::TimeTracker& DestructionTimer() const { return *destructionTimer; }

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;

    Vector2 initPosition;
    Vector2 weaknessOrientation;
    bool isDestroyed = false;
    bool isPermaDestroyed = false;
    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IObstacleWorld> ownedWorld;

private:
    IObstacleWorld* world = nullptr;
    // A fresh rivet owns its obstacle; a restored one's stays with the save's table.
    Engine::Owned<Obstacle> ownedObstacle;
    Obstacle* obstacle = nullptr;
    std::optional<Engine::TimeTracker> failedDamageFeedback;
    std::optional<Engine::TimeTracker> destructionTimer;
};

class RivetObstacleSystem final : public Scene::ObjectSystemOf<RivetObstacle> {
public:
    struct Data : Saves::DataModel<RivetObstacleSystem> {
        Saves::RefList entities;
        void OnSave(Saves::DataInstances& instances, RivetObstacleSystem& system) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, RivetObstacleSystem& system) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit RivetObstacleSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<RivetObstacleSystem>& type);

    using Scene::ObjectSystemOf<RivetObstacle>::Add;
    void Add(RivetObstacle& rivet) override { entities.push_back(&rivet); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawBackground1(BatchManager& batches) override;
    void DrawForeground1(BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}

    std::vector<RivetObstacle*> entities;
};

} // namespace Zividuz::Gameplay::Objects

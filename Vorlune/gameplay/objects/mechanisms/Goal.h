#pragma once
// The level's exit: a round orifice sealed by one to six shutter wings. It opens once every
// mid-game hive place that belongs to it is activated, takes the creature in with the interact
// button and beats the level. A creature coming back from the level behind it comes out here.
#include "gameplay/objects/mechanisms/GoalCommon.h"
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/math/AABB.h"
#include "engine/math/FloatRect.h"
#include "engine/time/SweepFloat.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/baseobjects/Checkpoint.h"
#include "graphics/sprites/SpriteCollection.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"

#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
namespace Zividuz::Gameplay::Logic::Nodes {
class Filter;
}

namespace Zividuz::Gameplay::Objects {

class IHivePlaceWorld;
class GoalSystem;

// One shutter layout: per wing its closed, open and damaged offsets from the goal's centre.
struct GoalVariant {
    using Vector2 = Framework::Vector2;
    std::vector<Vector2> shutterOffsetsClosed, shutterOffsetsOpen, shutterOffsetsDamaged;
    std::vector<std::string> wingSprites;
    float biomassMultiplier = 1.0f;

    static GoalVariant Create1();
    static GoalVariant Create2();
    static GoalVariant Create3();
    static GoalVariant Create4();
    static GoalVariant Create6();
    // The layout for a count of matching checkpoints: 1 to 4 wings, six for any other count.
    static const GoalVariant& ForCount(int32_t checkpoints);
    // The named collections' frames appended in order, duration 1; a missing name fails with
    // the sheets' key error.
    template <class Lookup>
    Graphics::SpriteCollection CombineShutterSprites(Lookup&& sprites) const;
};

class Goal final : public BaseObjects::Checkpoint {
public:
    using Vector2 = Framework::Vector2;
    static constexpr uint32_t capabilities = 0x400; // CIRCUIT_OBJECT
    static constexpr float entryRadius = 48.0f;
    static constexpr float wingRadius = 16.0f;
    static constexpr double openingDelay = 0.5;
    static constexpr double bulbDelay = 1.0;
    static constexpr float swallowSeconds = 1.5f;
    static const GoalVariant goal1, goal2, goal3, goal4, goal6;

    struct Data : Saves::DataModel<Goal> {
        uint32_t id = 0;
        uint32_t entrancePreference = 0;
        int32_t checkpointsToBeActivated = 0;
        std::string nextLevel;
        Vector2 position;
        Saves::Ref output;
        Saves::CopiedData::SweepFloat openProgress;
        void OnSave(Saves::DataInstances& instances, Goal& goal) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, Goal& goal) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    Goal();
    ~Goal() override;
    static void Describe(Reflection::TypeBuilder<Goal>& type);

    Goal& Initialize(uint32_t id, IHivePlaceWorld& world, Vector2 position, const std::string& nextLevel,
                     uint32_t entrancePreference);
    void InitializeForLoad(IHivePlaceWorld& world);
    void PostLevelLoad();
    void ConfigureWings(int32_t checkpoints);
    void Update();
    void OnChamberActivate() {}
    void Body_OnCollision(const Physics::BodyCollision& collision);
    // The frame's drawing at the batches' time t (seconds); the opening advances first.
    void Draw(Graphics::BatchManager& batches);
    void Draw(double t);
    // Where wing i is drawn at time t, before rounding.
    Vector2 WingOffset(int32_t i, double t) const;
    // The shake p of time t, doubled once every needed checkpoint is in.
    float ShakeAmount(double t) const;

    bool IsOpened() const { return openProgress && openProgress->target == 1.0f; }
    Vector2 Position() const { return position; }
    uint32_t Id() const { return id; }
    int32_t WingCount() const { return static_cast<int32_t>(shutterOffsetsClosed.size()); }

    // Checkpoint
    Vector2 SpawnPosition() override { return position; }
    void ContinueFromMe() override;
    void StartFromMe() override;

    void DisposeManaged() override;
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    bool get__Interactive_DisablesCloak() override { return false; }
    bool get__Interactive_CanInteractWithCobweb() override { return false; }

    IHivePlaceWorld* world = nullptr;
    // The world the game's creator made for this goal (none in tests).
    std::unique_ptr<IHivePlaceWorld> ownedWorld;
    Vector2 position, spritePosition;
    Engine::AABB aabb;
    Engine::FloatRect clipRect;
    const Graphics::Sprite* goalSprite = nullptr;
    const Graphics::Sprite* goalBackground = nullptr;
    const Graphics::SpriteCollection* tentacles = nullptr;
    Graphics::SpriteCollection shutter;
    std::unique_ptr<GoalCommon> goalCommon;
    std::vector<Vector2> shutterOffsetsClosed, shutterOffsetsOpen, shutterDamagedOffset;
    float biomassMultiplier = 1.0f;
    std::unique_ptr<Physics::PhysicalPoint> bodyCenter;
    std::unique_ptr<Physics::Bodies::SinglePointBody> body;
    std::vector<std::unique_ptr<Physics::PhysicalPoint>> wingCenters;
    std::vector<std::unique_ptr<Physics::Bodies::SinglePointBody>> wingBodies;
    std::optional<Engine::SweepFloat> openProgress;
    std::optional<Engine::TimeTracker> swallowTimeout;
    double lastActivationTime = Engine::TimeTracker::farPast;
    int32_t lastActivatedCheckpoints = 0;
    int32_t checkpointsToBeActivated = 0;
    int32_t activatedMatchingCheckpoints = -1;
    bool tryBreakingBulb = false;
    Sounds::SoundDescription* doorOpenSound = nullptr;
    Sounds::SoundDescription* doorTentacleSound = nullptr;
    Sounds::SoundDescription* monsterInSound = nullptr;
    Sounds::SoundDescription* monsterOutSound = nullptr;
    Logic::Nodes::Filter* output = nullptr;
    GoalSystem* parentSystem = nullptr;

private:
    void ReleaseBodies();
    void Play(Sounds::SoundDescription* sound);
    double Now() const;
    uint32_t collisionToken = 0;
};

class GoalSystem final : public Scene::ObjectSystemOf<Goal> {
public:
    struct Data : ObjectSystemData<GoalSystem, Goal> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.GoalSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit GoalSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<GoalSystem>& type);

    std::vector<Goal*> entities;

    using Scene::ObjectSystemOf<Goal>::Add;
    void Add(Goal& goal) override
    {
        goal.parentSystem = this;
        entities.push_back(&goal);
    }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    int32_t Count() const { return EntitiesCount(); }
    Goal& operator[](std::size_t index) const { return *entities.at(index); }
    void DisposeManaged() override;
    void OnChamberActivate() override;
    void Update() override;
    void DrawLevelBackground(Graphics::BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
    void PostLevelLoad() override;
};

} // namespace Zividuz::Gameplay::Objects

template <class Lookup>
Zividuz::Graphics::SpriteCollection Zividuz::Gameplay::Objects::GoalVariant::CombineShutterSprites(Lookup&& sprites) const
{
    Graphics::SpriteCollection combined;
    for (const std::string& name : wingSprites) {
        const Graphics::SpriteCollection& wing = sprites(name);
        for (const auto& frame : wing.GetEnumerator())
            combined.AddSprite(frame);
    }
    combined.duration = 1.0f;
    return combined;
}

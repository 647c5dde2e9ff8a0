#pragma once
// A level's sequence: the sequence-code object a map places, the sequence it owns (a built-in
// kind chosen by "SequenceNumber", or a Lua script named by "LuaSource"), and the object
// system that updates and draws them.
#include "engine/objects/GameObject.h"
#include "engine/objects/Owned.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/sequences/SequenceWorld.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Zividuz::Scene {
struct SequenceCodeArguments;
}
namespace Zividuz::Gameplay::Logic {
class CircuitNode;
}

namespace Zividuz::Gameplay::Sequences {

class SequenceCodeSystem;

class SequenceCode : public Engine::GameObject {
public:
    class Sequence;
    class ScriptedSequence;
    class DummyFollowable;
    using CircuitNode = Logic::CircuitNode;
    // The node a chain link ends in, from the name and the object's own node.
    using NodeTransform = std::function<CircuitNode*(const std::string& name, CircuitNode* node)>;

    SequenceCode();
    ~SequenceCode() override;

    // The built-in sequence of that number; a number without a kind fails naming it.
    SequenceCode& Initialize(ISequenceWorld& world, int32_t sequenceNumber);
    // The script file under the running mod's or the content's "Scripts" folder.
    SequenceCode& InitializeScripted(ISequenceWorld& world, const std::string& scriptFile);
    void InitializeForLoad(ISequenceWorld& world);
    // The save binding's restore step, after the sequence's own.
    void InitializeForLoad(Engine::GameSystem* world);
    // The world a restore runs in: the override when set, else one over the game system.
    ISequenceWorld& WorldForLoad(Engine::GameSystem* world);
    // Restores without a running game system (tests, tools) use this world.
    static inline ISequenceWorld* worldForRestore = nullptr;
    void PostInitialize();

    void PostLevelLoad();
    void Update();
    void Draw(Scene::ObjectSystem::BatchManager* batches);
    void DrawUI(Scene::ObjectSystem::BatchManager* batches);
    void Finish();

    Engine::GameObject* RequireObject(const std::string& name) const;
    std::vector<Framework::Vector2> RequirePolygon(const std::string& name) const;
    Framework::Vector2 RequireMarker(const std::string& name) const;
    // Connects each named object's node to the transform of the next one's.
    void ConnectObjects(const NodeTransform& transform, std::span<const std::string> names) const;

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    void DisposeManaged() override;

    Sequence* Context() const { return sequence.get(); }
    bool IsFinished() const { return isFinished; }
    bool IsCheckpointPending() const { return saveAdhocCheckpoint; }
    ISequenceWorld* World() const { return game; }

    // The object a level's factory makes: Initialize or InitializeScripted by the arguments.
    static Engine::Owned<Engine::GameObject> Create(ISequenceWorld& world, const Scene::SequenceCodeArguments& arguments);
    // Keeps the world made for this object from a running game system.
    void OwnWorld(std::unique_ptr<ISequenceWorld> world) { ownWorld = std::move(world); }

    struct Data : Saves::DataModel<SequenceCode> {
        Saves::Ref sequence;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };
    static void Describe(Reflection::TypeBuilder<SequenceCode>& type);

private:
    void Adopt(Engine::Owned<Sequence> made, ISequenceWorld& world);

    bool isFinished = false;
    bool saveAdhocCheckpoint = false;
    ISequenceWorld* game = nullptr;
    std::unique_ptr<ISequenceWorld> ownWorld;
    Engine::Owned<Sequence> sequence;
};

class SequenceCode::Sequence : public Engine::DisposableResource {
public:
    using Vector2 = Framework::Vector2;
    using BatchManager = Scene::ObjectSystem::BatchManager;

    SequenceCode* seq = nullptr;
    ISequenceWorld* game = nullptr;
    bool isLoadingFromSave = false;
    bool isSavedInOverworld = false;
    bool saveCheckpoint = true;
    bool displayCells = true;
    std::map<std::string, Engine::GameObject*, std::less<>> objects;
    std::map<std::string, Vector2, std::less<>> markers;
    std::map<std::string, std::vector<Vector2>, std::less<>> polygons;

    Sequence& Initialize(ISequenceWorld& world, SequenceCode& owner);
    void InitializeForLoad(ISequenceWorld& world);
    // The save binding's restore step: the world comes from the owner, restored first.
    void InitializeForLoad(Engine::GameSystem* world);

    virtual void PreInitialize(ISequenceWorld& world) { (void)world; }
    virtual void PostLevelLoad() = 0;
    virtual void Update() = 0;
    virtual void Draw(BatchManager* batches) { (void)batches; }
    virtual void DrawUI(BatchManager* batches) { (void)batches; }

    // On a fresh level each name is taken from the level once; on a restored one only the
    // registry answers.
    Engine::GameObject* GetObject(const std::string& name);
    Vector2 GetMarker(const std::string& name);
    std::vector<Vector2> GetPolygon(const std::string& name);
    void AddObject(const std::string& name, Engine::GameObject* object);
    void AddMarker(const std::string& name, Vector2 point);
    void AddPolygon(const std::string& name, std::vector<Vector2> points);
    Engine::TimeTracker& Timer();

    // Initialize or InitializeForLoad has run: the registries, the timer and game exist.
    bool IsInitialized() const { return timer.has_value(); }

    static void Describe(Reflection::TypeBuilder<Sequence>& type);

private:
    void RequireInitialized(const char* operation, const std::string& name) const;

    std::optional<Engine::TimeTracker> timer;
};

// A fixed point for the camera or an actor to follow.
class SequenceCode::DummyFollowable final : public Engine::GameObject {
public:
    DummyFollowable();
    explicit DummyFollowable(Framework::Vector2 position);

    Framework::Vector2 position;

    Engine::AABB get__Followable_AABB() override;
    Framework::Vector2 _Followable_Position(float lerp) override;
    Framework::Vector2 _Followable_JammerPosition(float lerp) override;
    Framework::Vector2 get__Followable_ChamberPosition() override;
    Framework::Vector2 get__Followable_Velocity() override;
};

class SequenceCodeSystem final : public Scene::ObjectSystemOf<SequenceCode> {
public:
    static constexpr int32_t passOrder = 5;

    explicit SequenceCodeSystem(uint32_t subtype = 0);

    std::vector<SequenceCode*> entities;

    using Scene::ObjectSystemOf<SequenceCode>::Add;
    void Add(SequenceCode& object) override { entities.push_back(&object); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    int32_t get_EntitiesCount() const { return EntitiesCount(); }
    void Update() override;
    void DrawForeground2(BatchManager& batches) override;
    void DrawUI(BatchManager& batches) override;
    void PostLevelLoad() override;
    void InitializeForLoad(Engine::GameSystem&) override {}
    void InitializeForLoad(Engine::GameSystem*) {}

    struct Data : Saves::DataModel<SequenceCodeSystem> {
        Saves::RefList entities;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };
    static void Describe(Reflection::TypeBuilder<SequenceCodeSystem>& type);

protected:
    void DisposeManaged() override;
};

// The built-in sequences by number. Each maker sets its kind's checkpoint and cells flags.
class SequenceKinds {
public:
    using Maker = std::function<Engine::Owned<SequenceCode::Sequence>()>;

    static SequenceKinds& Default();
    void Set(int32_t number, Maker maker) { makers[number] = std::move(maker); }
    void Remove(int32_t number) { makers.erase(number); }
    // A number without a kind fails with "Unknown sequence number: " and the number.
    Engine::Owned<SequenceCode::Sequence> Make(int32_t number) const;

private:
    std::map<int32_t, Maker> makers;
};

} // namespace Zividuz::Gameplay::Sequences

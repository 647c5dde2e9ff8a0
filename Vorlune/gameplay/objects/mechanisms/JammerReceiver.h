#pragma once
// A wall-mounted security device of one jammer channel and a filter of the level's circuit: its
// input powers it, its output turns 1 once it is bypassed while powered. A destroyed jammer of
// its channel bypasses it; so does its own short sweep once every guard it observes is dead.
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/camera/CameraSweep.h"
#include "engine/camera/CameraSweepEvent.h"
#include "engine/math/AABB.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Handle.h"
#include "engine/time/TimeTracker.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/LevelObjectSeams.h"
#include "scene/objects/ObjectSystem.h"

#include "Color.h"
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
class Filter;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;

class JammerReceiver : public Engine::GameObject, public Scene::LevelJammerReceiver {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    static constexpr uint32_t capabilities = 0x20 | 0x400; // FOLLOWABLE, CIRCUIT_OBJECT
    static constexpr uint32_t requiredInterfaces = 0x22;   // HURTABLE | FOLLOWABLE
    static constexpr float bypassSeconds = 0.2f;
    static constexpr float halfBox = 64.0f;

    struct Data : Saves::DataModel<JammerReceiver> {
        int32_t mode = 0;
        bool isBypassed = false;
        bool isObserving = false;
        Vector2 position;
        Saves::RefList observedObjects;
        Saves::Ref filter;
        void OnSave(Saves::DataInstances& instances, JammerReceiver& receiver) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, JammerReceiver& receiver) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    JammerReceiver();
    ~JammerReceiver() override;
    static void Describe(Reflection::TypeBuilder<JammerReceiver>& type);

    JammerReceiver& Initialize(IMechanismWorld& world, Vector2 position, int32_t mode, bool initInputState);
    void InitializeForLoad(IMechanismWorld& world);
    // Refused, with a console error, for an object that is not hurtable and followable.
    void Observe(Engine::GameObject* gameObject);
    void BypassJammer();
    void Sweep();
    void Update();
    void Draw();
    // The links to the observed guards, at the batches' interpolation factor and time.
    void DrawAdditive(float lerp, double time);

    bool IsBypassed() const override { return isBypassed; }
    float FilterInput() const override;
    bool get_IsActive() const;
    Vector2 get_Position() const { return position; }
    int32_t Mode() const { return mode; }
    void SetMode(int32_t value) { mode = value; }
    bool IsObserving() const { return isObserving; }
    float Output() const;
    std::size_t ObservedCount() const { return observedObjects.size(); }
    Logic::Nodes::Filter* Filter() const { return filter; }
    const Engine::CameraSweep& OwnSweep() const { return sweep; }
    Engine::CameraSweepEvent& SweepEvent() { return sweepEvent; }
    const Engine::TimeTracker& BypassAnimation() const { return *bypassAnimation; }
    const Engine::AABB& Box() const { return aabb; }
    // The device frame drawn now.
    int32_t DeviceFrame() const;

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    Engine::AABB get__Followable_AABB() override { return aabb; }
    Vector2 _Followable_Position(float) override { return position; }
    Vector2 get__Followable_ChamberPosition() override { return position; }
    Vector2 get__Followable_Velocity() override { return Vector2(); }

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    friend struct Data;
    IMechanismWorld* world = nullptr;
    int32_t mode = 0;
    bool isBypassed = false;
    bool isObserving = false;
    Vector2 position;
    Engine::AABB aabb{};
    Graphics::SpriteCollection* device = nullptr;
    const Graphics::Sprite* jammerLink = nullptr;
    const Graphics::Sprite* jammerAntenna = nullptr;
    const Graphics::Sprite* controlLight = nullptr;
    const Graphics::Sprite* controlLightGlow = nullptr;
    std::optional<Scene::Lighting::Light> light;
    // Guards come from the human pool: a recycled one is a stale handle, so it counts as dead.
    std::vector<Engine::Handle<>> observedObjects;
    Engine::CameraSweep sweep;
    Engine::CameraSweepEvent sweepEvent;
    Logic::Nodes::Filter* filter = nullptr;
    std::optional<Engine::TimeTracker> bypassAnimation;
    Sounds::SoundDescription* destructionSound = nullptr;
};

class JammerReceiverSystem final : public Scene::ObjectSystemOf<JammerReceiver> {
public:
    struct Data : ObjectSystemData<JammerReceiverSystem, JammerReceiver> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.JammerReceiverSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit JammerReceiverSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<JammerReceiverSystem>& type);

    std::vector<JammerReceiver*> entities;

    using Scene::ObjectSystemOf<JammerReceiver>::Add;
    void Add(JammerReceiver& receiver) override { entities.push_back(&receiver); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawBackground1(Graphics::BatchManager& batches) override;
    void DrawAdditive(Graphics::BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects

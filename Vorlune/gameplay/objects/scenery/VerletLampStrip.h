#pragma once
// A string of small coloured bulbs along one cord stretched between two points. Each bulb is a
// whole hanging lamp whose short cord is tied to a point of the strip's cord, so it swings with
// the strip, and can be torn off to fall and break on its own.
#include "engine/objects/GameObject.h"
#include "engine/objects/Owned.h"
#include "engine/math/AABB.h"
#include "gameplay/objects/scenery/Lamp.h"
#include "gameplay/objects/verlets/VerletObject.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"
#include "gameplay/logic/Nodes.h"

#include "Color.h"
#include "Reflection.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Zividuz::Physics {
class DistanceJoint;
}

namespace Zividuz::Gameplay::Objects {

class VerletLampStrip : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    static constexpr const char* bulbSprite = "Objects/smaller_lightbulb";

    VerletLampStrip();
    ~VerletLampStrip() override;
    static void Describe(Reflection::TypeBuilder<VerletLampStrip>& type);
    static VerletObjectSettings CordSettings();

    VerletLampStrip& Initialize(ILampWorld& world, bool isOn, Vector2 begin, Vector2 end, Color a, Color b, Color c,
                                Color d, Color e, Color f);
    void InitializeForLoad(ILampWorld& world);

    void FixA(Vector2 point) { verletObject->FixA(point); }
    void FixB(Vector2 point) { verletObject->FixB(point); }
    void LooseA() { verletObject->LooseA(); }
    void LooseB() { verletObject->LooseB(); }

    Logic::CircuitNode* get_CircuitNode() override;
    Logic::CircuitNode* get_BulbA() const { return states[0]; }
    Logic::CircuitNode* get_BulbB() const { return states[1]; }
    Logic::CircuitNode* get_BulbC() const { return states[2]; }
    Logic::CircuitNode* get_BulbD() const { return states[3]; }
    Logic::CircuitNode* get_BulbE() const { return states[4]; }
    Logic::CircuitNode* get_BulbF() const { return states[5]; }
    Logic::Nodes::State* MainState() const { return mainState; }

    bool Overlaps(const Engine::AABB& box) const;
    void Update();
    void Draw(Graphics::BatchManager& batches);
    void DrawAdditive(Graphics::BatchManager& batches);
    void OnChamberActivate();
    void OnChamberDeactivate();
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    void DisposeManaged() override;

    VerletObject* Cord() const { return verletObject; }
    const std::vector<Lamp*>& Bulbs() const { return lamps; }
    const std::vector<std::unique_ptr<Physics::DistanceJoint>>& Joints() const { return joints; }
    // The strip's joint of bulb i is in the physics world.
    bool IsTied(size_t i) const { return tied.at(i); }

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<ILampWorld> ownedWorld;

    struct Data : Saves::DataModel<VerletLampStrip> {
        std::vector<Color> colors;
        Saves::Ref verletObject;
        Saves::Ref mainState;
        // Fed by no member of the strip: it keeps its default.
        Saves::Ref state;
        Saves::RefList lamps;
        Saves::RefList states;
        std::vector<Saves::CopiedData::DistanceJointSmall> joints;

        void OnSave(Saves::DataInstances& instances, VerletLampStrip& strip) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, VerletLampStrip& strip) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    std::array<Color, 6> colors{};

private:
    void Release();
    void SetTied(size_t i, bool on);

    ILampWorld* world = nullptr;
    // A fresh strip owns its cord and bulbs; a restored one's stay with the save's table.
    Engine::Owned<VerletObject> ownedCord;
    std::vector<Engine::Owned<Lamp>> ownedLamps;
    VerletObject* verletObject = nullptr;
    std::vector<Lamp*> lamps;
    std::vector<std::unique_ptr<Physics::DistanceJoint>> joints;
    std::vector<bool> tied;
    Logic::Nodes::State* mainState = nullptr;
    std::array<Logic::Nodes::State*, 6> states{};
};

class VerletLampStripSystem final : public Scene::ObjectSystemOf<VerletLampStrip> {
public:
    struct Data : Saves::DataModel<VerletLampStripSystem> {
        Saves::RefList entities;
        void OnSave(Saves::DataInstances& instances, VerletLampStripSystem& system) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, VerletLampStripSystem& system) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit VerletLampStripSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<VerletLampStripSystem>& type);

    using Scene::ObjectSystemOf<VerletLampStrip>::Add;
    void Add(VerletLampStrip& strip) override { entities.push_back(&strip); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void OnChamberActivate() override;
    void OnChamberDeactivate() override;
    void Update() override;
    void DrawBackground1(BatchManager& batches) override;
    void DrawAdditive(BatchManager& batches) override;
    void TakeOverIntersectingObjects(Scene::Chamber& from, Scene::Chamber& to) override;
    void InitializeForLoad(Engine::GameSystem&) override {}

    std::vector<VerletLampStrip*> entities;
};

} // namespace Zividuz::Gameplay::Objects

#pragma once
// A level object type without behaviour: it remembers its game and changes and draws nothing.
// The level reader has no row for it; the minecarts the creature smashes are destructible props.
#include "engine/objects/GameObject.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"

#include "Reflection.h"

#include <vector>

namespace Zividuz::Gameplay::Objects {

class Minecart : public Engine::GameObject {
public:
    // Binds nothing; the restore gives the minecart its game back.
    struct Data : Saves::DataModel<Minecart> {
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    Minecart() = default;
    static void Describe(Reflection::TypeBuilder<Minecart>& type);

    Minecart& Initialize(Engine::GameSystem* game)
    {
        this->game = game;
        return *this;
    }
    void InitializeForLoad(Engine::GameSystem* world) { game = world; }
    void Update() {}
    void Draw(Graphics::BatchManager&) {}
    Engine::GameSystem* Game() const { return game; }

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;

private:
    Engine::GameSystem* game = nullptr;
};

class MinecartSystem final : public Scene::ObjectSystemOf<Minecart> {
public:
    struct Data : Saves::DataModel<MinecartSystem> {
        Saves::RefList entities;
        void OnSave(Saves::DataInstances& instances, MinecartSystem& system) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, MinecartSystem& system) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit MinecartSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<MinecartSystem>& type);

    using Scene::ObjectSystemOf<Minecart>::Add;
    void Add(Minecart& minecart) override { entities.push_back(&minecart); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawBackground1(BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}

    std::vector<Minecart*> entities;
};

} // namespace Zividuz::Gameplay::Objects

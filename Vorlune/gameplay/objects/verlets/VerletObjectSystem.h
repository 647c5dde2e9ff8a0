#pragma once
// The free chains of a chamber (the map's "Verlets" layer): stepped before the physics and drawn
// behind the level. Chains owned by other objects are stepped and drawn by their owners.
#include "gameplay/objects/verlets/VerletObject.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"

#include <vector>

namespace Zividuz::Gameplay::Objects {

class VerletObjectSystem final : public Scene::ObjectSystemOf<VerletObject> {
public:
    struct Data : Saves::DataModel<VerletObjectSystem> {
        Saves::RefList entities;
        void OnSave(Saves::DataInstances& instances, VerletObjectSystem& system) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, VerletObjectSystem& system) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit VerletObjectSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<VerletObjectSystem>& type);

    using Scene::ObjectSystemOf<VerletObject>::Add;
    void Add(VerletObject& chain) override { entities.push_back(&chain); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void OnChamberActivate() override;
    void OnChamberDeactivate() override;
    void Update() override;
    void DrawBackground1(BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}

    std::vector<VerletObject*> entities;
};

void RegisterVerletSavedTypes();

} // namespace Zividuz::Gameplay::Objects

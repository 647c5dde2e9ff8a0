#pragma once
// The level's humans: a pool that hands them out and takes them back (a returned human's
// handles go stale), and the per-step and drawing passes over the active ones. The shooter
// selection, crimes, variant texture and sorting come with the rest of the manager.
#include "engine/objects/Handle.h"
#include "engine/objects/ObjectPool.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/LevelObjectSeams.h"

#include "Color.h"

#include <memory>
#include <vector>

namespace Zividuz::Gameplay::Objects {

class Human;
class IHumanWorld;

class HumanManager : public Scene::LevelHumanManager {
public:
    using Vector2 = Framework::Vector2;
    static constexpr int32_t initialCapacity = 16;

    struct HumanManagerData : Saves::DataModel<HumanManager> {
        Saves::RefList suspects;
        Saves::RefList criminals;
        Saves::RefList humanPool;
        int32_t allocated = 0;
        int32_t active = 0;
        void OnSave(Saves::DataInstances& instances, HumanManager& manager) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, HumanManager& manager) override;
        static void Describe(Reflection::TypeBuilder<HumanManagerData>& type);
    };

    HumanManager();
    ~HumanManager() override;
    static void Describe(Reflection::TypeBuilder<HumanManager>& type);

    void Initialize(IHumanWorld& world);
    // The manager keeps the world it is given.
    void Initialize(std::unique_ptr<IHumanWorld> world);
    void InitializeForLoad(IHumanWorld& world);
    Human& NewHuman(Vector2 position, HumanConfig config);
    Engine::GameObject* GetNewHuman(Vector2 feetPosition, const HumanConfig& config) override;
    void KillHuman(Human& human);
    // A fixed coordinate for a configured colour; the random columns come with the variant texture.
    Framework::Color RandomizeVariant(const HumanConfig& config, float healthFraction);

    void Update() override;
    void PostPhysicsUpdate() override;
    void DrawRegularHumans(Graphics::BatchManager& batches) override;
    void DrawAdditive(Graphics::BatchManager& batches) override;
    int32_t Count() const override { return humanPool.Count(); }
    int32_t Allocated() const override { return humanPool.TotalCount(); }
    int32_t Capacity() const { return humanPool.Capacity(); }
    int32_t SaveTo(Saves::DataInstances& instances) override;
    Human* operator[](int32_t i) const { return humanPool[i]; }
    IHumanWorld* World() const { return world; }
    bool NeedsSorting() const { return needsSorting; }

    std::vector<Engine::Handle<Human>> suspects;
    std::vector<Engine::Handle<Human>> criminals;

private:
    IHumanWorld* world = nullptr;
    // The world a restored manager made for itself when the save gave none.
    std::unique_ptr<IHumanWorld> ownWorld;
    Engine::ObjectPool<Human> humanPool;
    bool needsSorting = true;
};

} // namespace Zividuz::Gameplay::Objects

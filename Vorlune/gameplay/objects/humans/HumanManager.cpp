#include "gameplay/objects/humans/HumanManager.h"

#include "engine/errors/EngineException.h"
#include "gameplay/objects/humans/GameHumanWorld.h"
#include "gameplay/objects/humans/Human.h"
#include "saves/DataInstances.h"
#include "saves/SaveTraits.h"
#include "saves/Utils.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

HumanManager::HumanManager() : humanPool(initialCapacity)
{
    suspects.reserve(4);
    criminals.reserve(4);
}

HumanManager::~HumanManager() = default;

void HumanManager::Initialize(IHumanWorld& w) { world = &w; }

void HumanManager::Initialize(std::unique_ptr<IHumanWorld> w)
{
    ownWorld = std::move(w);
    Initialize(*ownWorld);
}

void HumanManager::InitializeForLoad(IHumanWorld& w)
{
    Initialize(w);
    for (int32_t i = 0; i < humanPool.Count(); ++i)
        humanPool[i]->poolIndex = i;
}

Human& HumanManager::NewHuman(Vector2 position, HumanConfig config)
{
    if (!world)
        throw Engine::EngineException("The human manager was not initialized before its first human.");
    auto made = Engine::MakeOwned<Human>();
    made->Initialize(*world, this, position, config);
    const int32_t slot = humanPool.TotalCount();
    Human* human = humanPool.Add(std::move(made));
    human->poolIndex = slot;
    needsSorting = true;
    return *human;
}

Engine::GameObject* HumanManager::GetNewHuman(Vector2 feetPosition, const HumanConfig& config)
{
    return &NewHuman(feetPosition, config);
}

void HumanManager::KillHuman(Human& human)
{
    if (human.poolIndex < 0)
        return;
    if (human.poolIndex >= humanPool.Count() || humanPool[human.poolIndex] != &human)
        throw Engine::EngineException("Something desynchronized in the HumanManager.");
    Human* moved = nullptr;
    humanPool.ReturnToPool(human.poolIndex, moved);
    human.OnReturnToPool(moved);
}

Framework::Color HumanManager::RandomizeVariant(const HumanConfig& config, float)
{
    if (config.color >= 0.0f)
        return Framework::Color(0, 0, 0, static_cast<uint8_t>(static_cast<int32_t>(config.color * 255.0f)));
    return Framework::Color(0, 0, 0, 0);
}

void HumanManager::Update()
{
    for (int32_t i = 0; i < humanPool.Count();) {
        Human* human = humanPool[i];
        human->Update();
        // A human that returned itself to the pool left its slot to another: step that one next.
        if (human->poolIndex != -1)
            ++i;
    }
}

void HumanManager::PostPhysicsUpdate()
{
    for (int32_t i = 0; i < humanPool.Count(); ++i)
        humanPool[i]->PostPhysicsUpdate();
}

void HumanManager::DrawRegularHumans(Graphics::BatchManager& batches)
{
    for (int32_t i = 0; i < humanPool.Count(); ++i)
        humanPool[i]->Draw(batches);
}

void HumanManager::DrawAdditive(Graphics::BatchManager& batches)
{
    for (int32_t i = 0; i < humanPool.Count(); ++i)
        humanPool[i]->DrawAdditive(batches);
}

int32_t HumanManager::SaveTo(Saves::DataInstances& instances) { return instances.Save(this); }

void HumanManager::Describe(Reflection::TypeBuilder<HumanManager>& type)
{
    type.Name("Zividuz.Gameplay.Objects.HumanManager", vorluneModule);
}

void HumanManager::HumanManagerData::Describe(Reflection::TypeBuilder<HumanManagerData>& type)
{
    type.Name("Zividuz.Gameplay.Objects.HumanManager+HumanManagerData", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("suspects", &HumanManagerData::suspects);
    type.Field("criminals", &HumanManagerData::criminals);
    type.Field("humanPool", &HumanManagerData::humanPool);
    type.Field("allocated", &HumanManagerData::allocated);
    type.Field("active", &HumanManagerData::active);
}

void HumanManager::HumanManagerData::OnSave(Saves::DataInstances& instances, HumanManager& manager)
{
    suspects.clear();
    criminals.clear();
    for (const auto& handle : manager.suspects)
        suspects.push_back(instances.SaveRef(handle.Value()));
    for (const auto& handle : manager.criminals)
        criminals.push_back(instances.SaveRef(handle.Value()));
    humanPool.clear();
    allocated = manager.humanPool.TotalCount();
    active = manager.humanPool.Count();
    for (int32_t i = 0; i < allocated; ++i)
        humanPool.push_back(instances.SaveRef(manager.humanPool[i]));
}

void HumanManager::HumanManagerData::OnLoad(Saves::DataInstances& instances, Saves::World* game, HumanManager& manager)
{
    const std::string where = "Zividuz.Gameplay.Objects.HumanManager+HumanManagerData";
    if (allocated != static_cast<int32_t>(humanPool.size()) || active < 0 || active > allocated)
        throw Engine::EngineException("Corrupted save: " + where + " holds " + std::to_string(humanPool.size()) +
                                      " humans for " + std::to_string(active) + " active of " +
                                      std::to_string(allocated) + ".");
    IHumanWorld* w = instances.Service<IHumanWorld>();
    if (!w && game) {
        manager.ownWorld = std::make_unique<GameHumanWorld>(*game);
        w = manager.ownWorld.get();
    }
    if (!w)
        throw Engine::EngineException(where + ": no human world to restore into.");
    instances.Provide<IHumanWorld>(w);
    manager.world = w;
    for (int32_t i = 0; i < allocated; ++i) {
        Reflection::Value owned = instances.TakeOwnership(humanPool[static_cast<size_t>(i)].i, where + ".humanPool");
        if (!owned)
            throw Engine::EngineException("Corrupted save: " + where + ".humanPool names no human at " +
                                          std::to_string(humanPool[static_cast<size_t>(i)].i) + ".");
        auto* human = static_cast<Human*>(
            Saves::DataInstances::CheckedCast(owned, Reflection::TypeOf<Human>(), where + ".humanPool"));
        owned.Release();
        if (i < active)
            manager.humanPool.Add(Engine::Owned<Human>(human));
        else
            manager.humanPool.AddDead(Engine::Owned<Human>(human));
        human->parent = &manager;
    }
    for (const Saves::Ref ref : suspects)
        manager.suspects.emplace_back(instances.Load<Human>(ref));
    for (const Saves::Ref ref : criminals)
        manager.criminals.emplace_back(instances.Load<Human>(ref));
    manager.InitializeForLoad(*w);
}

namespace {
const Reflection::Registration<HumanManager> registration;
const Reflection::Registration<HumanManager::HumanManagerData> dataRegistration;
} // namespace

} // namespace Zividuz::Gameplay::Objects

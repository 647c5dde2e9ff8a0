#pragma once
#include "engine/objects/DisposableResource.h"
#include "engine/objects/Owned.h"
#include "scene/objects/ObjectSystem.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Zividuz::Scene {

// The object systems of one place (a chamber, the level's global objects, the level itself):
// a system per object type made on the type's first object, filed into the passes it joins,
// each pass kept in the global type order.
class ObjectSystemContainer : public Engine::DisposableResource {
public:
    using PassList = std::vector<ObjectSystem*>;

    // Insertion 1 places a new system at its sorted place in each pass; any other value appends
    // (while loading, followed by one SortSystems).
    static constexpr int32_t sortedInsertion = 1;

    explicit ObjectSystemContainer(Engine::GameSystem* game = nullptr) : game(game) {}
    ~ObjectSystemContainer() override = default;

    // The object's system, made (through the object) on first use; the object is added to it.
    virtual ObjectSystem& AddObject(Engine::GameObject& object, int32_t insertion, uint32_t subtype);
    virtual void PostLevelLoad();
    virtual void ReloadLocale();

    void AssignSystem(ObjectSystem& system, int32_t insertion);
    // Rebuilds the map and every pass from allSystems (after a restore replaced them), sorted.
    void AssignAllSystems();
    void SortSystems();
    void DebugPrint() const;

    // Every system in creation order; this is what a save holds.
    std::vector<Engine::Owned<ObjectSystem>>& AllSystems() { return allSystems; }
    const std::vector<Engine::Owned<ObjectSystem>>& AllSystems() const { return allSystems; }
    const PassList& Pass(ObjectLayers layer) const { return allLayers[static_cast<std::size_t>(layer)]; }
    ObjectSystem* Find(const ObjectTypeDescriptor& key) const;
    Engine::GameSystem* Game() const { return game; }

    // Inserts by binary search (insertion 1) or appends.
    static void AddToContainer(PassList& list, ObjectSystem& system, ObjectLayers layer, int32_t insertion);

    static void Describe(Reflection::TypeBuilder<ObjectSystemContainer>& type);

protected:
    void DisposeManaged() override;
    // For a view over other containers' systems: the map and passes without owning anything.
    void ClearMapAndPasses();
    // False (and nothing changes) when the key is taken.
    bool MapSystem(const ObjectTypeDescriptor& key, ObjectSystem& system) { return systemsMap.emplace(key, &system).second; }

    Engine::GameSystem* game;

private:
    std::unordered_map<ObjectTypeDescriptor, ObjectSystem*, ObjectTypeDescriptorHash> systemsMap;
    std::vector<Engine::Owned<ObjectSystem>> allSystems;
    std::array<PassList, objectLayerCount> allLayers;
};

// The systems of objects not tied to a chamber.
class GlobalObjectSystems : public ObjectSystemContainer {
public:
    using ObjectSystemContainer::ObjectSystemContainer;
    void InitializeForLoad(Engine::GameSystem& loadedGame) { game = &loadedGame; }

    // The saved container (scene/LevelData.h).
    struct Data;
    static void Describe(Reflection::TypeBuilder<GlobalObjectSystems>& type);
};

} // namespace Zividuz::Scene

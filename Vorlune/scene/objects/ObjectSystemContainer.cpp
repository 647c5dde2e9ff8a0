/*
 * Creates, owns and orders the object systems of one place. allSystems holds ownership, while the
 * map and the pass lists hold plain pointers into it and can be rebuilt from it at any time. An
 * object goes to the system for its type and subtype, which is made on demand and filed into the
 * passes it joined. Systems are either inserted in order at once or appended in bulk, and
 * appending needs a SortSystems call before the passes are in order.
 */
#include "scene/objects/ObjectSystemContainer.h"

#include "engine/math/CollectionsExtensions.h"
#include "engine/output/ConColor.h"
#include "engine/output/Out.h"
#include "scene/LevelException.h"

#include <algorithm>

namespace Zividuz::Scene {

using Engine::ConColor;
using Engine::Out;

// The insertion argument matters just when a system is made; an existing one keeps its place. The
// object makes its own system, whose objectType should match the key used here, because
// AssignAllSystems rebuilds the map from objectType.
ObjectSystem& ObjectSystemContainer::AddObject(Engine::GameObject& object, int32_t insertion, uint32_t subtype)
{
    const ObjectTypeDescriptor key{typeid(object), subtype};
    ObjectSystem* system = Find(key);
    if (!system) {
        Engine::Owned<ObjectSystem> made(object.CreateParentObjectSystem(game, subtype));
        // Thrown before anything is stored, so a refused object leaves the container unchanged.
        if (!made)
            throw LevelException("No suitable object system for type " + key.ToString() + ".");
        // The pointer is taken before ownership moves into allSystems, which leaves made empty.
        system = made.get();
        allSystems.push_back(std::move(made));
        systemsMap.emplace(key, system);
        AssignSystem(*system, insertion);
    }
    system->Add(object);
    return *system;
}

ObjectSystem* ObjectSystemContainer::Find(const ObjectTypeDescriptor& key) const
{
    const auto it = systemsMap.find(key);
    return it != systemsMap.end() ? it->second : nullptr;
}

void ObjectSystemContainer::AddToContainer(PassList& list, ObjectSystem& system, ObjectLayers layer, int32_t insertion)
{
    if (insertion != sortedInsertion) {
        list.push_back(&system);
        return;
    }
    const ObjectLayerDefinition& definition = ObjectSystem::LayerDefinitions()[static_cast<std::size_t>(layer)];
    // Binary search needs the list to be sorted already, so do not mix this path with appended
    // systems that have not been sorted yet.
    const int32_t at = Engine::CollectionsExtensions::BinarySearchInsertIndex(
        list, &system, [&](const ObjectSystem* a, const ObjectSystem* b) { return definition.SortComparison(a, b); });
    list.insert(list.begin() + at, &system);
}

void ObjectSystemContainer::AssignSystem(ObjectSystem& system, int32_t insertion)
{
    for (const ObjectLayers layer : system.usedLayers)
        AddToContainer(allLayers[static_cast<std::size_t>(layer)], system, layer, insertion);
}

// Appends with insertion 0 and sorts once at the end, rather than searching for a place per
// system. If two systems share a key, the later one stays in the map.
void ObjectSystemContainer::AssignAllSystems()
{
    for (PassList& list : allLayers)
        list.clear();
    systemsMap.clear();
    for (const auto& system : allSystems) {
        systemsMap[system->objectType] = system.get();
        AssignSystem(*system, 0);
    }
    SortSystems();
}

void ObjectSystemContainer::ClearMapAndPasses()
{
    for (PassList& list : allLayers)
        list.clear();
    systemsMap.clear();
}

void ObjectSystemContainer::SortSystems()
{
    // Stable, so equal orders come out the same on every run.
    for (std::size_t i = 0; i < objectLayerCount; ++i) {
        const ObjectLayerDefinition& definition = ObjectSystem::LayerDefinitions()[i];
        // A three-way result below 0 becomes the "comes before" test the sort needs: orders 46, 6,
        // 54 end up as 6, 46, 54.
        std::stable_sort(allLayers[i].begin(), allLayers[i].end(), [&](const ObjectSystem* a, const ObjectSystem* b) {
            return definition.SortComparison(a, b) < 0;
        });
    }
}

void ObjectSystemContainer::PostLevelLoad()
{
    // Indexing and rereading the size keep the loop valid if a system's hook adds systems and
    // allSystems reallocates; the added ones are visited too.
    for (std::size_t i = 0; i < allSystems.size(); ++i)
        allSystems[i]->PostLevelLoad();
}

void ObjectSystemContainer::ReloadLocale()
{
    for (std::size_t i = 0; i < allSystems.size(); ++i)
        allSystems[i]->ReloadLocale();
}

void ObjectSystemContainer::DebugPrint() const
{
    Out::Log(ConColor::FromCode(0xA0) + ReadableTypeName(typeid(*this).name()) + ":");
    for (std::size_t i = 0; i < objectLayerCount; ++i) {
        if (allLayers[i].empty())
            continue;
        Out::Log("  " + ConColor::FromCode(0xD0) + std::string(objectLayerNames[i]) + ":");
        for (ObjectSystem* system : allLayers[i])
            system->DebugPrint(static_cast<ObjectLayers>(i));
    }
    Out::Log("");
}

// Goes through allSystems rather than the passes, so a system that joined several passes is
// disposed once per call.
void ObjectSystemContainer::DisposeManaged()
{
    for (const auto& system : allSystems)
        system->Dispose();
}

} // namespace Zividuz::Scene

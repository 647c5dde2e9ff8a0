/*
 * Keeps a handle to one stored object and later adds it to the current level. StoreItem and Drop
 * each let the object prepare itself first. Saving writes the item as a reference, and loading
 * restores the world link along with it.
 */
#include "gameplay/objects/components/ItemDrop.h"

#include "engine/errors/EngineException.h"
#include "engine/objects/Interface.h"
#include "engine/services/GameSystem.h"
#include "saves/DataInstances.h"
#include "saves/SaveTraits.h"
#include "scene/Level.h"
#include "scene/objects/ObjectSystem.h"

#include "FrameworkTypes.h"
#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects::Components {

void ItemDrop::StoreItem(Engine::GameObject* object)
{
    if (!object || !object->Is(Engine::Interface::DROPPABLE))
        return;
    object->_Droppable_BeforeStore();
    item = Engine::Handle<>(object);
}

void ItemDrop::Drop(Framework::Vector2 position)
{
    Engine::GameObject* stored = item.Value();
    if (!stored)
        return;
    // With no world or level the item stays stored, so a later Drop can still succeed.
    Scene::Level* level = world ? world->Level() : nullptr;
    if (!level)
        return;
    // The drop position reaches the object through this call, before the level takes it in.
    stored->_Droppable_BeforeDrop(position);
    Scene::ObjectSystem& system = level->AddObject(*stored, 0, 0);
    level->AddPendingSystemIfAbsent(system);
    // Cleared so that a second Drop does nothing.
    item = Engine::Handle<>();
}

void ItemDrop::Describe(Reflection::TypeBuilder<ItemDrop>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Components.ItemDrop", vorluneModule);
}

void ItemDrop::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Components.ItemDrop+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("item", &Data::item);
}

void ItemDrop::Data::OnSave(Saves::DataInstances& instances, ItemDrop& drop) { item = instances.SaveRef(drop.item.Value()); }

void ItemDrop::Data::OnLoad(Saves::DataInstances& instances, Saves::World* world, ItemDrop& drop)
{
    // A registered service wins over the save world. If neither offers the interface, the world
    // link stays as it was and Drop does nothing while it is null.
    if (auto* w = instances.Service<IItemDropWorld>())
        drop.InitializeForLoad(*w);
    else if (auto* fromWorld = dynamic_cast<IItemDropWorld*>(world))
        drop.InitializeForLoad(*fromWorld);
    drop.item = Engine::Handle<>(instances.Load<Engine::GameObject>(item));
}

namespace {
const Reflection::Registration<ItemDrop> registration;
const Reflection::Registration<ItemDrop::Data> dataRegistration;
} // namespace

} // namespace Zividuz::Gameplay::Objects::Components

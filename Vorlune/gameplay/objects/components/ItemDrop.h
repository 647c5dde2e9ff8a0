#pragma once
// One level object a carrier holds out of the level (a script stores it) and puts back where
// the carrier dies or breaks.
#include "engine/objects/Handle.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"

#include "Vector2.h"

namespace Zividuz::Scene {
class Level;
}

namespace Zividuz::Gameplay::Objects::Components {

// Where a dropped item goes back to.
class IItemDropWorld {
public:
    virtual ~IItemDropWorld() = default;
    // Null without a level: nothing can be dropped.
    virtual Scene::Level* Level() = 0;
};

class ItemDrop {
public:
    struct Data : Saves::DataModel<ItemDrop> {
        Saves::Ref item;
        void OnSave(Saves::DataInstances& instances, ItemDrop& drop) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, ItemDrop& drop) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    static void Describe(Reflection::TypeBuilder<ItemDrop>& type);

    void Initialize(IItemDropWorld& w) { world = &w; }
    void InitializeForLoad(IItemDropWorld& w) { world = &w; }
    // Only a droppable object is taken; a second item replaces the first without dropping it.
    void StoreItem(Engine::GameObject* object);
    void Drop(Framework::Vector2 position);
    Engine::GameObject* Item() const { return item.Value(); }

    Engine::Handle<> item;

private:
    IItemDropWorld* world = nullptr;
};

} // namespace Zividuz::Gameplay::Objects::Components

namespace Zividuz::Gameplay::Objects {
using Components::ItemDrop;
}

/*
 * Puts minecarts into the scene's update and first background passes and describes them and their
 * system to reflection. The system walks a list of raw pointers and forwards each pass to the
 * minecarts. For a save that list is turned into refs, and a load turns the refs back into
 * pointers.
 */
#include "gameplay/objects/props/Minecart.h"

#include "saves/DataInstances.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

Scene::ObjectSystem* Minecart::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new MinecartSystem(subtype);
}

MinecartSystem::MinecartSystem(uint32_t subtype) : Scene::ObjectSystemOf<Minecart>(Scene::ObjectTypeOrder::MINECART, subtype)
{
    // One order value serves both layers, so the minecarts hold the same rank when updating and
    // when drawing.
    const auto order = static_cast<int32_t>(Scene::ObjectTypeOrder::MINECART);
    SetLayer(Scene::ObjectLayers::UPDATE, order);
    SetLayer(Scene::ObjectLayers::BG1, order);
}

void MinecartSystem::Update()
{
    for (Minecart* minecart : entities)
        minecart->Update();
}

void MinecartSystem::DrawBackground1(BatchManager& batches)
{
    for (Minecart* minecart : entities)
        minecart->Draw(batches);
}

void Minecart::Describe(Reflection::TypeBuilder<Minecart>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Minecart", vorluneModule).Base<Engine::GameObject>();
}

void Minecart::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Minecart+Data", vorluneModule).Base<Saves::DataModel<>>();
}

void MinecartSystem::Describe(Reflection::TypeBuilder<MinecartSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.MinecartSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void MinecartSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.MinecartSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("entities", &Data::entities);
}

// Pointers mean nothing in a later run, so the list is stored as refs, which OnLoad resolves.
void MinecartSystem::Data::OnSave(Saves::DataInstances& instances, MinecartSystem& system)
{
    entities = instances.SaveRefs(system.entities);
}

void MinecartSystem::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, MinecartSystem& system)
{
    // The restored list replaces the old one and is not appended to it, so entries already in the
    // system do not stay behind.
    system.entities =
        instances.LoadRefs<Minecart>(entities, "Zividuz.Gameplay.Objects.MinecartSystem+Data.entities", "minecart");
}

namespace {

// These objects are not read anywhere here; they exist for what their construction does, one for
// each type described above.
const Reflection::Registration<Minecart> registration;
const Reflection::Registration<Minecart::Data> dataRegistration;
const Reflection::Registration<MinecartSystem> systemRegistration;
const Reflection::Registration<MinecartSystem::Data> systemDataRegistration;

} // namespace

} // namespace Zividuz::Gameplay::Objects

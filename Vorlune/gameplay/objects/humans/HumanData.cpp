/*
 * Turns a human into a flat record for a saved game and builds it up again from one. Saving copies
 * plain values and keeps the owned components as references, and the weapon only as a name.
 * Loading checks the values first, copies them, takes over the components and only then
 * initializes the human, because the later steps use its skin, body and antenna. It ends by
 * putting away whichever of the two bodies, walking or corpse, is not in use. Static objects at
 * the end register the types when the program starts.
 */
#include "gameplay/objects/humans/Human.h"

#include "engine/errors/EngineException.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "gameplay/weapons/Weapon.h"
#include "physics/bodies/PlatformerBody.h"
#include "saves/DataInstances.h"
#include "saves/SaveRegistrations.h"
#include "saves/SaveTraits.h"
#include "saves/SavedTypes.h"

#include "FrameworkTypes.h"
#include "VorluneModule.h"

#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

constexpr const char* record = "Zividuz.Gameplay.Objects.Human+Data";

// Never returns, so a check that calls it needs no branch of its own. An armorType of 9 reads
// "Corrupted save: Zividuz.Gameplay.Objects.Human+Data.armorType is 9, not NONE to PARKA."
[[noreturn]] void Corrupted(const std::string& property, const std::string& what)
{
    throw Engine::EngineException(std::string("Corrupted save: ") + record + "." + property + " " + what);
}

// A component the human's record names: the restored object, now the human's.
template <class T>
std::unique_ptr<T> TakeComponent(Saves::DataInstances& instances, Saves::Ref ref, const char* property)
{
    const std::string where = std::string(record) + "." + property;
    Reflection::Value owned = instances.TakeOwnership(ref.i, where);
    // A reference that leads to no object ends the load here, with the property and index in the
    // message.
    if (!owned)
        Corrupted(property, "names no " + std::string(property) + " at " + std::to_string(ref.i) + ".");
    auto* component = static_cast<T*>(Saves::DataInstances::CheckedCast(owned, Reflection::TypeOf<T>(), where));
    // The Value gives up the object only after the checked cast, and the unique_ptr takes it at
    // once. Without this call both would own it and it would be deleted twice.
    owned.Release();
    return std::unique_ptr<T>(component);
}

} // namespace

void Human::Describe(Reflection::TypeBuilder<Human>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Human", vorluneModule).Base<Engine::GameObject>();
}

// Lists the record's fields for reflection. A new field has to be added here as well as in OnSave
// and OnLoad, or it does not travel with the human.
void Human::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(record, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("parent", &Data::parent);
    type.Field("aiController", &Data::aiController);
    type.Field("armorType", &Data::armorType);
    type.Field("propAction", &Data::propAction);
    type.Field("variant", &Data::variant);
    type.Field("modelVariant", &Data::modelVariant);
    type.Field("isPlatformerPhysics", &Data::isPlatformerPhysics);
    type.Field("hasAntenna", &Data::hasAntenna);
    type.Field("health", &Data::health);
    type.Field("direction", &Data::direction);
    type.Field("wasCorpseEverSpawned", &Data::wasCorpseEverSpawned);
    type.Field("hasDiedSuccessfully", &Data::hasDiedSuccessfully);
    type.Field("defaultAffiliation", &Data::defaultAffiliation);
    type.Field("isZombie", &Data::isZombie);
    type.Field("isWeaponHidden", &Data::isWeaponHidden);
    type.Field("canGetUp", &Data::canGetUp);
    type.Field("vehicle", &Data::vehicle);
    type.Field("isLying", &Data::isLying);
    type.Field("tunnelOffset", &Data::tunnelOffset);
    type.Field("itemDrop", &Data::itemDrop);
    type.Field("burner", &Data::burner);
    type.Field("shield", &Data::shield);
    type.Field("corpse", &Data::corpse);
    type.Field("platformerPosition", &Data::platformerPosition);
    type.Field("weapon", &Data::weapon);
    type.Field("getUpTimer", &Data::getUpTimer);
}

void Human::Data::OnSave(Saves::DataInstances& instances, Human& human)
{
    parent = instances.SaveRef(human.parent);
    aiController = instances.SaveRef(human.aiController.get());
    armorType = human.armorType;
    propAction = human.propAction;
    variant = human.variant;
    modelVariant = human.modelVariant;
    isPlatformerPhysics = human.isPlatformerPhysics;
    hasAntenna = human.hasAntenna;
    health = human.health;
    direction = human.direction;
    wasCorpseEverSpawned = human.wasCorpseEverSpawned;
    hasDiedSuccessfully = human.hasDiedSuccessfully;
    // Stored as an unsigned number, so on loading a single upper bound is enough before it is cast
    // back: a negative value would appear as a very large one and be refused.
    defaultAffiliation = static_cast<uint32_t>(human.defaultAffiliation);
    isZombie = human.isZombie;
    isWeaponHidden = human.isWeaponHidden;
    canGetUp = human.canGetUp;
    // Written as an empty reference even if the human sits in a vehicle, and OnLoad does not read
    // it.
    vehicle = Saves::Ref{};
    isLying = human.isLying;
    tunnelOffset = human.tunnelOffset;
    itemDrop = instances.SaveRef(human.itemDrop.get());
    burner = instances.SaveRef(human.burner.get());
    shield = instances.SaveRef(human.shield.get());
    corpse = instances.SaveRef(static_cast<Engine::GameObject*>(human.corpse.get()));
    platformerPosition = human.get_PlatformerPosition();
    // Only the name is kept. OnLoad has CreateWeapon make a new weapon from it, so nothing else
    // about the old one is in this record.
    weapon = human.weapon ? human.weapon->name : std::string();
    getUpTimer.CopyFrom(*human.getUpTimer);
}

void Human::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, Human& human)
{
    // Everything is checked before anything is applied.
    if (armorType < ArmorType::NONE || armorType > ArmorType::PARKA)
        Corrupted("armorType", "is " + std::to_string(static_cast<int32_t>(armorType)) + ", not NONE to PARKA.");
    // COUNT is one past the last action, so it is refused along with everything above it.
    if (propAction < PropActionType::NONE || propAction >= PropActionType::COUNT)
        Corrupted("propAction", "is " + std::to_string(static_cast<int32_t>(propAction)) + ", not NONE to PLAYING_VIDEOGAME.");
    if (defaultAffiliation >= static_cast<uint32_t>(AffiliationType::COUNT))
        Corrupted("defaultAffiliation", "is " + std::to_string(defaultAffiliation) + ".");
    if (!std::isfinite(platformerPosition.X) || !std::isfinite(platformerPosition.Y))
        Corrupted("platformerPosition", "is not a place.");
    // A period of zero is accepted, a negative or non-finite one is not; dt only has to be finite.
    if (!std::isfinite(getUpTimer.p) || getUpTimer.p < 0.0f || !std::isfinite(getUpTimer.dt))
        Corrupted("getUpTimer", "holds a period of " + std::to_string(getUpTimer.p) + ".");
    // Fetched before the first field is changed, since the components, the skin and the weapon all
    // need it.
    IHumanWorld* world = instances.Service<IHumanWorld>();
    if (!world)
        throw Engine::EngineException(std::string(record) + ": no human world to restore into.");

    human.armorType = armorType;
    human.propAction = propAction;
    human.variant = variant;
    human.modelVariant = modelVariant;
    // Written straight to the field, without the setter that switches bodies during play; the end
    // of this method puts the unused body away instead.
    human.isPlatformerPhysics = isPlatformerPhysics;
    human.hasAntenna = hasAntenna;
    human.health = health;
    // Set equal to health, so that loading alone does not look like a change of health to the next
    // Update.
    human.oldHealth = health;
    human.direction = direction;
    human.wasCorpseEverSpawned = wasCorpseEverSpawned;
    human.hasDiedSuccessfully = hasDiedSuccessfully;
    human.defaultAffiliation = static_cast<AffiliationType>(defaultAffiliation);
    human.isZombie = isZombie;
    human.canGetUp = canGetUp;
    human.isLying = isLying;
    human.tunnelOffset = tunnelOffset;
    {
        // The components restore into the humans' world; other burners keep theirs.
        Components::IBurnerWorld* burners = instances.Service<Components::IBurnerWorld>();
        // The present services are remembered before the human world takes their place, and the
        // three components must be taken while it is in place.
        Components::IShieldWorld* shields = instances.Service<Components::IShieldWorld>();
        Components::IItemDropWorld* drops = instances.Service<Components::IItemDropWorld>();
        instances.Provide<Components::IBurnerWorld>(world);
        instances.Provide<Components::IShieldWorld>(world);
        instances.Provide<Components::IItemDropWorld>(world);
        human.itemDrop = TakeComponent<ItemDrop>(instances, itemDrop, "itemDrop");
        human.burner = TakeComponent<Burner>(instances, burner, "burner");
        human.shield = TakeComponent<Shield>(instances, shield, "shield");
        // Puts the earlier services back, so that objects restored afterwards find the same ones
        // as before.
        instances.Provide<Components::IBurnerWorld>(burners);
        instances.Provide<Components::IShieldWorld>(shields);
        instances.Provide<Components::IItemDropWorld>(drops);
    }
    // A record without its mind gets a new one from InitializeForLoad.
    if (aiController.i > 0)
        human.aiController = TakeComponent<AI::HumanController>(instances, aiController, "aiController");
    // The corpse reads its owner's health when it is made again.
    if (corpse.i != Saves::Ref::invalidIndex)
        human.corpse = Engine::Owned<HumanCorpse>(TakeComponent<HumanCorpse>(instances, corpse, "corpse").release());
    // Comes after the components are in place and before the position, skin and weapon, which work
    // on the initialized human.
    human.InitializeForLoad(*world);
    human.set_PlatformerPosition(platformerPosition);

    // Configure returns the variant to use, which replaces the saved one. Whether the human is
    // armoured is not in the record but read from the configured skin.
    human.modelVariant = human.spriteSkin->Configure(*world, human.armorType, human.modelVariant);
    human.isArmored = human.spriteSkin->isArmored;
    human.UpdateModelVariantSounds();
    // Done before isWeaponHidden is restored, so the saved value has the last word over anything
    // the setter changes. A human left without a weapon counts as hidden in any case.
    human.set_Weapon(Weapons::Weapon::CreateWeapon(*world, weapon));
    if (human.weapon)
        human.weapon->SetBaseSpritesheet(human.spriteSkin->baseSpritesheet);
    // Made again or not, a weapon saved hidden stays hidden.
    human.isWeaponHidden = isWeaponHidden || !human.weapon;
    human.antenna->SetSprite(human.spriteSkin->antennaSprite);
    // The antenna's place is worked out from the human, so this has to wait until the position has
    // been restored.
    if (human.hasAntenna)
        human.antenna->SetPosition(human.get_AntennaPosition());
    getUpTimer.CopyTo(*human.getUpTimer);
    human.OnLoadAnimation();
    // Both bodies exist up to this point. A walking human gives up its corpse, a fallen one takes
    // its walking body out of use, so that only one of them stands for the human.
    if (human.isPlatformerPhysics)
        human.corpse->Destroy();
    else
        human.body->RemoveReferences();
}

namespace {
// Constructed at program start, which is what makes the two types known to reflection.
const Reflection::Registration<Human> humanRegistration;
const Reflection::Registration<Human::Data> dataRegistration;
} // namespace

// Ties short names to the record types of the human, its controller, manager, corpse and some
// components. The record types are registered, not the live classes.
void RegisterHumanSavedTypes()
{
    Saves::SavedTypes::Add("Human", Reflection::TypeOf<Human::Data>());
    Saves::SavedTypes::Add("HumanController", Reflection::TypeOf<AI::HumanController::Data>());
    Saves::SavedTypes::Add("HumanManager", Reflection::TypeOf<HumanManager::HumanManagerData>());
    Saves::SavedTypes::Add("Shield", Reflection::TypeOf<Shield::Data>());
    Saves::SavedTypes::Add("ItemDrop", Reflection::TypeOf<ItemDrop::Data>());
    Saves::SavedTypes::Add("HumanCorpse", Reflection::TypeOf<HumanCorpse::Data>());
}

namespace {
// Hands over the function's address at program start rather than calling it here, so this does not
// itself depend on the order in which static objects in other files are built.
const Saves::SaveRegistration saveRecords(&RegisterHumanSavedTypes);
}

} // namespace Zividuz::Gameplay::Objects

/*
 * Saves and restores creatures, their nodes, class skills, burners and the player manager.
 * Describe functions list the fields of the live classes and of their records; fields bound in a
 * record are copied to and from the live object, and the others are moved by hand in the record's
 * own save and load steps. A restore typically checks references and ranges, binds the first group
 * of fields, runs the object's InitializeForLoad and then binds the fields marked PostInit.
 * References pull further objects in during binding, so two objects can meet while one is half
 * restored, which is why some checks accept a null link.
 */
#include "gameplay/objects/creature/CreatureData.h"

#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/hive/HivePlace.h"
#include "gameplay/objects/verlets/VerletObjectSystem.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/player/PlayerImpersonation.h"
#include "gameplay/objects/components/PuzzleItem.h"
#include "physics/bodies/SinglePointBody.h"
#include "saves/BindData.h"
#include "saves/SaveTraits.h"
#include "saves/SavedTypes.h"
#include "saves/SaveRegistrations.h"

#include <algorithm>

namespace Zividuz::Gameplay::Objects {

namespace {

// Joins the record and the detail with a dot, so callers start the detail with the field's name:
// "hurtPeriod is 0." becomes "Corrupted save: <record>.hurtPeriod is 0." Being noreturn, it lets
// the code after a failed check assume that the check held.
[[noreturn]] void Corrupted(const char* record, const std::string& what)
{
    throw Engine::EngineException(std::string("Corrupted save: ") + record + "." + what);
}

} // namespace

// These names are what the bound fields of ZividuzData are matched with, so a field renamed here
// must be renamed in that record's Describe as well, or given a target there. The two sweeps,
// invisibility and squeezing, are not listed because the record copies them itself.
void DescribeType(Reflection::TypeBuilder<Zividuz>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Zividuz", vorluneModule).Base<Engine::GameObject>();
    type.Field("allNodes", &Zividuz::allNodes);
    type.Field("tmpRoot", &Zividuz::tmpRoot);
    type.Field("ClassSkills", &Zividuz::classSkills);
    type.Field("IsPlayable", &Zividuz::isPlayable);
    type.Field("isDead", &Zividuz::isDead);
    type.Field("cocoonCounter", &Zividuz::cocoonCounter);
    type.Field("squeezingTargetPosition", &Zividuz::squeezingTargetPosition);
    type.Field("autoUnsqueezePosition", &Zividuz::autoUnsqueezePosition);
    type.Field("autoUnsqueeze", &Zividuz::autoUnsqueeze);
    type.Field("isInJar", &Zividuz::isInJar);
    type.Field("isArmored", &Zividuz::isArmored);
    type.Field("burning", &Zividuz::burning);
    type.Field("heldPuzzleItem", &Zividuz::heldPuzzleItem);
    type.Field("manager", &Zividuz::manager);
    type.Field("burnerDamager", &Zividuz::burnerDamager);
}

// The damager's only saved state is the creature it belongs to; BurnerParticleDamagerData::OnLoad
// refuses to finish without it.
void DescribeType(Reflection::TypeBuilder<Zividuz::BurnerParticleDamager>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Zividuz+BurnerParticleDamager", vorluneModule).Base<Engine::GameObject>();
    type.Field("parent", &Zividuz::BurnerParticleDamager::parent);
}

// The skill states described here and in the next two functions are plain values inside
// MonsterClassSkillsData. They have no record of their own, so RegisterSavedTypes does not list
// them.
void DescribeType(Reflection::TypeBuilder<SpikeArmorSkillData>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Zividuz+SpikeArmorSkill+SpikeArmorSkillData", vorluneModule);
    type.Field("spikesLives", &SpikeArmorSkillData::spikesLives);
    type.Field("isBeingUsed", &SpikeArmorSkillData::isBeingUsed);
}

void DescribeType(Reflection::TypeBuilder<LightBendingSkillData>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Zividuz+LightBendingSkill+LightBendingSkillData", vorluneModule);
    type.Field("isBeingUsed", &LightBendingSkillData::isBeingUsed);
}

void DescribeType(Reflection::TypeBuilder<KeratosisSkillData>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Zividuz+KeratosisSkill+KeratosisSkillData", vorluneModule);
    type.Field("isBeingUsed", &KeratosisSkillData::isBeingUsed);
}

void MonsterClassSkills::Describe(Reflection::TypeBuilder<MonsterClassSkills>& type)
{
    type.Name("Zividuz.Gameplay.Objects.MonsterClassSkills", vorluneModule);
    type.Field("CurrentClass", &MonsterClassSkills::currentClass).Private();
    type.Field("parent", &MonsterClassSkills::parent).Private();
}

// The stored worms are not a field here: the count belongs to the world, and PlayerManagerData
// moves it by hand.
void PlayerManager::Describe(Reflection::TypeBuilder<PlayerManager>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PlayerManager", vorluneModule).Base<Engine::GameObject>();
    type.Field("color", &PlayerManager::color);
    type.Field("monsterPool", &PlayerManager::monsterPool).Private();
    type.Field("player", &PlayerManager::player).Private();
    type.Field("specialPlayer", &PlayerManager::specialPlayer);
}

namespace Components {

// The four names are the same as those bound in BurnerData::Describe, so no field there needs a
// target.
void DescribeType(Reflection::TypeBuilder<Burner>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Components.Burner", vorluneModule);
    type.Field("lastBurnedBy", &Burner::lastBurnedBy);
    type.Field("owner", &Burner::owner);
    type.Field("hurtPeriod", &Burner::hurtPeriod);
    type.Field("isBurning", &Burner::isBurning);
}

} // namespace Components

// The joined neighbours are left out of the list: MonsterNodeData writes them as references and
// joins the bodies again on load.
void DescribeType(Reflection::TypeBuilder<MonsterNode>& type)
{
    type.Name("Zividuz.Gameplay.Objects.MonsterNode", vorluneModule).Base<Engine::GameObject>();
    type.Field("center", &MonsterNode::center);
    type.Field("radius", &MonsterNode::radius);
    type.Field("growth", &MonsterNode::growth);
    type.Field("scale", &MonsterNode::scale);
    // The record calls this value submersionCounter and reaches it through a target, so this name
    // has to stay in step with the one given there.
    type.Field("submersionMorphCounter", &MonsterNode::submersionMorphCounter);
    type.Field("parent", &MonsterNode::parent);
}

// A world provided through the table wins over the game world, even if both would do. The record
// name serves only the error text.
IMonsterWorld& RestoringWorld(const Saves::DataInstances& instances, Saves::World* world, const char* record)
{
    if (IMonsterWorld* provided = instances.Service<IMonsterWorld>())
        return *provided;
    // This casts across to a second interface of the same object, so it succeeds only if the game
    // world also implements IMonsterWorld. A null world gives null here and ends in the exception
    // below.
    if (auto* monsterWorld = dynamic_cast<IMonsterWorld*>(world))
        return *monsterWorld;
    throw Engine::EngineException(std::string(record) + ": no creature world to restore into.");
}

// The connections are declared on the type but not bound, since the node holds pointers to its
// neighbours and not references; OnSave and OnLoad translate between the two.
void MonsterNodeData::Describe(Reflection::TypeBuilder<MonsterNodeData>& type)
{
    type.Name("Zividuz.Gameplay.Objects.MonsterNode+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("connections", &MonsterNodeData::connections);
    Saves::BoundMembers<MonsterNodeData> bound(type);
    bound.Field("center", &MonsterNodeData::center);
    bound.Field("radius", &MonsterNodeData::radius);
    bound.Field("growth", &MonsterNodeData::growth);
    bound.Field("scale", &MonsterNodeData::scale);
    // The names differ between record and node, so the target says which field of the node is
    // meant.
    bound.Field("submersionCounter", &MonsterNodeData::submersionCounter, Saves::BindData().Target("submersionMorphCounter"));
    // After the node's own restore step, so a creature restored from here finds its body made.
    bound.Field("parent", &MonsterNodeData::parent, Saves::BindData().PostInit());
}

void MonsterNodeData::OnSave(Saves::DataInstances& instances, MonsterNode& node)
{
    SaveData(&instances, &node);
    // Emptied first, so a record that is filled a second time does not list its neighbours twice.
    connections.clear();
    for (MonsterNode* other : node.connectedNodes)
        connections.push_back(instances.SaveRef(other));
}

void MonsterNodeData::OnLoad(Saves::DataInstances& instances, Saves::World* world, MonsterNode& node)
{
    constexpr const char* where = "Zividuz.Gameplay.Objects.MonsterNode+Data";
    // Both ends are allowed: 0 and 1024 pass, -1 and 1025 fail. The check comes before the first
    // binding, so the node never receives a radius outside the range.
    if (radius < 0 || radius > 1024)
        throw Engine::EngineException(std::string("Corrupted save: ") + where + ".radius is " + std::to_string(radius) + ".");
    // The first pass gives the node its centre, radius, growth, scale and submersion counter
    // before its restore step runs. The parent waits for the second pass, and the joints come last
    // because they need this node's body.
    LoadBoundData(&instances, &node, Saves::DataBindMode::PRE_INIT);
    node.InitializeForLoad(RestoringWorld(instances, world, where));
    LoadBoundData(&instances, &node, Saves::DataBindMode::POST_INIT);
    // A joint needs both bodies: a neighbour still being restored joins this node itself when
    // it finishes.
    for (const Saves::Ref ref : connections) {
        // Asking for a neighbour may restore it on the spot, together with what it refers to, so
        // other nodes can be completed in the middle of this loop.
        MonsterNode* other = instances.Load<MonsterNode>(ref);
        if (other == nullptr)
            throw Engine::EngineException(std::string("Corrupted save: ") + where + ".connections names no node at " +
                                          std::to_string(ref.i) + ".");
        // A reference back to the node itself is passed over, so a body is not joined to itself.
        if (other != &node && other->body)
            node.Connect(*other);
    }
}

// Fields bound without options go in before the creature's InitializeForLoad, those marked
// PostInit after it. Moving a field from one group to the other changes whether the restore step
// sees it or overwrites it.
void ZividuzData::Describe(Reflection::TypeBuilder<ZividuzData>& type)
{
    using Saves::BindData;
    type.Name("Zividuz.Gameplay.Objects.Zividuz+Data", vorluneModule).Base<Saves::DataModel<>>();
    Saves::BoundMembers<ZividuzData> bound(type);
    bound.Field("allNodes", &ZividuzData::allNodes);
    bound.Field("tmpRoot", &ZividuzData::tmpRoot);
    bound.Field("ClassSkills", &ZividuzData::ClassSkills);
    // The class look set by the restore step would otherwise overwrite it.
    bound.Field("IsPlayable", &ZividuzData::IsPlayable, BindData().PostInit());
    bound.Field("isDead", &ZividuzData::isDead);
    bound.Field("cocoonCounter", &ZividuzData::cocoonCounter);
    bound.Field("squeezingTargetPosition", &ZividuzData::squeezingTargetPosition);
    bound.Field("autoUnsqueezePosition", &ZividuzData::autoUnsqueezePosition);
    bound.Field("autoUnsqueeze", &ZividuzData::autoUnsqueeze);
    bound.Field("isInJar", &ZividuzData::isInJar);
    bound.Field("isArmored", &ZividuzData::isArmored);
    bound.Field("burning", &ZividuzData::burning);
    bound.Field("heldPuzzleItem", &ZividuzData::heldPuzzleItem);
    bound.Field("manager", &ZividuzData::manager);
    // The restore step makes a new damager: the saved one goes in after it.
    bound.Field("burnerDamager", &ZividuzData::burnerDamager, BindData().PostInit());
    // Copied by the record's own steps (the restore step makes the moving values).
    type.Field("invisibility", &ZividuzData::invisibility);
    type.Field("squeezing", &ZividuzData::squeezing);
}

// Both sweeps are dereferenced without a test, so the creature has to be initialised before it is
// saved.
void ZividuzData::OnSave(Saves::DataInstances& instances, Zividuz& creature)
{
    SaveData(&instances, &creature);
    invisibility.CopyFrom(*creature.invisibility);
    squeezing.CopyFrom(*creature.squeezing);
}

// Works in a fixed order: check the references, bind the first group, compare the bound objects
// with each other, run the restore step, bind the rest. The sweeps can be filled only near the
// end, since the restore step makes them.
void ZividuzData::OnLoad(Saves::DataInstances& instances, Saves::World* world, Zividuz& creature)
{
    constexpr const char* where = "Zividuz.Gameplay.Objects.Zividuz+Data";
    // References that restore as none where the creature needs an object fail here, before the
    // restore step would use them.
    for (size_t i = 0; i < allNodes.size(); ++i)
        if (instances.Peek<MonsterNode>(allNodes[i].i) == nullptr)
            Corrupted(where, "allNodes[" + std::to_string(i) + "] names no node at " + std::to_string(allNodes[i].i) + ".");
    if (instances.Peek<MonsterClassSkills>(ClassSkills.i) == nullptr)
        Corrupted(where, "ClassSkills names no class skills at " + std::to_string(ClassSkills.i) + ".");
    if (instances.Peek<PlayerManager>(manager.i) == nullptr)
        Corrupted(where, "manager names no player manager at " + std::to_string(manager.i) + ".");
    if (instances.Peek<Zividuz::BurnerParticleDamager>(burnerDamager.i) == nullptr)
        Corrupted(where, "burnerDamager names no damager at " + std::to_string(burnerDamager.i) + ".");

    IMonsterWorld& w = RestoringWorld(instances, world, where);
    // From here on the nodes, skills and manager are live objects, so the checks below can compare
    // pointers instead of references.
    LoadBoundData(&instances, &creature, Saves::DataBindMode::PRE_INIT);
    for (size_t i = 0; i < creature.allNodes.size(); ++i) {
        // Used without a null test because the loop over the references above has already rejected
        // entries that name no node.
        MonsterNode* node = creature.allNodes[i];
        // No parent yet: the node is being restored and its record names its creature next.
        if (node->parent != &creature && node->parent != nullptr)
            Corrupted(where, "allNodes[" + std::to_string(i) + "] is a node of another creature.");
        // Searches only the entries before this one. For i = 2 the range is slots 0 and 1, and a
        // result other than the end of that range means the node came up earlier. For i = 0 the
        // range is empty, so the first node always passes.
        if (std::find(creature.allNodes.begin(), creature.allNodes.begin() + static_cast<std::ptrdiff_t>(i), node) !=
            creature.allNodes.begin() + static_cast<std::ptrdiff_t>(i))
            Corrupted(where, "allNodes[" + std::to_string(i) + "] lists a node twice.");
    }
    // No temporary root is a valid state and skips the check; one that is set has to be among the
    // creature's own nodes.
    if (creature.tmpRoot && std::find(creature.allNodes.begin(), creature.allNodes.end(), creature.tmpRoot) ==
                                creature.allNodes.end())
        Corrupted(where, "tmpRoot is not a node of the creature.");
    // The comparison is exact: skills that point at no creature are refused here as well, unlike
    // nodes that have no parent yet.
    if (creature.ClassSkills().Parent() != &creature)
        Corrupted(where, "ClassSkills belong to another creature.");
    creature.InitializeForLoad(w);
    LoadBoundData(&instances, &creature, Saves::DataBindMode::POST_INIT);
    invisibility.CopyTo(*creature.invisibility);
    squeezing.CopyTo(*creature.squeezing);
    // This has to wait for the second pass, which puts the saved damager in place of the one made
    // by the restore step. A null parent is let through because the damager may still be
    // restoring; its own OnLoad fails if it ends without one.
    if (creature.burnerDamager->parent != &creature && creature.burnerDamager->parent != nullptr)
        Corrupted(where, "burnerDamager belongs to another creature.");
    // The record has no field for the AI, so it is set again from the restored class: dark classes
    // get it, the others are left as they are. It comes last, when the creature is complete.
    if (IsDark(creature.ClassSkills().CurrentClass()))
        creature.SetAI();
}

void BurnerParticleDamagerData::Describe(Reflection::TypeBuilder<BurnerParticleDamagerData>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Zividuz+BurnerParticleDamager+Data", vorluneModule).Base<Saves::DataModel<>>();
    Saves::BoundMembers<BurnerParticleDamagerData> bound(type);
    bound.Field("parent", &BurnerParticleDamagerData::parent);
}

// There is no restore step between two passes here, so a single call copies the whole record and
// the result is checked afterwards.
void BurnerParticleDamagerData::OnLoad(Saves::DataInstances& instances, Saves::World* world,
                                       Zividuz::BurnerParticleDamager& damager)
{
    LoadData(&instances, world, &damager);
    // The test looks at the object the reference led to, while the message prints the number
    // stored in the record, which is what can be found in the save.
    if (damager.parent == nullptr)
        Corrupted("Zividuz.Gameplay.Objects.Zividuz+BurnerParticleDamager+Data",
                  "parent names no creature at " + std::to_string(parent.i) + ".");
}

// None of the fields waits for PostInit, so the burner's restore step finds all four in place.
void BurnerData::Describe(Reflection::TypeBuilder<BurnerData>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Components.Burner+Data", vorluneModule).Base<Saves::DataModel<>>();
    Saves::BoundMembers<BurnerData> bound(type);
    bound.Field("lastBurnedBy", &BurnerData::lastBurnedBy);
    bound.Field("owner", &BurnerData::owner);
    bound.Field("hurtPeriod", &BurnerData::hurtPeriod);
    bound.Field("isBurning", &BurnerData::isBurning);
}

// The period is checked before anything is bound: 1 is the smallest value accepted, while 0 would
// make the modulo divide by zero.
void BurnerData::OnLoad(Saves::DataInstances& instances, Saves::World* world, Burner& burner)
{
    constexpr const char* where = "Zividuz.Gameplay.Objects.Components.Burner+Data";
    // The tick is the counter modulo the period.
    if (hurtPeriod <= 0)
        Corrupted(where, "hurtPeriod is " + std::to_string(hurtPeriod) + ".");
    // Three sources are tried in order: a burner world from the table, the table's creature world,
    // which is accepted as a burner world by plain conversion, and the game world through a cast.
    // A null creature world stays null when converted, so the search goes on to the next source.
    Components::IBurnerWorld* burnerWorld = instances.Service<Components::IBurnerWorld>();
    if (burnerWorld == nullptr)
        burnerWorld = instances.Service<IMonsterWorld>();
    if (burnerWorld == nullptr)
        burnerWorld = dynamic_cast<Components::IBurnerWorld*>(world);
    if (burnerWorld == nullptr)
        throw Engine::EngineException(std::string(where) + ": no burner world to restore into.");
    LoadBoundData(&instances, &burner, Saves::DataBindMode::PRE_INIT);
    burner.InitializeForLoad(*burnerWorld);
    LoadBoundData(&instances, &burner, Saves::DataBindMode::POST_INIT);
}

// The class and the creature are bound to the class skills themselves. The three states belong to
// single skills, so they are only declared here and are carried over by OnSave and OnLoad.
void MonsterClassSkillsData::Describe(Reflection::TypeBuilder<MonsterClassSkillsData>& type)
{
    type.Name("Zividuz.Gameplay.Objects.MonsterClassSkills+Data", vorluneModule).Base<Saves::DataModel<>>();
    Saves::BoundMembers<MonsterClassSkillsData> bound(type);
    bound.Field("CurrentClass", &MonsterClassSkillsData::CurrentClass);
    bound.Field("parent", &MonsterClassSkillsData::parent);
    type.Field("spikeArmorData", &MonsterClassSkillsData::spikeArmorData);
    type.Field("lightBendingData", &MonsterClassSkillsData::lightBendingData);
    type.Field("keratosisData", &MonsterClassSkillsData::keratosisData);
}

// A skill the creature does not have comes back as null, and its part of the record is then left
// untouched; in a fresh record that means the defaults are saved.
void MonsterClassSkillsData::OnSave(Saves::DataInstances& instances, MonsterClassSkills& skills)
{
    SaveData(&instances, &skills);
    if (const auto* spikeArmor = skills.GetSkillByType<SpikeArmorSkill>(SkillUpgradeType::SPIKE_ARMOR))
        spikeArmorData = spikeArmor->Save();
    if (const auto* lightBending = skills.GetSkillByType<LightBendingSkill>(SkillUpgradeType::LIGHT_BENDING))
        lightBendingData = lightBending->Save();
    if (const auto* keratosis = skills.GetSkillByType<KeratosisSkill>(SkillUpgradeType::KERATOSIS))
        keratosisData = keratosis->Save();
}

void MonsterClassSkillsData::OnLoad(Saves::DataInstances& instances, Saves::World* world, MonsterClassSkills& skills)
{
    constexpr const char* where = "Zividuz.Gameplay.Objects.MonsterClassSkills+Data";
    // The skills are built for their creature.
    if (instances.Peek<Zividuz>(parent.i) == nullptr)
        Corrupted(where, "parent names no creature at " + std::to_string(parent.i) + ".");
    IMonsterWorld& w = RestoringWorld(instances, world, where);
    LoadBoundData(&instances, &skills, Saves::DataBindMode::PRE_INIT);
    // The class and the creature must be bound before this call, and the skills are looked up only
    // after it, so that the states below go to the skills of the restored class.
    skills.InitializeForLoad(w);
    LoadBoundData(&instances, &skills, Saves::DataBindMode::POST_INIT);
    // Mirrors OnSave. A saved state whose skill is not found after the restore is dropped without
    // an error.
    if (auto* spikeArmor = skills.GetSkillByType<SpikeArmorSkill>(SkillUpgradeType::SPIKE_ARMOR))
        spikeArmor->Load(spikeArmorData);
    if (auto* lightBending = skills.GetSkillByType<LightBendingSkill>(SkillUpgradeType::LIGHT_BENDING))
        lightBending->Load(lightBendingData);
    if (auto* keratosis = skills.GetSkillByType<KeratosisSkill>(SkillUpgradeType::KERATOSIS))
        keratosis->Load(keratosisData);
}

void PlayerManagerData::Describe(Reflection::TypeBuilder<PlayerManagerData>& type)
{
    using Saves::BindData;
    type.Name("Zividuz.Gameplay.Objects.PlayerManager+Data", vorluneModule).Base<Saves::DataModel<>>();
    Saves::BoundMembers<PlayerManagerData> bound(type);
    bound.Field("color", &PlayerManagerData::color);
    // The creatures need the manager's own restore step (its node pool) done before them.
    bound.Field("monsterPool", &PlayerManagerData::monsterPool, BindData().PostInit());
    // Declared but not bound: the manager has no such field, and the value is read from and given
    // to its world.
    type.Field("wormsStored", &PlayerManagerData::wormsStored);
    bound.Field("player", &PlayerManagerData::player, BindData().PostInit());
    bound.Field("specialPlayer", &PlayerManagerData::specialPlayer, BindData().PostInit());
}

void PlayerManagerData::OnSave(Saves::DataInstances& instances, PlayerManager& manager)
{
    SaveData(&instances, &manager);
    wormsStored = manager.World().WormsStored();
}

void PlayerManagerData::OnLoad(Saves::DataInstances& instances, Saves::World* world, PlayerManager& manager)
{
    constexpr const char* where = "Zividuz.Gameplay.Objects.PlayerManager+Data";
    IMonsterWorld& w = RestoringWorld(instances, world, where);
    // These come from the running world and not from the record. The skill levels are kept as
    // addresses, not copies, so the world's skill states must live as long as the manager uses
    // them.
    manager.playerController = w.PlayerControls();
    manager.darkSkillLevels = &w.DarkBiomassSkills();
    manager.skillLevels = &w.LightBiomassSkills();
    // The larger count wins: with 3 in the world and 5 in the save the result is 5, with 7 in the
    // world it stays 7. A saved -1 leaves the world alone.
    if (wormsStored != -1)
        w.SetWormsStored(std::max(w.WormsStored(), wormsStored));
    // Only the colour goes in with this pass; the pool and both players follow after the restore
    // step.
    LoadBoundData(&instances, &manager, Saves::DataBindMode::PRE_INIT);
    manager.InitializeForLoad(w);
    LoadBoundData(&instances, &manager, Saves::DataBindMode::POST_INIT);
    // The restore step numbered an empty pool: the restored creatures take their slots now.
    for (int i = 0; i < manager.monsterPool.TotalCount(); ++i)
        manager.monsterPool[i]->poolIndex = i < manager.monsterPool.Count() ? i : -1;
    // Kept aside because manager.player is cleared on both paths below before it is settled.
    Zividuz* restoredPlayer = manager.player;
    // A creature met first in the load may not know its manager yet.
    if (restoredPlayer && restoredPlayer->Manager() != nullptr && restoredPlayer->Manager() != &manager)
        Corrupted(where, "player is not a creature of the manager.");
    // The loop above gives -1 to pool entries past the live count: with 3 live of 8 in total,
    // slots 0 to 2 get their own index and slots 3 to 7 get -1. A player with a negative index is
    // therefore not among the live creatures.
    if (restoredPlayer && restoredPlayer->poolIndex < 0) {
        // A player killed before the save is no longer in the pool: the manager comes back
        // without a player, as it would be after the game over that follows.
        manager.player = nullptr;
        if (manager.specialPlayer.Value() != nullptr)
            manager.Control(manager.specialPlayer);
        return;
    }
    // The player is bound as it stood; handing it over again gives it the player's controls.
    manager.player = nullptr;
    // Also reached with null when the record names no player.
    manager.SetPlayer(restoredPlayer);
    // Done after SetPlayer, so that the special player is the last one to be given control.
    if (manager.specialPlayer.Value() != nullptr)
        manager.Control(manager.specialPlayer);
}

// The short names here are separate from the full type names set in the Describe functions; the
// nested damager has two colons here and a plus there. Hive places and verlet objects are
// registered along with the creature's records, so the single registration below covers them too.
void RegisterSavedTypes()
{
    Saves::SavedTypes::Add("Zividuz", Reflection::TypeOf<ZividuzData>());
    Saves::SavedTypes::Add("PlayerManager", Reflection::TypeOf<PlayerManagerData>());
    Saves::SavedTypes::Add("MonsterNode", Reflection::TypeOf<MonsterNodeData>());
    Saves::SavedTypes::Add("MonsterClassSkills", Reflection::TypeOf<MonsterClassSkillsData>());
    Saves::SavedTypes::Add("Burner", Reflection::TypeOf<BurnerData>());
    Saves::SavedTypes::Add("Zividuz::BurnerParticleDamager", Reflection::TypeOf<BurnerParticleDamagerData>());
    Saves::SavedTypes::Add("HivePlace", Reflection::TypeOf<HivePlace::Data>());
    RegisterVerletSavedTypes();
}

namespace {
// Nothing refers to this constant by name. Its constructor receives the function while static
// objects are being built, so no other code has to start the registration.
const Saves::SaveRegistration saveRecords(&RegisterSavedTypes);
}

} // namespace Zividuz::Gameplay::Objects

#pragma once
// The creature's save records that stand beside its classes: a node keeps its place, size,
// growth and the nodes it is joined to; the creature its body, class skills and squeeze; the
// player manager its creatures and player. Records of classes owned elsewhere are named with
// "+", as the registry expects ("MonsterNode+Data").
#include "gameplay/objects/components/Burner.h"
#include "gameplay/objects/skills/KeratosisSkill.h"
#include "gameplay/objects/skills/LightBendingSkill.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/skills/SpikeArmorSkill.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "saves/CopiedData.h"
#include "saves/DataInstances.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"

namespace Zividuz::Gameplay::Objects::Components {
void DescribeType(Reflection::TypeBuilder<Burner>& type);
}

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<MonsterNode>& type);
void DescribeType(Reflection::TypeBuilder<Zividuz>& type);
void DescribeType(Reflection::TypeBuilder<Zividuz::BurnerParticleDamager>& type);
void DescribeType(Reflection::TypeBuilder<SpikeArmorSkillData>& type);
void DescribeType(Reflection::TypeBuilder<LightBendingSkillData>& type);
void DescribeType(Reflection::TypeBuilder<KeratosisSkillData>& type);

// Restored nodes take the creature's world from the table (DataInstances::Provide), else from
// the game world when that is one.
class MonsterNodeData : public Saves::DataModel<MonsterNode> {
public:
    Saves::RefList connections;
    Saves::CopiedData::PhysicalPointMedium center;
    int32_t radius = 0;
    float growth = 0;
    float scale = 0;
    int32_t submersionCounter = 0;
    Saves::Ref parent;

    void OnSave(Saves::DataInstances& instances, MonsterNode& node) override;
    void OnLoad(Saves::DataInstances& instances, Saves::World* world, MonsterNode& node) override;
    static void Describe(Reflection::TypeBuilder<MonsterNodeData>& type);
};

// The body, its class skills and manager are restored before the creature's own restore step;
// the moving values and the fire's identity after it, which would otherwise replace them.
class ZividuzData : public Saves::DataModel<Zividuz> {
public:
    Saves::RefList allNodes;
    Saves::Ref tmpRoot;
    Saves::Ref ClassSkills;
    bool IsPlayable = true;
    bool isDead = false;
    int32_t cocoonCounter = 0;
    Framework::Vector2 squeezingTargetPosition;
    Framework::Vector2 autoUnsqueezePosition;
    int32_t autoUnsqueeze = 0;
    uint8_t isInJar = 0;
    bool isArmored = false;
    float burning = 0;
    Saves::Ref heldPuzzleItem;
    Saves::Ref manager;
    Saves::Ref burnerDamager;
    Saves::CopiedData::SweepFloat invisibility;
    Saves::CopiedData::SweepFloat squeezing;

    void OnSave(Saves::DataInstances& instances, Zividuz& creature) override;
    void OnLoad(Saves::DataInstances& instances, Saves::World* world, Zividuz& creature) override;
    static void Describe(Reflection::TypeBuilder<ZividuzData>& type);
};

class BurnerParticleDamagerData : public Saves::DataModel<Zividuz::BurnerParticleDamager> {
public:
    Saves::Ref parent;

    void OnLoad(Saves::DataInstances& instances, Saves::World* world, Zividuz::BurnerParticleDamager& damager) override;
    static void Describe(Reflection::TypeBuilder<BurnerParticleDamagerData>& type);
};

class BurnerData : public Saves::DataModel<Burner> {
public:
    Saves::Ref lastBurnedBy;
    Saves::Ref owner;
    int32_t hurtPeriod = 60;
    bool isBurning = false;

    void OnLoad(Saves::DataInstances& instances, Saves::World* world, Burner& burner) override;
    static void Describe(Reflection::TypeBuilder<BurnerData>& type);
};

// The skills that keep a state of their own carry it in the class skills' record.
class MonsterClassSkillsData : public Saves::DataModel<MonsterClassSkills> {
public:
    MonsterClass CurrentClass = MonsterClass::NONE;
    Saves::Ref parent;
    SpikeArmorSkillData spikeArmorData;
    LightBendingSkillData lightBendingData;
    KeratosisSkillData keratosisData;

    void OnSave(Saves::DataInstances& instances, MonsterClassSkills& skills) override;
    void OnLoad(Saves::DataInstances& instances, Saves::World* world, MonsterClassSkills& skills) override;
    static void Describe(Reflection::TypeBuilder<MonsterClassSkillsData>& type);
};

// The manager is set up (skill levels, node pool) before its creatures are restored; the player
// gets the player's controls back once it is restored.
class PlayerManagerData : public Saves::DataModel<PlayerManager> {
public:
    Framework::Color color;
    Saves::RefList monsterPool;
    // The stored worms when saved; -1: not set. Loading never lowers the world's count.
    int32_t wormsStored = -1;
    Saves::Ref player;
    Saves::Ref specialPlayer;

    void OnSave(Saves::DataInstances& instances, PlayerManager& manager) override;
    void OnLoad(Saves::DataInstances& instances, Saves::World* world, PlayerManager& manager) override;
    static void Describe(Reflection::TypeBuilder<PlayerManagerData>& type);
};

// The creature's world for a restore: the table's, else the game world's; a clear failure
// naming the record without either.
IMonsterWorld& RestoringWorld(const Saves::DataInstances& instances, Saves::World* world, const char* record);

void RegisterSavedTypes();

} // namespace Zividuz::Gameplay::Objects

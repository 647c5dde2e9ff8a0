/*
 * Holds the skill levels, the energy charge and the highest skill class of one state. Members that
 * take an upgrade turn it into an array position through Index, which throws before the array is
 * touched. SetSkillLevel and EnsureSkillLevel also raise maxClass, and GetMaxUnlockedAmountOfNodes
 * derives its node limit from that class rather than from the levels.
 */
#include "gameplay/objects/skills/MonsterSkillState.h"

#include "engine/errors/ArgumentException.h"
#include "engine/output/ConColor.h"
#include "engine/output/Out.h"
#include "engine/text/EnumPref.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"

#include <string>

namespace Zividuz::Gameplay::Objects {

// Both ends are checked, since a value from a script may be negative as well as too large.
int MonsterSkillState::Index(SkillUpgradeType upgrade, const char* member)
{
    const int32_t i = static_cast<int32_t>(upgrade);
    if (i < 0 || i >= skillCount)
        throw Engine::ArgumentOutOfRangeException(
            "upgrade", std::string(member) + ": no skill upgrade has the value " + std::to_string(i) + ".");
    return i;
}

int32_t MonsterSkillState::GetSkillLevel(SkillUpgradeType upgrade) const
{
    return skillLevels[Index(upgrade, "GetSkillLevel")];
}

namespace {

// Compares enum values, so the class constants must rise from the lowest class to the highest.
MonsterClass Larger(MonsterClass a, MonsterClass b)
{
    return static_cast<int32_t>(a) >= static_cast<int32_t>(b) ? a : b;
}

} // namespace

void MonsterSkillState::EnsureSkillLevel(SkillUpgradeType upgrade, int32_t minLevel)
{
    // A reference, so the write below lands in the array. With level 3, a minLevel of 2 changes
    // nothing and a minLevel of 5 stores 5.
    int32_t& level = skillLevels[Index(upgrade, "EnsureSkillLevel")];
    if (level >= minLevel)
        return;
    level = minLevel;
    if (minLevel > 0)
        maxClass = Larger(maxClass, MonsterClassSkills::GetUpgradeClass(upgrade));
}

void MonsterSkillState::SetSkillLevel(SkillUpgradeType upgrade, int32_t level)
{
    skillLevels[Index(upgrade, "SetSkillLevel")] = level;
    if (level > 0)
        maxClass = Larger(maxClass, MonsterClassSkills::GetUpgradeClass(upgrade));
}

void MonsterSkillState::UpgradeSkill(SkillUpgradeType upgrade)
{
    int32_t& level = skillLevels[Index(upgrade, "UpgradeSkill")];
    // Adding as unsigned avoids undefined signed overflow.
    level = static_cast<int32_t>(static_cast<uint32_t>(level) + 1u);
}

void MonsterSkillState::DowngradeSkill(SkillUpgradeType upgrade)
{
    int32_t& level = skillLevels[Index(upgrade, "DowngradeSkill")];
    level = level <= 0 ? 0 : level - 1;
}

int32_t MonsterSkillState::GetMaxUnlockedAmountOfNodes() const
{
    return MonsterClassSkills::GetMaxNumberOfNodesForClass(maxClass);
}

void MonsterSkillState::DebugPrint(int32_t color) const
{
    // The colour goes into the upper four bits of the code byte: 3 becomes 48, and 15 becomes 240.
    const std::string c = Engine::ConColor::FromCode(static_cast<uint8_t>(16 * color));
    for (int i = 0; i < skillCount; ++i)
        if (skillLevels[static_cast<size_t>(i)] > 0)
            Engine::Out::Log(c + MonsterClassSkills::GetSkillTypeName(i), "=", skillLevels[static_cast<size_t>(i)]);
    Engine::Out::Log();
    Engine::Out::Log(c + "Max. class:", Engine::EnumPref::ToPreferredString(maxClass));
}

int32_t MonsterSkillState::MaxCharge() const
{
    const uint32_t level = static_cast<uint32_t>(skillLevels[static_cast<int>(SkillUpgradeType::ENERGY_UNITS)]);
    // Level 2 gives 180 + 120 = 300.
    return static_cast<int32_t>(180u + 60u * level);
}

bool MonsterSkillState::UseCharge()
{
    if (charge < 1)
        return false;
    --charge;
    return true;
}

bool MonsterSkillState::IsAnyEnergyUsingSkillUnlocked() const
{
    return skillLevels[static_cast<int>(SkillUpgradeType::LIGHT_BENDING)] != 0 ||
           skillLevels[static_cast<int>(SkillUpgradeType::SPIKE_ARMOR)] != 0 ||
           skillLevels[static_cast<int>(SkillUpgradeType::KERATOSIS)] != 0;
}

} // namespace Zividuz::Gameplay::Objects

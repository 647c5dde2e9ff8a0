/*
 * Maps creature classes and skill upgrades to the text tokens shown for them. Two tables are built
 * on first use and then kept: class names indexed by class bits, and skill configurations indexed
 * by upgrade type. Building the second calls GetClassName, which builds the first, so the class
 * names must never depend on the skill table. Lookups that find no entry fall back to an "unknown"
 * token, except that an upgrade type of NONE yields an empty configuration.
 */
#include "gameplay/objects/skills/MonsterSkillDisplayedTexts.h"

#include "gameplay/PlayerLocalization.h"
#include "gameplay/objects/skills/MonsterSkillState.h"

#include <array>

namespace Zividuz::Gameplay::Objects {

using Engine::LocToken;
using P = PlayerLocalization;

namespace {

// Both arrays are indexed by the class bits with the dark flag taken out; they hold pointers, so
// the tokens must outlive them.
struct ClassNames {
    std::array<const LocToken*, MonsterSkillDisplayedTexts::classNameCount> classNames;
    std::array<const LocToken*, MonsterSkillDisplayedTexts::darkClassNameCount> darkClassNames;
};

const ClassNames& TheClassNames()
{
    static const ClassNames names = [] {
        ClassNames n;
        const LocToken* unknown = &P::CLASS_UNKNOWN();
        // The position is the lookup key: 2, 3 and 4 carry real names, while 0, 1 and 5 show the
        // unknown text.
        n.classNames = {unknown, unknown, &P::CLASS_INFILTRATOR(), &P::CLASS_ENFORCER(), &P::CLASS_EXTERMINATOR(),
                        unknown};
        // The array's pointers have no value until this fill, and GetClassName dereferences
        // whichever one it picks.
        n.darkClassNames.fill(unknown);
        return n;
    }();
    return names;
}

// Built after the class names, which its entries read.
using SkillConfigs = std::array<MonsterSkillDisplayedTexts::SkillDisplayConfig, MonsterSkillState::skillCount>;

const SkillConfigs& TheSkillConfigs()
{
    static const SkillConfigs configs = [] {
        const LocToken* empty = &LocToken::EMPTY;
        using C = MonsterClass;
        using Config = MonsterSkillDisplayedTexts::SkillDisplayConfig;
        // Rows are found by MonsterSkillState::Index, so their order must follow it. A missing row
        // would still compile and leave a blank configuration at the end. An empty first text
        // makes level 1 show nothing: for the energy level, level 2 shows DESC1 and level 5 DESC4.
        // The last two rows have no texts, so each level gives the unknown text.
        return SkillConfigs{
            Config(C::ANY, P::SKILL_MORPHING_IN_WATER(), {&P::SKILL_MORPHING_IN_WATER_DESC1()}),
            Config(C::ANY, P::SKILL_ENERGY_LEVEL(),
                   {empty, &P::SKILL_ENERGY_LEVEL_DESC1(), &P::SKILL_ENERGY_LEVEL_DESC2(),
                    &P::SKILL_ENERGY_LEVEL_DESC3(), &P::SKILL_ENERGY_LEVEL_DESC4()}),
            Config(C::ANY, P::SKILL_FIRE_RESISTANCE(),
                   {&P::SKILL_FIRE_RESISTANCE_DESC2(), &P::SKILL_FIRE_RESISTANCE_DESC2()}),
            Config(C::ANY, P::SKILL_IMPERSONATION(), {&P::SKILL_IMPERSONATION_DESC1(), &P::SKILL_UPGRADE_UNKNOWN()}),
            Config(C::ANY, P::SKILL_ECHOLOCATION(), {empty, &P::SKILL_ECHOLOCATION_DESC1()}),
            Config(C::ANY, P::SKILL_GRAB(), {empty, &P::SKILL_GRAB_DESC1(), &P::SKILL_GRAB_DESC2()}),
            Config(C::INFILTRATOR, P::SKILL_LIGHT_BENDING(), {&P::SKILL_LIGHT_BENDING_DESC1()}),
            Config(C::INFILTRATOR, P::SKILL_COBWEB_SHOOTING(), {&P::SKILL_COBWEB_SHOOTING_DESC1()}),
            Config(C::ENFORCER, P::SKILL_SPIKE_ARMOR(), {&P::SKILL_SPIKE_ARMOR_DESC1()}),
            Config(C::ENFORCER, P::SKILL_DASH(), {&P::SKILL_DASH_DESC1(), &P::SKILL_DASH_DESC2(), &P::SKILL_DASH_DESC3()}),
            Config(C::EXTERMINATOR, P::SKILL_KERATOSIS(), {&P::SKILL_KERATOSIS_DESC1(), &P::SKILL_KERATOSIS_DESC2()}),
            Config(C::EXTERMINATOR, P::SKILL_TENTACLE_VORTEX(), {&P::SKILL_TENTACLE_VORTEX_DESC1()}),
            Config(C::BEHEMOTH, P::SKILL_UPGRADE_UNKNOWN(), {}),
            Config(C::BEHEMOTH, P::SKILL_UPGRADE_UNKNOWN(), {}),
        };
    }();
    return configs;
}

} // namespace

// Only the address of the name is kept, so it must refer to a lasting token, not a temporary.
MonsterSkillDisplayedTexts::SkillDisplayConfig::SkillDisplayConfig(MonsterClass monsterClass, const LocToken& name,
                                                                   std::vector<const LocToken*> upgradeTexts)
    : monsterClass(monsterClass), className(&GetClassName(monsterClass)), name(&name),
      upgradeTexts(std::move(upgradeTexts))
{
}

const LocToken& MonsterSkillDisplayedTexts::SkillDisplayConfig::GetUpgradeText(int32_t level) const
{
    // Levels count from 1 and the vector from 0: with the dash's three texts, level 3 reads entry
    // 2 and level 4 falls through.
    if (level >= 1 && level <= TextCount())
        return *upgradeTexts[static_cast<size_t>(level - 1)];
    return P::SKILL_UPGRADE_UNKNOWN();
}

const MonsterSkillDisplayedTexts::SkillDisplayConfig& MonsterSkillDisplayedTexts::GetSkillConfig(SkillUpgradeType type)
{
    static const SkillDisplayConfig none;
    // NONE has no row in the table, so it has to be caught before the index is computed.
    if (type == SkillUpgradeType::NONE)
        return none;
    return TheSkillConfigs()[static_cast<size_t>(MonsterSkillState::Index(type, "GetSkillConfig"))];
}

const LocToken& MonsterSkillDisplayedTexts::GetClassName(MonsterClass monsterClass)
{
    // The dead values and ANY are compared whole, before the dark flag is split off; later they
    // would be treated as table positions.
    if (monsterClass == MonsterClass::DEAD || monsterClass == MonsterClass::DARK_DEAD)
        return P::CLASS_UNKNOWN();
    if (monsterClass == MonsterClass::ANY)
        return P::CLASS_ANY();
    const int32_t bits = ToInt(ClassBits(monsterClass));
    if (IsDark(monsterClass))
        return GetClassName(bits, TheClassNames().darkClassNames);
    return GetClassName(bits, TheClassNames().classNames);
}

const LocToken& MonsterSkillDisplayedTexts::GetClassName(int32_t filteredClass,
                                                         std::span<const LocToken* const> classNames)
{
    // The sign is tested before the cast to an unsigned size. The span carries the table's own
    // length, so 5 is a valid index among the six light names but falls outside the five dark
    // ones.
    if (filteredClass >= 0 && static_cast<size_t>(filteredClass) < classNames.size())
        return *classNames[static_cast<size_t>(filteredClass)];
    return P::CLASS_UNKNOWN();
}

} // namespace Zividuz::Gameplay::Objects

#pragma once
// The skill levels of one flavour, shared by every creature of that flavour, with its energy.
#include "gameplay/objects/creature/MonsterClassFlags.h"
#include "vocabulary/SkillUpgradeType.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Zividuz::Gameplay::Objects {

class MonsterSkillState {
public:
    static constexpr int skillCount = static_cast<int>(SkillUpgradeType::COUNT);

    std::array<int32_t, skillCount> skillLevels{};
    int32_t charge = 0;
    MonsterClass maxClass = MonsterClass::NONE;

    std::unique_ptr<MonsterSkillState> Clone() const { return std::make_unique<MonsterSkillState>(*this); }

    // Scripts reach every member indexed by an upgrade, so each refuses a value outside 0 to 13
    // with Engine::ArgumentOutOfRangeException naming the member and the value.
    int32_t GetSkillLevel(SkillUpgradeType upgrade) const;
    // Raises the level to minLevel (and maxClass with it) only when it is lower.
    void EnsureSkillLevel(SkillUpgradeType upgrade, int32_t minLevel);
    // Sets the level, also lower; a level above 0 raises maxClass, which never drops.
    void SetSkillLevel(SkillUpgradeType upgrade, int32_t level);
    void UpgradeSkill(SkillUpgradeType upgrade);
    // Not below 0.
    void DowngradeSkill(SkillUpgradeType upgrade);
    int32_t GetMaxUnlockedAmountOfNodes() const;
    // Writes each unlocked level and maxClass to the console in a console colour (0 to 15).
    void DebugPrint(int32_t color) const;

    // 180 + 60 per ENERGY_UNITS level, in 32-bit arithmetic.
    int32_t MaxCharge() const;
    void Recharge() { charge = MaxCharge(); }
    // One unit; false below 1.
    bool UseCharge();
    // Light bending, spike armor or keratosis is unlocked.
    bool IsAnyEnergyUsingSkillUnlocked() const;

    // The index of upgrade, or ArgumentOutOfRangeException naming member and value.
    static int Index(SkillUpgradeType upgrade, const char* member);
};

} // namespace Zividuz::Gameplay::Objects

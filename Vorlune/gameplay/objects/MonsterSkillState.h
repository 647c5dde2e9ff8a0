#pragma once
// The skill levels of one flavour, shared by every creature of that flavour.
#include "gameplay/objects/MonsterClassFlags.h"
#include "gameplay/objects/SkillUpgradeType.h"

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
};

} // namespace Zividuz::Gameplay::Objects

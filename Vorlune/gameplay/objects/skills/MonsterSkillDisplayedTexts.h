#pragma once
// The texts shown for classes and skills: each class's name and, per skill upgrade, its class,
// its name and one description per level. All are tokens of the player's localisation table,
// read where they live, so a rebuilt table shows at once.
#include "engine/localization/LocToken.h"
#include "gameplay/objects/creature/MonsterClassFlags.h"
#include "vocabulary/SkillUpgradeType.h"

#include <span>
#include <vector>

namespace Zividuz::Gameplay::Objects {

class MonsterSkillDisplayedTexts {
public:
    struct SkillDisplayConfig {
        SkillDisplayConfig() = default;
        // className = GetClassName(monsterClass).
        SkillDisplayConfig(MonsterClass monsterClass, const Engine::LocToken& name,
                           std::vector<const Engine::LocToken*> upgradeTexts);

        // The description of a level from 1; any other level, or a skill without texts, gives
        // "skill_upgrade_unknown".
        const Engine::LocToken& GetUpgradeText(int32_t level) const;
        const Engine::LocToken& ClassName() const { return *className; }
        const Engine::LocToken& Name() const { return *name; }
        int32_t TextCount() const { return static_cast<int32_t>(upgradeTexts.size()); }

        MonsterClass monsterClass = MonsterClass::NONE;
        const Engine::LocToken* className = &Engine::LocToken::EMPTY;
        const Engine::LocToken* name = &Engine::LocToken::EMPTY;
        std::vector<const Engine::LocToken*> upgradeTexts;
    };

    static constexpr int classNameCount = 6;
    static constexpr int darkClassNameCount = 5;

    // NONE gives an empty configuration; a value outside -1 to 13 raises
    // Engine::ArgumentOutOfRangeException naming the value.
    static const SkillDisplayConfig& GetSkillConfig(SkillUpgradeType type);
    static const Engine::LocToken& GetClassName(MonsterClass monsterClass);
    // classNames[filteredClass], or "class_unknown" outside the table.
    static const Engine::LocToken& GetClassName(int32_t filteredClass, std::span<const Engine::LocToken* const> classNames);
};

} // namespace Zividuz::Gameplay::Objects

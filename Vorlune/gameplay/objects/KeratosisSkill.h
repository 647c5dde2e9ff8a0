#pragma once
// The exterminator's defensive skill.
#include "gameplay/objects/MonsterSkill.h"

namespace Zividuz::Gameplay::Objects {

// The keratosis's part of the class skills' save record.
struct KeratosisSkillData {
    bool isBeingUsed = false;
};

class KeratosisSkill : public MonsterSkill {
public:
    KeratosisSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;

    KeratosisSkillData Save() const { return {isBeingUsed}; }
    void Load(const KeratosisSkillData& data) { isBeingUsed = data.isBeingUsed; }
};

} // namespace Zividuz::Gameplay::Objects

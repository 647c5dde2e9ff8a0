#pragma once
// The infiltrator's defensive skill.
#include "gameplay/objects/MonsterSkill.h"

namespace Zividuz::Gameplay::Objects {

// The light bending's part of the class skills' save record.
struct LightBendingSkillData {
    bool isBeingUsed = false;
};

class LightBendingSkill : public MonsterSkill {
public:
    LightBendingSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;

    LightBendingSkillData Save() const { return {isBeingUsed}; }
    void Load(const LightBendingSkillData& data) { isBeingUsed = data.isBeingUsed; }
};

} // namespace Zividuz::Gameplay::Objects

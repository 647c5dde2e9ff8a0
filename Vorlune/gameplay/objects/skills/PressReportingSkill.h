#pragma once
// A skill slot that only reports a press on the console, once per press.
#include "gameplay/objects/skills/MonsterSkill.h"

#include <string_view>

namespace Zividuz::Gameplay::Objects {

class PressReportingSkill : public MonsterSkill {
public:
    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;

    bool isTriggered = false;

protected:
    // The text must outlive the skill (a literal).
    PressReportingSkill(IMonsterWorld& world, Zividuz& parent, SkillUpgradeType type, std::string_view report);

private:
    std::string_view report;
};

} // namespace Zividuz::Gameplay::Objects

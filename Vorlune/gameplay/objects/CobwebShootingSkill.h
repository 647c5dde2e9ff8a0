/*
 * Plugs a skill for the cobweb-shooting upgrade into the MonsterSkill interface, so its holder can
 * update and draw it like other skills.
 */
#pragma once
// The infiltrator's offensive skill.
#include "gameplay/objects/MonsterSkill.h"

namespace Zividuz::Gameplay::Objects {

class CobwebShootingSkill : public MonsterSkill {
public:
    CobwebShootingSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;
};

} // namespace Zividuz::Gameplay::Objects

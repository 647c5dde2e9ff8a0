/*
 * Declares a creature skill built on MonsterSkill, constructed with the world and the owning
 * creature and run through the Update and Draw overrides.
 */
#pragma once
// The enforcer's offensive skill.
#include "gameplay/objects/MonsterSkill.h"

namespace Zividuz::Gameplay::Objects {

class DashSkill : public MonsterSkill {
public:
    DashSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;
};

} // namespace Zividuz::Gameplay::Objects

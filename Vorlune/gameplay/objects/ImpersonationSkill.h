#pragma once
// Possession of humans: shared by every class profile.
#include "gameplay/objects/MonsterSkill.h"

namespace Zividuz::Gameplay::Objects {

class ImpersonationSkill : public MonsterSkill {
public:
    ImpersonationSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;
};

} // namespace Zividuz::Gameplay::Objects

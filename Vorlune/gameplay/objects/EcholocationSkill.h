#pragma once
// The roar: shared by every class profile, driven by the utility button.
#include "gameplay/objects/MonsterSkill.h"

namespace Zividuz::Gameplay::Objects {

class EcholocationSkill : public MonsterSkill {
public:
    EcholocationSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;
};

} // namespace Zividuz::Gameplay::Objects

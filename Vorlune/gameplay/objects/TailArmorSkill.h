#pragma once
// A placeholder of the behemoth's offensive slot: it only reports a press on the console.
// No class profile holds it; scripts may make one.
#include "gameplay/objects/MonsterSkill.h"

namespace Zividuz::Gameplay::Objects {

class TailArmorSkill : public MonsterSkill {
public:
    TailArmorSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;

    bool isTriggered = false;
};

} // namespace Zividuz::Gameplay::Objects

#pragma once
// A placeholder of the behemoth's offensive slot: it only reports a press on the console.
// No class profile holds it; scripts may make one.
#include "gameplay/objects/skills/PressReportingSkill.h"

namespace Zividuz::Gameplay::Objects {

class TailArmorSkill : public PressReportingSkill {
public:
    TailArmorSkill(IMonsterWorld& world, Zividuz& parent);
};

} // namespace Zividuz::Gameplay::Objects

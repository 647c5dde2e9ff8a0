#pragma once
// A placeholder of the behemoth's defensive slot: it only reports a press on the console.
// No class profile holds it; scripts may make one.
#include "gameplay/objects/skills/PressReportingSkill.h"

namespace Zividuz::Gameplay::Objects {

class AtomicBreathSkill : public PressReportingSkill {
public:
    AtomicBreathSkill(IMonsterWorld& world, Zividuz& parent);
};

} // namespace Zividuz::Gameplay::Objects

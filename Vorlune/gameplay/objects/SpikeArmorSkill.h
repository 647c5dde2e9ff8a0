#pragma once
// The enforcer's defensive skill.
#include "gameplay/objects/MonsterSkill.h"

#include <vector>

namespace Zividuz::Gameplay::Objects {

// The spike armor's part of the class skills' save record.
struct SpikeArmorSkillData {
    std::vector<float> spikesLives;
    bool isBeingUsed = false;
};

class SpikeArmorSkill : public MonsterSkill {
public:
    SpikeArmorSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;

    // Still without its behaviour: the record stays empty.
    SpikeArmorSkillData Save() const { return {}; }
    void Load(const SpikeArmorSkillData& data) { (void)data; }
};

} // namespace Zividuz::Gameplay::Objects

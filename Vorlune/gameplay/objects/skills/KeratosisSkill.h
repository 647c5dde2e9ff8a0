#pragma once
// The exterminator's defensive skill: while its button is held the creature is armoured. The
// skill only switches the creature's armour flag and draws the plates; the damage handling
// decides what the armour absorbs and what each hit costs.
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/skills/MonsterSkill.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

// The keratosis's part of the class skills' save record.
struct KeratosisSkillData {
    bool isBeingUsed = false;
};

class KeratosisSkill : public MonsterSkill {
public:
    // A missing "Monsters/keratosis_armor" fails with the sprite container's key-not-found error.
    KeratosisSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;
    // Clears the armour and plays the off sound, without vibration or particles.
    void Reset() override;

    KeratosisSkillData Save() const { return {isBeingUsed}; }
    void Load(const KeratosisSkillData& data) { isBeingUsed = data.isBeingUsed; }

    // The armour frame: it climbs over the first second after switching on (secondsOn, capped
    // at 1) toward the whole part of (charge - 1) / 80, within the collection's frames.
    static int32_t ArmorFrame(double secondsOn, int32_t charge, int32_t frameCount);

    Graphics::SpriteCollection* keratosisArmor;
    Engine::TimeTracker turnOnProcess;
    bool oldTrigger = false;

private:
    void SwitchOff();
};

} // namespace Zividuz::Gameplay::Objects

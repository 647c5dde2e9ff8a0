#pragma once
// The infiltrator's defensive skill: while its button is held the creature is camouflaged. It
// costs charge for the distance moved and while the creature is revealed; touching a character
// or an occupied vehicle reveals it.
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/skills/MonsterSkill.h"

#include <cstdint>

namespace Zividuz::Graphics {
class Sprite;
}

namespace Zividuz::Gameplay::Objects {

// The light bending's part of the class skills' save record.
struct LightBendingSkillData {
    bool isBeingUsed = false;
};

class LightBendingSkill : public MonsterSkill {
public:
    // A missing "Monsters/monster_aura" fails with the sprite container's key-not-found error.
    LightBendingSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    // The aura, whenever the camouflage is above 0 (also while it fades after the skill stops).
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;
    // Drops the camouflage without vibration.
    void Reset() override;
    void OnBodyCollision(Physics::Body& a, Physics::Body& b) override;
    // About every second call: one discharge spark at a node of the second half.
    void ChargeDepletionFeedback();

    LightBendingSkillData Save() const { return {isBeingUsed}; }
    void Load(const LightBendingSkillData& data) { isBeingUsed = data.isBeingUsed; }

    // The aura's alpha for a camouflage level v: 0 at 0, 1 at about 0.55, about 0.35 at 1.
    static float AuraAlpha(float v);

    Engine::TimeTracker turnOnProcess;
    Graphics::Sprite* aura;
    uint32_t proximityRandom;
    bool oldTrigger = false;
    Framework::Vector2 oldPosition;

private:
    void SwitchOff();
    double NextUnit();
};

} // namespace Zividuz::Gameplay::Objects

/*
 * Keeps the bookkeeping a creature's skills share: when each was last tried, whether that worked
 * and what it costs. The charge and the marks of the last failure live on the parent, so one
 * skill's use changes what the others see, while times and the in-use flag belong to each skill.
 * Charge spending goes through RequestCharge, which notes refusals, and the static aim functions
 * choose between aiming from the root and the grab's aim.
 */
#include "gameplay/objects/skills/MonsterSkill.h"

#include "engine/input/Controller.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "physics/PhysicalPoint.h"

namespace Zividuz::Gameplay::Objects {

MonsterSkill::MonsterSkill(IMonsterWorld& world, Zividuz& parent, SkillUpgradeType upgradeType, bool isHeld)
    : upgradeType(upgradeType), parent(&parent), world(&world), isHeld(isHeld)
{
    lockedSprite = &world.Sprites("Menu/skill_locked");
    unlockedSprite = lockedSprite;
}

double MonsterSkill::Now() const { return world->Clock().Time(); }

bool MonsterSkill::CanUseSkill() const
{
    return !MustPreventSizeReduction() && parent->CanBeAssimilated() && !parent->isDead;
}

void MonsterSkill::UseSuccessfully()
{
    if (skillOnSound)
        world->PlayOneShot(parent->currentPosition, 1.0f, skillOnSound);
    lastUsed = Now();
    parent->lastSkillUsedUnsuccessfully = never;
    parent->lastSkillHadNoAmmo = false;
    wasSuccessfullyUsed = true;
    isBeingUsed = true;
    // The upgrade mark lasts only until the next successful use; a failed one leaves it set.
    isUpgraded = false;
}

void MonsterSkill::UseUnsuccessfully()
{
    // Failed attempts stamp the time too, so SecondsSinceLastUse also counts from a refusal.
    lastUsed = Now();
    parent->lastSkillUsedUnsuccessfully = lastUsed;
    parent->lastSkillHadNoAmmo = false;
    wasSuccessfullyUsed = false;
    isBeingUsed = false;
}

void MonsterSkill::UseUnsuccessfullyNoAmmo()
{
    UseUnsuccessfully();
    // Must follow UseUnsuccessfully, which clears this flag.
    parent->lastSkillHadNoAmmo = true;
}

void MonsterSkill::StopUsing()
{
    if (isBeingUsed && skillOffSound)
        world->PlayOneShot(parent->currentPosition, 1.0f, skillOffSound);
    isBeingUsed = false;
}

void MonsterSkill::Upgrade()
{
    // Reset is virtual and runs first, so an override that clears the mark cannot undo it.
    Reset();
    isUpgraded = true;
}

namespace {

// Scripts may ask for any count, so the charge wraps rather than overflowing.
int32_t Less(int32_t charge, int32_t units)
{
    // Unsigned subtraction wraps where signed overflow would be undefined: 5 less -2147483648
    // gives -2147483643.
    return static_cast<int32_t>(static_cast<uint32_t>(charge) - static_cast<uint32_t>(units));
}

} // namespace

bool MonsterSkill::IsAnyChargeLeft() const { return parent->skillLevels->charge > 0; }

bool MonsterSkill::RequestCharge(int32_t units)
{
    // Negative units pass whenever the charge is not below them, and spending them then adds:
    // charge 5, units -3 leaves 8.
    if (parent->skillLevels->charge >= units)
        return true;
    lastRequestedEnergy = units;
    energyRequestTime = Now();
    return false;
}

bool MonsterSkill::TryUsingCharge(int32_t units)
{
    if (!RequestCharge(units))
        return false;
    parent->skillLevels->charge = Less(parent->skillLevels->charge, units);
    return true;
}

bool MonsterSkill::UseCharge(int32_t units)
{
    if (!RequestCharge(units)) {
        // With charge 7 and units 10 the charge drops to 0, yet the recorded request stays 10.
        parent->skillLevels->charge = 0;
        return false;
    }
    parent->skillLevels->charge = Less(parent->skillLevels->charge, units);
    return true;
}

bool MonsterSkill::IsCameraSweep()
{
    // Each sweep call refills the count to 2 and uses one, so 1 remains for the first call
    // afterwards. A second call in the same step would use up that remainder early.
    if (world->IsControlsDisablingSweep())
        sweepFrames = 2;
    if (sweepFrames > 0) {
        --sweepFrames;
        return true;
    }
    return false;
}

namespace {

// The aim stick moves relative to the creature and the grab is not held.
bool IsNodeAim(const Engine::Controller* controller)
{
    return !controller || (!controller->interaction && controller->IsAimMode(Engine::ControllerAimMode::ATTACHED_AIM));
}

} // namespace

Framework::Vector2 MonsterSkill::GetStandardAim(Zividuz& parent, const Engine::Controller* controller, float lerp)
{
    if (IsNodeAim(controller)) {
        const Physics::PhysicalPoint* centre = parent.tmpRoot ? parent.tmpRoot->center.get() : nullptr;
        if (lerp >= 0) {
            const Framework::Vector2 origin = centre ? centre->Interpolate(lerp) : parent.currentPosition;
            return origin + parent.aim->LerpPosition(lerp) * 600.0f;
        }
        // With the centre at (100, 50) and an aim of (0.5, 0), the target is (400, 50).
        return (centre ? centre->Position() : parent.currentPosition) + parent.aim->position * 600.0f;
    }
    return lerp >= 0 ? parent.grabAim->LerpWorldPosition(lerp) : parent.grabAim->worldPosition;
}

Engine::Handle<MonsterNode> MonsterSkill::GetAimingNode(Zividuz& parent, const Engine::Controller* controller)
{
    if (IsNodeAim(controller))
        return Engine::Handle<MonsterNode>(parent.tmpRoot);
    // The controller cannot be null here, since IsNodeAim accepts null and returned above.
    const bool raycast = !controller->IsAimMode(Engine::ControllerAimMode::ATTACHED_AIM);
    return Engine::Handle<MonsterNode>(parent.GetGrabbingNode(parent.grabAim->worldPosition, raycast));
}

// An unused skill starts from minTime, so this reads as an enormous wait, not zero.
double MonsterSkill::SecondsSinceLastUse() const { return Now() - lastUsed; }
double MonsterSkill::SecondsSinceLastReplenished() const { return Now() - lastReplenished; }
double MonsterSkill::SecondsSinceRequestingEnergy() const { return Now() - energyRequestTime; }

} // namespace Zividuz::Gameplay::Objects

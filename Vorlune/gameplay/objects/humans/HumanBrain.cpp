// What a human answers the creature's possession and the music through its brain.
#include "gameplay/objects/humans/Human.h"

#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "gameplay/weapons/Weapon.h"
#include "sound/AISoundSystem.h"

namespace Zividuz::Gameplay::Objects {

using Framework::Vector2;

// A zombie that fails this test dies when its impersonation ends, see EndImpersonation.
bool Human::HumanBrain::CanTransformInto() { return !human->isArmored && !human->get_Corpse().get_IsCutInHalf(); }

bool Human::HumanBrain::ShowCursor() { return !human->isWeaponHidden; }

void Human::HumanBrain::CompleteUltimateImpersonation() { human->SetEnabled(true); }

int32_t Human::HumanBrain::HostilityLevel()
{
    // The order ranks the cases: a vehicle hides everything, armour counts as 2 even with the
    // weapon hidden, and a visible weapon alone gives 1.
    if (human->vehicle)
        return 0;
    if (human->isArmored)
        return 2;
    return human->isWeaponHidden ? 0 : 1;
}

Components::ThreatLevel Human::HumanBrain::ThreatLevel()
{
    // A drawn weapon is not enough; the controller must be alarmed too, and the human outside a
    // vehicle.
    return !human->vehicle && human->IsAlarmedController() && !human->isWeaponHidden
               ? Components::ThreatLevel::GENERIC_DANGER
               : Components::ThreatLevel::NONE;
}

Vector2 Human::HumanBrain::BowelPosition(float t) { return human->_Followable_Position(t) - human->spinePartHeight; }

// A lying human's own box still holds the moment it fell, so the corpse's box (its torso while it
// has one) follows it instead; the corpse refreshes it every step.
Engine::AABB Human::HumanBrain::get__Followable_AABB()
{
    if (!human->vehicle && !human->isPlatformerPhysics)
        return human->get_Corpse().get_FollowAABB();
    return human->aabb;
}

Vector2 Human::HumanBrain::_Followable_Position(float t) { return human->_Followable_Position(t); }

Vector2 Human::HumanBrain::get__Followable_ChamberPosition() { return human->get__Followable_ChamberPosition(); }

Vector2 Human::HumanBrain::get__Followable_Velocity() { return human->get__Followable_Velocity(); }

void Human::HumanBrain::StartImpersonation(Engine::Controller* controller, PlayerImpersonation* impersonation)
{
    if (Weapons::Weapon* weapon = human->get_Weapon())
        weapon->ForceReload(true);
    // Drops the remaining lying cycles so that the new owner does not wait out the random count.
    human->gettingUpCycles = 0;
    human->GetUpTimer().Reset();
    // A possessed human who is not a criminal by default becomes a suspect. The scan keeps him
    // from being listed twice when he is possessed again.
    if (human->defaultAffiliation != AffiliationType::CRIMINALS && human->Parent()) {
        auto& suspects = human->Parent()->suspects;
        bool known = false;
        for (const auto& suspect : suspects)
            known = known || suspect.Value() == human;
        if (!known)
            suspects.emplace_back(human);
    }
    Brain::StartImpersonation(controller, impersonation);
}

void Human::HumanBrain::EndImpersonation()
{
    // Settled before the base class ends the impersonation: an armoured or severed zombie is left
    // dead.
    if (!CanTransformInto() && human->isZombie) {
        human->health = 0;
        human->Die(false);
    }
    Brain::EndImpersonation();
}

void Human::HumanBrain::Panic(Vector2 position)
{
    // Ignored while someone else steers the human or when he is already alarmed.
    if (IsBeingImpersonated() || human->IsAlarmedController())
        return;
    // Hiding the weapon selects the unarmed tree, the one with the terrified loop.
    human->isWeaponHidden = true;
    if (human->aiController)
        human->aiController->Panic(position);
}

void Human::HumanBrain::HearSound(const Sounds::AISoundPropagation& sound)
{
    // Sounds reach the AI only while it is the controller in charge, so a possessed human does not
    // react on his own.
    if (Controller() == AI() && human->aiController)
        human->aiController->HearSound(sound.position, sound.attenuation, sound.soundType);
}

void Human::HumanBrain::DrawTransformation(Graphics::BatchManager& batches) { human->DrawTransformation(batches); }

} // namespace Zividuz::Gameplay::Objects

/*
 * Keeps one current controller for an owner and passes updates, resets and aim requests to it. The
 * owner's AI is read once at construction and stays the fallback, while possession swaps the
 * controller and the impersonation pointer together. Possession is not stored as a flag: it
 * follows from the current controller being set and differing from the AI. An interaction offer
 * lasts until the end of the next update.
 */
#include "gameplay/ai/Brain.h"

#include "engine/errors/EngineException.h"
#include "engine/input/Controller.h"
#include "engine/objects/Interface.h"
#include "gameplay/objects/player/PlayerImpersonation.h"
#include "saves/SaveTraits.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects::Components {

namespace {

// Runs before the base is built, so a refused owner leaves no object (and no handle slot).
uint32_t CheckedCapabilities(const Engine::GameObject& parent)
{
    if (!parent.Is(Engine::Interface::HAS_BRAIN))
        throw Engine::EngineException("Brain owner needs to implement HAS_BRAIN");
    return Engine::Interface::FOLLOWABLE;
}

} // namespace

// The class declares ai before currentController, so ai is already set when currentController
// copies it. A null AI leaves the slot idle, since the methods test the pointer.
Brain::Brain(Engine::GameObject& parent, float cameraOffset, Engine::ControlsVariant controlsVariant)
    : GameObject(CheckedCapabilities(parent)), CameraOffset(cameraOffset), controlsVariant(controlsVariant),
      parent(&parent), ai(parent.get__HasBrain_AI()), currentController(ai)
{
}

void Brain::SetController(Engine::Controller* controller)
{
    currentController = controller;
    // The old impersonation must go with its controller, or GetZeroedAim would keep reading its
    // aim.
    parentImpersonation = nullptr;
}

void Brain::SetAI()
{
    currentController = ai;
    parentImpersonation = nullptr;
}

void Brain::Update()
{
    if (currentController)
        currentController->Update();
    // Cleared after the controller has run, so it can still see an offer made since the last
    // update. An offer must be renewed for each update.
    canInteract = false;
}

void Brain::Reset()
{
    if (currentController)
        currentController->Reset();
}

void Brain::RecognizeInteraction(const Engine::LocToken& token)
{
    canInteract = true;
    interactionToken = token;
}

Framework::Vector2 Brain::GetZeroedAim(Framework::Vector2 position) const
{
    // An impersonation gives a world position, so the body's position is subtracted: aim (50, 20)
    // from (10, 20) gives (40, 0). The controller's own aimX and aimY below are returned
    // unchanged.
    if (IsBeingImpersonated() && parentImpersonation)
        return parentImpersonation->ControllerAim().worldPosition - position;
    if (!currentController)
        return {};
    return {currentController->aimX, currentController->aimY};
}

void Brain::StartImpersonation(Engine::Controller* controller, PlayerImpersonation* impersonation)
{
    currentController = controller;
    parentImpersonation = impersonation;
    // An offer made to the previous controller must not pass to the new one.
    canInteract = false;
}

void Brain::EndImpersonation()
{
    currentController = ai;
    parentImpersonation = nullptr;
    canInteract = false;
}

void Brain::Describe(Reflection::TypeBuilder<Brain>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Components.Brain", vorluneModule).Base<Engine::GameObject>();
    type.Property("CameraOffset", [](const Brain& b) { return b.CameraOffset; });
    type.Property("controlsVariant", [](const Brain& b) { return static_cast<int32_t>(b.controlsVariant); });
    type.Property("CanInteract", [](const Brain& b) { return b.canInteract; });
    type.Property("IsBeingImpersonated", [](const Brain& b) { return b.IsBeingImpersonated(); });
}

void DescribeType(Reflection::TypeBuilder<ThreatLevel>& type)
{
    using E = ThreatLevel;
    type.Name("Zividuz.Gameplay.Objects.Components.ThreatLevel", vorluneModule);
    type.Enumerator("NONE", E::NONE);
    type.Enumerator("GENERIC_DANGER", E::GENERIC_DANGER);
    type.Enumerator("TURRET", E::TURRET);
    type.Enumerator("DRONE", E::DRONE);
    type.Enumerator("MECH", E::MECH);
    type.Enumerator("MISSILE_TANK", E::MISSILE_TANK);
    type.Enumerator("ULTIMATE_IMPERSONATION", E::ULTIMATE_IMPERSONATION);
}

namespace {
const Reflection::Registration<Brain> brainRegistration;
const Reflection::Registration<ThreatLevel> threatRegistration;
} // namespace

} // namespace Zividuz::Gameplay::Objects::Components

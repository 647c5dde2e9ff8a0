#pragma once
// The mind slot of an object that thinks or can be possessed: the owner's own AI controller and
// the controller that drives the owner now (the player's, while the creature possesses it).
#include "engine/input/layouts/ControlsVariant.h"
#include "engine/localization/LocToken.h"
#include "engine/objects/GameObject.h"

#include "Vector2.h"

#include <cstdint>

namespace Reflection {
template <class T>
class TypeBuilder;
}
namespace Zividuz::Graphics {
class BatchManager;
}
namespace Zividuz::Sounds {
struct AISoundPropagation;
}
namespace Zividuz::Gameplay::Objects {
class PlayerImpersonation;
}

namespace Zividuz::Gameplay::Objects::Components {

// How dangerous an actor is to the creature, for the music.
enum class ThreatLevel : int32_t {
    NONE = 0,
    GENERIC_DANGER = 1,
    TURRET = 2,
    DRONE = 3,
    MECH = 4,
    MISSILE_TANK = 5,
    ULTIMATE_IMPERSONATION = 6,
};

class Brain : public Engine::GameObject {
public:
    // The owner must declare HAS_BRAIN; otherwise nothing is made.
    Brain(Engine::GameObject& parent, float cameraOffset, Engine::ControlsVariant controlsVariant);

    static void Describe(Reflection::TypeBuilder<Brain>& type);

    Engine::Controller* Controller() const { return currentController; }
    bool IsBeingImpersonated() const { return currentController && currentController != ai; }
    void SetController(Engine::Controller* controller);
    void SetAI();
    void Update();
    void Reset();
    void RecognizeInteraction(const Engine::LocToken& token);
    Framework::Vector2 GetZeroedAim(Framework::Vector2 position) const;

    bool CanInteract() const { return canInteract; }
    const Engine::LocToken& InteractionToken() const { return interactionToken; }
    Engine::GameObject& Parent() const { return *parent; }
    Engine::Controller* AI() const { return ai; }
    PlayerImpersonation* ParentImpersonation() const { return parentImpersonation; }

    virtual bool IsImpersonableByTadpole() = 0;
    virtual bool CanTransformInto() = 0;
    virtual float RangeMultiplier() { return 1.0f; }
    virtual bool OverrideDistanceConstraint() { return false; }
    virtual bool CanBreakImpersonation() { return true; }
    virtual bool Monsterless() { return false; }
    virtual bool ShowCursor() { return true; }
    virtual void CompleteUltimateImpersonation() {}
    virtual int32_t HostilityLevel() { return 1; }
    virtual Components::ThreatLevel ThreatLevel() { return ThreatLevel::GENERIC_DANGER; }
    virtual Framework::Vector2 BowelPosition(float t) = 0;
    virtual int32_t NodesWorth() { return 0; }
    virtual void StartImpersonation(Engine::Controller* controller, PlayerImpersonation* impersonation);
    virtual void EndImpersonation();
    virtual void Panic(Framework::Vector2) {}
    virtual void DetectEnemy() {}
    virtual void HearSound(const Sounds::AISoundPropagation&) {}
    // Draws the body's picture around the point (0, 0) of the batches' current camera.
    virtual void DrawTransformation(Graphics::BatchManager&) {}

    const float CameraOffset;
    const Engine::ControlsVariant controlsVariant;

private:
    Engine::LocToken interactionToken;
    Engine::GameObject* const parent;
    Engine::Controller* const ai;
    Engine::Controller* currentController;
    PlayerImpersonation* parentImpersonation = nullptr;
    bool canInteract = false;
};

void DescribeType(Reflection::TypeBuilder<ThreatLevel>& type);

} // namespace Zividuz::Gameplay::Objects::Components

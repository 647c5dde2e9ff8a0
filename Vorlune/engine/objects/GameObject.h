#pragma once
#include "engine/math/AABB.h"
#include "engine/objects/BlastShieldConfig.h"
#include "engine/objects/DisposableResource.h"
#include "engine/objects/HandleSlots.h"
#include "engine/objects/HoldType.h"
#include "engine/objects/HurtType.h"
#include "engine/objects/Interface.h"
#include "engine/localization/LocToken.h"

#include "Color.h"
#include "Vector2.h"

#include <cstdint>

namespace Framework {
class Texture2D;
}
namespace Zividuz::Physics {
class Body;
}
namespace Zividuz::Scene {
class ObjectSystem;
enum class MaterialType : int32_t;
}
namespace Zividuz::Sounds {
enum class AISoundType : int32_t;
}
namespace Zividuz::Gameplay::Logic {
class CircuitNode;
}
namespace Zividuz::Gameplay {
enum class InteractionAnimationType : int32_t;
}
namespace Zividuz::Gameplay::Objects::Components {
class Brain;
}
namespace Zividuz::Gameplay::Objects {
class MonsterNode;
class Corpse;
class Vehicle;
}

namespace Zividuz::Engine {

class GameSystem;
class Controller;
class GlyphedString;

// Base of every gameplay object. Its capabilities are a flag set fixed at construction;
// code that meets an arbitrary object tests the flag (Is) before calling a capability member.
// Most base capability members raise NotImplementedException, so a missing override shows at
// once. Disposal is two-step and runs once; own objects through Owned<T> (MakeOwned) so that
// one destroyed without Dispose still runs its own DisposeUnmanaged.
class GameObject : public DisposableResource {
public:
    using Vector2 = Framework::Vector2;
    using Body = Physics::Body;

    GameObject();
    explicit GameObject(uint32_t interfaces);
    virtual ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const uint32_t interfaces;

    // Every bit of the required set present (for one flag: the flag is set).
    bool Is(uint32_t required) const { return Interface::Has(interfaces, required); }

    // The recycle counter handles rest on; 0 for a new object.
    uint32_t Generation() const { return HandleSlots::Generation(slot.index); }
    // Invalidates every handle taken before (a pooled object going back to its pool).
    void IncrementGeneration() { HandleSlots::IncrementGeneration(slot.index); }
    HandleSlots::Ref Slot() const { return slot; }

    // The overridable members, in the order of the class's table of members.
    void DisposeManaged() override {}
    void DisposeUnmanaged() override {}
    virtual Scene::ObjectSystem* CreateParentObjectSystem(GameSystem* game, uint32_t subtype);
    virtual uint32_t get_Affiliation();
    virtual bool get__BombTarget_IsTeleporting();
    virtual BlastShieldConfig get__BombTarget_BlastShield();
    virtual void _BombTarget_StickToBomb();
    virtual GameObject* get__BombTarget_TargetObject();
    virtual GameObject* _BombTarget_GetNewPart(GameObject* currentPart, Vector2 position);
    virtual void _BombTarget_ReceiveFullBlast();
    virtual bool get__Camouflage_IsInvisible();
    virtual void _Camouflage_BypassInvisibility(bool hard);
    virtual bool get__Character_HasCorpse();
    virtual void _Character_FallDown(HurtType type, Vector2 force);
    virtual Gameplay::Objects::Corpse* get__Character_Corpse();
    virtual bool get__Character_IsCorpseSpawned();
    virtual bool get__Character_IsVariant();
    virtual Framework::Texture2D* get__Character_VariantTexture();
    virtual Framework::Color get__Character_Variant();
    virtual void _Character_GetInVehicle(Gameplay::Objects::Vehicle* vehicle);
    virtual void _Character_GetOutOfVehicle();
    virtual Gameplay::Logic::CircuitNode* get_CircuitNode();
    virtual void _CustomInteractionUI_String(GlyphedString& str);
    virtual void _Droppable_BeforeStore();
    virtual void _Droppable_BeforeDrop(Vector2 dropPosition);
    virtual AABB get__Followable_AABB();
    virtual Vector2 _Followable_Position(float lerp);
    virtual Vector2 _Followable_JammerPosition(float lerp);
    virtual Vector2 get__Followable_ChamberPosition();
    virtual Vector2 get__Followable_Velocity();
    virtual Body* get__HasBody_OwnBody();
    virtual Controller* get__HasBrain_AI();
    virtual Gameplay::Objects::Components::Brain* get__HasBrain_Brain();
    virtual int32_t get__HasPassengers_PassengerCount();
    virtual void _Hearing_HearSound(Vector2 position, float intensity, Sounds::AISoundType soundType);
    virtual Body* _Holdable_Hold(Body* body, GameObject* holder, Vector2 position, Vector2 angle,
                                 HoldType holdType, float smoothness);
    virtual bool get__Holdable_DisablesCloak();
    virtual void _Hurtable_ForceVulnerability();
    virtual bool _Hurtable_AbsorbsDamage(HurtType type, Body* affectedBody);
    virtual void _Hurtable_Hurt(HurtType type, GameObject* aggressor, float amount, Vector2 force,
                                Vector2 position, Body* affectedBody);
    virtual bool get__Hurtable_IsStunned();
    virtual bool get__Hurtable_IsDead();
    virtual bool get__Impaleable_UsesTheWholeArmor();
    virtual bool _Impaleable_IsBodyPartImpalable(Body* b, bool& removeExistingSpikes);
    virtual Body* _Impaleable_GetClosestPart(Vector2 position);
    virtual Vector2 _Impaleable_GetImpalementPosition(float lerp, Body* b);
    virtual Vector2 _Impaleable_GetImpalementNormal(Body* b);
    // The prompt's text; the base gives the token "interaction_unspecified".
    virtual const LocToken& get__ImpersonationInteractive_InteractionToken();
    virtual Gameplay::InteractionAnimationType get__ImpersonationInteractive_Animation();
    virtual void _ImpersonationInteractive_OnRecognizeInteraction();
    virtual bool get__ImpersonationInteractive_CanDisplayPrompt();
    virtual void _ImpersonationInteractive_OnImpersonationInteraction(GameObject* interacting, Vector2 direction);
    virtual void _Interactive_OnStartInteraction(Gameplay::Objects::MonsterNode* node, Body* own);
    virtual Body* _Interactive_OnContinueInteraction(Gameplay::Objects::MonsterNode* node, Body* own,
                                                     Vector2 force, bool& forceRelease);
    virtual void _Interactive_OnStopInteraction(Gameplay::Objects::MonsterNode* node, Body* own);
    virtual bool get__Interactive_DisablesCloak();
    virtual bool get__Interactive_CanInteract();
    virtual bool get__Interactive_CanInteractWithCobweb();
    virtual Scene::MaterialType get__Material_GetMaterial();

private:
    HandleSlots::Ref slot;
};

} // namespace Zividuz::Engine

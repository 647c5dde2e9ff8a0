/*
 * Ties a gameplay object's lifetime to a slot in the handle table and gives the fallback behaviour
 * of its capability members. Construction takes the slot and destruction gives it back, so handles
 * can be checked through the table without touching the object. The fallbacks fall into two
 * groups: some throw, so a class that sets the matching flag must override what its callers use,
 * while others return a neutral value or do nothing and can be called on an object lacking the
 * flag.
 */
#include "engine/objects/GameObject.h"

#include "engine/errors/NotImplementedException.h"

namespace Zividuz::Engine {

// With no flags set, Is fails for every non-empty set of capabilities.
GameObject::GameObject() : GameObject(0u)
{
}

// Acquire only stores the pointer, so passing this before the derived parts exist is fine. It
// throws when all 4096 * 1024 slots are taken; the destructor then doesn't run, so no slot is
// released that was never held.
GameObject::GameObject(uint32_t interfaces) : interfaces(interfaces), slot(HandleSlots::Acquire(this))
{
}

// Runs after the derived destructors, so handles still resolve while those execute. Release also
// raises the slot's serial: a handle holding index 5, serial 2 fails once the slot is at serial 3,
// even if a new object has taken slot 5.
GameObject::~GameObject()
{
    // The derived steps are out of reach here; Owned's deleter has already run them for an
    // undisposed object. The slot goes back, so every handle to this object reads as none.
    HandleSlots::Release(slot.index);
}

// The base builds no object system and ignores both arguments, so callers have to accept null.
Scene::ObjectSystem* GameObject::CreateParentObjectSystem(GameSystem*, uint32_t) { return nullptr; }
uint32_t GameObject::get_Affiliation() { return 0; }
bool GameObject::get__BombTarget_IsTeleporting() { throw NotImplementedException(); }
BlastShieldConfig GameObject::get__BombTarget_BlastShield() { throw NotImplementedException(); }
void GameObject::_BombTarget_StickToBomb() { throw NotImplementedException(); }
// An object is its own target unless an override redirects to another one.
GameObject* GameObject::get__BombTarget_TargetObject() { return this; }
GameObject* GameObject::_BombTarget_GetNewPart(GameObject*, Vector2) { throw NotImplementedException(); }
void GameObject::_BombTarget_ReceiveFullBlast() { throw NotImplementedException(); }
// Answers rather than throws, so visibility can be asked of an object without the CAMOUFLAGE flag.
bool GameObject::get__Camouflage_IsInvisible() { return false; }
void GameObject::_Camouflage_BypassInvisibility(bool) { throw NotImplementedException(); }
bool GameObject::get__Character_HasCorpse() { throw NotImplementedException(); }
void GameObject::_Character_FallDown(HurtType, Vector2) { throw NotImplementedException(); }
Gameplay::Objects::Corpse* GameObject::get__Character_Corpse() { throw NotImplementedException(); }
bool GameObject::get__Character_IsCorpseSpawned() { throw NotImplementedException(); }
bool GameObject::get__Character_IsVariant() { throw NotImplementedException(); }
Framework::Texture2D* GameObject::get__Character_VariantTexture() { throw NotImplementedException(); }
Framework::Color GameObject::get__Character_Variant() { throw NotImplementedException(); }
void GameObject::_Character_GetInVehicle(Gameplay::Objects::Vehicle*) { throw NotImplementedException(); }
void GameObject::_Character_GetOutOfVehicle() { throw NotImplementedException(); }
Gameplay::Logic::CircuitNode* GameObject::get_CircuitNode() { throw NotImplementedException(); }
// Leaves the string as the caller passed it.
void GameObject::_CustomInteractionUI_String(GlyphedString&) {}
void GameObject::_Droppable_BeforeStore() { throw NotImplementedException(); }
void GameObject::_Droppable_BeforeDrop(Vector2) { throw NotImplementedException(); }
AABB GameObject::get__Followable_AABB() { throw NotImplementedException(); }
GameObject::Vector2 GameObject::_Followable_Position(float) { throw NotImplementedException(); }
// The call is virtual, so a class that overrides only _Followable_Position gets the same point
// here. With neither overridden, this throws too.
GameObject::Vector2 GameObject::_Followable_JammerPosition(float lerp) { return _Followable_Position(lerp); }
GameObject::Vector2 GameObject::get__Followable_ChamberPosition() { throw NotImplementedException(); }
GameObject::Vector2 GameObject::get__Followable_Velocity() { throw NotImplementedException(); }
GameObject::Body* GameObject::get__HasBody_OwnBody() { throw NotImplementedException(); }
Controller* GameObject::get__HasBrain_AI() { throw NotImplementedException(); }
Gameplay::Objects::Components::Brain* GameObject::get__HasBrain_Brain() { throw NotImplementedException(); }
int32_t GameObject::get__HasPassengers_PassengerCount() { throw NotImplementedException(); }
void GameObject::_Hearing_HearSound(Vector2, float, Sounds::AISoundType) { throw NotImplementedException(); }
GameObject::Body* GameObject::_Holdable_Hold(Body*, GameObject*, Vector2, Vector2, HoldType, float) { throw NotImplementedException(); }
bool GameObject::get__Holdable_DisablesCloak() { throw NotImplementedException(); }
void GameObject::_Hurtable_ForceVulnerability() { throw NotImplementedException(); }
bool GameObject::_Hurtable_AbsorbsDamage(HurtType, Body*) { throw NotImplementedException(); }
void GameObject::_Hurtable_Hurt(HurtType, GameObject*, float, Vector2, Vector2, Body*) { throw NotImplementedException(); }
bool GameObject::get__Hurtable_IsStunned() { throw NotImplementedException(); }
bool GameObject::get__Hurtable_IsDead() { throw NotImplementedException(); }
bool GameObject::get__Impaleable_UsesTheWholeArmor() { throw NotImplementedException(); }
bool GameObject::_Impaleable_IsBodyPartImpalable(Body*, bool&) { throw NotImplementedException(); }
GameObject::Body* GameObject::_Impaleable_GetClosestPart(Vector2) { throw NotImplementedException(); }
GameObject::Vector2 GameObject::_Impaleable_GetImpalementPosition(float, Body*) { throw NotImplementedException(); }
GameObject::Vector2 GameObject::_Impaleable_GetImpalementNormal(Body*) { throw NotImplementedException(); }
const LocToken& GameObject::get__ImpersonationInteractive_InteractionToken()
{
    // The engine sits below the gameplay's token table: the same key, resolved once.
    static const LocToken unspecified = LocToken::Create("interaction_unspecified");
    // The token is shared by all objects using this default and outlives them, so the returned
    // reference stays good after the object is gone.
    return unspecified;
}
// The header declares this enum without its enumerators, so the default is written as the number
// zero.
Gameplay::InteractionAnimationType GameObject::get__ImpersonationInteractive_Animation() { return Gameplay::InteractionAnimationType{0}; }
// Reacting to recognition is optional, unlike the prompt check and the interaction itself, which
// throw unless overridden.
void GameObject::_ImpersonationInteractive_OnRecognizeInteraction() {}
bool GameObject::get__ImpersonationInteractive_CanDisplayPrompt() { throw NotImplementedException(); }
void GameObject::_ImpersonationInteractive_OnImpersonationInteraction(GameObject*, Vector2) { throw NotImplementedException(); }
void GameObject::_Interactive_OnStartInteraction(Gameplay::Objects::MonsterNode*, Body*) { throw NotImplementedException(); }
GameObject::Body* GameObject::_Interactive_OnContinueInteraction(Gameplay::Objects::MonsterNode*, Body*, Vector2, bool&) { throw NotImplementedException(); }
void GameObject::_Interactive_OnStopInteraction(Gameplay::Objects::MonsterNode*, Body*) { throw NotImplementedException(); }
bool GameObject::get__Interactive_DisablesCloak() { throw NotImplementedException(); }
bool GameObject::get__Interactive_CanInteract() { throw NotImplementedException(); }
bool GameObject::get__Interactive_CanInteractWithCobweb() { throw NotImplementedException(); }
// Objects that name no material report value zero instead of throwing.
Scene::MaterialType GameObject::get__Material_GetMaterial() { return Scene::MaterialType{0}; }

} // namespace Zividuz::Engine

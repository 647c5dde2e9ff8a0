#pragma once
// A body lying in the world as a ragdoll that the creature can hold, tear, cut and eat: three
// points (upper, middle, lower), two spine joints between them and an optional severed head.
// Its parts are what the bodies carry as user data, so whoever touches a body reaches the
// corpse. The humans' own corpse derives from it.
#include "engine/objects/GameObject.h"
#include "gameplay/IParticleSetWorld.h"

namespace Zividuz::Physics {
class Body;
class DistanceJoint;
} // namespace Zividuz::Physics

namespace Zividuz::Gameplay::Objects {

class Corpse : public Engine::GameObject {
public:
    // HOLDABLE, HURTABLE, IMPALEABLE, FOLLOWABLE, BOMB_TARGET, CORPSE_PART.
    static constexpr uint32_t corpseCapabilities = 0xC027;
    static constexpr float followMargin = 16.0f;

    // The owner of one part's bodies; the grab recognises exactly this type. Every trait member
    // but the followable ones goes to the corpse, so a grab of any part holds the whole corpse
    // and damage to a part is damage to the corpse.
    class Part final : public Engine::GameObject, public ICorpsePart {
    public:
        // The corpse's flags and MATERIAL.
        static constexpr uint32_t partCapabilities = 0xD027;

        Part(Corpse& parentCorpse, Physics::Body* mainBody)
            : GameObject(partCapabilities), parentCorpse(&parentCorpse), mainBody(mainBody)
        {
        }

        uint32_t get_Affiliation() override { return parentCorpse->get_Affiliation(); }
        Scene::MaterialType get__Material_GetMaterial() override;
        Engine::AABB get__Followable_AABB() override;
        Vector2 _Followable_Position(float t) override;
        Vector2 _Followable_JammerPosition(float t) override { return _Followable_Position(t); }
        Vector2 get__Followable_ChamberPosition() override;
        Vector2 get__Followable_Velocity() override;
        void MakePlatformTransparent() { parentCorpse->MakePlatformTransparent(mainBody); }
        bool _Hurtable_AbsorbsDamage(Engine::HurtType type, Body*) override
        {
            return parentCorpse->_Hurtable_AbsorbsDamage(type, nullptr);
        }

        Body* _Holdable_Hold(Body* body, GameObject* holder, Vector2 position, Vector2 angle, Engine::HoldType holdType,
                             float smoothness) override
        {
            return parentCorpse->_Holdable_Hold(body, holder, position, angle, holdType, smoothness);
        }
        bool get__Holdable_DisablesCloak() override { return parentCorpse->get__Holdable_DisablesCloak(); }
        void _Hurtable_Hurt(Engine::HurtType type, GameObject* aggressor, float amount, Vector2 force, Vector2 position,
                            Body* affectedBody) override
        {
            parentCorpse->_Hurtable_Hurt(type, aggressor, amount, force, position, affectedBody);
        }
        void _Hurtable_ForceVulnerability() override { parentCorpse->_Hurtable_ForceVulnerability(); }
        bool get__Hurtable_IsStunned() override { return parentCorpse->get__Hurtable_IsStunned(); }
        bool get__Hurtable_IsDead() override { return parentCorpse->get__Hurtable_IsDead(); }
        bool get__Impaleable_UsesTheWholeArmor() override { return parentCorpse->get__Impaleable_UsesTheWholeArmor(); }
        bool _Impaleable_IsBodyPartImpalable(Body* b, bool& removeExistingSpikes) override
        {
            return parentCorpse->_Impaleable_IsBodyPartImpalable(b, removeExistingSpikes);
        }
        Body* _Impaleable_GetClosestPart(Vector2 position) override
        {
            return parentCorpse->_Impaleable_GetClosestPart(position);
        }
        Vector2 _Impaleable_GetImpalementPosition(float t, Body* b) override
        {
            return parentCorpse->_Impaleable_GetImpalementPosition(t, b);
        }
        Vector2 _Impaleable_GetImpalementNormal(Body* b) override
        {
            return parentCorpse->_Impaleable_GetImpalementNormal(b);
        }
        bool get__BombTarget_IsTeleporting() override { return parentCorpse->get__BombTarget_IsTeleporting(); }
        Engine::BlastShieldConfig get__BombTarget_BlastShield() override
        {
            return parentCorpse->get__BombTarget_BlastShield();
        }
        void _BombTarget_StickToBomb() override { parentCorpse->_BombTarget_StickToBomb(); }
        GameObject* get__BombTarget_TargetObject() override { return parentCorpse->get__BombTarget_TargetObject(); }
        GameObject* _BombTarget_GetNewPart(GameObject* currentPart, Vector2 position) override
        {
            return parentCorpse->_BombTarget_GetNewPart(currentPart, position);
        }
        void _BombTarget_ReceiveFullBlast() override { parentCorpse->_BombTarget_ReceiveFullBlast(); }

        // ICorpsePart
        ISplittableCorpse* ParentCorpse() override { return dynamic_cast<ISplittableCorpse*>(parentCorpse); }

        Corpse* parentCorpse;
        Physics::Body* mainBody;
    };

    using GameObject::GameObject;
    Corpse() : GameObject(corpseCapabilities) {}

    // The contract of every corpse. The defaults are those of a corpse with no points, so a
    // corpse that only answers the grab still stands.
    virtual bool get_IsHeadSevered() { return false; }
    virtual Physics::Body* get_BodyUpper() { return nullptr; }
    virtual Physics::Body* get_BodyMiddle() { return nullptr; }
    virtual Physics::Body* get_BodyLower() { return nullptr; }
    virtual Physics::Body* get_SeveredHead() { return nullptr; }
    virtual bool get_CanAttachToMonster() { return false; }
    virtual bool get_IsCutInHalf() { return false; }
    virtual Physics::DistanceJoint* get_UpperMiddle() { return nullptr; }
    virtual Physics::DistanceJoint* get_MiddleLower() { return nullptr; }
    virtual void SevereAndDestroyHead(Framework::Vector2) {}
    virtual void DestroyLower() {}
    virtual void DestroyUpper() {}
    virtual void DestroyHead() {}
    virtual void CutInHalf() {}
    virtual void StealthKill(int32_t, bool) {}
    virtual bool get_CanGetUp() { return false; }
    virtual void AddForce(Framework::Vector2) {}

    virtual bool IsDevourable() = 0;
    // True when the part was devoured; a head does not count for growth.
    virtual bool DevourPart(Physics::Body* part, bool& attachBowel, bool& countsForGrowth) = 0;
    // The part falls through one-way level platforms for the next steps.
    virtual void MakePlatformTransparent(Physics::Body* part) = 0;

    // What a tadpole needs: whether the corpse can still be possessed (a corpse that cannot
    // says no), the object to possess in its place (zombie: that object dies when the
    // possession ends; null: nothing to possess) and the body its middle lies in.
    virtual bool CanBeImpersonated() { return false; }
    virtual Engine::GameObject* PrepareImpersonation(bool& zombie)
    {
        zombie = false;
        return nullptr;
    }
    virtual Physics::Body* BodyMiddle() { return get_BodyMiddle(); }

    // What the subclass answers; a corpse that only answers the grab is held where it is
    // pulled, takes no damage and is no blast's target but itself.
    Body* _Holdable_Hold(Body* body, GameObject* holder, Vector2 position, Vector2 angle, Engine::HoldType holdType,
                         float smoothness) override;
    void _Hurtable_Hurt(Engine::HurtType, GameObject*, float, Vector2, Vector2, Body*) override {}
    void _Hurtable_ForceVulnerability() override {}
    bool _Hurtable_AbsorbsDamage(Engine::HurtType, Body*) override { return false; }
    bool get__Hurtable_IsDead() override { return false; }
    bool get__BombTarget_IsTeleporting() override { return false; }
    Engine::BlastShieldConfig get__BombTarget_BlastShield() override { return {}; }
    void _BombTarget_StickToBomb() override {}
    GameObject* get__BombTarget_TargetObject() override { return this; }
    GameObject* _BombTarget_GetNewPart(GameObject*, Vector2) override { return this; }
    void _BombTarget_ReceiveFullBlast() override {}

    // The trait members every corpse answers from its points.
    Engine::AABB get__Followable_AABB() override;
    Vector2 _Followable_Position(float t) override;
    Vector2 _Followable_JammerPosition(float t) override { return _Followable_Position(t); }
    Vector2 get__Followable_ChamberPosition() override;
    Vector2 get__Followable_Velocity() override;
    bool get__Hurtable_IsStunned() override { return true; }
    bool get__Holdable_DisablesCloak() override { return false; }
    bool get__Impaleable_UsesTheWholeArmor() override { return false; }
    bool _Impaleable_IsBodyPartImpalable(Body* b, bool& removeExistingSpikes) override;
    Body* _Impaleable_GetClosestPart(Vector2 position) override;
    Vector2 _Impaleable_GetImpalementPosition(float t, Body* b) override;
    Vector2 _Impaleable_GetImpalementNormal(Body* b) override;

    bool hasLower = true;
    bool hasUpper = true;
};

} // namespace Zividuz::Gameplay::Objects

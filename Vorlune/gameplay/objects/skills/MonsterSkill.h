#pragma once
// The base of every skill of the creature: use bookkeeping, the energy operations on the
// flavour's charge, and what the class profiles, the HUD and the player manager read.
#include "engine/objects/Handle.h"
#include "gameplay/objects/creature/MonsterClassFlags.h"
#include "vocabulary/SkillUpgradeType.h"

#include "Vector2.h"

#include <cstdint>

namespace Zividuz::Engine {
class Controller;
class GameObject;
} // namespace Zividuz::Engine
namespace Zividuz::Graphics {
class BatchManager;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Physics {
class Body;
struct WallCollision;
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class SoundDescription;
}

namespace Zividuz::Gameplay::Objects {

class IMonsterWorld;
class MonsterNode;
class Zividuz;

class MonsterSkill {
public:
    static constexpr double minTime = -922337203685.4766;
    static constexpr double never = -922337203685.4775;

    // A missing "Menu/skill_locked" fails with the sprite container's key-not-found error.
    MonsterSkill(IMonsterWorld& world, Zividuz& parent, SkillUpgradeType upgradeType, bool isHeld);
    virtual ~MonsterSkill() = default;
    MonsterSkill(const MonsterSkill&) = delete;
    MonsterSkill& operator=(const MonsterSkill&) = delete;

    virtual bool IsLikePassive() const { return false; }
    virtual bool IsHeld(const Engine::GameObject* userData) const
    {
        (void)userData;
        return false;
    }
    // controller may be null; trigger is the skill's button, auxTrigger a second one (grab only).
    virtual void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) = 0;
    virtual void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) = 0;
    virtual void Reset() {}
    virtual void ChangeClass(MonsterClass newClass) { (void)newClass; }
    virtual void DrawUI(Engine::Controller* controller, Graphics::BatchManager& batches)
    {
        (void)controller;
        (void)batches;
    }
    virtual void OnHurt() {}
    virtual int32_t GetAmmo() const { return -1; }
    virtual bool CanUseSkill() const;
    virtual bool MustPreventSizeReduction() const { return false; }
    virtual bool IsDamaging() const { return false; }
    virtual bool CanUseNormalMovement() const { return true; }
    virtual bool IsBodyManipulatedBySkill(const Physics::Body& b) const
    {
        (void)b;
        return false;
    }
    // a: the creature node's body; b: the other body.
    virtual void OnBodyCollision(Physics::Body& a, Physics::Body& b)
    {
        (void)a;
        (void)b;
    }
    // b: the creature node's body.
    virtual void OnWallCollision(Physics::Body& b, const Physics::WallCollision& wc)
    {
        (void)b;
        (void)wc;
    }

    void UseSuccessfully();
    void UseUnsuccessfully();
    void UseUnsuccessfullyNoAmmo();
    void StopUsing();
    void Upgrade();

    // Energy on the parent's flavour charge. A refused request is recorded, not an error.
    bool IsAnyChargeLeft() const;
    bool RequestCharge(int32_t units);
    bool TryUsingCharge(int32_t units);
    // Like TryUsingCharge, but a refusal consumes what was left.
    bool UseCharge(int32_t units);

    // True during a camera sweep that takes the controls away and in the first call after it;
    // held skills call it once per step and then keep their previous button state.
    bool IsCameraSweep();

    // The world point an aimed skill aims at: lerp < 0 in the step (current positions), the
    // draw's interpolation factor when drawing. Without a root the creature's position stands
    // for the root's centre.
    static Framework::Vector2 GetStandardAim(Zividuz& parent, const Engine::Controller* controller, float lerp);
    // The node an aimed skill acts from; null when there is none.
    static Engine::Handle<MonsterNode> GetAimingNode(Zividuz& parent, const Engine::Controller* controller);

    SkillUpgradeType UpgradeType() const { return upgradeType; }
    bool IsUpgraded() const { return isUpgraded; }
    bool IsBeingUsed() const { return isBeingUsed; }
    bool IsHeldSkill() const { return isHeld; }
    Graphics::SpriteCollection& LockedSprite() const { return *lockedSprite; }
    Graphics::SpriteCollection& UnlockedSprite() const { return *unlockedSprite; }
    int32_t LastRequestedEnergy() const { return lastRequestedEnergy; }
    double SecondsSinceLastUse() const;
    double SecondsSinceLastReplenished() const;
    double SecondsSinceRequestingEnergy() const;
    bool WasSuccessfullyUsed() const { return wasSuccessfullyUsed; }
    void SetWasSuccessfullyUsed(bool value) { wasSuccessfullyUsed = value; }
    Zividuz& Parent() const { return *parent; }
    IMonsterWorld& World() const { return *world; }

    SkillUpgradeType upgradeType;
    Graphics::SpriteCollection* lockedSprite = nullptr;
    Graphics::SpriteCollection* unlockedSprite = nullptr;
    Sounds::SoundDescription* skillOnSound = nullptr;
    Sounds::SoundDescription* skillOffSound = nullptr;
    Zividuz* parent;
    IMonsterWorld* world;
    bool isBeingUsed = false;
    double lastUsed = minTime;
    double lastReplenished = minTime;
    double energyRequestTime = minTime;
    int32_t lastRequestedEnergy = 0;
    int32_t sweepFrames = 0;
    bool isUpgraded = false;
    bool isHeld;

protected:
    double Now() const;

private:
    bool wasSuccessfullyUsed = true;
};

} // namespace Zividuz::Gameplay::Objects

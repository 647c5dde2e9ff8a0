#pragma once
// The ragdoll of one human, owned by it for its whole life. Its bodies, joints, per-step
// behaviour, damage and drawing come later; here it is the object whose handles go stale with
// its human's and that the human asks to take its bodies out of the world.
#include "gameplay/objects/humans/Corpse.h"
#include "vocabulary/ArmorType.h"

namespace Zividuz::Gameplay::Objects {

class Human;
class IHumanWorld;

class HumanCorpse : public Corpse {
public:
    // HOLDABLE, HURTABLE, IMPALEABLE, FOLLOWABLE, BOMB_TARGET, CORPSE_PART.
    static constexpr uint32_t capabilities = 0xC027;

    HumanCorpse();

    void Initialize(IHumanWorld& world, Human& owner);
    void InitializeCore(IHumanWorld& world);
    // Takes its bodies out of the physics world (a standing or returned human has none in it).
    void Destroy();

    Human* get_Owner() const { return owner; }
    int32_t Destroyed() const { return destroyed; }
    uint32_t get_Affiliation() override;

    bool IsDevourable() override { return false; }
    bool DevourPart(Physics::Body*, bool& attachBowel, bool& countsForGrowth) override
    {
        attachBowel = countsForGrowth = false;
        return false;
    }
    void MakePlatformTransparent(Physics::Body*) override {}

    ArmorType armorType = ArmorType::NONE;

private:
    Human* owner = nullptr;
    IHumanWorld* world = nullptr;
    int32_t destroyed = 0;
};

} // namespace Zividuz::Gameplay::Objects

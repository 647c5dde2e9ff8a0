#pragma once
// The class choice of one creature: a profile per class, chosen from the node count.
#include "gameplay/objects/MonsterClassFlags.h"
#include "gameplay/objects/MonsterSizeChangeMode.h"
#include "gameplay/objects/SkillUpgradeType.h"

#include "Color.h"

#include <array>

namespace Zividuz::Physics {
class Body;
struct BodyCollision;
struct WallCollision;
} // namespace Zividuz::Physics

namespace Zividuz::Gameplay::Objects {

class Zividuz;
class IMonsterWorld;

class MonsterClassSkills {
public:
    static constexpr int minInfiltratorNodes = 1, defaultInfiltratorNodes = 3, maxInfiltratorNodes = 5;
    static constexpr int minEnforcerNodes = 8, defaultEnforcerNodes = 10, maxEnforcerNodes = 12;
    static constexpr int minExterminatorNodes = 16, defaultExterminatorNodes = 18, maxExterminatorNodes = 20;

    // The skills of one class. Until the skills exist a profile answers as skills of the skill
    // base do: normal movement allowed, nothing damaging or manipulated, and a skill usable by
    // a living creature that can be assimilated.
    class SkillProfile {
    public:
        SkillProfile(MonsterClassSkills& parentSkills, MonsterClass monsterClass)
            : monsterClass(monsterClass), parentSkills(&parentSkills)
        {
        }
        MonsterClass monsterClass;

        void Reset() {}
        void ChangeClass(MonsterClass) {}
        void OnBodyCollision(Physics::Body&, Physics::Body&) {}
        void OnWallCollision(Physics::Body&, const Physics::WallCollision&) {}
        void OnHurt() {}
        bool MustPreventSizeReduction() const { return false; }
        bool IsSkillDamaging() const { return false; }
        bool CanUseSkill() const;
        bool CanUseNormalMovement() const { return true; }
        bool IsBodyManipulatedBySkill(const Physics::Body&) const { return false; }

    private:
        MonsterClassSkills* parentSkills;
    };

    static MonsterClass GetUpgradeClass(SkillUpgradeType upgrade);
    static int GetMinNumberOfNodesForClass(MonsterClass monsterClass);
    static int GetDefaultNumberOfNodesForClass(MonsterClass monsterClass);
    static int GetMaxNumberOfNodesForClass(MonsterClass monsterClass);
    static Framework::Color GetMonsterClassColor(MonsterClass monsterClass);
    static Framework::Color GetMonsterLightColor(MonsterClass monsterClass);

    MonsterClassSkills() = default;
    MonsterClassSkills(const MonsterClassSkills&) = delete;
    MonsterClassSkills& operator=(const MonsterClassSkills&) = delete;

    MonsterClassSkills& Initialize(IMonsterWorld& world, Zividuz& parent);
    void InitializeForLoad(IMonsterWorld& world);

    // Keeps the class bits, takes the flavour bits; the profile stays.
    void UpdateFlavor(MonsterClass flavor);
    void SwitchSkillProfileToClass(MonsterSizeChangeMode changeMode, bool& needsSizeUpdate);
    void SwitchSkillProfileToClass(MonsterSizeChangeMode changeMode);

    MonsterClass CurrentClass() const { return currentClass; }
    void SetCurrentClass(MonsterClass value) { currentClass = value; }
    SkillProfile* CurrentSkillProfile() const { return currentSkillProfile; }
    Zividuz* Parent() const { return parent; }

    // Forwarders to the current profile; without one, false or nothing.
    void OnBodyCollision(Physics::Body& a, Physics::Body& b);
    void OnWallCollision(Physics::Body& nodeBody, const Physics::WallCollision& wc);
    void OnHurt();
    bool IsBodyManipulatedBySkill(const Physics::Body& b) const;
    bool IsSkillDamaging() const;
    bool MustPreventSizeReduction() const;
    bool CanUseSkill() const;
    bool CanUseNormalMovement() const;

private:
    Zividuz* parent = nullptr;
    SkillProfile infiltrator{*this, MonsterClass::INFILTRATOR};
    SkillProfile enforcer{*this, MonsterClass::ENFORCER};
    SkillProfile exterminator{*this, MonsterClass::EXTERMINATOR};
    SkillProfile* behemoth = &exterminator;
    MonsterClass currentClass = MonsterClass::NONE;
    SkillProfile* currentSkillProfile = nullptr;
};

} // namespace Zividuz::Gameplay::Objects

/*
 * Chooses a creature's class from its node count and hands collisions, damage and skill questions
 * to the profile of that class. SwitchSkillProfileToClass is the step that moves
 * currentSkillProfile and the class bits of currentClass together; the flavour bits pass through
 * it unchanged. Initialize has to supply the owner first, since without one the count is taken as
 * zero. The static functions are plain lookups by class or upgrade.
 */
#include "gameplay/objects/MonsterClassSkills.h"

#include "gameplay/objects/Zividuz.h"

namespace Zividuz::Gameplay::Objects {

// Without an owner the answer is false, so a profile asked before Initialize permits no skill.
bool MonsterClassSkills::SkillProfile::CanUseSkill() const
{
    const Zividuz* creature = parentSkills->Parent();
    return creature && creature->CanBeAssimilated() && !creature->IsDead();
}

MonsterClass MonsterClassSkills::GetUpgradeClass(SkillUpgradeType upgrade)
{
    // Upgrade numbers are read as ranges: 0 to 5 give NONE, 6 and 7 INFILTRATOR, 8 and 9 ENFORCER,
    // 10 and 11 EXTERMINATOR, and 12 upward BEHEMOTH. Reordering SkillUpgradeType therefore
    // changes the answers.
    const int32_t u = static_cast<int32_t>(upgrade);
    if (u < 6)
        return MonsterClass::NONE;
    if (u < 8)
        return MonsterClass::INFILTRATOR;
    if (u < 10)
        return MonsterClass::ENFORCER;
    if (u < 12)
        return MonsterClass::EXTERMINATOR;
    return MonsterClass::BEHEMOTH;
}

int MonsterClassSkills::GetMinNumberOfNodesForClass(MonsterClass monsterClass)
{
    // The flavour is masked off first: DARK_ENFORCER is 19, 19 & 15 is 3, so it gets the
    // enforcer's 8. NONE and DEAD fall to the default of 1.
    switch (ClassBits(monsterClass)) {
    case MonsterClass::INFILTRATOR: return minInfiltratorNodes;
    case MonsterClass::ENFORCER: return minEnforcerNodes;
    case MonsterClass::EXTERMINATOR:
    case MonsterClass::BEHEMOTH: return minExterminatorNodes;
    default: return 1;
    }
}

int MonsterClassSkills::GetDefaultNumberOfNodesForClass(MonsterClass monsterClass)
{
    switch (ClassBits(monsterClass)) {
    case MonsterClass::INFILTRATOR: return defaultInfiltratorNodes;
    case MonsterClass::ENFORCER: return defaultEnforcerNodes;
    case MonsterClass::EXTERMINATOR:
    case MonsterClass::BEHEMOTH: return defaultExterminatorNodes;
    default: return 1;
    }
}

int MonsterClassSkills::GetMaxNumberOfNodesForClass(MonsterClass monsterClass)
{
    switch (ClassBits(monsterClass)) {
    case MonsterClass::INFILTRATOR: return maxInfiltratorNodes;
    case MonsterClass::ENFORCER: return maxEnforcerNodes;
    case MonsterClass::EXTERMINATOR:
    case MonsterClass::BEHEMOTH: return maxExterminatorNodes;
    default: return 1;
    }
}

Framework::Color MonsterClassSkills::GetMonsterClassColor(MonsterClass monsterClass)
{
    if (monsterClass == MonsterClass::ANY)
        return {185, 52, 101};
    // The tests below compare the whole value, so without this one a dark class would match
    // neither and take the default colour.
    if (IsDark(monsterClass))
        return {77, 77, 77};
    if (monsterClass == MonsterClass::ENFORCER)
        return {255, 183, 21};
    if (monsterClass == MonsterClass::EXTERMINATOR)
        return {231, 0, 9};
    return {162, 172, 0};
}

Framework::Color MonsterClassSkills::GetMonsterLightColor(MonsterClass monsterClass)
{
    if (monsterClass != MonsterClass::ANY && IsDark(monsterClass))
        return {204, 102, 76};
    if (monsterClass == MonsterClass::ENFORCER)
        return {204, 102, 76};
    if (monsterClass == MonsterClass::EXTERMINATOR)
        return {204, 76, 76};
    return {76, 204, 76};
}

MonsterClassSkills& MonsterClassSkills::Initialize(IMonsterWorld& world, Zividuz& owner)
{
    parent = &owner;
    InitializeForLoad(world);
    return *this;
}

// The profiles hold no skills yet, so there is nothing to build.
void MonsterClassSkills::InitializeForLoad(IMonsterWorld&) {}

void MonsterClassSkills::UpdateFlavor(MonsterClass flavor)
{
    // For example, DARK (16) applied to ENFORCER (3) gives DARK_ENFORCER (19).
    currentClass = FlavorBits(flavor) | ClassBits(currentClass);
}

void MonsterClassSkills::SwitchSkillProfileToClass(MonsterSizeChangeMode changeMode)
{
    bool ignored = false;
    SwitchSkillProfileToClass(changeMode, ignored);
}

// Between two classes the count alone does not decide: at 6 to 7 and 13 to 15 nodes, growth picks
// the larger class and other modes the smaller. With 7 nodes, GROWTH gives the enforcer and DAMAGE
// the infiltrator. In those bands needsSizeUpdate is set, as the count lies outside both classes'
// limits.
void MonsterClassSkills::SwitchSkillProfileToClass(MonsterSizeChangeMode changeMode, bool& needsSizeUpdate)
{
    needsSizeUpdate = false;
    SkillProfile* previous = currentSkillProfile;
    const int n = parent ? parent->NodeCount() : 0;
    if (n <= 0) {
        // With no profile the forwarders answer false, normal movement included.
        currentSkillProfile = nullptr;
        currentClass = FlavorBits(currentClass) | MonsterClass::DEAD;
        return;
    }
    const bool growing = changeMode == MonsterSizeChangeMode::GROWTH;
    SkillProfile* profile;
    if (n <= 5)
        profile = &infiltrator;
    else if (n <= 7) {
        profile = growing ? &enforcer : &infiltrator;
        needsSizeUpdate = true;
    } else if (n <= 12)
        profile = &enforcer;
    else if (n <= 15) {
        profile = growing ? &exterminator : &enforcer;
        needsSizeUpdate = true;
    } else if (n <= 20)
        profile = &exterminator;
    else
        profile = behemoth;

    currentSkillProfile = profile;
    currentClass = FlavorBits(currentClass) | ClassBits(profile->monsterClass);
    // Same class as before: the running profile must not be reset. After a spell without a
    // profile, previous is null and ChangeClass runs even for the old class.
    if (previous && ClassBits(currentClass) == previous->monsterClass)
        return;
    if (previous)
        previous->Reset();
    profile->ChangeClass(currentClass);
}

void MonsterClassSkills::OnBodyCollision(Physics::Body& a, Physics::Body& b)
{
    if (currentSkillProfile)
        currentSkillProfile->OnBodyCollision(a, b);
}

void MonsterClassSkills::OnWallCollision(Physics::Body& nodeBody, const Physics::WallCollision& wc)
{
    if (currentSkillProfile)
        currentSkillProfile->OnWallCollision(nodeBody, wc);
}

void MonsterClassSkills::OnHurt()
{
    if (currentSkillProfile)
        currentSkillProfile->OnHurt();
}

bool MonsterClassSkills::IsBodyManipulatedBySkill(const Physics::Body& b) const
{
    return currentSkillProfile && currentSkillProfile->IsBodyManipulatedBySkill(b);
}

bool MonsterClassSkills::IsSkillDamaging() const { return currentSkillProfile && currentSkillProfile->IsSkillDamaging(); }

bool MonsterClassSkills::MustPreventSizeReduction() const
{
    return currentSkillProfile && currentSkillProfile->MustPreventSizeReduction();
}

bool MonsterClassSkills::CanUseSkill() const { return currentSkillProfile && currentSkillProfile->CanUseSkill(); }

bool MonsterClassSkills::CanUseNormalMovement() const
{
    return currentSkillProfile && currentSkillProfile->CanUseNormalMovement();
}

} // namespace Zividuz::Gameplay::Objects

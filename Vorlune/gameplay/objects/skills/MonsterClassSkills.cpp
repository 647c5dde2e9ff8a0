/*
 * Owns the skills of one creature, groups them into profiles by body size and passes updates,
 * drawing and collisions to the current profile. InitializeForLoad builds the skills and profiles
 * and leaves no profile selected; SwitchSkillProfileToClass then chooses one by node count. Until
 * that happens, or once the creature has no nodes, the forwarding calls do nothing and the queries
 * answer false. Grab, impersonation and echolocation are shared by the profiles, while offence and
 * defence differ. Static tables supply the names with which ReadLevelSkills fills the normal and
 * the dark skill levels.
 */
#include "gameplay/objects/skills/MonsterClassSkills.h"

#include "engine/input/Controller.h"
#include "engine/text/EnumPref.h"
#include "gameplay/objects/skills/CobwebShootingSkill.h"
#include "gameplay/objects/skills/DashSkill.h"
#include "gameplay/objects/skills/EcholocationSkill.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/skills/ImpersonationSkill.h"
#include "gameplay/objects/skills/KeratosisSkill.h"
#include "gameplay/objects/skills/LightBendingSkill.h"
#include "gameplay/objects/skills/MonsterSkillDisplayedTexts.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/skills/SpikeArmorSkill.h"
#include "gameplay/objects/skills/TentacleVortexSkill.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "scene/reader/TiledProperties.h"

namespace Zividuz::Gameplay::Objects {

// Like the other setters, it fills the slot for its role, enters the skill in the owner's type
// table and returns the profile so that calls can be chained.
MonsterClassSkills::SkillProfile& MonsterClassSkills::SkillProfile::SetGrab(GrabSkill& skill)
{
    grab = &skill;
    AddSkill(skill);
    return *this;
}

// Takes the base type because the profiles put different classes here: light bending, spike armour
// or keratosis.
MonsterClassSkills::SkillProfile& MonsterClassSkills::SkillProfile::SetDefensive(MonsterSkill& skill)
{
    defensive = &skill;
    AddSkill(skill);
    return *this;
}

// The offensive slot likewise holds cobweb shooting, dash or tentacle vortex, depending on the
// profile.
MonsterClassSkills::SkillProfile& MonsterClassSkills::SkillProfile::SetOffensive(MonsterSkill& skill)
{
    offensive = &skill;
    AddSkill(skill);
    return *this;
}

MonsterClassSkills::SkillProfile& MonsterClassSkills::SkillProfile::SetImpersonation(ImpersonationSkill& skill)
{
    impersonation = &skill;
    AddSkill(skill);
    return *this;
}

MonsterClassSkills::SkillProfile& MonsterClassSkills::SkillProfile::SetEcholocation(EcholocationSkill& skill)
{
    echolocation = &skill;
    AddSkill(skill);
    return *this;
}

void MonsterClassSkills::SkillProfile::AddSkill(MonsterSkill& skill)
{
    MonsterSkill*& entry = parentSkills->upgradeTypeToSkill[MonsterSkillState::Index(skill.upgradeType, "AddSkill")];
    // The first skill of a type keeps the entry, so the shared skills can be added by three
    // profiles without changing it. InitializeForLoad therefore has to clear the table before it
    // builds new skills.
    if (!entry)
        entry = &skill;
}

// Grab, offensive, defensive, impersonation, echolocation: the order of every pass.
template <class F>
void MonsterClassSkills::SkillProfile::ForEach(F&& f)
{
    // The casts give the list a single element type, as these slots hold pointers to derived
    // classes. Empty slots are skipped.
    for (MonsterSkill* skill : {static_cast<MonsterSkill*>(grab), offensive, defensive,
                                static_cast<MonsterSkill*>(impersonation), static_cast<MonsterSkill*>(echolocation)})
        if (skill)
            f(*skill);
}

// Written out instead of using ForEach because the skills listen to different buttons. A null
// controller reads as no button held, yet the skills are still updated and can end themselves.
void MonsterClassSkills::SkillProfile::Update(Engine::Controller* controller)
{
    const bool interaction = controller && controller->interaction;
    const bool interactionTrigger = controller && controller->interactionTrigger;
    const bool offensiveAction = controller && controller->offensiveAction;
    const bool defensiveAction = controller && controller->defensiveAction;
    const bool impersonationAction = controller && controller->impersonation;
    const bool utilityAction = controller && controller->utilityAction;
    if (grab)
        grab->Update(controller, interaction, interactionTrigger);
    if (offensive)
        offensive->Update(controller, offensiveAction, false);
    if (defensive)
        defensive->Update(controller, defensiveAction, false);
    if (impersonation)
        impersonation->Update(controller, impersonationAction, false);
    if (echolocation)
        echolocation->Update(controller, utilityAction, false);
}

void MonsterClassSkills::SkillProfile::Draw(Engine::Controller* controller, Graphics::BatchManager& batches)
{
    ForEach([&](MonsterSkill& skill) { skill.Draw(controller, batches); });
}

void MonsterClassSkills::SkillProfile::DrawUI(Engine::Controller* controller, Graphics::BatchManager& batches)
{
    ForEach([&](MonsterSkill& skill) { skill.DrawUI(controller, batches); });
}

// Reaches the shared skills too, so leaving a class also resets grab, impersonation and
// echolocation.
void MonsterClassSkills::SkillProfile::Reset()
{
    ForEach([](MonsterSkill& skill) { skill.Reset(); });
}

void MonsterClassSkills::SkillProfile::ChangeClass(MonsterClass newClass)
{
    // Impersonation and echolocation are left out, so they are not told about the new class.
    for (MonsterSkill* skill : {static_cast<MonsterSkill*>(grab), offensive, defensive})
        if (skill)
            skill->ChangeClass(newClass);
}

// Collisions, wall contacts and damage go to the offensive and defensive skills only.
void MonsterClassSkills::SkillProfile::OnBodyCollision(Physics::Body& a, Physics::Body& b)
{
    if (offensive)
        offensive->OnBodyCollision(a, b);
    if (defensive)
        defensive->OnBodyCollision(a, b);
}

void MonsterClassSkills::SkillProfile::OnWallCollision(Physics::Body& nodeBody, const Physics::WallCollision& wc)
{
    if (offensive)
        offensive->OnWallCollision(nodeBody, wc);
    if (defensive)
        defensive->OnWallCollision(nodeBody, wc);
}

void MonsterClassSkills::SkillProfile::OnHurt()
{
    if (offensive)
        offensive->OnHurt();
    if (defensive)
        defensive->OnHurt();
}

// The | operators below are deliberate: every skill is asked, as the game does.
bool MonsterClassSkills::SkillProfile::MustPreventSizeReduction() const
{
    // An empty slot counts as false. Grab is asked here and in IsBodyManipulatedBySkill, but not
    // in the three queries between them.
    const bool g = grab && grab->MustPreventSizeReduction();
    const bool o = offensive && offensive->MustPreventSizeReduction();
    const bool d = defensive && defensive->MustPreventSizeReduction();
    return g | o | d;
}

bool MonsterClassSkills::SkillProfile::IsSkillDamaging() const
{
    const bool o = offensive && offensive->IsDamaging();
    const bool d = defensive && defensive->IsDamaging();
    return o | d;
}

// One consenting skill is enough; the answer is false only if both slots refuse or are empty.
bool MonsterClassSkills::SkillProfile::CanUseSkill() const
{
    const bool o = offensive && offensive->CanUseSkill();
    const bool d = defensive && defensive->CanUseSkill();
    return o | d;
}

// Combines the two answers as CanUseSkill does, so a refusal by one skill holds only if the other
// does not allow movement.
bool MonsterClassSkills::SkillProfile::CanUseNormalMovement() const
{
    const bool o = offensive && offensive->CanUseNormalMovement();
    const bool d = defensive && defensive->CanUseNormalMovement();
    return o | d;
}

bool MonsterClassSkills::SkillProfile::IsBodyManipulatedBySkill(const Physics::Body& b) const
{
    const bool g = grab && grab->IsBodyManipulatedBySkill(b);
    const bool o = offensive && offensive->IsBodyManipulatedBySkill(b);
    const bool d = defensive && defensive->IsBodyManipulatedBySkill(b);
    return g | o | d;
}

// Depends on the numeric order of SkillUpgradeType: 0 to 5 belong to no class, 6 and 7 to the
// infiltrator, 8 and 9 to the enforcer, 10 and 11 to the exterminator. Inserting a value in the
// middle would shift these groups.
MonsterClass MonsterClassSkills::GetUpgradeClass(SkillUpgradeType upgrade)
{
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
    // ClassBits drops the flavour, so dark and normal creatures share limits. The behemoth uses
    // the exterminator's numbers, and a class without a case gives 1.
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
    // Grouped as in the minimum, so a class added to one of these three switches belongs in the
    // others as well.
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
    // ANY is tested before IsDark so that it gets its own colour whatever IsDark says of it. Dark
    // classes return next, which leaves the plain comparisons below to the normal ones.
    if (monsterClass == MonsterClass::ANY)
        return {185, 52, 101};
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
    // ANY is excluded here and ends at the green default, as do the infiltrator and the behemoth
    // in their normal flavour.
    if (monsterClass != MonsterClass::ANY && IsDark(monsterClass))
        return {204, 102, 76};
    if (monsterClass == MonsterClass::ENFORCER)
        return {204, 102, 76};
    if (monsterClass == MonsterClass::EXTERMINATOR)
        return {204, 76, 76};
    return {76, 204, 76};
}

const std::array<SkillUpgradeType, MonsterClassSkills::skillTypeCount>& MonsterClassSkills::SkillIndexToValue()
{
    // Built on the first call and then kept. The cast from the index requires the enum values to
    // run from 0 to skillTypeCount - 1 without gaps.
    static const auto values = [] {
        std::array<SkillUpgradeType, skillTypeCount> v{};
        for (int i = 0; i < skillTypeCount; ++i)
            v[static_cast<size_t>(i)] = static_cast<SkillUpgradeType>(i);
        return v;
    }();
    return values;
}

const std::array<std::string, MonsterClassSkills::skillTypeCount>& MonsterClassSkills::SkillTypeNames()
{
    // Cached in the same way, so callers may hold on to the returned reference.
    static const auto names = [] {
        std::array<std::string, skillTypeCount> n;
        for (int i = 0; i < skillTypeCount; ++i)
            n[static_cast<size_t>(i)] = Engine::EnumPref::ToPreferredString(SkillIndexToValue()[static_cast<size_t>(i)]);
        return n;
    }();
    return names;
}

std::array<std::string, 2 * MonsterClassSkills::skillTypeCount> MonsterClassSkills::GenerateConfigNames(
    std::string_view prefix)
{
    std::array<std::string, 2 * skillTypeCount> names;
    for (size_t i = 0; i < skillTypeCount; ++i) {
        // The first half holds the normal names and the second half the dark ones, skillTypeCount
        // places further on. For a skill named X, the prefix "_LW_" gives "_LW_skill_X" at i and
        // "_LW_dark_skill_X" at skillTypeCount + i.
        names[i] = std::string(prefix) + "skill_" + SkillTypeNames()[i];
        names[skillTypeCount + i] = std::string(prefix) + "dark_skill_" + SkillTypeNames()[i];
    }
    return names;
}

const std::array<std::string, 2 * MonsterClassSkills::skillTypeCount>& MonsterClassSkills::BothWorldsSkillConfigNames()
{
    static const auto names = GenerateConfigNames("");
    return names;
}

const std::array<std::string, 2 * MonsterClassSkills::skillTypeCount>& MonsterClassSkills::LightWorldSkillConfigNames()
{
    static const auto names = GenerateConfigNames("_LW_");
    return names;
}

const std::string& MonsterClassSkills::GetSkillTypeName(int32_t i)
{
    // The number passes through MonsterSkillState::Index before it is used as a subscript.
    return SkillTypeNames()[static_cast<size_t>(
        MonsterSkillState::Index(static_cast<SkillUpgradeType>(i), "GetSkillTypeName"))];
}

void MonsterClassSkills::ReadLevelSkills(PlayerManager& manager, const Scene::Reader::TiledPropertyHolder& level)
{
    MonsterSkillState& normal = manager.GetSkillLevels(MonsterClass::NONE);
    MonsterSkillState& dark = manager.GetSkillLevels(MonsterClass::DARK);
    Scene::Reader::TiledObjectProperty property;
    for (size_t i = 0; i < skillTypeCount; ++i) {
        const SkillUpgradeType u = SkillIndexToValue()[i];
        // The order matters: the light world keys come after those for both worlds, so if a level
        // has both, the light world value is set last.
        const std::pair<const std::string*, MonsterSkillState*> keys[] = {
            {&BothWorldsSkillConfigNames()[i], &normal},
            {&BothWorldsSkillConfigNames()[skillTypeCount + i], &dark},
            {&LightWorldSkillConfigNames()[i], &normal},
            {&LightWorldSkillConfigNames()[skillTypeCount + i], &dark},
        };
        for (const auto& [key, state] : keys)
            if (level.TryGetProperty(*key, property))
                state->SetSkillLevel(u, property.intValue);
    }
}

MonsterClassSkills& MonsterClassSkills::Initialize(IMonsterWorld& world, Zividuz& owner)
{
    // Has to come first, because InitializeForLoad dereferences parent and hands it to the skills.
    parent = &owner;
    InitializeForLoad(world);
    return *this;
}

// Defaulted in this file, where MonsterSkill is a complete type, as destroying the owned skills
// requires.
MonsterClassSkills::MonsterClassSkills() = default;
MonsterClassSkills::~MonsterClassSkills() = default;

namespace {

template <class T>
T& Make(std::vector<std::unique_ptr<MonsterSkill>>& skills, IMonsterWorld& world, Zividuz& parent)
{
    auto skill = std::make_unique<T>(world, parent);
    // The reference is taken before the move empties the pointer. It stays valid when the vector
    // grows, because only the pointers are moved and not the skills.
    T& made = *skill;
    skills.push_back(std::move(skill));
    return made;
}

} // namespace

// Needs parent to be set. It can be called again: the old skills are destroyed, and the table and
// current profile that pointed to them are cleared before the new ones are made.
void MonsterClassSkills::InitializeForLoad(IMonsterWorld& world)
{
    skills.clear();
    upgradeTypeToSkill.fill(nullptr);
    currentSkillProfile = nullptr;
    Zividuz& owner = *parent;
    grabSkill = &Make<GrabSkill>(skills, world, owner);
    impersonationSkill = &Make<ImpersonationSkill>(skills, world, owner);
    echolocationSkill = &Make<EcholocationSkill>(skills, world, owner);
    // The three profiles receive the same three objects, so the state of a grab or a possession is
    // not tied to one class.
    for (SkillProfile* profile : {&infiltrator, &enforcer, &exterminator})
        profile->SetGrab(*grabSkill).SetImpersonation(*impersonationSkill).SetEcholocation(*echolocationSkill);
    infiltrator.SetDefensive(Make<LightBendingSkill>(skills, world, owner))
        .SetOffensive(Make<CobwebShootingSkill>(skills, world, owner));
    enforcer.SetDefensive(Make<SpikeArmorSkill>(skills, world, owner)).SetOffensive(Make<DashSkill>(skills, world, owner));
    exterminator.SetDefensive(Make<KeratosisSkill>(skills, world, owner))
        .SetOffensive(Make<TentacleVortexSkill>(skills, world, owner));
    // Only another name for the exterminator profile, so a body of more than 20 nodes uses the
    // same skills.
    behemoth = &exterminator;
}

MonsterSkill* MonsterClassSkills::GetSkillByType(SkillUpgradeType type) const
{
    // Null for a type that no profile has registered.
    return upgradeTypeToSkill[MonsterSkillState::Index(type, "GetSkillByType")];
}

void MonsterClassSkills::UpdateFlavor(MonsterClass flavor)
{
    // Replaces the flavour and keeps the class bits, so the profile, which depends on size, stays
    // in place.
    currentClass = FlavorBits(flavor) | ClassBits(currentClass);
}

void MonsterClassSkills::SwitchSkillProfileToClass(MonsterSizeChangeMode changeMode)
{
    // For callers that do not adjust the node count afterwards.
    bool ignored = false;
    SwitchSkillProfileToClass(changeMode, ignored);
}

// Chooses by node count, with two bands in between where the direction of change decides: 7 nodes
// become an enforcer when growing and otherwise an infiltrator, and 13 to 15 split likewise
// between exterminator and enforcer. In these bands needsSizeUpdate tells the caller that the body
// still has to be brought to the size of its class.
void MonsterClassSkills::SwitchSkillProfileToClass(MonsterSizeChangeMode changeMode, bool& needsSizeUpdate)
{
    needsSizeUpdate = false;
    SkillProfile* previous = currentSkillProfile;
    const int n = parent ? parent->NodeCount() : 0;
    if (n <= 0) {
        currentSkillProfile = nullptr;
        // The flavour survives death. With the profile null, a later switch finds no previous one
        // and goes through the full class change.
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
    // Staying in the same class returns before the reset, so gaining or losing a node does not
    // interrupt skills in use.
    if (previous && ClassBits(currentClass) == previous->monsterClass)
        return;
    // The old profile is reset before the new one hears of its class. As the shared skills belong
    // to both, the other order would reset them after they had been told.
    if (previous)
        previous->Reset();
    profile->ChangeClass(currentClass);
    currentClassName = MonsterSkillDisplayedTexts::GetClassName(currentClass);
}

void MonsterClassSkills::DetectClassChange(MonsterSizeChangeMode changeMode, MonsterNodeResource resource)
{
    bool needs = false;
    SwitchSkillProfileToClass(changeMode, needs);
    // By now currentClass is the chosen class, so a growing body of 6 nodes is resized as an
    // enforcer, paid for with the given resource.
    if (needs)
        parent->ChangeSizeToClass(currentClass, resource, 0, Zividuz::MonsterSizeChange::DEFAULT);
}

void MonsterClassSkills::Update(Engine::Controller* controller)
{
    if (currentSkillProfile)
        currentSkillProfile->Update(controller);
}

void MonsterClassSkills::Draw(Engine::Controller* controller, Graphics::BatchManager& batches)
{
    if (currentSkillProfile)
        currentSkillProfile->Draw(controller, batches);
}

void MonsterClassSkills::DrawUI(Engine::Controller* controller, Graphics::BatchManager& batches)
{
    if (currentSkillProfile)
        currentSkillProfile->DrawUI(controller, batches);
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
    // Without a current profile this and the queries below are false, so a creature without nodes
    // can use neither skills nor normal movement through them.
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

bool MonsterClassSkills::IsHeld(const Engine::GameObject* userData) const
{
    // Asks the grab skill itself and not the profile, so the answer does not depend on a current
    // profile.
    return grabSkill && grabSkill->IsHeld(userData);
}

void MonsterClassSkills::RemoveBowelAttachments()
{
    // The bowel calls also go straight to the grab skill, and so still work after the profile has
    // been set to null.
    if (grabSkill)
        grabSkill->RemoveAllBowels();
}

void MonsterClassSkills::UpdateBowelAttachments()
{
    if (grabSkill)
        grabSkill->UpdateBowels();
}

void MonsterClassSkills::DrawBowels(Graphics::BatchManager& batches)
{
    if (grabSkill)
        grabSkill->DrawBowels(batches);
}

MonsterNode* MonsterClassSkills::GetEatingNode(MonsterNode* root) const
{
    if (grabSkill)
        if (MonsterNode* eating = grabSkill->eatingNode.Value())
            return eating;
    return root;
}

} // namespace Zividuz::Gameplay::Objects

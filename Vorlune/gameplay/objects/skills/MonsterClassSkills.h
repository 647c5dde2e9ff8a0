#pragma once
// The skills of one creature and its class choice: the skills are built once and grouped into a
// profile per class, chosen from the node count.
#include "engine/localization/LocToken.h"
#include "gameplay/objects/creature/MonsterClassFlags.h"
#include "gameplay/objects/creature/MonsterSizeChangeMode.h"
#include "vocabulary/SkillUpgradeType.h"

#include "Color.h"
#include "Reflection.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Engine {
class Controller;
class GameObject;
} // namespace Zividuz::Engine
namespace Zividuz::Graphics {
class BatchManager;
}
namespace Zividuz::Scene::Reader {
class TiledPropertyHolder;
}
namespace Zividuz::Physics {
class Body;
struct BodyCollision;
struct WallCollision;
} // namespace Zividuz::Physics

namespace Zividuz::Gameplay::Objects {

class Zividuz;
class IMonsterWorld;
class MonsterNode;
class PlayerManager;
enum class MonsterNodeResource : int32_t;
class MonsterSkill;
class GrabSkill;
class ImpersonationSkill;
class EcholocationSkill;

class MonsterClassSkills {
public:
    static constexpr int minInfiltratorNodes = 1, defaultInfiltratorNodes = 3, maxInfiltratorNodes = 5;
    static constexpr int minEnforcerNodes = 8, defaultEnforcerNodes = 10, maxEnforcerNodes = 12;
    static constexpr int minExterminatorNodes = 16, defaultExterminatorNodes = 18, maxExterminatorNodes = 20;
    static constexpr int skillTypeCount = static_cast<int>(SkillUpgradeType::COUNT);

    // The skills of one class, each driven by one controller action. Every combination asks
    // all its skills, so a skill with side effects in its answer always hears the question.
    class SkillProfile {
    public:
        SkillProfile(MonsterClassSkills& parentSkills, MonsterClass monsterClass)
            : monsterClass(monsterClass), parentSkills(&parentSkills)
        {
        }

        SkillProfile& SetGrab(GrabSkill& skill);
        SkillProfile& SetDefensive(MonsterSkill& skill);
        SkillProfile& SetOffensive(MonsterSkill& skill);
        SkillProfile& SetImpersonation(ImpersonationSkill& skill);
        SkillProfile& SetEcholocation(EcholocationSkill& skill);
        // Registers the skill at its upgrade type unless that entry is taken.
        void AddSkill(MonsterSkill& skill);

        // controller may be null: every button then reads false.
        void Update(Engine::Controller* controller);
        void Draw(Engine::Controller* controller, Graphics::BatchManager& batches);
        void DrawUI(Engine::Controller* controller, Graphics::BatchManager& batches);
        void Reset();
        void ChangeClass(MonsterClass newClass);
        void OnBodyCollision(Physics::Body& a, Physics::Body& b);
        void OnWallCollision(Physics::Body& nodeBody, const Physics::WallCollision& wc);
        void OnHurt();
        bool MustPreventSizeReduction() const;
        bool IsSkillDamaging() const;
        bool CanUseSkill() const;
        bool CanUseNormalMovement() const;
        bool IsBodyManipulatedBySkill(const Physics::Body& b) const;

        MonsterSkill* Offensive() const { return offensive; }
        MonsterSkill* Defensive() const { return defensive; }
        ImpersonationSkill* Impersonation() const { return impersonation; }
        EcholocationSkill* Echolocation() const { return echolocation; }
        GrabSkill* Grab() const { return grab; }

        MonsterClass monsterClass;
        GrabSkill* grab = nullptr;
        MonsterSkill* defensive = nullptr;
        MonsterSkill* offensive = nullptr;
        ImpersonationSkill* impersonation = nullptr;
        EcholocationSkill* echolocation = nullptr;

    private:
        template <class F> void ForEach(F&& f);
        MonsterClassSkills* parentSkills;
    };

    static MonsterClass GetUpgradeClass(SkillUpgradeType upgrade);
    static int GetMinNumberOfNodesForClass(MonsterClass monsterClass);
    static int GetDefaultNumberOfNodesForClass(MonsterClass monsterClass);
    static int GetMaxNumberOfNodesForClass(MonsterClass monsterClass);
    static Framework::Color GetMonsterClassColor(MonsterClass monsterClass);
    static Framework::Color GetMonsterLightColor(MonsterClass monsterClass);

    // The preferred name of each upgrade value 0 to 13 ("SPIKE_ARMOR").
    static const std::array<std::string, skillTypeCount>& SkillTypeNames();
    static const std::array<SkillUpgradeType, skillTypeCount>& SkillIndexToValue();
    // The level keys: entry i is prefix + "skill_" + name i, entry 14 + i prefix + "dark_skill_" +
    // name i; both worlds have no prefix, the light world "_LW_".
    static const std::array<std::string, 2 * skillTypeCount>& BothWorldsSkillConfigNames();
    static const std::array<std::string, 2 * skillTypeCount>& LightWorldSkillConfigNames();
    static std::array<std::string, 2 * skillTypeCount> GenerateConfigNames(std::string_view prefix);
    // A value outside 0 to 13 raises Engine::ArgumentOutOfRangeException.
    static const std::string& GetSkillTypeName(int32_t i);
    // Sets the two flavours' levels from the level's skill keys, each key found in the order
    // plain then "_LW_", so a light-world key wins.
    static void ReadLevelSkills(PlayerManager& manager, const Scene::Reader::TiledPropertyHolder& level);

    MonsterClassSkills();
    ~MonsterClassSkills();
    // The members the save record binds (CreatureData.cpp).
    static void Describe(Reflection::TypeBuilder<MonsterClassSkills>& type);
    MonsterClassSkills(const MonsterClassSkills&) = delete;
    MonsterClassSkills& operator=(const MonsterClassSkills&) = delete;

    MonsterClassSkills& Initialize(IMonsterWorld& world, Zividuz& parent);
    // Builds the eleven skills and the profiles; the parent must be set.
    void InitializeForLoad(IMonsterWorld& world);

    // Keeps the class bits, takes the flavour bits; the profile stays.
    void UpdateFlavor(MonsterClass flavor);
    void SwitchSkillProfileToClass(MonsterSizeChangeMode changeMode, bool& needsSizeUpdate);
    void SwitchSkillProfileToClass(MonsterSizeChangeMode changeMode);
    // The switch, and the size change to the new class's default when the count is between
    // classes.
    void DetectClassChange(MonsterSizeChangeMode changeMode, MonsterNodeResource resource);

    MonsterClass CurrentClass() const { return currentClass; }
    void SetCurrentClass(MonsterClass value) { currentClass = value; }
    const Engine::LocToken& CurrentClassName() const { return currentClassName; }
    void SetCurrentClassName(const Engine::LocToken& value) { currentClassName = value; }
    SkillProfile* CurrentSkillProfile() const { return currentSkillProfile; }
    void SetCurrentSkillProfile(SkillProfile* value) { currentSkillProfile = value; }
    Zividuz* Parent() const { return parent; }
    GrabSkill* GetGrabSkill() const { return grabSkill; }
    ImpersonationSkill* GetImpersonationSkill() const { return impersonationSkill; }
    EcholocationSkill* GetEcholocationSkill() const { return echolocationSkill; }
    SkillProfile& Infiltrator() { return infiltrator; }
    SkillProfile& Enforcer() { return enforcer; }
    SkillProfile& Exterminator() { return exterminator; }
    SkillProfile& Behemoth() { return *behemoth; }

    // The skill of an upgrade type (null for an empty entry); a value outside 0 to 13 raises
    // Engine::ArgumentOutOfRangeException.
    MonsterSkill* GetSkillByType(SkillUpgradeType type) const;
    template <class T> T* GetSkillByType(SkillUpgradeType type) const
    {
        return dynamic_cast<T*>(GetSkillByType(type));
    }

    // Forwarders to the current profile; without one, false or nothing.
    void Update(Engine::Controller* controller);
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches);
    void DrawUI(Engine::Controller* controller, Graphics::BatchManager& batches);
    void OnBodyCollision(Physics::Body& a, Physics::Body& b);
    void OnWallCollision(Physics::Body& nodeBody, const Physics::WallCollision& wc);
    void OnHurt();
    bool IsBodyManipulatedBySkill(const Physics::Body& b) const;
    bool IsSkillDamaging() const;
    bool MustPreventSizeReduction() const;
    bool CanUseSkill() const;
    bool CanUseNormalMovement() const;

    // Forwarders to the grab; without one, false, the given node or nothing.
    bool IsHeld(const Engine::GameObject* userData) const;
    void RemoveBowelAttachments();
    void UpdateBowelAttachments();
    void DrawBowels(Graphics::BatchManager& batches);
    MonsterNode* GetEatingNode(MonsterNode* root) const;

    std::array<MonsterSkill*, skillTypeCount> upgradeTypeToSkill{};

private:
    Zividuz* parent = nullptr;
    GrabSkill* grabSkill = nullptr;
    ImpersonationSkill* impersonationSkill = nullptr;
    EcholocationSkill* echolocationSkill = nullptr;
    SkillProfile infiltrator{*this, MonsterClass::INFILTRATOR};
    SkillProfile enforcer{*this, MonsterClass::ENFORCER};
    SkillProfile exterminator{*this, MonsterClass::EXTERMINATOR};
    SkillProfile* behemoth = &exterminator;
    MonsterClass currentClass = MonsterClass::NONE;
    Engine::LocToken currentClassName;
    SkillProfile* currentSkillProfile = nullptr;
    // Every skill built here, whether or not its upgrade type's entry took it.
    std::vector<std::unique_ptr<MonsterSkill>> skills;
};

} // namespace Zividuz::Gameplay::Objects

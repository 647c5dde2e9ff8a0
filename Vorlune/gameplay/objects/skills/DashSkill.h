#pragma once
// The enforcer's offensive skill: the six nodes nearest the aim wind up, then fly at it, hurting
// what they pass through and cracking walls.
#include "engine/objects/Handle.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkill.h"

#include <optional>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
}

namespace Zividuz::Gameplay::Objects {

class DashSkill : public MonsterSkill {
public:
    using Vector2 = Framework::Vector2;

    static constexpr int initDashCharge = 10;
    static constexpr int attackDashCharge = 30;
    static constexpr int maxDashCharge = 32;
    static constexpr int releaseDashCharge = 32;
    static constexpr int maxDashNodes = 6;
    static constexpr float dashSpeed = 16.0f;
    static constexpr double attackDashTime = 0.6;
    static constexpr double dashAnimationDuration = 0.1;
    static constexpr double jointUnbreakableTimeBefore = 4.0;
    static constexpr double jointUnbreakableTimeAfter = 0.1;

    // Orders nodes by squared distance of their centres to aim.
    struct DashCompareNodes {
        Vector2 aim;
        bool Compare(const MonsterNode* a, const MonsterNode* b) const;
    };

    DashSkill(IMonsterWorld& world, Zividuz& parent);

    void Update(Engine::Controller* controller, bool trigger, bool auxTrigger) override;
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batches) override;
    void DrawUI(Engine::Controller* controller, Graphics::BatchManager& batches) override;
    // Cleans up, and also forgets a half-run dash: the counter goes idle and the nodes are let go,
    // so a held button cannot keep driving nodes the creature may no longer own.
    void Reset() override;
    void ChangeClass(MonsterClass newClass) override;
    bool MustPreventSizeReduction() const override { return isBeingUsed; }
    bool IsDamaging() const override;
    bool CanUseNormalMovement() const override { return !isBeingUsed; }
    void OnBodyCollision(Physics::Body& a, Physics::Body& b) override;
    void OnWallCollision(Physics::Body& b, const Physics::WallCollision& wc) override;

    void ControlDashing(Engine::Controller* controller, bool trigger);
    void CleanUp(bool resetJoints);
    void DashFeedback(Physics::Body& b, Vector2 normal);
    void DrawSlash(Graphics::BatchManager& batches);

    int32_t dashCharge = -1;
    float dashForceMultiplier = 0;
    bool isTriggered = false;
    DashCompareNodes dashComparer;
    double dashStartTime = 0;
    double dashEndTime = 0;
    std::optional<Engine::TimeTracker> destructionCooloff;
    std::vector<Vector2> startPositions;
    std::vector<Vector2> finishPositions;
    // Handles, so a node recycled meanwhile is skipped.
    std::vector<Engine::Handle<MonsterNode>> dashNodes;
    std::optional<Engine::TimeTracker> dashCooldown;
    Graphics::SpriteCollection* monsterClawLarge = nullptr;
    Graphics::SpriteCollection* monsterClawSmall = nullptr;
    Graphics::Sprite* dashTrace = nullptr;
    Graphics::Sprite* dashDamage = nullptr;
    Vector2 dashAim;

private:
    std::vector<MonsterNode*> sortedNodes;
};

} // namespace Zividuz::Gameplay::Objects

/*
 * Starts a possession from the creature's nodes and holds the body while it runs. Update ends the
 * skill when the manager reports that the possession is over; otherwise a trigger leads through
 * the level check and IsImpersonationPossible to a tadpole or the parent's ultimate impersonation.
 * That test leaves its results per node in backgroundNodes, from which DrawCrosses marks the
 * failing nodes while feedbackTimer runs. SavePositions has to fill impersonationPositions before
 * UpdateDuringImpersonation pulls the nodes towards them.
 */
#include "gameplay/objects/skills/ImpersonationSkill.h"

#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/player/PlayerImpersonation.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/creature/Tadpole.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "graphics/BatchManager.h"
#include "graphics/PixelBatch.h"
#include "physics/PhysicalPoint.h"

#include "Color.h"

#include <algorithm>

namespace Zividuz::Gameplay::Objects {

ImpersonationSkill::ImpersonationSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::IMPERSONATION, false), feedbackTimer(world.Clock(), 0.5f)
{
    lockedSprite = &world.Sprites("Menu/skill_locked_upside_down");
    unlockedSprite = &world.Sprites("Menu/skill_impersonation");
    feedbackTimer.Reset();
}

// Keeps the index inside both the fixed arrays and allNodes: 25 nodes give 20, 3 nodes give 3.
int ImpersonationSkill::NodeLimit() const { return std::min(maxNodes, parent->NodeCount()); }

void ImpersonationSkill::Update(Engine::Controller* controller, bool trigger, bool)
{
    PlayerManager& manager = *parent->Manager();
    // A creature that is no longer the player drops the skill here, before the trigger is looked
    // at.
    if (!manager.IsPlayer(parent)) {
        if (isBeingUsed)
            StopUsing();
        return;
    }
    // While in use the trigger is ignored; only the manager's running flag ends the skill.
    if (isBeingUsed) {
        if (!manager.IsImpersonationRunning())
            StopUsing();
        return;
    }
    // A parent without skill levels counts as level 0, so the trigger does nothing.
    const int32_t level = parent->SkillLevels() ? parent->SkillLevels()->GetSkillLevel(SkillUpgradeType::IMPERSONATION) : 0;
    if (!trigger || level <= 0)
        return;
    if (!IsImpersonationPossible()) {
        feedbackTimer.Set();
        UseUnsuccessfully();
        return;
    }
    if (level == 1) {
        Tadpole& tadpole = manager.GetNewTadpole();
        tadpole.Setup(*parent, parent->grabAim->position);
        // The positions are taken at launch, before Impersonate starts, so the spring has its rest
        // points ready.
        SavePositions();
        manager.Impersonation().Impersonate(controller, &tadpole, nullptr, false, false, true);
    } else {
        parent->UltimateImpersonation();
    }
    UseSuccessfully();
}

void ImpersonationSkill::Draw(Engine::Controller*, Graphics::BatchManager&) {}

bool ImpersonationSkill::IsImpersonationPossible()
{
    bool any = false;
    for (int i = 0; i < NodeLimit(); ++i) {
        const MonsterNode& node = *parent->allNodes[static_cast<size_t>(i)];
        // The background query is made only for nodes that are not touching walls.
        const bool ok = node.IsTouchingWalls() || world->IsInsideBackgroundCollision(node.center->Position());
        backgroundNodes[static_cast<size_t>(i)] = ok;
        // The loop goes on after the first hit because DrawCrosses needs a flag for each node.
        // Without nodes the result is false.
        any = any || ok;
    }
    return any;
}

void ImpersonationSkill::SavePositions()
{
    for (int i = 0; i < NodeLimit(); ++i)
        impersonationPositions[static_cast<size_t>(i)] = parent->allNodes[static_cast<size_t>(i)]->center->Position();
}

void ImpersonationSkill::UpdateDuringImpersonation()
{
    // The spring pauses while the body is squeezing, so it does not work against that movement.
    if (parent->squeezing->current != 0.0f)
        return;
    for (int i = 0; i < NodeLimit(); ++i) {
        Physics::PhysicalPoint& c = *parent->allNodes[static_cast<size_t>(i)]->center;
        const Framework::Vector2 v = c.Velocity();
        // A damped spring: a resting node 10 units from its saved place gains 0.05 of velocity per
        // call, and a node at its place moving at 1 slows to 0.8.
        c.SetVelocity(v + (impersonationPositions[static_cast<size_t>(i)] - c.Position()) * 0.005f - v * 0.2f);
    }
}

void ImpersonationSkill::DrawUI(Engine::Controller*, Graphics::BatchManager& batches)
{
    const Framework::Point camera = batches.BatchCameraPosition();
    DrawCrosses(batches.Pixels(), batches.lerp,
                Framework::Vector2(static_cast<float>(camera.X), static_cast<float>(camera.Y)));
}

void ImpersonationSkill::DrawCrosses(Graphics::PixelBatch& pixels, float lerp, Framework::Vector2 camera)
{
    if (feedbackTimer.IsFinished())
        return;
    // Half the width of a cross, shrinking with time: 8 pixels at progress 0, 4 at 0.5 and 0 at 1.
    const float h = (1.0f - feedbackTimer.Progress()) * 16.0f * 0.5f;
    const auto cross = [&](Framework::Vector2 s, Framework::Color color) {
        pixels.PutLine(s.X - h, s.Y - h, s.X + h, s.Y + h, color);
        pixels.PutLine(s.X - h, s.Y + h, s.X + h, s.Y - h, color);
    };
    for (int i = 0; i < NodeLimit(); ++i) {
        if (backgroundNodes[static_cast<size_t>(i)])
            continue;
        const Physics::PhysicalPoint& c = *parent->allNodes[static_cast<size_t>(i)]->center;
        const Framework::Vector2 s = Framework::Vector2::Lerp(c.oldDisplayPosition, c.displayPosition, lerp) - camera;
        // The black copy, one pixel to the right, goes first so that the red cross covers it and
        // leaves a shadow edge.
        cross(s + Framework::Vector2(1, 0), Framework::Color::Black());
        cross(s, Framework::Color(255, 0, 0, 255));
    }
}

} // namespace Zividuz::Gameplay::Objects

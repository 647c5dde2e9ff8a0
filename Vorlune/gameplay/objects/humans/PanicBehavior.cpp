/*
 * Drives a panicking human away from the enemy's last known position by running, climbing or
 * cowering. As in the calm behavior, Set methods start a mode and schedule its successor, while
 * Process methods write the inputs and hurry the timeout when the flight goes wrong. SetThinking
 * schedules its choice with no delay, so ending a mode early amounts to choosing a new escape at
 * once. changeTime is shared by running and climbing and keeps the human from reversing too often.
 */
#include "gameplay/objects/humans/PanicBehavior.h"

#include "engine/math/EngineRandom.h"
#include "gameplay/objects/humans/BehaviorTerms.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "gameplay/weapons/Weapon.h"

#include <cmath>

namespace Zividuz::Gameplay::AI {

using Objects::Human;

using namespace BehaviorTerms;

double HumanController::PanicBehavior::Random() const { return game->Random().Sample(); }
bool HumanController::PanicBehavior::EnemyKnown() const { return parent->Detector().HasEnemyEverBeenSeen(); }
Framework::Vector2 HumanController::PanicBehavior::Enemy() const { return parent->Detector().LastEnemyPosition(); }
Framework::Vector2 HumanController::PanicBehavior::Eyes() const { return parent->controllee->get_EyesPosition(); }

void HumanController::PanicBehavior::Reset(BehaviorMode previousMode, ActionMode actionMode, bool loud, bool)
{
    Human& human = *parent->controllee;
    // Screams only on entering panic; a further loud reset during panic stays silent.
    if (loud && previousMode != BehaviorMode::PANIC && parent->personality.CanScream())
        human.Scream();
    parent->isAlarmed = true;
    parent->visionCone = false;
    human.set_Weapon(std::unique_ptr<Weapons::Weapon>());
    // A time far in the past makes the half-second waits pass at once: at game time 10 the
    // difference is 110.
    changeTime = longAgo;
    SetActionMode(actionMode);
}

void HumanController::PanicBehavior::SetActionMode(ActionMode actionMode)
{
    switch (actionMode) {
    case ActionMode::THINKING:
        SetThinking();
        break;
    case ActionMode::WALKING:
        SetWalking();
        break;
    case ActionMode::CLIMBING:
        SetClimbing();
        break;
    case ActionMode::TERRIFIED:
        SetTerrified();
        break;
    default:
        break;
    }
}

void HumanController::PanicBehavior::PlayActionMode(ActionMode actionMode)
{
    switch (actionMode) {
    case ActionMode::IDLE:
    case ActionMode::THINKING:
    case ActionMode::TERRIFIED:
        ProcessTerrified();
        break;
    case ActionMode::WALKING:
        ProcessWalking();
        break;
    case ActionMode::CLIMBING:
        ProcessClimbing();
        break;
    default:
        break;
    }
}

void HumanController::PanicBehavior::SetThinking()
{
    Human& human = *parent->controllee;
    bool wish = false;
    if (EnemyKnown()) {
        const float dy = Enemy().Y - Eyes().Y;
        // Climbing helps only if it leads away: down from the top when the enemy is more than 8
        // higher, up from the ground when it is more than 8 lower. With eyes at Y 100 and the
        // enemy at 120, a grounded human wants to climb.
        wish = (dy < -8.0f && human.isOnTopOfLadder()) || (dy > 8.0f && human.get_IsGrounded());
    }
    ActionMode next = ActionMode::WALKING;
    // A climb just finished cannot start another through this wish, but a human still between the
    // ends of a ladder goes on climbing through the branch below.
    if (wish && human.canClimb() && parent->actionMode != ActionMode::CLIMBING)
        next = ActionMode::CLIMBING;
    else if (human.get_IsClimbing())
        next = human.get_IsGrounded() || human.isOnTopOfLadder() ? ActionMode::WALKING : ActionMode::CLIMBING;
    parent->ActionTimeout().Schedule(0.0, next);
}

void HumanController::PanicBehavior::SetWalking()
{
    Human& human = *parent->controllee;
    HumanController& c = *parent;
    changeTime = longAgo;
    const float dx = Enemy().X - Eyes().X;
    // Within 4 units the side the enemy is on means little, so the direction is random, as it is
    // when no enemy was ever seen.
    if (EnemyKnown() && std::fabs(dx) > 4.0f) {
        // With the enemy at X 300 and the eyes at 200, dx is 100 and the human runs left. Only a
        // real turn stamps changeTime, which gives it half a second before ProcessWalking may
        // object.
        const int32_t away = -Sign(dx);
        if (away != c.walkDirection)
            changeTime = c.Now();
        c.walkDirection = away;
    } else {
        c.walkDirection = Random() >= 0.5 ? 1 : -1;
    }
    // A wall right in the escape direction means the human is cornered, so it cowers instead of
    // running.
    if ((c.walkDirection > 0 && human.isNearWallOnRight) || (c.walkDirection < 0 && human.isNearWallOnLeft))
        c.ActionTimeout().ScheduleImportant(0.0, ActionMode::TERRIFIED);
    else
        c.ActionTimeout().Schedule(200.0, ActionMode::THINKING);
    c.continueWalkingNearLadder = human.canClimb();
    human.set_IsClimbing(false);
    c.ResetValues();
}

void HumanController::PanicBehavior::ProcessWalking()
{
    Human& human = *parent->controllee;
    HumanController& c = *parent;
    c.x = c.aimX = static_cast<float>(c.walkDirection);
    c.isRunning = true;
    // Walls stop a panicking human; ledges do not.
    if ((c.walkDirection > 0 && human.isNearWallOnRight) || (c.walkDirection < 0 && human.isNearWallOnLeft)) {
        c.walkDirection = 0;
        c.x = 0.0f;
        c.ActionTimeout().FastForward();
    }
    if (c.walkDirection == 0) {
        if (!BlockedLeft(human))
            c.walkDirection = 1;
        else if (!BlockedRight(human))
            c.walkDirection = -1;
    }
    // Ladders are considered only while the enemy is more than 8 away horizontally.
    if (human.canClimb() && std::fabs(c.Detector().EnemyPosition().X - Eyes().X) > 8.0f) {
        if (!human.get_IsClimbing() && !c.continueWalkingNearLadder) {
            c.walkDirection = 0;
            c.ActionTimeout().FastForward();
        } else {
            c.continueWalkingNearLadder = false;
        }
    }
    // A positive product means running towards the enemy: enemy 100 to the right and direction 1
    // give 100, so the run ends and SetWalking chooses again.
    if (c.Now() - changeTime > 0.5 && EnemyKnown() &&
        (Enemy().X - Eyes().X) * static_cast<float>(c.walkDirection) > 0.0f)
        c.ActionTimeout().FastForward();
}

void HumanController::PanicBehavior::SetClimbing()
{
    Human& human = *parent->controllee;
    HumanController& c = *parent;
    const bool known = EnemyKnown();
    const Vector2 d = Enemy() - Eyes();
    // With the enemy nearly in line with the ladder, only its height matters: an offset of (10,
    // 40) puts it below, so the human climbs up. Farther to the side, the ends of the ladder
    // decide.
    if (known && std::fabs(d.X) <= 16.0f)
        c.climbDirection = -Sign(d.Y);
    else if (human.isOnTopOfLadder())
        c.climbDirection = 1;
    else if (human.get_IsGrounded())
        c.climbDirection = -1;
    else
        c.climbDirection = Random() >= 0.5 ? 1 : -1;
    // The running direction is chosen already for the walk after the climb. If the enemy is still
    // on the same side then, SetWalking sees no turn and leaves changeTime in the past.
    if (known && std::fabs(d.X) > 4.0f)
        c.walkDirection = -Sign(d.X);
    else
        c.walkDirection = Random() >= 0.5 ? 1 : -1;
    changeTime = longAgo;
    c.ResetValues();
    c.ActionTimeout().Schedule(200.0, ActionMode::THINKING);
}

void HumanController::PanicBehavior::ProcessClimbing()
{
    Human& human = *parent->controllee;
    HumanController& c = *parent;
    c.isRunning = true;
    c.y = static_cast<float>(c.climbDirection);
    const float inMode = c.ActionTimeout().Seconds();
    if (inMode > 1.0f && (human.isOnTopOfLadder() || human.get_IsGrounded() || human.isAtBottomOfLadder()))
        c.ActionTimeout().FastForward();
    // Climbing towards the enemy ends the mode after a quarter second: enemy at Y 50, human at 100
    // and direction -1 give 50. Partway up, SetThinking then restarts the climb and SetClimbing
    // picks the direction anew.
    if (inMode > 0.25f && EnemyKnown() &&
        (Enemy().Y - human.get_Position().Y) * static_cast<float>(c.climbDirection) > 0.0f)
        c.ActionTimeout().FastForward();
    // Other humans on the ladder can reverse the climb at most once per half second, which stops
    // two of them from making each other jitter.
    if (c.Now() - changeTime > 0.5) {
        if (human.isBelowHuman() && !human.isOnTopOfLadder()) {
            c.climbDirection = 1;
            changeTime = c.Now();
        }
        if (human.isAboveHuman() && !human.get_IsGrounded() && !human.isAtBottomOfLadder()) {
            c.climbDirection = -1;
            changeTime = c.Now();
        }
    }
    c.continueWalkingNearLadder = true;
}

void HumanController::PanicBehavior::SetTerrified()
{
    parent->controllee->set_IsClimbing(false);
    // Cowers for 1 second plus the random sample, so 1.5 seconds for a sample of 0.5.
    parent->ActionTimeout().Schedule(1.0 + Random(), ActionMode::THINKING);
}

void HumanController::PanicBehavior::ProcessTerrified()
{
    HumanController& c = *parent;
    if (c.ActionTimeout().Seconds() <= 0.3f)
        return;
    const Vector2 d = Enemy() - Eyes();
    // Compares squares to avoid a root. An offset of (96, 120) gives 23616, below 25600, so the
    // human screams if it can and cowering ends early; (100, 130) gives 26900 and leaves it
    // panting.
    if (d.X * d.X + d.Y * d.Y < 160.0f * 160.0f) {
        if (c.personality.CanScream())
            c.controllee->Scream();
        c.ActionTimeout().FastForward();
    } else if (c.personality.CanPanicBreath()) {
        c.controllee->PanicBreathing();
    }
}

} // namespace Zividuz::Gameplay::AI


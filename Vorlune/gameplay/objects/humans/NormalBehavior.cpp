/*
 * Drives a calm human through a cycle of modes: the Set methods prepare a mode and schedule the
 * one that follows, and the Process methods write the controller's inputs while it lasts. THINKING
 * is the hub where SetThinking chooses between walking, climbing, idling and working, and the
 * other modes handled here time out back into it. Walking and climbing have long timeouts and are
 * normally cut short with FastForward when the human meets a wall, a ledge or a ladder.
 */
#include "gameplay/objects/humans/NormalBehavior.h"

#include "engine/math/EngineRandom.h"
#include "gameplay/objects/humans/BehaviorTerms.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/IHumanWorld.h"

namespace Zividuz::Gameplay::AI {

using Objects::Human;

using namespace BehaviorTerms;

double HumanController::NormalBehavior::Random() const { return game->Random().Sample(); }

void HumanController::NormalBehavior::Reset(BehaviorMode, ActionMode actionMode, bool, bool)
{
    SetActionMode(actionMode);
}

void HumanController::NormalBehavior::SetActionMode(ActionMode actionMode)
{
    switch (actionMode) {
    case ActionMode::IDLE:
        parent->ResetValues();
        parent->ActionTimeout().Schedule(1.0, ActionMode::THINKING);
        break;
    case ActionMode::THINKING:
        SetThinking();
        break;
    case ActionMode::WALKING:
        SetWalking();
        break;
    case ActionMode::CLIMBING:
        SetClimbing();
        break;
    case ActionMode::UTILITY:
        parent->ResetValues();
        parent->ActionTimeout().Schedule(2.0, ActionMode::THINKING);
        break;
    default:
        break;
    }
}

void HumanController::NormalBehavior::PlayActionMode(ActionMode actionMode)
{
    switch (actionMode) {
    case ActionMode::WALKING:
        ProcessWalking();
        break;
    case ActionMode::CLIMBING:
        ProcessClimbing();
        break;
    case ActionMode::UTILITY:
        ProcessUtility();
        break;
    default:
        break;
    }
}

// At a ladder the human climbs, unless it has just climbed and stands at an end; then it walks
// off, which keeps it from going up and down forever. Away from ladders, walking is followed by
// idling or a scientist's work, and other modes by walking.
void HumanController::NormalBehavior::SetThinking()
{
    Human& human = *parent->controllee;
    // The controller stores the new mode after this call: actionMode is still the one left.
    const ActionMode previous = parent->actionMode;
    // A sample of 0.5 gives a pause of 0.3 seconds.
    double delay = 0.2 + Random() * 0.2;
    ActionMode next = ActionMode::WALKING;
    bool decided = false;
    if (human.canClimb()) {
        // A human stopped partway up a ladder has to go on climbing, even if climbing was the mode
        // it just left.
        const bool betweenEnds = human.get_IsClimbing() && !human.get_IsGrounded() && !human.isOnTopOfLadder() &&
                                 !human.isAtBottomOfLadder();
        if (betweenEnds || previous != ActionMode::CLIMBING) {
            next = ActionMode::CLIMBING;
            decided = true;
        }
    }
    if (!decided) {
        if (parent->isScientist && previous == ActionMode::WALKING && human.CanPerformSpecialActionNow() &&
            Random() > 0.3) {
            next = ActionMode::UTILITY;
            delay = 0.0;
        } else {
            next = previous != ActionMode::WALKING || human.canClimb() ? ActionMode::WALKING : ActionMode::IDLE;
        }
    }
    parent->ActionTimeout().Schedule(delay, next);
}

// A direction of 0 means both sides are blocked; ProcessWalking keeps looking for a side that
// opens.
void HumanController::NormalBehavior::SetWalking()
{
    const Human& human = *parent->controllee;
    const bool left = BlockedLeft(human), right = BlockedRight(human);
    if (left && right)
        parent->walkDirection = 0;
    else if (left)
        parent->walkDirection = 1;
    else if (right)
        parent->walkDirection = -1;
    else
        parent->walkDirection = Random() >= 0.5 ? 1 : -1;
    ladderResetFrames = maxLadderResetFrames;
    parent->continueWalkingNearLadder = Random() > 0.33;
    parent->ResetValues();
    // Scientists think again after 3 to 5 seconds, which gives them chances to work; others walk
    // until something stops them or 200 seconds pass.
    parent->ActionTimeout().Schedule(parent->isScientist ? 3.0 + Random() * 2.0 : 200.0, ActionMode::THINKING);
}

void HumanController::NormalBehavior::ProcessWalking()
{
    Human& human = *parent->controllee;
    HumanController& c = *parent;
    c.x = c.aimX = static_cast<float>(c.walkDirection);
    if (!human.get_IsInteracting() &&
        ((c.walkDirection > 0 && BlockedRight(human)) || (c.walkDirection < 0 && BlockedLeft(human)))) {
        // The direction is cleared here so that the test below can pick the open side. Walking
        // right into a wall with the left free gives -1, but x stays 0 for this call and the turn
        // shows on the next one.
        c.walkDirection = 0;
        c.x = 0.0f;
        c.ActionTimeout().FastForward();
    }
    if (c.walkDirection == 0) {
        if (!BlockedLeft(human))
            c.walkDirection = -1;
        else if (!BlockedRight(human))
            c.walkDirection = 1;
    }
    // The counter starts at 300 and is tested before it drops, so the choice to pass ladders is
    // drawn again on the 301st call.
    if (ladderResetFrames-- < 1) {
        ladderResetFrames = maxLadderResetFrames;
        c.continueWalkingNearLadder = Random() > 0.33;
    }
    if (human.canClimb()) {
        // Ending the walk here leads to SetThinking, which picks CLIMBING because the mode left is
        // WALKING.
        if (!human.get_IsClimbing() && !c.continueWalkingNearLadder) {
            c.walkDirection = 0;
            c.x = 0.0f;
            c.ActionTimeout().FastForward();
        } else if (human.get_IsClimbing() && !human.get_IsGrounded() && !human.isOnTopOfLadder()) {
            c.ActionTimeout().FastForward();
        }
    }
}

void HumanController::NormalBehavior::SetClimbing()
{
    Human& human = *parent->controllee;
    // Y grows downwards, so 1 climbs down from the top and -1 climbs up from the ground.
    if (human.isOnTopOfLadder())
        parent->climbDirection = 1;
    else if (human.get_IsGrounded())
        parent->climbDirection = -1;
    else
        parent->climbDirection = Random() >= 0.5 ? 1 : -1;
    parent->ResetValues();
    parent->ActionTimeout().Schedule(200.0, ActionMode::THINKING);
}

void HumanController::NormalBehavior::ProcessClimbing()
{
    Human& human = *parent->controllee;
    HumanController& c = *parent;
    c.y = static_cast<float>(c.climbDirection);
    // y is already set, so a reversal acts from the next call. If both tests hold, the second one
    // wins and the human goes up.
    if (human.isBelowHuman() && !human.isOnTopOfLadder())
        c.climbDirection = 1;
    if (human.isAboveHuman() && !human.get_IsGrounded() && !human.isAtBottomOfLadder())
        c.climbDirection = -1;
    // A climb begins at an end of the ladder, so the ends count only after the first second;
    // otherwise it would stop at once.
    if (c.ActionTimeout().Seconds() > 1.0f &&
        (human.isOnTopOfLadder() || human.get_IsGrounded() || human.isAtBottomOfLadder()))
        c.ActionTimeout().FastForward();
    c.continueWalkingNearLadder = true;
}

void HumanController::NormalBehavior::ProcessUtility()
{
    parent->x = 0.0f;
    const float t = parent->ActionTimeout().Seconds();
    // The action is held only from 0.1 to 0.6 seconds into the 2-second mode.
    parent->utilityAction = t > 0.1f && t < 0.6f;
}

} // namespace Zividuz::Gameplay::AI

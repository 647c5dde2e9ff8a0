/*
 * Steers an armed human through three action modes: a short THINKING pause, WALKING, which patrols
 * and fights, and CAUTIOUS, which searches around the enemy's last position. Each Set method
 * prepares the controller once and schedules the next mode on the shared ActionTimeout; the
 * matching Process method then runs while the mode lasts. Results are left in the controller's
 * walkDirection, x, aim target, visionCone, isRunning and offensiveAction. Detecting an enemy
 * while cautious cuts the search short and leads to WALKING, where the distance keeping and the
 * shot are decided.
 */
#include "gameplay/objects/humans/ArmedBehavior.h"

#include "engine/math/EngineRandom.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "gameplay/objects/humans/BehaviorTerms.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/IHumanWorld.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::AI {

using Objects::Human;

using namespace BehaviorTerms;

double HumanController::ArmedBehavior::Random() const { return game->Random().Sample(); }

// Only the action mode counts here; SetCautious reads taunting from the controller's isTaunted and
// not from the argument.
void HumanController::ArmedBehavior::Reset(BehaviorMode, ActionMode actionMode, bool, bool)
{
    SetActionMode(actionMode);
}

void HumanController::ArmedBehavior::SetActionMode(ActionMode actionMode)
{
    switch (actionMode) {
    case ActionMode::THINKING:
        SetThinking();
        break;
    case ActionMode::WALKING:
        SetWalking();
        break;
    case ActionMode::CAUTIOUS:
        SetCautious();
        break;
    default:
        break;
    }
}

void HumanController::ArmedBehavior::PlayActionMode(ActionMode actionMode)
{
    // THINKING has no work per update: it just waits until the timeout set in SetThinking brings
    // WALKING.
    switch (actionMode) {
    case ActionMode::WALKING:
        ProcessWalking();
        break;
    case ActionMode::CAUTIOUS:
        ProcessCautious();
        break;
    default:
        break;
    }
}

void HumanController::ArmedBehavior::SetThinking()
{
    HumanController& c = *parent;
    Vector2& target = c.AimSweep().target;
    const int32_t side = Sign(target.X);
    // Keeps the side already aimed at and levels the aim; only an aim with no horizontal part
    // draws a random side, so X ends as 1 or -1.
    target = Vector2(static_cast<float>(side != 0 ? side : Random() > 0.5 ? 1 : -1), 0.0f);
    c.visionCone = true;
    c.mode = BehaviorMode::ARMED;
    c.ActionTimeout().Schedule(0.5, ActionMode::WALKING);
}

void HumanController::ArmedBehavior::SetWalking()
{
    const Human& human = *parent->controllee;
    HumanController& c = *parent;
    // A blocked side forces the walk and the aim the other way. With both sides blocked this picks
    // right, and ProcessWalking then stops the human through Blocked.
    if (BlockedLeft(human)) {
        c.walkDirection = 1;
        c.AimSweep().target = Vector2(1.0f, 0.0f);
    } else if (BlockedRight(human)) {
        c.walkDirection = -1;
        c.AimSweep().target = Vector2(-1.0f, 0.0f);
    } else {
        c.walkDirection = Random() >= 0.5 ? 1 : -1;
    }
    // A sample from 0 to 1 gives a factor from 0.7 to about 1.3, so humans in one group keep
    // different distances.
    c.distanceRandom = 0.7f + static_cast<float>(Random()) * 0.59999996f;
    c.ResetValues();
    c.ActionTimeout().Schedule(5.0, ActionMode::THINKING);
}

void HumanController::ArmedBehavior::ProcessWalking()
{
    Human& human = *parent->controllee;
    HumanController& c = *parent;
    EnemyDetector& detector = c.Detector();
    c.isDroppingWeapon = false;
    c.visionCone = !detector.IsEnemyDetected();
    // Confusion also clears isGoingToShoot, so the reaction delay starts anew once it ends.
    if (c.isConfused) {
        c.offensiveAction = false;
        isGoingToShoot = false;
        return;
    }
    if (c.ActionTimeout().Seconds() < 0.2f)
        return;
    Vector2& target = c.AimSweep().target;
    if (!detector.IsEnemyDetected()) {
        // At a wall or ledge the patrol stops and the timeout is cut short, so the human turns to
        // THINKING without standing out the full 5 seconds.
        if (Blocked(human, c.walkDirection)) {
            c.walkDirection = 0;
            c.ActionTimeout().FastForward();
        }
        c.offensiveAction = false;
        isGoingToShoot = false;
        // While the cooldown runs the aim is left alone, so a look towards a sound is not
        // overwritten by the walking direction. Standing still keeps the last side.
        if (c.HearSoundCooldown().IsFinished()) {
            const int32_t s = Sign(static_cast<float>(c.walkDirection));
            target = Vector2(s != 0 ? static_cast<float>(s) : target.X, 0.0f);
        }
        c.x = static_cast<float>(c.walkDirection);
        return;
    }
    const Vector2 eyes = human.get_EyesPosition();
    const Vector2 enemy = detector.EnemyPosition();
    const float adx = std::fabs(enemy.X - eyes.X);
    const float ady = std::fabs(enemy.Y - eyes.Y);
    const int32_t s = Sign(enemy.X - eyes.X);
    // Height difference shrinks the wanted distance. With ady 96 and distanceRandom 1, w is 48 /
    // 96 = 0.5: the human backs off below 60, closes in above 95 and stands in between. The tiny
    // threshold avoids dividing by zero on equal height.
    const float w = (ady < 1e-20f ? 1.0f : std::min(1.0f, std::fabs(48.0f / ady))) * c.distanceRandom;
    c.isAlarmed = true;
    c.DefensiveTimeout().Set();
    // The direction is chosen only when this timer has run out, which keeps the human from
    // flipping at a distance limit; the wall and ledge check below still runs on every update.
    if (c.WalkToTargetUpdate().IsFinished()) {
        c.WalkToTargetUpdate().Set();
        if (adx < std::max(20.0f, w * 120.0f)) {
            c.walkDirection = -s;
        } else if (adx > std::max(40.0f, w * 190.0f)) {
            c.walkDirection = s;
            if (adx > std::max(40.0f, w * 170.0f))
                c.isRunning = true;
        } else {
            c.walkDirection = 0;
        }
    }
    if (Blocked(human, c.walkDirection))
        c.walkDirection = 0;
    c.x = static_cast<float>(c.walkDirection);
    target = enemy - eyes;
    if (c.isConfused)
        return;
    const double now = c.Now();
    // The moment of the shot is drawn once per sighting, 0.5 to 0.6 after now. The flag holds it
    // until the enemy is lost or confusion sets in; redrawing it each time would push the shot
    // away forever.
    if (!isGoingToShoot) {
        shootingTime = now + shootingDelayMin + Random() * 0.10000002;
        isGoingToShoot = true;
    }
    if (now > shootingTime)
        c.offensiveAction = true;
    if (now > shootingTime + dropWeaponDelay && c.canDropWeapon && !human.get_IsArmored()) {
        const float vx = detector.EnemyVelocity().X;
        // Opposite signs mean the enemy is closing in: at 50 to the right with velocity -20 the
        // product is -1000. Speeds of 10 or less do not count as a charge.
        if (target.X * vx < 0.0f && std::fabs(vx) > 10.0f) {
            c.isDroppingWeapon = true;
            c.SetMode(BehaviorMode::PANIC, ActionMode::THINKING, true, false);
        }
    }
}

void HumanController::ArmedBehavior::SetCautious()
{
    HumanController& c = *parent;
    // A visible enemy needs no search. The mode check avoids restarting WALKING, and with it its
    // timeout, when it is already active.
    if (c.Detector().IsEnemyDetected()) {
        if (c.actionMode != ActionMode::WALKING)
            c.SetActionMode(ActionMode::WALKING);
        return;
    }
    walkingPeriod = 3.5f + static_cast<float>(Random()) * 0.8000002f;
    walkingOffset = static_cast<float>(Random()) * 13.0f;
    luredRunDelay = 0.25f + static_cast<float>(Random()) * 0.5f;
    aimStartTime = c.Now();
    forwardWalkingPeriod = 2.0f * walkingPeriod;
    // An untaunted human tracks the last enemy position for the first 2 seconds; a taunted one
    // takes that aim once, here, and may move sooner.
    aimFollowMonster = !c.isTaunted;
    if (c.isTaunted)
        c.AimSweep().target = c.Detector().LastEnemyPosition() - c.controllee->get_EyesPosition();
    c.ActionTimeout().Schedule(5.0 + Random() * 2.0, ActionMode::WALKING);
}

void HumanController::ArmedBehavior::ProcessCautious()
{
    Human& human = *parent->controllee;
    HumanController& c = *parent;
    EnemyDetector& detector = c.Detector();
    c.offensiveAction = false;
    if (human.get_IsLying())
        return;
    const double now = c.Now();
    const Vector2 eyes = human.get_EyesPosition();
    Vector2& target = c.AimSweep().target;
    const double t = now - aimStartTime;
    if (aimFollowMonster) {
        c.visionCone = false;
        if (t <= 2.0)
            target = detector.LastEnemyPosition() - eyes;
    }
    // Every 2 seconds the human looks ahead again on the same side, tilted by a random -0.1 to
    // 0.1. The first time also ends the tracking and gives the vision cone back.
    if (t > 2.0) {
        aimStartTime = now;
        const float side = static_cast<float>(Sign(target.X));
        const float look = -0.1f + static_cast<float>(Random()) * 0.2f;
        target = Engine::VorluneVector2Extensions::SafeNormalize(Vector2(side, look));
        aimFollowMonster = false;
        c.visionCone = true;
    }
    const float e = human.get_IsArmored() ? -1.0f : 1.0f;
    float f;
    if (c.isTaunted) {
        f = static_cast<float>(Sign(target.X)) * e;
    } else {
        const double phase = std::fmod(now + walkingOffset, static_cast<double>(forwardWalkingPeriod));
        // With a forwardWalkingPeriod of 8, the phase below 2.8 gives 1 and the rest -1. The minus
        // sign further down turns 1 into a step away from the aimed side and -1 into a step
        // towards it.
        f = phase < 0.35 * forwardWalkingPeriod ? 1.0f : -1.0f;
    }
    const float inMode = c.ActionTimeout().Seconds();
    if (c.isTaunted) {
        if (inMode > luredRunDelay) {
            const float adx = std::fabs(detector.LastEnemyPosition().X - eyes.X);
            const int32_t look = Sign(target.X);
            // After the lure delay, an unarmored human backs away and runs if the enemy was within
            // 120; an armored one advances, running beyond 120, and halts at 48.
            if (!human.get_IsArmored()) {
                c.isRunning = adx < 120.0f;
                c.walkDirection = -look;
            } else if (adx > 48.0f) {
                c.isRunning = adx > 120.0f;
                c.walkDirection = look;
            } else {
                c.walkDirection = 0;
            }
        } else {
            c.walkDirection = 0;
        }
    } else {
        const float phase = std::fmod(inMode + walkingOffset, walkingPeriod);
        if (phase >= 0.5f * walkingPeriod)
            c.walkDirection = -Sign(f * target.X);
    }
    // Tracking the last enemy position means standing still, whatever direction was chosen above.
    if (Blocked(human, c.walkDirection) || aimFollowMonster)
        c.walkDirection = 0;
    c.x = static_cast<float>(c.walkDirection);
    if (detector.IsEnemyDetected()) {
        c.isTaunted = false;
        c.ActionTimeout().FastForward();
    }
}

} // namespace Zividuz::Gameplay::AI

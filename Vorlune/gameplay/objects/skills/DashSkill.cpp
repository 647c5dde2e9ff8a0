/*
 * Charges and carries out a dash of the creature's nodes towards an aim. Update drives
 * ControlDashing, which raises dashCharge by one per call up to maxDashCharge: -1 is idle, 0 picks
 * the nodes, the values below attackDashCharge are the wind-up, and from there the nodes shoot and
 * rush at a locked aim. The collision callbacks deal damage while IsDamaging holds, and the
 * drawing methods read the same charge, times and nodes. CleanUp takes back what was done to the
 * nodes, so it must run before dashNodes is cleared.
 */
#include "gameplay/objects/skills/DashSkill.h"

#include "engine/input/Controller.h"
#include "engine/input/VibrationCurves.h"
#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "gameplay/Affiliations.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "sound/SoundSource.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/collision/WallCollision.h"
#include "physics/bodies/SinglePointBody.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

using Vector2 = Framework::Vector2;
using Engine::VorluneVector2Extensions;

// f is a unit vector used as cosine and sine: (1, 0) leaves v as it is and (0, 1) turns it by 90
// degrees.
Vector2 Turn(Vector2 v, Vector2 f) { return Vector2(v.X * f.X - v.Y * f.Y, v.X * f.Y + v.Y * f.X); }

Physics::CollisionMask Without(Physics::CollisionMask m, Physics::CollisionMask flag)
{
    return static_cast<Physics::CollisionMask>(static_cast<uint32_t>(m) & ~static_cast<uint32_t>(flag));
}

} // namespace

// Squared distances sort in the same order as distances. aim must be set before a sort uses this.
bool DashSkill::DashCompareNodes::Compare(const MonsterNode* a, const MonsterNode* b) const
{
    return (a->center->Position() - aim).LengthSquared() < (b->center->Position() - aim).LengthSquared();
}

DashSkill::DashSkill(IMonsterWorld& world, Zividuz& parent) : MonsterSkill(world, parent, SkillUpgradeType::DASH, true)
{
    startPositions.reserve(maxDashNodes);
    finishPositions.reserve(maxDashNodes);
    dashNodes.reserve(maxDashNodes);
    sortedNodes.reserve(Zividuz::maxSize);
    unlockedSprite = &world.Sprites("Menu/skill_punch");
    dashTrace = &world.Sprites("Monsters/dash_trace")[0];
    dashDamage = &world.Sprites("Monsters/dash_damage")[0];
    // Gives the claw sprites a first value, so drawing has them before another class is set.
    ChangeClass(MonsterClass::ENFORCER);
    destructionCooloff.emplace(world.Clock(), 0.5f);
    dashCooldown.emplace(world.Clock(), 0.5f);
}

void DashSkill::ChangeClass(MonsterClass newClass)
{
    // The second hex digit from the right chooses the sprites: 0x12 is dark, 0x22 is not.
    const bool dark = (static_cast<uint32_t>(newClass) & 0xF0u) == 0x10u;
    monsterClawLarge = &world->Sprites(dark ? "Monsters/monster_claw_large_dark" : "Monsters/monster_claw_large");
    monsterClawSmall = &world->Sprites(dark ? "Monsters/monster_claw_small_dark" : "Monsters/monster_claw_small");
}

void DashSkill::Update(Engine::Controller* controller, bool trigger, bool)
{
    if (parent->skillLevels->GetSkillLevel(upgradeType) == 0)
        return;
    ControlDashing(controller, trigger);
}

// Takes one step of the dash. The end of an old dash comes first, then the button, then the
// charge, so a press starts a dash and takes its first step in one call.
void DashSkill::ControlDashing(Engine::Controller* controller, bool trigger)
{
    const double now = Now();
    if (now > dashEndTime && isBeingUsed) {
        // CleanUp walks dashNodes, so the list is emptied after it.
        CleanUp(true);
        StopUsing();
        dashNodes.clear();
    }
    Sounds::SoundSource* source = parent->dashSoundInstance.get();
    if (trigger) {
        // A dash needs a fresh press, no charge running and the cooldown over.
        if (!isTriggered && dashCharge == -1 && dashCooldown->IsFinished()) {
            dashEndTime = now + 0.1;
            UseSuccessfully();
            dashCharge = 0;
            if (source) {
                source->Stop();
                source->PlaySound(parent->dashSound);
            }
            isTriggered = true;
        }
    } else {
        isTriggered = false;
        // Letting go in this span cancels the dash. With the button let go earlier, the charge
        // still grows until it reaches initDashCharge and is cancelled then. The quarter second
        // lets the claws fade before the clean-up at the top.
        if (dashCharge >= initDashCharge && dashCharge < attackDashCharge) {
            if (source) {
                source->Stop();
                if (parent->dashFailSound)
                    source->PlaySound(parent->dashFailSound);
            }
            dashEndTime = now + 0.25;
            dashCharge = -1;
        } else if (dashCharge >= releaseDashCharge) {
            // Letting go this late ends the rush, but the nodes stay listed until dashEndTime has
            // passed.
            dashCharge = -1;
        }
    }
    if (dashCharge < 0)
        return;

    // Set again on each step, so the cooldown counts from the end of the charge and not from its
    // start.
    dashCooldown->Set();
    if (dashCharge == 0) {
        startPositions.clear();
        finishPositions.clear();
        for (MonsterNode* node : parent->allNodes) {
            node->ReleaseAllTentaclesAndAdhesives(true);
            node->MakeUnbreakableUntil(now + jointUnbreakableTimeBefore);
        }
        // Works on the nodes of the last dash before the list is refilled, so none of them keeps
        // the MELEE_RECEIVER flag by mistake. It also halves the speed of all nodes.
        CleanUp(false);
        sortedNodes.assign(parent->allNodes.begin(), parent->allNodes.end());
        dashComparer.aim = parent->aim->worldPosition;
        // A merge sort stays in bounds whatever the distances (NaN among them) say.
        std::stable_sort(sortedNodes.begin(), sortedNodes.end(),
                         [this](const MonsterNode* a, const MonsterNode* b) { return dashComparer.Compare(a, b); });
        const size_t n = std::min(sortedNodes.size(), static_cast<size_t>(maxDashNodes));
        dashNodes.clear();
        Engine::EngineRandom& random = world->Random();
        for (size_t i = 0; i < n; ++i) {
            MonsterNode* node = sortedNodes[i];
            dashNodes.emplace_back(node);
            startPositions.push_back(node->center->Position());
            finishPositions.push_back(node->center->Position());
            // CleanUp takes this flag off again.
            node->body->collideWith |= Physics::CollisionMask::MELEE_RECEIVER;
            // Drawn once per dash, so DrawSlash keeps a node's claw on the same side from frame to
            // frame.
            node->dashClawsRandom = Engine::RandomExtensions::NextFloat(random);
        }
        sortedNodes.clear();
        dashStartTime = now;
    }

    const bool shielded = !parent->shieldCooldown->IsFinished();
    if (!dashNodes.empty() && !shielded) {
        // The aim follows the controller during the wind-up and is then locked, so the rush heads
        // for one point.
        if (dashCharge < attackDashCharge)
            dashAim = GetStandardAim(*parent, controller, -1.0f);
        // A small push away from the aim forms the wind-up.
        for (const Engine::Handle<MonsterNode>& h : dashNodes)
            if (MonsterNode* node = h.Value())
                node->AddForce(VorluneVector2Extensions::SafeNormalize(node->center->Position() - dashAim) * 0.05f);
    }

    if (dashCharge < maxDashCharge) {
        ++dashCharge;
        // While the shield cooldown runs, the nodes lose half their speed per step from charge 16
        // on: 8 becomes 4, then 2, then 1.
        if (shielded && dashCharge >= 16)
            for (const Engine::Handle<MonsterNode>& h : dashNodes)
                if (MonsterNode* node = h.Value())
                    node->center->SetVelocity(node->center->Velocity() * 0.5f);
        // Each step moves the end a second ahead, which keeps the test at the top from ending a
        // growing charge. The last step leaves a tenth of a second.
        dashEndTime = dashCharge == maxDashCharge ? now + 0.1 : now + 1.0;

        if (dashCharge == attackDashCharge) {
            world->PlayVibration(Engine::VibrationCurves::dashNoTarget, 1.0f);
            const int n = static_cast<int>(dashNodes.size());
            const int h = n / 2;
            int32_t sum = 0;
            for (int i = 0; i < n; ++i) {
                MonsterNode* node = dashNodes[i].Value();
                if (!node)
                    continue;
                // Fans out the shots. With five nodes h is 2 and t runs through -1, -0.5, 0, 0.5
                // and 1, which turns them by -90, -45, 0, 45 and 90 degrees from the line leading
                // away from the aim. A single node has h = 0 and takes t = 0, which avoids the
                // division.
                const float t = h == 0 ? 0.0f : static_cast<float>(i - h) / static_cast<float>(h);
                const Vector2 fan = VorluneVector2Extensions::SafeNormalize(Vector2(1.0f - std::abs(t), t));
                const Vector2 d =
                    Turn(VorluneVector2Extensions::SafeNormalize(node->center->Position() - dashAim), fan);
                sum += node->DashShoot(d);
            }
            // Unless the shots add up to more than zero, the rush below does not take place.
            dashForceMultiplier = sum > 0 ? 1.0f : 0.0f;
        }
    }

    if (dashCharge >= attackDashCharge && dashForceMultiplier > 0) {
        const int level = parent->skillLevels->GetSkillLevel(upgradeType);
        const size_t n = dashNodes.size();
        const uint64_t frame = world->PhysicsWorld().PhysicsFrame();
        for (size_t b = 0; b < n; ++b) {
            MonsterNode* node = dashNodes[b].Value();
            if (!node)
                continue;
            node->dashing = 1.0f;
            const Vector2 centre = node->center->Position();
            // The velocity is set anew on each step, not added to, so it overrides what collisions
            // did to it in between.
            node->center->SetVelocity(VorluneVector2Extensions::SafeNormalize(dashAim - centre) * dashSpeed);
            // One node per physics frame gives off particles: with five nodes, frame 12 picks node
            // 12 % 5 = 2. n cannot be zero inside this loop.
            if (frame % n != b || level < 2)
                continue;
            world->Explode(IMonsterWorld::ParticleBurst::SMOKE, centre, 1, 0.5f, Vector2(), Framework::Color::White());
            if (level >= 3)
                world->Explode(IMonsterWorld::ParticleBurst::SPARKS, centre, 2, 2.0f, Vector2(),
                               Framework::Color::White());
        }
    }
}

// Takes back what a dash did to its nodes and halves the speed of every node of the creature.
// resetJoints also keeps the joints from breaking for a while longer.
void DashSkill::CleanUp(bool resetJoints)
{
    for (const Engine::Handle<MonsterNode>& h : dashNodes)
        if (MonsterNode* node = h.Value()) {
            node->ReleaseAllTentaclesAndAdhesives(false);
            node->body->collideWith = Without(node->body->collideWith, Physics::CollisionMask::MELEE_RECEIVER);
        }
    const double now = Now();
    for (MonsterNode* node : parent->allNodes) {
        node->center->SetVelocity(node->center->Velocity() * 0.5f);
        if (resetJoints)
            node->MakeUnbreakableUntil(now + jointUnbreakableTimeAfter);
    }
}

void DashSkill::Reset()
{
    // Comes first because it needs isBeingUsed and dashNodes as the dash left them.
    CleanUp(isBeingUsed);
    StopUsing();
    isTriggered = true;
    dashCharge = -1;
    dashNodes.clear();
}

// Rules out the wind-up, a running shield cooldown and the time after the dash has ended.
bool DashSkill::IsDamaging() const
{
    return parent->shieldCooldown->IsFinished() && dashCharge >= attackDashCharge && Now() <= dashEndTime;
}

void DashSkill::OnBodyCollision(Physics::Body& a, Physics::Body& b)
{
    if (!IsDamaging())
        return;
    Engine::GameObject* o = b.userData;
    if (!o || !o->Is(Engine::Interface::HURTABLE) || !Affiliations::CanInflictDamage(o, parent))
        return;
    const Vector2 from = a.center->OldPosition(), to = a.center->Position();
    const Vector2 slopes(1.0f / (to.X - from.X), 1.0f / (to.Y - from.Y));
    const Engine::AABB& box = b.AABB();
    // The last move of a must cross the box of b widened by 10 on each side, so a close pass
    // counts as a hit too.
    if (!Engine::EngineMath::SegmentFilledRectIntersection(from, to, slopes, box.minX - 10, box.minY - 10,
                                                           box.maxX + 10, box.maxY + 10))
        return;
    const Vector2 dir = VorluneVector2Extensions::SafeNormalize(dashAim - to) * 5.0f;
    // Level 3 gives 10 * 3 = 30. The force on b below is a fifth of dir, so its length is 1.
    const float amount = 10.0f * static_cast<float>(parent->skillLevels->GetSkillLevel(upgradeType));
    o->_Hurtable_Hurt(Engine::HurtType::MELEE, a.userData, amount, dir, b.center->Position(), nullptr);
    b.AddForce(dir * 0.2f);
    world->PlayVibration(Engine::VibrationCurves::dash, 1.0f);
}

void DashSkill::OnWallCollision(Physics::Body& b, const Physics::WallCollision& wc)
{
    if (!IsDamaging())
        return;
    const Vector2 d = VorluneVector2Extensions::SafeNormalize(dashAim - b.center->Position());
    // The node must head into the wall within about 45 degrees of head-on. The timer is shared by
    // all nodes, so a group that strikes together sets off one burst.
    if (Vector2::Dot(wc.normal, d) < -0.7f && destructionCooloff->IsFinished()) {
        destructionCooloff->Set();
        DashFeedback(b, wc.normal);
        world->PlayVibration(Engine::VibrationCurves::dash, 1.0f);
    }
}

void DashSkill::DashFeedback(Physics::Body& b, Vector2 normal)
{
    // Level 1 gives l = 0 and the base amounts of 4 rubble, 20 sparks and 2 smoke. Level 3 gives l
    // = 2 and so 10, 40 and 4.
    const float l = static_cast<float>(parent->skillLevels->GetSkillLevel(upgradeType) - 1);
    world->ShakeCamera(200.0f, 0.4f);
    // Going against the normal moves the point from the node's centre 8 units towards the wall.
    const Vector2 p = b.center->Position() - normal * 8.0f;
    const Framework::Color white = Framework::Color::White();
    world->Explode(IMonsterWorld::ParticleBurst::RUBBLE, p, static_cast<int32_t>(3 * l + 4), 1.4f * l + 2.0f,
                   normal * (1.4f * l + 1.2f), white);
    world->PaintSoot(p, *dashDamage, 1.2f * l + 10.0f, 8.0f * l + 32.0f, 2);
    world->Explode(IMonsterWorld::ParticleBurst::SPARKS, p, static_cast<int32_t>(10 * l + 20), 20.3f, Vector2(), white);
    world->Explode(IMonsterWorld::ParticleBurst::SMOKE, p, static_cast<int32_t>(l + 2), 0.3f, Vector2(), white);
}

void DashSkill::Draw(Engine::Controller*, Graphics::BatchManager& batches)
{
    if (dashEndTime > batches.time)
        DrawSlash(batches);
}

void DashSkill::DrawSlash(Graphics::BatchManager& batches)
{
    const double t = batches.time;
    // Negative until attackDashTime has passed since the start; the clamp below then holds the
    // claw at the beginning of its swing.
    const float swing = static_cast<float>((t - dashStartTime - attackDashTime) / dashAnimationDuration);
    const float a = dashCharge >= 0 ? std::clamp(swing, 0.0f, 1.0f) : 0.0f;
    // A size factor that grows after the start and shrinks towards dashEndTime, whichever gives
    // less, with a flicker of 0.2 on top.
    const float v = std::clamp(static_cast<float>(std::min((t - dashStartTime) / dashAnimationDuration,
                                                           (dashEndTime - t) / dashAnimationDuration) +
                                                  0.2 * std::sin(30.0 * t)),
                               0.0f, 1.0f);
    const float speed = parent->followVelocitySmoothed.Length();
    const Graphics::Sprite& claw = (*monsterClawLarge)[0];
    for (const Engine::Handle<MonsterNode>& h : dashNodes) {
        const MonsterNode* node = h.Value();
        if (!node)
            continue;
        const float r = node->dashClawsRandom;
        const float side = r > 0.5f ? 1.0f : -1.0f;
        // The claw swings from a quarter turn on one side of the aim across to the other side.
        // With r = 0.6 it goes from -90 degrees at a = 0 to about 39 degrees at a = 1; a side of
        // -1 mirrors this.
        const float angle = ((r * 0.1f + 0.7f * static_cast<float>(M_PI)) * a - static_cast<float>(M_PI) / 2) * side;
        // The sum in brackets lies between 0.2 and 1, so v alone can shrink the claw to nothing.
        const float scale = (std::min(0.5f, speed * 0.5f) + 0.2f + r * 0.3f) * v;
        const Vector2 d = node->center->Interpolate(batches.lerp);
        const Vector2 to = VorluneVector2Extensions::SafeNormalize(dashAim - d);
        const float base = std::atan2(to.Y, to.X);
        // A negative side also flips the height, so the claw's picture matches its mirrored swing.
        claw.DrawRotated(d, base + angle, Framework::Color::White(),
                         Vector2(claw.Width() * scale, claw.Height() * side * scale));
    }
}

void DashSkill::DrawUI(Engine::Controller* controller, Graphics::BatchManager& batches)
{
    if (dashCharge < 0 || dashCharge >= attackDashCharge)
        return;
    const Vector2 target = GetStandardAim(*parent, controller, batches.lerp);
    // Charge 1 gives p = 0, charge 16 gives 0.5 and charge 31 would give 1.
    const float p = static_cast<float>(dashCharge - 1) / 30.0f;
    // The angle is 10 pi times p, which makes five blinks as p goes from 0 to 1, starting fully
    // transparent.
    const float blink =
        0.5f - 0.5f * Engine::EngineMath::QuickCos(static_cast<double>(p * 2.0f * static_cast<float>(M_PI) * 5.0f));
    const Vector2 camera = world->CameraDisplayPosition();
    const Framework::Color tint = Framework::Color::Lerp(Framework::Color::White(), Framework::Color::Red(), p);
    const Framework::Color colour = Framework::Color::Lerp(Framework::Color::Transparent(), tint, blink);
    // Both sizes are tested because dashNodes can be cleared while finishPositions keeps its
    // entries.
    for (size_t i = 0; i < dashNodes.size() && i < finishPositions.size(); ++i) {
        const MonsterNode* node = dashNodes[i].Value();
        if (!node)
            continue;
        const Vector2 d = node->center->Interpolate(batches.lerp);
        const Vector2 dir = VorluneVector2Extensions::SafeNormalize(target - d);
        // The mark starts 96 units from the node towards the target and slides back as p grows: at
        // p = 0.5 it is 48 units away.
        const Vector2 far = d + dir * 96.0f;
        finishPositions[i] = far + (d - far) * p;
        dashTrace->DrawRotated(finishPositions[i] - camera, dir, colour);
    }
}

} // namespace Zividuz::Gameplay::Objects

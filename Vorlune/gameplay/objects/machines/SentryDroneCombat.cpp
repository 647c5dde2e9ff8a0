// The sentry drone's rays, alarm, gun, damage and drawing.
#include "gameplay/objects/machines/SentryDrone.h"

#include "engine/input/Controller.h"
#include "engine/input/VibrationCurves.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/Segment.h"
#include "engine/objects/Interface.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/objects/machines/IMachineWorld.h"
#include "gameplay/objects/machines/SentryDroneWorld.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "particles/CPUParticleSystem.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/joints/DistanceJoint.h"
#include "sound/AISoundPropagation.h"
#include "sound/SoundSource.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;

// Kept in double so that the clock can be reduced to a single turn before precision is lost in the
// cast to float.
constexpr double twoPi = 6.28318530717958647692;

// What a ray is tested against. Water, pipes and static obstacles are included, so they cut a ray
// short just as a character does, and the box and the drawn ray end there too.
constexpr CollisionMask scanMask = CollisionMask::LEVEL_BLOCK | CollisionMask::LIGHT_BIOMASS |
                                   CollisionMask::CHARACTER | CollisionMask::STATIC_OBSTACLE |
                                   CollisionMask::WATER_BLOCK | CollisionMask::DARK_BIOMASS | CollisionMask::VEHICLE |
                                   CollisionMask::PIPE_BLOCK | CollisionMask::COCOON;

// Returns zero for a zero vector instead of dividing by zero, so callers can test the result's
// length and never receive NaN.
Vector2 Unit(Vector2 v)
{
    const float length = v.Length();
    return length > 0.0f ? v / length : Vector2();
}

// Scales the alpha and leaves the colour as it is. The clamp keeps the product within the range of
// a byte, since converting an out-of-range float is undefined; the fraction is cut, so half of 255
// becomes 127.
Color Faded(Color c, float amount)
{
    return Color(c.R, c.G, c.B, static_cast<uint8_t>(std::clamp(amount, 0.0f, 1.0f) * static_cast<float>(c.A)));
}

} // namespace

// ---------------------------------------------------------------- the rays

bool SentryDrone::DetectMonster(Engine::Handle<>& target, Vector2& hitPoint)
{
    // Both outputs are cleared first, so a scan that finds nothing cannot leave the caller with an
    // earlier target.
    target = Engine::Handle<>();
    hitPoint = Vector2();
    bool found = false;
    const Vector2 p = get_Position();
    const float step = static_cast<float>(twoPi / rays);
    // Turns the whole fan by one radian per unit of clock time. Reducing the time modulo a full
    // turn keeps the angle small, so the float stays precise however long the game has run.
    const auto phase = static_cast<float>(std::fmod(machines->Clock().Time(), twoPi));
    // Starts as a single point at the drone, and each ray's end then stretches it. Starting from
    // the previous box would let it only grow.
    laserAABB = Engine::AABB(p.X, p.Y, p.X, p.Y);
    const auto judgedAs = static_cast<AffiliationType>(get_Affiliation());
    Physics::PhysicsSystem& physics = machines->PhysicsWorld();
    for (int32_t i = 0; i < rays; ++i) {
        const float angle = static_cast<float>(i) * step + phase;
        const Vector2 u(std::cos(angle), std::sin(angle));
        Vector2 end = p + u * detectRange;
        physics.Raycast(Engine::Segment(p, end), scanMask, hits, true);
        // Goes through the hits until one stops the ray; only an invisible owner is passed over.
        // With no stopping hit, the end stays at full range.
        for (const Physics::RaycastResult& hit : hits) {
            Physics::Body* b = hit.body;
            // The null test must come before userData is read. A hit without a body, or on one of
            // the drone's own, ends the ray without any question of affiliation.
            if (!b || b == body.get() || b == weightBody.get()) {
                end = hit.point;
                break;
            }
            Engine::GameObject* owner = b->userData;
            const bool biomass = Physics::Meets(b->collisionFlags, CollisionMask::BIOMASS);
            // Camouflaged biomass does not stop the ray, so the scan goes on to whatever lies
            // behind it and the beam does not give the hidden owner away.
            if (biomass && owner && owner->Is(Engine::Interface::CAMOUFLAGE) && owner->get__Camouflage_IsInvisible())
                continue;
            end = hit.point;
            // While booting, rays are still shortened by what they meet, but no target is
            // reported.
            if (!isBootingUp && owner &&
                Affiliations::IsAggressive(judgedAs, static_cast<AffiliationType>(owner->get_Affiliation()))) {
                // The outer loop carries on after a find because all the rays need refreshing. If
                // rays 2 and 7 both meet enemies, the caller gets the one from ray 7.
                target = Engine::Handle<>(owner);
                hitPoint = hit.point;
                found = true;
            }
            break;
        }
        // Empties the list but keeps its storage for the next ray.
        hits.clear();
        laserAABB.UpdateAdd(Engine::AABB(end.X, end.Y, end.X, end.Y));
        const auto index = static_cast<std::size_t>(i);
        // The shift must come before the new result is written, or both arrays would hold the same
        // scan and the drawn rays would move in steps.
        oldRaysResults[index] = raysResults[index];
        raysResults[index] = Ray{u.X, u.Y, end - p};
    }
    if (firstTimeRay > 0)
        --firstTimeRay;
    return found;
}

void SentryDrone::ResetDetector()
{
    const Vector2 p = get_Position();
    laserAABB = Engine::AABB(p.X, p.Y, p.X, p.Y);
    for (std::size_t i = 1; i < static_cast<std::size_t>(rays); ++i) {
        oldRaysResults[i] = raysResults[i];
        raysResults[i] = Ray{};
    }
    if (firstTimeRay > 0)
        --firstTimeRay;
}

void SentryDrone::SetLaserDirection(Vector2 direction, Vector2 opening)
{
    if (!visionCone)
        return;
    // Draw sets the cone's position again at the interpolated place, so what lasts from this call
    // is mainly the direction and opening.
    visionCone->SetPosition(get_Position());
    visionCone->SetPie(direction, opening);
}

// ---------------------------------------------------------------- alarm and gun

void SentryDrone::SetAlarmed(bool value)
{
    // Repeating the current state does nothing, so a caller may pass its verdict every step
    // without restarting sounds or moving the shield.
    if (value == isAlarmed)
        return;
    isAlarmed = value;
    const Vector2 aim = ControllerAim();
    const Vector2 facing = Unit(aim);
    // The distance scales with the length of the aim: a full aim puts the shield 40 away, one of
    // length 0.5 only 20. With no aim there is no direction to face, so the shield keeps its
    // present normal.
    shield->Teleport(get_Position() + aim * 40.0f, facing.LengthSquared() > 0.0f ? facing : shield->Normal());
    // A wreck still has its flag and shield position updated, but makes no sound here.
    if (isDestroyed)
        return;
    if (isAlarmed) {
        if (aimSoundInstance)
            aimSoundInstance->Stop();
        PlayAt(detectSound, bodyPoint->Position());
    } else {
        if (aimSoundInstance)
            aimSoundInstance->PlaySound(aimSound, bodyPoint->Position(), bodyPoint->Velocity());
        // Ending the alarm also drops the shield. Raising the alarm does not switch it on here; it
        // is only put in place above.
        shield->set_Active(false);
    }
}

void SentryDrone::Shoot()
{
    const Vector2 lower = bodyPoint->Position();
    // Without ammunition only the click is heard: flash, particles, vibration and camera shake are
    // all skipped.
    if (noAmmo) {
        PlayAt(noAmmoSound, lower);
        return;
    }
    // Normalized so that the muzzle offset and the bullet speed do not depend on how far the aim
    // is pushed.
    const Vector2 dir = Unit(ControllerAim());
    const Vector2 muzzle = lower + dir * 16.0f;
    const float angle = std::atan2(dir.Y, dir.X);
    // Starts the flash that Draw fades out. The light is placed once, here, so it stays where the
    // shot was fired even if the drone moves on.
    muzzleFlashTime->Set();
    if (muzzleFlash)
        muzzleFlash->SetPosition(muzzle);
    Vibrate(muzzle);
    if (ParticleSystemSet* particles = machines->Particles()) {
        const Vector2 one(1, 1);
        particles->MachineGunFlameCone().AddParticleCore(muzzle, Vector2(), one, Color::White(), angle, nullptr, 1.0f);
        for (int i = 0; i < 7; ++i)
            particles->Sparks().AddParticleCore(
                muzzle, dir * 6.0f + Engine::RandomExtensions::InsideUnitCircle(machines->Random()) * 3.0f, one,
                Color::White(), 0.0f, nullptr, 0.1f);
        particles->Bullets().AddParticleCore(get_Position(), dir * bulletSpeed, one, Color::White(), angle, this, 1.0f);
    }
    if (shootSound)
        if (Sounds::IAISoundPropagation* ai = machines->AISound())
            ai->PlayOneShot(muzzle, Vector2(), 1.0f, 0.1f, shootSound, Sounds::AISoundType::ENVIRONMENT, false,
                            nullptr);
    machines->ShakeCamera(30.0f, 0.3f);
    machines->DirectionalShakeCamera(dir * 20.0f, 0.1f);
}

void SentryDrone::Vibrate(Vector2 position)
{
    // Full strength up to 56 from the camera centre, then falling: at 120 it is 64 / 128, or 0.5.
    // The added 8 prevents a division by zero when the shot is at the centre itself.
    const float distance = Vector2::Distance(machines->CameraCenter(), position);
    machines->PlayControllerVibration(Engine::VibrationCurves::shoot, 0.1f, 0.1f,
                                      std::min(1.0f, 64.0f / (distance + 8.0f)));
}

// ---------------------------------------------------------------- damage

void SentryDrone::_Hurtable_ForceVulnerability() { damageCooldown->Finish(); }

bool SentryDrone::_Hurtable_AbsorbsDamage(Engine::HurtType type, Physics::Body*)
{
    using Engine::HurtType;
    switch (type) {
    case HurtType::MELEE:
    case HurtType::HARPOON_PULL:
    case HurtType::MACHINE_GUN:
    case HurtType::EXPLOSION:
    case HurtType::INSTAKILL_GRID:
        return true;
    case HurtType::COLLISION:
        // A collision counts only while the hold cooldown runs, that is, around being held or
        // thrown; ordinary bumps in flight are not absorbed. _Hurtable_Hurt applies the same test.
        return !holdCooldown->IsFinished();
    default:
        return false;
    }
}

void SentryDrone::_Hurtable_Hurt(Engine::HurtType type, Engine::GameObject* source, float damage, Vector2 direction,
                                 Vector2 position, Physics::Body*)
{
    using Engine::HurtType;
    // Rejecting a wreck here keeps the destruction and the release of the drop from running twice.
    // The running cooldown lets only one blow count when several arrive together.
    if (isDestroyed || source == this || !damageCooldown->IsFinished() ||
        (type == HurtType::COLLISION && holdCooldown->IsFinished()))
        return;
    // Reported before the type is checked and before bullets are counted, so an assault is noticed
    // even if it costs the drone no health.
    if (source && source->Is(Engine::Interface::CHARACTER) && Affiliations::IsAssaultCrime(source, this))
        world->NoticeCrime(source);
    if (type == HurtType::MACHINE_GUN)
        PlayAt(bulletImpact, position);
    switch (type) {
    case HurtType::MELEE:
    case HurtType::HARPOON_PULL:
    case HurtType::COLLISION:
    case HurtType::MACHINE_GUN:
    case HurtType::EXPLOSION:
    case HurtType::INSTAKILL_GRID:
        break;
    default:
        return;
    }
    // The first 16 bullets only run the count down and return, with no cooldown started; the 17th
    // finds it at zero and goes on to do damage.
    if (type == HurtType::MACHINE_GUN && bulletHealth > 0) {
        --bulletHealth;
        return;
    }
    // Only whole points count: 1.9 takes 1, and 0.5 takes nothing, although such a hit still
    // refills the bullet count and starts the cooldown. The saturating cast keeps a huge damage
    // value from overflowing the integer.
    health -= Framework::SaturatingCast<int32_t>(std::trunc(damage));
    bulletHealth = bulletHits;
    ParticleSystemSet* particles = machines->Particles();
    if (health <= 0) {
        if (particles) {
            particles->Sparks().Explode(position, 20, 4.0f, Vector2(), 1.0f, 1.0f);
            particles->Rubble().Explode(position, 5, 3.0f, Vector2(), 1.0f, 1.0f);
        }
        SetDestroyed();
        ReleaseDrop();
        if (deathSoundInstance)
            deathSoundInstance->PlaySound(deathSound, bodyPoint->Position(), Vector2());
        StopEmitters();
        return;
    }
    if (particles) {
        particles->Sparks().Explode(position, 40, 10.0f, Vector2(), 1.0f, 1.0f);
        particles->Rubble().Explode(position, 12, 5.0f, Vector2(), 1.0f, 1.0f);
        particles->Smoke().Explode(position, 4, 0.5f, Vector2(), 1.0f, 1.0f);
    }
    // The drone survived, so it is pushed along the blow and given a new spin. Normalizing means
    // the strength of the blow does not affect the push stored here.
    propel = Unit(direction);
    NewPanicSpin();
    damageCooldown->Set();
    // Holds the rays back until two new scans have been made, so they are not blended with results
    // from before the hit.
    firstTimeRay = 2;
    if (aimSoundInstance)
        aimSoundInstance->Stop();
}

void SentryDrone::ShortCircuit()
{
    if (health <= 0)
        return;
    // Set before anything else, so a second call finds no health left and returns without another
    // discharge or drop. The loss ignores the damage cooldown and the bullet count.
    health = 0;
    const Vector2 lower = bodyPoint->Position();
    const float a = Engine::RandomExtensions::NextFloat(machines->Random()) * static_cast<float>(twoPi);
    const Vector2 d(std::cos(a), std::sin(a));
    if (ParticleSystemSet* particles = machines->Particles())
        particles->SpawnDischarge(lower, lower + d * 50.0f, d, Vector2(), 80, 1.0f, 1.0f, 0);
    PlayAt(shortcircuitSound, lower);
    if (deathSoundInstance)
        deathSoundInstance->PlaySound(deathSound, lower, Vector2());
    StopEmitters();
    SetDestroyed();
    ReleaseDrop();
}

// ---------------------------------------------------------------- drawing

Color SentryDrone::PoliceColor(double time)
{
    // A ramp from cyan to red that repeats ten times per unit of time and then jumps back: at 0.25
    // the scaled value is 2.5, the fraction 0.5, and the colour halfway. The fraction is taken in
    // double so it stays smooth at large times.
    const double scaled = 10.0 * time;
    const auto fraction = static_cast<float>(scaled - std::floor(scaled));
    return Color::Lerp(Color(0, 255, 255, 255), Color(255, 0, 0, 255), fraction);
}

void SentryDrone::Draw(Graphics::BatchManager& batches)
{
    if (!isActivated)
        return;
    const std::optional<Engine::AABB> view = machines->VisibleBounds();
    // Without visible bounds nothing is culled. The early return also skips the lights, including
    // a muzzle flash still fading.
    if (view && !aabb.Overlaps(*view))
        return;
    const Vector2 position = Interpolate(batches.lerp);
    if (!isDestroyed)
        antenna->Draw(batches, false);
    Scene::Lighting* lighting = machines->Lighting();
    const Engine::Controller* controller = CurrentController();
    if (!isDestroyed && isAlarmed && controller && controller->utilityAction && lighting && visionCone) {
        visionCone->SetPosition(position);
        visionCone->color = PoliceColor(batches.time);
        lighting->DrawLight(*visionCone);
    }
    // One lost point is enough for the damaged set. The test for destruction is needed as well,
    // since a drone can be wrecked by a direct SetDestroyed call, which need not come with a loss
    // of health.
    const Graphics::SpriteCollection& set = health < 2 || isDestroyed ? *damagedDroneSprites : *droneSprites;
    const int32_t count = set.Count();
    if (count > 0) {
        int32_t frame = 0;
        if (!isDestroyed && !isOff) {
            const double raw = std::sin(8.0 * batches.time + 1.0) * 0.5 * count;
            frame = std::clamp(Framework::SaturatingCast<int32_t>(std::nearbyint(raw)), 0, count - 1);
        }
        Vector2 n = joint->Normal();
        // When the two points coincide the joint has no direction, so straight up is assumed. The
        // sprite's axis is the normal turned by a quarter: (0, -1) gives (1, 0), an upright drone.
        if (n.LengthSquared() <= 0.0f)
            n = Vector2(0, -1);
        set[frame].DrawRotated(position, Vector2(-n.Y, n.X), isDestroyed ? Color::Gray() : Color::White());
    }
    if (!isDestroyed && !isOff && lighting && light) {
        light->SetPosition(position);
        // Calm drones glow a steady dim red; alarmed ones take the cycling colour at full
        // strength.
        light->color = isAlarmed ? PoliceColor(batches.time) : Color::Red();
        light->intensity = isAlarmed ? 1.0f : 0.4f;
        lighting->DrawLight(*light);
    }
    // Not tied to the drone's state, so the flash of a last shot still fades out after the drone
    // is wrecked. The intensity falls from 1 to 0 as the timer runs.
    if (lighting && muzzleFlash && !muzzleFlashTime->IsFinished()) {
        muzzleFlash->intensity = 1.0f - muzzleFlashTime->Progress();
        lighting->DrawLight(*muzzleFlash);
    }
}

void SentryDrone::DrawAdditive(Graphics::BatchManager& batches)
{
    if (!isActivated)
        return;
    shield->Draw(batches);
    const Engine::Controller* controller = CurrentController();
    // A booting drone's mind has not started yet; its flickering rays show all the same.
    const bool shown = isBootingUp || (controller && controller->utilityAction);
    // The rays disappear during an alarm, when Draw shows the vision cone instead, and after a hit
    // or a throw until the cooldown is over.
    if (!shown || isDestroyed || !damageCooldown->IsFinished() || !holdCooldown->IsFinished() || firstTimeRay > 0 ||
        isAlarmed)
        return;
    const std::optional<Engine::AABB> view = machines->VisibleBounds();
    if (view && !laserAABB.Overlaps(*view))
        return;
    const uint64_t f = machines->FrameCounter();
    float alpha = 1.0f;
    // Two unrelated rhythms make the flicker look irregular: dim for 5 frames in every 65, and for
    // 2 in every 22. The dim alpha is 0.2 of 255, or 51.
    if (health < 2 && ((f / 5) % 13 == 0 || (f / 2) % 11 == 0))
        alpha = 0.2f;
    const Color color(191, 0, 0, static_cast<uint8_t>(alpha * 255.0f));
    const Vector2 position = Interpolate(batches.lerp);
    const float bootProgress = bootingUpTimer->Progress();
    for (std::size_t i = 0; i < static_cast<std::size_t>(rays); ++i) {
        // During boot all rays blink, hidden for four frames of every eight, and each joins once
        // progress reaches its own random value: one with 0.3 first shows at 30 percent.
        if (isBootingUp && ((f & 4) == 0 || raysRandoms[i] > bootProgress))
            continue;
        DrawRay(batches, position, oldRaysResults[i], raysResults[i], batches.lerp, color);
    }
}

void SentryDrone::DrawRay(Graphics::BatchManager& batches, Vector2 position, const Ray& old, const Ray& current,
                          float lerp, Color color)
{
    const auto mix = [lerp](float a, float b) { return a + (b - a) * lerp; };
    const Vector2 d(mix(old.c, current.c), mix(old.s, current.s));
    const Vector2 r(mix(old.r.X, current.r.X), mix(old.r.Y, current.r.Y));
    // The middle segment starts 32 from the drone, so for a shorter ray it would run backwards.
    // This also drops the zero rays left by a reset.
    if (r.Length() < 32.0f)
        return;
    Graphics::PixelBatch& pixels = batches.Pixels();
    const Color clear = Faded(color, 0.0f);
    // The beam starts 8 out and fades in up to 32, which keeps it clear of the drone's centre,
    // then runs at full colour to its end.
    const Vector2 a = position + d * 8.0f, b = position + d * 32.0f, end = position + r;
    pixels.PutLine(a.X, a.Y, b.X, b.Y, clear, color);
    pixels.PutLine(b.X, b.Y, end.X, end.Y, color, color);
    // A tail of 16 fades out past the hit point, so the beam does not stop with a hard edge.
    const Vector2 beyond = end + d * 16.0f;
    pixels.PutLine(end.X, end.Y, beyond.X, beyond.Y, color, clear);
}

} // namespace Zividuz::Gameplay::Objects

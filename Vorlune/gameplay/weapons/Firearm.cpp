/*
 * Turns a trigger pull into one shot of a pistol, assault rifle or shotgun, with the gun's
 * constants read from a static table row held by reference. Draw works out the muzzle point, so it
 * must run first for the flame, sparks and flash to sit right. Shoot passes the cocking gate,
 * spawns projectiles through the virtual Fire, adds sound, flash and recoil, and leaves the wait
 * for the next round to ReloadAfterShot. The rifle overrides that wait to fire bursts; the shotgun
 * overrides Fire and throws its shell out later, from Update.
 */
#include "gameplay/weapons/Firearm.h"

#include "engine/input/VibrationCurves.h"
#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/weapons/IWeaponWorld.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/Spritesheet.h"
#include "sound/AISoundPropagation.h"

#include <cmath>

namespace Zividuz::Gameplay::Weapons {

using Framework::Color;

// Values follow the field order of Numbers. The image shown right after a shot is
// maxPostShootFrames / framesPerImage, here 6 / 2 = 3, so the collection needs images 0 to 3.
const Firearm::Numbers Pistol::table{"pistol", 1, "sounds/weapons/pistol", "sounds/weapons/pistol_cock",
                                     "weapon_pistol", 6, 2, 6.0f, 0.2f, 3.0f, 40.0f, 30, -0.2617994f, true,
                                     1.0f, 1.0f};
const Firearm::Numbers AssaultRifle::table{"assault_rifle", 2, "sounds/weapons/assault_rifle",
                                           "sounds/weapons/assault_rifle_cock", "weapon_assault_rifle", 6, 2, 12.0f,
                                           0.5f, 3.0f, 40.0f, 7, -0.0872665f, false, 1.3f, 1.7f};
const Firearm::Numbers Shotgun::table{"shotgun", 3, "sounds/weapons/shotgun", "sounds/weapons/shotgun_cock",
                                      "weapon_shotgun", 12, 4, 6.0f, 0.5f, 3.0f, 30.0f, 50, -0.3490658f, false,
                                      1.0f, 1.0f};

Firearm::Firearm(IWeaponWorld& game, const Numbers& numbers)
    : Weapon(game, numbers.name, numbers.tier), numbers(numbers),
      shootSound(game.FindSoundDescription(numbers.shootSound)), cockSound(game.FindSoundDescription(numbers.cockSound))
{
    CreateMuzzleFlash(160.0f, 32.0f, Color(229, 178, 102), true, 1.0f, 300);
    CockDuration = numbers.cockDuration;
    ShootingDuration = numbers.shootingDuration;
    BaseProjectileSpeed = numbers.projectileSpeed;
    maxRoundReloadFrames = numbers.maxRoundReloadFrames;
    Recoil = Engine::EngineMath::AngleToVector2(numbers.recoilRadians);
    IsShort = numbers.isShort;
}

void Firearm::SetBaseSpritesheet(Graphics::Spritesheet* sheet)
{
    sprite = FromSheet(sheet, numbers.sprite);
    maxPostShootFrames = numbers.maxPostShootFrames;
}

void Firearm::Draw(Graphics::BatchManager& /*batch*/, Vector2 position, Vector2 aim, float scaleX, float scaleY)
{
    if (!sprite)
        return;
    const Vector2 d = Vector2::Normalize(aim);
    // The barrel lies 3 units to one side of the aim, and scaleY flips that side with the sprite:
    // aiming along (1, 0), the pistol's muzzle is at position + (6, -3) for scaleY 1 and + (6, 3)
    // for -1.
    muzzle = position + d * numbers.muzzleDistance + Vector2(d.Y * 3.0f, -d.X * 3.0f) * scaleY;
    const Graphics::Sprite& frame = (*sprite)[postShootFrames / numbers.framesPerImage];
    frame.DrawRotated(position, d, frame.GetMultichannelColor(), scaleX, scaleY);
    DrawMuzzleFlash();
}

// Turns the perpendicular of the aim by 0.3 radians, mirrored by the sign of aim.X. At speed 1,
// aim (1, 0) gives about (-0.30, -0.96) and aim (-1, 0) gives (0.30, -0.96): the same side in Y, a
// little backwards. A vertical aim is not turned: (0, 1) gives (1, 0).
Framework::Vector2 Firearm::CaseVelocity(Vector2 aim, float speed)
{
    const Vector2 across(aim.Y, -aim.X);
    const float sign = aim.X > 0.0f ? 1.0f : (aim.X < 0.0f ? -1.0f : 0.0f);
    const float c = sign == 0.0f ? 1.0f : std::cos(casingEjectionAngleRadians);
    const float s = sign * std::sin(casingEjectionAngleRadians);
    const Vector2 turned = Vector2::Normalize(Vector2(across.X * c - across.Y * s, across.X * s + across.Y * c));
    return turned * (aim.X < 0.0f ? -1.0f : 1.0f) * speed;
}

float Firearm::CaseSpeed()
{
    return numbers.caseSpeed + static_cast<float>(game.Random().NextDouble()) * numbers.caseSpeedRandom;
}

// The bullet leaves from position, the flame from the muzzle. Without particles this returns
// before CaseSpeed, so no random number is drawn.
void Firearm::Fire(Engine::GameObject* owner, Vector2 position, Vector2 aim, Vector2 d)
{
    ParticleSystemSet* particles = game.Particles();
    if (!particles)
        return;
    const Vector2 one(1, 1);
    particles->Bullets().AddParticleCore(position, d * BaseProjectileSpeed, one, Color::White(), 0.0f, owner, 1.0f);
    particles->PistolFlameCone().AddParticleCore(muzzle, Vector2(), one, Color::White(), std::atan2(aim.Y, aim.X),
                                                 nullptr, 1.0f);
    particles->Casings().AddParticleCore(position + d * 9.0f, CaseVelocity(aim, CaseSpeed()), one, Color::White(), 0.0f,
                                         nullptr, 1.0f);
}

void Firearm::Shoot(Engine::GameObject* owner, Vector2 position, Vector2 aim, bool isPlayerControlled)
{
    if (!IsCocked(position, cockSound, isPlayerControlled))
        return;
    const Vector2 d = Vector2::Normalize(aim);
    Fire(owner, position, aim, d);
    // Sparks fly at 12% of the projectile speed plus a random push: for the pistol 40 x 0.12 = 4.8
    // along the aim.
    if (ParticleSystemSet* particles = game.Particles())
        for (int i = 0; i < 4; ++i)
            particles->Sparks().AddParticleCore(
                muzzle, d * BaseProjectileSpeed * 0.12f + Engine::RandomExtensions::InsideUnitCircle(game.Random()) * 1.5f,
                Vector2(1, 1), Color::White(), 0.0f, nullptr, 0.2f);
    if (Sounds::IAISoundPropagation* ai = game.AISound())
        ai->PlayOneShot(position, Vector2(), 1.0f, 0.1f, shootSound, Sounds::AISoundType::ENVIRONMENT, false, nullptr);
    postShootFrames = maxPostShootFrames;
    muzzleFlashStart = game.Clock().Time();
    muzzleFlashEnd = muzzleFlashStart + 0.05;
    if (muzzleFlash)
        muzzleFlash->SetPosition(muzzle);
    Vibrate(Engine::VibrationCurves::shoot, muzzle);
    ReloadAfterShot(isPlayerControlled);
    recoilTracker.Set();
    if (IsInCurrentChamber(position)) {
        game.DirectionalShakeCamera(d * 40.0f, 0.1f);
        game.ShakeCamera(50.0f, 0.2f);
    }
}

AssaultRifle::AssaultRifle(IWeaponWorld& game) : Firearm(game, table)
{
    ammo = game.Random().Next(minSeriesAmmo, maxSeriesAmmo + 1);
}

void AssaultRifle::ForceReload(bool /*immediately*/) { ammo = game.Random().Next(minSeriesAmmo, maxSeriesAmmo + 1); }

// A player's shots wait 7 frames each and leave ammo alone. Others fire bursts: with ammo 4, three
// shots wait 7 frames, then the fourth draws the next burst and waits 30.
void AssaultRifle::ReloadAfterShot(bool isPlayerControlled)
{
    if (isPlayerControlled) {
        roundReload = maxRoundReloadFrames;
        return;
    }
    if (--ammo <= 0) {
        ammo = game.Random().Next(minSeriesAmmo, maxSeriesAmmo + 1);
        roundReload = seriesReloadFrames;
    } else {
        roundReload = maxRoundReloadFrames;
    }
}

void Shotgun::Draw(Graphics::BatchManager& batch, Vector2 position, Vector2 aim, float scaleX, float scaleY)
{
    if (!sprite)
        return;
    // Kept for Update, which throws the shell out later and is given no aim.
    weaponAim = Vector2::Normalize(aim);
    Firearm::Draw(batch, position, aim, scaleX, scaleY);
}

void Shotgun::Fire(Engine::GameObject* owner, Vector2 position, Vector2 aim, Vector2 d)
{
    ParticleSystemSet* particles = game.Particles();
    const Vector2 one(1, 1);
    if (particles)
        particles->MachineGunFlameCone().AddParticleCore(muzzle, Vector2(), one, Color::White(),
                                                         std::atan2(aim.Y, aim.X), nullptr, 1.0f);
    Engine::EngineRandom& random = game.Random();
    for (int i = 0; i < pellets; ++i) {
        // Both samples are drawn before the particles check, so a shot advances the shared
        // generator equally with or without effects.
        const double u1 = random.InternalSample() * 4.656612875245797e-10;
        const double u2 = random.InternalSample() * 4.656612875245797e-10;
        // Squaring bends the spread: u of 0, 0.5 and 1 gives -1, 0 and 3, so k runs from -0.04 to
        // 0.12 and the speed from 0.8 to 1.6 times the base.
        const float r1 = static_cast<float>((2.0 * u1) * (2.0 * u1) - 1.0);
        const float r2 = static_cast<float>((2.0 * u2) * (2.0 * u2) - 1.0);
        const float k = r1 * 0.04f;
        // Adds k of the perpendicular, then normalises so the turn does not change the speed; k =
        // 0.04 turns a pellet by about 2.3 degrees.
        const Vector2 p = Vector2::Normalize(Vector2(d.X - k * d.Y, k * d.X + d.Y));
        if (!particles)
            continue;
        particles->Buckshot().AddParticleCore(position, p * BaseProjectileSpeed * (1.0f + 0.2f * r2), one,
                                              Color::White(), 0.0f, owner, 1.0f);
        particles->BulletImpactSmoke().AddParticleCore(muzzle, p * (0.3f + 0.1f * r2), one, Color(51, 51, 51),
                                                       std::atan2(p.Y, p.X), nullptr, 1.0f + 0.3f * r2);
    }
    shellEject = shellEjectDelay;
}

void Shotgun::Update()
{
    Weapon::Update();
    if (shellEject <= 0)
        return;
    // The count runs even without particles; Fire sets it to 23, so the shell leaves on the 23rd
    // Update after the shot.
    if (--shellEject == 0)
        if (ParticleSystemSet* particles = game.Particles())
            particles->ShotgunShells().AddParticleCore(muzzle - weaponAim * 9.0f, CaseVelocity(weaponAim, CaseSpeed()),
                                                       Vector2(1, 1), Color::White(), 0.0f, nullptr, 1.0f);
}

} // namespace Zividuz::Gameplay::Weapons

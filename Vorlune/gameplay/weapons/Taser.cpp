/*
 * Fires an electrode on a cord, lets it fly as a physics point and pulls it back to the muzzle
 * before the next shot. Shoot places cord and electrode at the muzzle and switches them on; Update
 * then uses the roundReload countdown as the shot's clock, flying first and reeling last, while
 * the collision handlers spend the charge on the first contact. Draw and DrawConcealed set the
 * muzzle, so the steps work from the latest drawn one. isShooting spans the shot until CleanUp.
 * Without a verlet world there is no cord or joint, and the electrode flies alone.
 */
#include "gameplay/weapons/Taser.h"

#include "engine/input/VibrationCurves.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/HurtType.h"
#include "engine/objects/Interface.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/Affiliations.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/objects/verlets/VerletObject.h"
#include "gameplay/weapons/IShortCircuitable.h"
#include "gameplay/weapons/IWeaponWorld.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/Spritesheet.h"
#include "particles/CPUParticleSystem.h"
#include "physics/Body.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "physics/collision/WallCollision.h"
#include "physics/joints/DistanceJoint.h"
#include "sound/AISoundPropagation.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Weapons {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;

namespace {

Vector2 SafeUnit(Vector2 v) { return Engine::VorluneVector2Extensions::SafeNormalize(v); }

} // namespace

// The physics parts are built once and reused from shot to shot; cord and joint start out inactive
// until Shoot switches them on.
Taser::Taser(IWeaponWorld& w) : Weapon(w, "taser", 1)
{
    ShootingDuration = 3.0f;
    CockDuration = 0.2f;
    maxRoundReloadFrames = 80;
    IsShort = true;
    canProcessWhileConcealed = true;
    // A kick of 3 degrees (0.05235988 radians) in place of the base constructor's 40.
    Recoil = Vector2(std::cos(-0.05235988f), std::sin(-0.05235988f));
    CreateMuzzleFlash(160, 32, Color(229, 178, 102), true, 1.0f, 300);
    shootSound = w.FindSoundDescription("sounds/weapons/taser");
    windUpCordSound = w.FindSoundDescription("sounds/weapons/taser_wind_up_cord");
    cockSound = w.FindSoundDescription("sounds/weapons/taser_cock");
    sparkSound = w.FindSoundDescription("sounds/weapons/taser_spark");
    burnSound = w.FindSoundDescription("sounds/weapons/taser_burn");
    if (Sounds::SoundSystem* sounds = w.SoundSystem())
        soundSource = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
    Physics::PhysicsSystem& physics = w.PhysicsWorld();
    if (Objects::IVerletWorld* verlets = w.VerletWorld()) {
        Objects::VerletObjectSettings settings = Objects::VerletObjectSettings::defaultSettings;
        settings.massMultiplier = 0.1f;
        electrodeCord = Engine::MakeOwned<Objects::VerletObject>();
        electrodeCord->Initialize(*verlets, Vector2(0, 0), Vector2(maxCordLength, 0), settings);
        electrodeCord->OnChamberDeactivate();
    }
    // The electrode body and the joint hold raw pointers to this point, so it must outlive both.
    // Members are destroyed in reverse order of declaration, which takes the joint and the body
    // before the point.
    point = std::make_unique<Physics::PhysicalPoint>(Vector2(), 1.0f, 1.0f, 1.0f);
    electrode = std::make_unique<Physics::Bodies::SinglePointBody>(&physics, point.get(), 6.0f, 1.0f, false, 1.0f);
    electrode->collisionFlags = CollisionMask::NONE;
    electrode->collideWith = static_cast<CollisionMask>(electrodeMask);
    electrode->restitution = 0.0f;
    electrode->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { Electrode_OnCollision(c); });
    electrode->OnWallCollision.Subscribe(
        [this](Physics::Body& body, const Physics::WallCollision& wall) { Electrode_OnWallCollision(body, wall); });
    if (electrodeCord) {
        electrodeJoint = std::make_unique<Physics::DistanceJoint>(&physics, electrodeCord->B(), point.get(), 1.0f);
        electrodeJoint->hardness = 0.85f;
        electrodeJoint->Deactivate();
    }
}

// Links are cut while the objects they refer to still exist: the joint refers to the cord's end
// and the point, so it is deactivated before the cord is disposed.
Taser::~Taser()
{
    if (soundSource)
        soundSource->ReleaseNow();
    if (electrodeJoint)
        electrodeJoint->Deactivate();
    if (electrode)
        electrode->RemoveReferences();
    if (electrodeCord)
        electrodeCord->Dispose();
}

void Taser::SetBaseSpritesheet(Graphics::Spritesheet* sheet)
{
    taserSprite = FromSheet(sheet, "weapon_taser");
    const Graphics::SpriteCollection* cord = FromSheet(sheet, "taser_cord");
    const Graphics::SpriteCollection* electrodeFrames = FromSheet(sheet, "taser_electrode");
    cordSprite = cord && cord->Count() > 0 ? &(*cord)[0] : nullptr;
    electrodeSprite = electrodeFrames && electrodeFrames->Count() > 0 ? &(*electrodeFrames)[0] : nullptr;
    // With no post-shot frames, postShootFrames stays at 0 and Draw picks frame 0 of the taser
    // sprite.
    maxPostShootFrames = 0;
}

void Taser::Shoot(Engine::GameObject* shooter, Vector2 position, Vector2 aim, bool isPlayerControlled)
{
    // IsCocked has an effect of its own: an AI's first pull starts the cocking there and returns
    // false. The isShooting test keeps a second pull from resetting an electrode that is still
    // out.
    if (!IsCocked(position, cockSound, isPlayerControlled) || isShooting)
        return;
    aggressor = Engine::Handle<>(shooter);
    const Vector2 d = SafeUnit(aim);
    // A carrier out of view was not drawn this step: fire from its eyes, not a stale point.
    if (!muzzleDrawn)
        muzzle = position + d * 6.0f;
    ParticleSystemSet* particles = game.Particles();
    if (particles)
        particles->PistolFlameCone().AddParticleCore(muzzle, Vector2(), Vector2(1, 1), Color::White(),
                                                     std::atan2(d.Y, d.X), nullptr, 1.0f);
    if (Sounds::IAISoundPropagation* ai = game.AISound())
        ai->PlayOneShot(position, Vector2(), 1.0f, 0.1f, shootSound, Sounds::AISoundType::ENVIRONMENT, false, nullptr);
    roundReload = maxRoundReloadFrames;
    recoilTracker.Set();
    // The cord's points are packed into the first pixel ahead of the muzzle, point i of n at i/n
    // (the fourth of 10 at 0.3), and their velocities cleared, so no motion from the last reel
    // carries over.
    if (electrodeCord) {
        const int32_t n = electrodeCord->Count();
        for (int32_t i = 0; i < n; ++i) {
            Physics::PhysicalPoint* p = electrodeCord->Item(i);
            p->TeleportTo(muzzle + d * (static_cast<float>(i) / static_cast<float>(n)));
            p->SetVelocity(Vector2());
        }
    }
    isCharged = true;
    postShootFrames = maxPostShootFrames;
    // Position and velocity are reset before the force is added, so the launch does not depend on
    // how the last shot ended.
    point->TeleportTo(muzzle + d);
    point->SetVelocity(Vector2());
    electrode->UpdateAABB();
    point->AddForce(d * 20.0f);
    electrode->SetIsDynamic(true);
    electrode->Activate();
    if (electrodeJoint)
        electrodeJoint->Activate();
    if (electrodeCord) {
        electrodeCord->FixA(muzzle);
        electrodeCord->OnChamberActivate();
    }
    isShooting = true;
    isProcessing = true;
    reeling = false;
    Vibrate(Engine::VibrationCurves::taserShoot, muzzle);
    // The camera shakes only for a shot in the chamber on view, while the vibration above merely
    // fades with distance.
    if (IsInCurrentChamber(position)) {
        game.DirectionalShakeCamera(d * 10.0f, 0.1f);
        game.ShakeCamera(10.0f, 0.2f);
    }
}

void Taser::Update()
{
    // The base step comes first because the countdown is read below: after a shot sets 80, the
    // next step sees 79.
    Weapon::Update();
    if (isShooting) {
        const Vector2 at = point->Position();
        Vector2 v = point->Velocity();
        if (isCharged) {
            // A slow or stopped electrode loses its charge, but steps 79 to 75 are exempt, so the
            // test first counts at 74 and a launch that has yet to gain speed is not taken for a
            // stop.
            if ((v.Length() < 2.0f || !electrode->IsDynamic()) && roundReload < maxRoundReloadFrames - 5)
                isCharged = false;
            else if (ParticleSystemSet* particles = game.Particles())
                particles->Discharge().AddParticleCore(at, v * 0.2f, Vector2(1, 1), Color::White(), 0.0f, nullptr, 1.0f);
        }
        const float length = Vector2::Distance(at, muzzle);
        // Past 160 pixels the cord brakes the electrode instead of stopping it dead: the velocity
        // along the cord loses 0.0015 of itself per pixel of excess, so 15 percent at 260 pixels.
        // Motion across the cord is untouched.
        if (length > maxCordLength && !reeling) {
            const Vector2 u = SafeUnit(at - muzzle);
            v -= u * Vector2::Dot(v * 0.3f * (length - maxCordLength) * 0.005f, u);
            point->SetVelocity(v);
        }
        // The electrode flies while the countdown goes from 79 to 15 and is reeled in from 14 to
        // 0, fifteen steps.
        if (roundReload >= windUpFrames) {
            if (electrodeCord) {
                electrodeCord->FixA(muzzle);
                electrodeCord->Update();
            }
        } else {
            // Runs once per shot, on the first reeling step. Cord, electrode and joint leave the
            // simulation because the code below places their points by hand; the last position and
            // velocity are kept as the start of the pull.
            if (!reeling) {
                reeling = true;
                if (electrodeCord)
                    electrodeCord->OnChamberDeactivate();
                electrode->RemoveReferences();
                if (electrodeJoint)
                    electrodeJoint->Deactivate();
                electrodePos = point->Position();
                electrodeVel = point->Velocity();
                if (soundSource)
                    soundSource->PlaySound(windUpCordSound, electrodePos, Vector2());
            }
            // f grows from 1/15 at 14 to 1 at 0. The target blends the electrode's free path,
            // which goes on falling in electrodePos, with the muzzle: at 3 it is 0.8 of the way
            // there, and at 0 it is the muzzle.
            const float f = 1.0f - static_cast<float>(roundReload) / static_cast<float>(windUpFrames);
            const Vector2 target = electrodePos + (muzzle - electrodePos) * f;
            point->TeleportTo(target);
            electrode->UpdateAABB();
            electrodePos += electrodeVel;
            electrodeVel += Physics::PhysicsSystem::gravity;
            if (soundSource)
                soundSource->Update(target, Vector2());
            if (electrodeCord) {
                const int32_t n = electrodeCord->Count();
                for (int32_t i = 0; i < n; ++i) {
                    const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f;
                    const Vector2 s = muzzle + (target - muzzle) * t;
                    // The electrode's end of the cord snaps to the straight line at once (t is 1),
                    // while points near the muzzle close 1/15 of their gap on the first step and
                    // more as f grows, so the slack is taken up gradually.
                    const float w = std::max(t, f);
                    Physics::PhysicalPoint* p = electrodeCord->Item(i);
                    const Vector2 now = p->Position();
                    const Vector2 moved = now + (s - now) * w;
                    p->TeleportTo(moved);
                    p->SetVelocity(moved - now);
                }
            }
            // The same zero makes CanShoot true again, so the shot has to be closed in this step.
            if (roundReload == 0) {
                if (soundSource)
                    soundSource->ReleaseNow();
                if (ParticleSystemSet* particles = game.Particles())
                    particles->Sparks().Explode(muzzle, 5, 2.5f, Vector2(), Color::White(), 1.0f, 1.0f);
                game.ShakeCamera(20.0f, 0.2f);
                game.PlayOneShot(muzzle, 1.0f, cockSound);
                CleanUp();
            }
        }
    }
    muzzleDrawn = false;
}

// Ends the shot at whatever stage it is. The countdown is left alone, so letting go does not
// shorten the reload; isCharged also keeps its value, which is why the collision handlers test
// isShooting too.
void Taser::CleanUp()
{
    isShooting = false;
    reeling = false;
    if (electrodeCord)
        electrodeCord->OnChamberDeactivate();
    if (electrodeJoint)
        electrodeJoint->Deactivate();
    electrode->RemoveReferences();
    isProcessing = false;
}

// Spends the charge on a contact. The electrode keeps a fifth of its speed (20 becomes 4) and
// stays out until the reel, but further contacts return early.
void Taser::Discharge(Vector2 from, Vector2 to, Vector2 direction, Vector2 at)
{
    game.PlayOneShot(at, 1.0f, sparkSound);
    if (ParticleSystemSet* particles = game.Particles())
        particles->SpawnDischarge(from, to, direction, Vector2(), 24, 1.0f, 0.0f, 0);
    Vibrate(Engine::VibrationCurves::shoot, at);
    point->SetVelocity(point->Velocity() * 0.2f);
    isCharged = false;
}

void Taser::Electrode_OnCollision(const Physics::BodyCollision& c)
{
    if (!isCharged || !isShooting)
        return;
    const Vector2 d = SafeUnit(c.positionDifference);
    // The electrode may be either side of the pair, so the other body is found by comparison. A
    // target that is friendly, dead or not hurtable takes no damage, yet the contact still
    // discharges; with no shooter left in the handle, the affiliation test is skipped.
    Physics::Body* other = c.b == electrode.get() ? c.a : c.b;
    Engine::GameObject* target = other ? other->userData : nullptr;
    Engine::GameObject* shooter = aggressor.Value();
    const Vector2 contact = point->Position() + c.positionDifference;
    if (target && (!shooter || Affiliations::CanInflictDamage(shooter, target)) &&
        target->Is(Engine::Interface::HURTABLE) && !target->get__Hurtable_IsDead()) {
        // A machine is shorted instead of hurt, and Discharge is skipped because Burn has already
        // ended the shot.
        if (auto* machine = dynamic_cast<IShortCircuitable*>(target)) {
            machine->ShortCircuit();
            Burn();
            return;
        }
        target->_Hurtable_Hurt(Engine::HurtType::MELEE_FORCED, shooter, 1000.0f, Vector2(), contact, other);
    }
    Discharge(point->Position(), contact + d * 16.0f, d, contact);
}

void Taser::Electrode_OnWallCollision(Physics::Body&, const Physics::WallCollision& wall)
{
    if (!isCharged || !isShooting)
        return;
    Discharge(point->Position(), wall.point + wall.normal * 16.0f, wall.normal, wall.point);
}

// Burns along the cord's points as they lie now, then marks the weapon empty and ends the shot;
// without a cord only the sound and the shake remain.
void Taser::Burn()
{
    game.PlayOneShot(muzzle, 1.0f, burnSound);
    ParticleSystemSet* particles = game.Particles();
    const int32_t n = electrodeCord ? electrodeCord->Count() : 0;
    for (int32_t i = 0; i < n; ++i) {
        const Vector2 at = electrodeCord->Item(i)->Position();
        if (particles) {
            particles->Smoke().Explode(at, 4, 2.0f, Vector2(), 1.0f, 1.0f);
            particles->Sparks().Explode(at, 3, 0.2f, Vector2(), 6.0f, 1.0f);
        }
        Vibrate(Engine::VibrationCurves::shoot, muzzle);
        if (i > 0 && particles) {
            const Vector2 from = electrodeCord->Item(i - 1)->Position();
            // One flame spark per 4 pixels, rounded down: a gap of 20 gives 5, at 0, 0.2 and on to
            // 0.8. Below 4 pixels the count is 0, and the loop with its division is skipped.
            const auto count = static_cast<int32_t>(Vector2::Distance(from, at) * 0.25f);
            for (int32_t k = 0; k < count; ++k)
                particles->FlameSparks().AddParticleCore(
                    from + (at - from) * (static_cast<float>(k) / static_cast<float>(count)), Vector2(), Vector2(1, 1),
                    Color::White(), 0.0f, nullptr, 1.0f);
        }
    }
    game.ShakeCamera(30.0f, 0.7f);
    noAmmo = true;
    CleanUp();
}

void Taser::Draw(Graphics::BatchManager& batch, Vector2 position, Vector2 aim, float scaleX, float scaleY)
{
    const Vector2 d = SafeUnit(aim);
    // Six pixels along the aim and three to the side, which flips with scaleY: an aim of (1, 0)
    // gives an offset of (6, -3) at 1 and (6, 3) at -1.
    muzzle = position + d * 6.0f + Vector2(d.Y * 3.0f, -d.X * 3.0f) * scaleY;
    muzzleDrawn = true;
    if (taserSprite && taserSprite->Count() > 0) {
        const int32_t frame = std::clamp(postShootFrames / 2, 0, taserSprite->Count() - 1);
        (*taserSprite)[frame].DrawRotated(position, d, Color::White(), scaleX, scaleY);
    }
    DrawMuzzleFlash();
    DrawElectrodeAndCord(batch);
}

// Takes the muzzle from the carrier and leaves out the weapon's own sprite, so a cord in flight
// stays attached while the weapon is hidden.
void Taser::DrawConcealed(Graphics::BatchManager& batch, Vector2 drawnMuzzle)
{
    muzzle = drawnMuzzle;
    muzzleDrawn = true;
    DrawElectrodeAndCord(batch);
}

void Taser::DrawMissingCord(Vector2 from, Vector2 to)
{
    if (!cordSprite)
        return;
    // One straight sprite is centred between the ends and given their distance as its length: (0,
    // 0) to (30, 40) is 50 long at (15, 20).
    const float length = Vector2::Distance(from, to);
    cordSprite->DrawRotated((from + to) * 0.5f, SafeUnit(to - from), Color::White(),
                            Vector2(length, cordSprite->Height()));
}

void Taser::DrawElectrodeAndCord(Graphics::BatchManager& batch)
{
    if (!isShooting)
        return;
    const float lerp = batch.lerp;
    const Vector2 at = point->Interpolate(lerp);
    // The cord's points are interpolated between steps while the muzzle is where the draw just put
    // it, so the ends can part; straight pieces close the gaps at both ends.
    if (electrodeCord) {
        DrawMissingCord(muzzle, electrodeCord->A()->Interpolate(lerp));
        if (cordSprite)
            electrodeCord->DrawMultichannel(batch, const_cast<Graphics::Sprite*>(cordSprite));
        DrawMissingCord(electrodeCord->B()->Interpolate(lerp), at);
    } else {
        DrawMissingCord(muzzle, at);
    }
    if (electrodeSprite)
        electrodeSprite->DrawRotated(at, electrodeJoint ? SafeUnit(electrodeJoint->Normal()) : Vector2(1, 0),
                                     Color::White());
}

} // namespace Zividuz::Gameplay::Weapons

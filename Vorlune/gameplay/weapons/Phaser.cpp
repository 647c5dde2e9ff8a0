/*
 * Charges a beam through rising levels and fires along it. Shoot starts an attack, or merely
 * re-aims one under way; Update then traces the beam to its first hit and raises the level on a
 * step counter, firing from level 2 on. At the top level the beam gives way to a fading flash of
 * light. Draw supplies the muzzle and aim the beam is drawn from, and DrawAdditive shows beam,
 * light and chamber colour from the state Update left.
 */
#include "gameplay/weapons/Phaser.h"

#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/Segment.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/weapons/IWeaponWorld.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/Spritesheet.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Weapons {

using Framework::Color;
using Engine::VorluneVector2Extensions;

namespace {
constexpr auto beamMask = static_cast<Physics::CollisionMask>(0x81041);
}

// Sprites raises for a missing collection, so beam and beamEnd are set in a finished phaser and
// are used without null checks; the light exists only with lighting.
Phaser::Phaser(IWeaponWorld& game)
    : Weapon(game, "phaser", 3), shootSound(game.FindSoundDescription("sounds/weapons/pistol")),
      beamTimer(game.Clock(), 0.5f), beamFireTimer(game.Clock(), 2.0f), beam(&game.Sprites("Objects/missile_tank_beam")),
      beamEnd(&game.Sprites("Objects/missile_tank_beam_end"))
{
    BaseProjectileSpeed = 2000.0f;
    CockDuration = 0.0f;
    maxRoundReloadFrames = 30;
    IsShort = false;
    Recoil = Engine::EngineMath::AngleToVector2(-0.2617994f);
    if (Scene::Lighting* lighting = game.Lighting())
        beamLight.emplace(lighting->CreateLight(Vector2(), 2000.0f, 32.0f, Color(40, 255, 183), false, 5.0f, 96));
    CreateMuzzleFlash(160.0f, 32.0f, Color(229, 178, 102), true, 1.0f, 300);
}

// One past the last beam image: the top level itself has no picture, so DrawBeam needs beamLevel
// below this.
int32_t Phaser::TopLevel() const { return beam->Count(); }

void Phaser::SetBaseSpritesheet(Graphics::Spritesheet* sheet)
{
    pistolSprite = FromSheet(sheet, "weapon_pistol");
    maxPostShootFrames = 0;
}

void Phaser::Shoot(Engine::GameObject* owner, Vector2 position, Vector2 aim, bool /*isPlayerControlled*/)
{
    muzzle = position;
    weaponAim = aim;
    shooter = Engine::Handle<>(owner);
    if (attack != 0)
        return;
    // Both ends start equal so that the first interpolated frame does not sweep over from the last
    // attack's end; level -1 hides the beam until Update has traced it.
    beamTarget = oldBeamTarget = muzzle + aim * beamReach;
    attack = maxGunAttack;
    gunAttack = 0;
    beamLevel = -1;
}

void Phaser::Trace()
{
    const Vector2 reach = muzzle + weaponAim * beamReach;
    // Kept before the new trace, as DrawBeam blends from the old end to the new one.
    oldBeamTarget = beamTarget;
    Physics::RaycastResult hit;
    // Without a hit the beam ends at its full reach, not where an earlier aim met a wall.
    if (game.PhysicsWorld().Raycast(Engine::Segment(muzzle, reach), beamMask, hit))
        beamTarget = tracedEnd = hit.point;
    else
        beamTarget = tracedEnd = reach;
}

// Needs a fresh Trace for tracedEnd. Fires 5 bullets per level, so 10 at level 2. A 64-unit beam
// gets smoke at 0, 16, 32 and 48 and 16 discharge bursts; a zero length gets bullets alone.
void Phaser::FireDownTheBeam()
{
    ParticleSystemSet* particles = game.Particles();
    if (!particles)
        return;
    const Vector2 along = tracedEnd - muzzle;
    const float length = along.Length();
    const Vector2 d = VorluneVector2Extensions::SafeNormalize(along);
    const Vector2 one(1, 1);
    for (int32_t i = 0; i < beamLevel * 5; ++i)
        particles->Bullets().AddParticleCore(muzzle, d * BaseProjectileSpeed, one, Color::White(), 0.0f,
                                             shooter.Value(), 1.0f);
    Engine::EngineRandom& random = game.Random();
    for (float t = 0.0f; t < length; t += 16.0f)
        particles->Smoke().AddParticleCore(muzzle + d * t, d * 0.5f, one, Color::White(),
                                           static_cast<float>(random.NextDouble()) * Engine::EngineMath::fTAU, nullptr,
                                           1.0f);
    for (float t = 0.0f; t < length; t += 4.0f)
        particles->Discharge().Explode(muzzle + d * t, 4, 2.0f, d * 0.5f, 5.0f, 1.0f);
}

void Phaser::Update()
{
    Weapon::Update();
    if (attack <= 0)
        return;
    Trace();
    beamLevel = std::max(0, beamLevel);
    --attack;
    ++gunAttack;
    const int32_t top = TopLevel();
    if (gunAttack >= attackPerBeamLevel && beamLevel < top) {
        gunAttack = 0;
        // A light pulse still running is left to fade instead of starting over.
        if (beamTimer.IsFinished())
            beamTimer.Set();
        ++beamLevel;
        if (beamLevel == top) {
            beamFireTimer.Set();
            game.ShakeCamera(100.0f, 5.0f);
        } else {
            game.ShakeCamera(10.0f, 5.0f);
        }
        if (beamLevel >= 2)
            FireDownTheBeam();
    }
    if (beamLevel > 0 && beamLevel < top)
        game.ShakeCamera(static_cast<float>(beamLevel) * 2.0f, 0.2f);
}

void Phaser::Draw(Graphics::BatchManager& /*batch*/, Vector2 position, Vector2 aim, float scaleX, float scaleY)
{
    if (!pistolSprite)
        return;
    const Vector2 d = VorluneVector2Extensions::SafeNormalize(aim);
    drawnAim = d;
    muzzle = position + d * 6.0f + Vector2(d.Y * 3.0f, -d.X * 3.0f) * scaleY;
    const Graphics::Sprite& frame = (*pistolSprite)[postShootFrames / 2];
    frame.DrawRotated(position, d, frame.GetMultichannelColor(), scaleX, scaleY);
    DrawMuzzleFlash();
}

void Phaser::DrawBeam(const Graphics::BatchManager& batch)
{
    const Vector2 start = muzzle + drawnAim * 32.0f;
    const Vector2 end = Vector2::Lerp(oldBeamTarget, beamTarget, batch.lerp);
    const float length = (end - start).Length();
    // A zero length divides to non-finite values; the beam then points along (1, 0).
    Vector2 d = (end - start) / length;
    if (!std::isfinite(d.X) || !std::isfinite(d.Y))
        d = Vector2(1, 0);
    // Each level fades in: gunAttack 0 gives black, which adds no light in additive blending, and
    // a full count gives white.
    const Color tint = Color::Lerp(Color::White(), Color::Black(),
                                   1.0f - static_cast<float>(gunAttack) / static_cast<float>(attackPerBeamLevel));
    const Graphics::Sprite& body = (*beam)[beamLevel];
    // Stretches the image to the beam's length: 128 units with a 32-wide image is a scale of 4.
    body.DrawRotated(start, d, tint, length * body.InvWidth(), 1.0f);
    const Graphics::Sprite& cap = (*beamEnd)[beamLevel];
    cap.DrawRotated(end, d, tint, 1.0f, 1.0f);
    cap.DrawRotated(start, d, tint, -1.0f, 1.0f);
}

void Phaser::DrawAdditive(Graphics::BatchManager& batch)
{
    const int32_t top = TopLevel();
    Scene::Lighting* lighting = game.Lighting();
    if (beamLevel >= 0 && beamLevel < top && attack > 0) {
        DrawBeam(batch);
        if (beamLevel >= 2) {
            if (beamLight) {
                // A pulse fading from 5 over a base that grows with the level: with a top of 5,
                // level 2 goes from 5.6 to 0.6.
                beamLight->intensity = std::max(-1.0f, (1.0f - beamTimer.Progress()) * 5.0f +
                                                           static_cast<float>(beamLevel + 1) / static_cast<float>(top));
                if (lighting)
                    lighting->DrawLight(*beamLight);
            }
            game.AddChamberAmbientColor(Color::White(), static_cast<float>(-beamLevel) * 0.1f);
        }
    }
    // Not tied to attack, so the flash fades out over its 2 seconds even when the attack has
    // ended.
    if (!beamFireTimer.IsFinished()) {
        const float progress = beamFireTimer.Progress();
        if (beamLight) {
            beamLight->intensity = (1.0f - progress) * 5.0f;
            if (lighting)
                lighting->DrawLight(*beamLight);
        }
        game.AddChamberAmbientColor(Color::White(), 1.0f - progress);
    }
}

} // namespace Zividuz::Gameplay::Weapons

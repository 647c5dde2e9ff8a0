/*
 * Burns a stream of flame that outlasts the trigger call. Shoot emits no flame itself: once
 * cocked, it stores position, aim and shooter and restarts a quarter-second tracker, and Update
 * feeds the flame and its sound loop from that stored state until the tracker finishes. Repeated
 * Shoot calls therefore keep one flame going, and ReleaseFlameSound ends its sound from Update or
 * CleanUp.
 */
#include "gameplay/weapons/Flamethrower.h"

#include "NumericCast.h"
#include "engine/input/VibrationCurves.h"
#include "engine/math/EngineMath.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/weapons/IWeaponWorld.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/Spritesheet.h"
#include "sound/SoundPath.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"

#include <algorithm>

namespace Zividuz::Gameplay::Weapons {

using Framework::Color;

Flamethrower::Flamethrower(IWeaponWorld& game)
    : Weapon(game, "flamethrower", 3), sound(game.FindSoundDescription("sounds/weapons/flamethrower")),
      shootingTracker(game.Clock(), 0.25f), cockSound(game.FindSoundDescription("sounds/weapons/flamethrower_cock"))
{
    if (Sounds::SoundSystem* sounds = game.SoundSystem())
        soundSource = std::make_unique<Sounds::SoundSource>(*sounds, game.AISound());
    BaseProjectileSpeed = 12.0f;
    maxRoundReloadFrames = 0;
    ShootingDuration = 1.5f;
    CockDuration = 2.0f;
    Recoil = Vector2(0, 0);
    IsShort = false;
}

// Defined here because the header only forward-declares SoundSource, which unique_ptr must see
// complete to delete.
Flamethrower::~Flamethrower()
{
    if (soundSource)
        soundSource->ReleaseNow();
}

const Sounds::SoundPath& Flamethrower::actionParam()
{
    static const Sounds::SoundPath path("action");
    return path;
}

void Flamethrower::SetBaseSpritesheet(Graphics::Spritesheet* sheet) { sprite = FromSheet(sheet, "weapon_flamethrower"); }

int32_t Flamethrower::FrameIndex() const
{
    // Without reload frames the share is 0 / 0: the first frame.
    if (!sprite || maxRoundReloadFrames <= 0)
        return 0;
    // Falls from 1 at a full reload to 0 at half of it and stays there: 8 of 10 frames left gives
    // 2 x 0.8 - 1 = 0.6.
    const float share =
        std::max(0.0f, std::min(1.0f, 2.0f * static_cast<float>(roundReload) / static_cast<float>(maxRoundReloadFrames) - 1.0f));
    return Framework::CheckedCast<int32_t>(share * static_cast<float>(sprite->Count())).value_or(0);
}

void Flamethrower::Draw(Graphics::BatchManager& /*batch*/, Vector2 position, Vector2 aim, float scaleX, float scaleY)
{
    if (!sprite)
        return;
    const Graphics::Sprite& frame = (*sprite)[FrameIndex()];
    frame.DrawRotated(position, Vector2::Normalize(aim), frame.GetMultichannelColor(), scaleX, scaleY);
}

void Flamethrower::Shoot(Engine::GameObject* owner, Vector2 position, Vector2 aim, bool isPlayerControlled)
{
    if (IsCocked(position, cockSound, isPlayerControlled)) {
        cockProgress = 0.0f;
        aimNormalized = Vector2::Normalize(aim);
        shootingPosition = position + Vector2(0, 4);
        // Update uses the shooter on later steps, so a handle is kept instead of the bare pointer.
        shooter = Engine::Handle<>(owner);
        shootingTracker.Set();
        isProcessing = true;
        return;
    }
    // Still cocking: sparks burst as progress passes 0, 0.25, 0.5 and 0.75, at most one burst a
    // call; the threshold returns to 0 once the weapon is cocked.
    const float p = cockTracker.Progress();
    if (p > cockProgress) {
        cockProgress += 0.25f;
        const Vector2 f = Vector2::Normalize(aim);
        if (ParticleSystemSet* particles = game.Particles())
            particles->FlameSparks().Explode(position + f * 16.0f, 10, 0.3f, f * 2.0f, Color::White(), 1.0f, 0.0f);
    }
}

// Update calls this on each step without a flame, so the IsPlaying test keeps it from releasing a
// silent source again.
void Flamethrower::ReleaseFlameSound()
{
    if (soundSource && soundSource->IsPlaying()) {
        if (actionParameterIndex >= 0)
            soundSource->SetParameter(actionParameterIndex, 0.0f);
        soundSource->ReleaseNow();
    }
    isProcessing = false;
}

void Flamethrower::Update()
{
    Weapon::Update();
    if (soundSource)
        soundSource->Update(shootingPosition, Vector2());
    if (shootingTracker.IsFinished()) {
        ReleaseFlameSound();
    } else {
        // Set to 5 and lowered at the end of the same step, the counter is 0 again five steps
        // later, so a steady flame sends pilots on steps 1, 6 and 11.
        if (flamerCounter == 0) {
            Vibrate(Engine::VibrationCurves::flamethrowerShoot, shootingPosition);
            flamerCounter = 5;
            if (soundSource && !soundSource->IsPlaying()) {
                // The parameter is set between preparing the sound and StartSound, so the loop
                // begins with it at 1.
                soundSource->PlaySoundDelayed(sound, shootingPosition, Vector2());
                actionParameterIndex = soundSource->GetParameterIndex(actionParam());
                if (actionParameterIndex >= 0)
                    soundSource->SetParameter(actionParameterIndex, 1.0f);
                soundSource->StartSound();
            }
            if (ParticleSystemSet* particles = game.Particles())
                particles->FlamePilots().AddParticleCore(shootingPosition, aimNormalized * BaseProjectileSpeed,
                                                         Vector2(1, 1), Color::White(), 0.0f, shooter.Value(), 1.0f);
            roundReload = maxRoundReloadFrames;
        }
        if (IsInCurrentChamber(shootingPosition))
            game.ShakeCamera(30.0f, 0.1f);
    }
    flamerCounter = std::max(0, flamerCounter - 1);
}

void Flamethrower::CleanUp() { ReleaseFlameSound(); }

} // namespace Zividuz::Gameplay::Weapons

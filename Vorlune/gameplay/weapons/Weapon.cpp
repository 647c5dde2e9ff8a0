/*
 * Holds what the hand weapons share: creation by name, the reload and post-shot countdowns,
 * cocking, recoil, the empty click and the muzzle light. A shot sets roundReload, and Update
 * counts it down by one per step until CanShoot turns true at 0. Recoil and cocking run on
 * trackers over the game's clock instead of on steps. Sound, light, vibration and camera go
 * through the world reference, which must outlive the weapon.
 */
#include "gameplay/weapons/Weapon.h"

#include "engine/math/EngineMath.h"
#include "gameplay/weapons/Firearm.h"
#include "gameplay/weapons/Flamethrower.h"
#include "gameplay/weapons/IWeaponWorld.h"
#include "gameplay/weapons/Phaser.h"
#include "gameplay/weapons/Taser.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/Spritesheet.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Weapons {

// The initializers read the parameter game; the member of that name is declared last and is not
// bound until the trackers are made. The default recoil is 40 degrees.
Weapon::Weapon(IWeaponWorld& game, std::string name, int32_t tier)
    : name(std::move(name)), tier(tier), Recoil(Engine::EngineMath::AngleToVector2(-0.6981317f)),
      noAmmoSound(game.FindSoundDescription("sounds/weapons/no_ammo")), cockTracker(game.Clock(), 1.0f),
      recoilTracker(game.Clock(), 0.15f), game(game)
{
}

Weapon::~Weapon() = default;

std::unique_ptr<Weapon> Weapon::CreateWeapon(IWeaponWorld& game, std::string_view name)
{
    if (name.empty())
        return nullptr;
    std::string lower(name);
    // The invariant culture lowers the ASCII letters; other bytes never match a row.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    // A new weapon class needs a row here; a name without one gives null, which callers must
    // expect.
    if (lower == "pistol")
        return std::make_unique<Pistol>(game);
    if (lower == "shotgun")
        return std::make_unique<Shotgun>(game);
    if (lower == "assault_rifle")
        return std::make_unique<AssaultRifle>(game);
    if (lower == "flamethrower")
        return std::make_unique<Flamethrower>(game);
    if (lower == "phaser")
        return std::make_unique<Phaser>(game);
    if (lower == "taser")
        return std::make_unique<Taser>(game);
    // "mech_minigun" comes with its carrier's weapon.
    return nullptr;
}

void Weapon::Update()
{
    roundReload = std::max(0, roundReload - 1);
    postShootFrames = std::max(0, postShootFrames - 1);
}

Framework::Vector2 Weapon::get_CurrentRecoil() const
{
    // At rest the curve's tail (0.0003 at its end) would leave the aim a hair off straight.
    if (recoilTracker.IsFinished())
        return Vector2(1, 0);
    // The aim slides from (1, 0) toward Recoil by k, then is normalized, since a straight blend of
    // two unit vectors comes out shorter than one.
    const float k = RecoilCurve(recoilTracker.Progress());
    return Vector2::Normalize(Vector2(1, 0) + (Recoil - Vector2(1, 0)) * k);
}

// Climbs from 0 to about 0.99 a third of the way through, is 0.83 at half and sinks to 0.0003 at
// 1.
float Weapon::RecoilCurve(float x) { return 6.6348f * x * x * x - 13.282f * x * x + 6.6475f * x; }

// An AI's first pull starts the cocking and fails; later pulls fail until cockTracker finishes,
// then succeed until Decock. A player's pull never starts it and only waits out a running tracker.
bool Weapon::IsCocked(Vector2 position, Sounds::SoundDescription* cockSound, bool isPlayerControlled)
{
    if (!isCocked && cockTracker.IsFinished() && !isPlayerControlled) {
        game.PlayOneShot(position, 1.0f, cockSound);
        isCocked = true;
        cockTracker.Set();
        return false;
    }
    return cockTracker.IsFinished();
}

bool Weapon::HasAmmo(Vector2 position)
{
    if (!noAmmo)
        return true;
    // The wait starts with the click only, so a held trigger clicks every fifth step.
    if (roundReload == 0) {
        // The click borrows the reload countdown, so CanShoot is false for those steps too.
        game.PlayOneShot(position, 1.0f, noAmmoSound);
        roundReload = 5;
    }
    return false;
}

float Weapon::ReloadLerp() const
{
    // 1 right after a full reload is set and 0 when ready: 20 of 80 left gives 0.25.
    return maxRoundReloadFrames == 0 ? 0.0f : static_cast<float>(roundReload) / static_cast<float>(maxRoundReloadFrames);
}

void Weapon::DrawMuzzleFlash()
{
    // Start and end are equal until a flash is timed, so this also keeps a zero span out of the
    // division below.
    if (!muzzleFlash || !(muzzleFlashEnd > muzzleFlashStart))
        return;
    const double now = game.Clock().Time();
    if (now < muzzleFlashStart || now > muzzleFlashEnd)
        return;
    const double t = (now - muzzleFlashStart) / (muzzleFlashEnd - muzzleFlashStart);
    // The window test holds t between 0 and 1, so the alpha fits a byte: 255 at the start, 127
    // halfway.
    muzzleFlash->color.A = static_cast<uint8_t>(static_cast<int32_t>((1.0 - t) * 255.0));
    if (Scene::Lighting* lighting = game.Lighting())
        lighting->DrawLight(*muzzleFlash);
}

void Weapon::Vibrate(const Engine::VibrationSetting& curve, Vector2 position)
{
    // Full strength up to 56 pixels (64 / 64), half at 120; the 8 keeps the divisor above zero.
    const float d = Vector2::Distance(position, game.CameraCenter());
    game.PlayControllerVibration(curve, 0.1f, 0.1f, std::min(1.0f, 64.0f / (d + 8.0f)));
}

void Weapon::CreateMuzzleFlash(float radius, float bleeding, Framework::Color color, bool castsShadows,
                               float intensity, int32_t maxVertices)
{
    if (Scene::Lighting* lighting = game.Lighting())
        muzzleFlash.emplace(
            lighting->CreateLight(Vector2(), radius, bleeding, color, castsShadows, intensity, maxVertices));
}

bool Weapon::IsInCurrentChamber(Vector2 position)
{
    const std::optional<Engine::AABB> chamber = game.CurrentChamber();
    return chamber && position.X >= chamber->minX && position.X <= chamber->maxX && position.Y >= chamber->minY &&
           position.Y <= chamber->maxY;
}

const Graphics::SpriteCollection* Weapon::FromSheet(Graphics::Spritesheet* sheet, const char* collection)
{
    return sheet ? &(*sheet)[collection] : nullptr;
}

} // namespace Zividuz::Gameplay::Weapons

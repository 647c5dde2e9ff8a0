#pragma once
// The base of every hand weapon a human carries and of the mech's gun. The carrier owns its
// weapon, steps it and draws it; here only what the carrier needs of any weapon.
#include "Color.h"
#include "Vector2.h"
#include "engine/time/TimeTracker.h"
#include "scene/lighting/Lighting.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Zividuz::Graphics {
class BatchManager;
class Spritesheet;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Engine {
class GameObject;
class VibrationSetting;
} // namespace Zividuz::Engine
namespace Zividuz::Sounds {
class SoundDescription;
}

namespace Zividuz::Gameplay::Weapons {

class IWeaponWorld;

class Weapon {
public:
    using Vector2 = Framework::Vector2;

    Weapon(IWeaponWorld& game, std::string name, int32_t tier);
    virtual ~Weapon();
    Weapon(const Weapon&) = delete;
    Weapon& operator=(const Weapon&) = delete;

    // The weapon of that name (any letter case), or none for no name or one the game does not know.
    static std::unique_ptr<Weapon> CreateWeapon(IWeaponWorld& game, std::string_view name);

    virtual void Update();
    // Ends a continuing effect (a flame, a taser's wire) when the carrier lets go.
    virtual void CleanUp() {}
    // scaleY is +-1 and mirrors the weapon across the aim line.
    virtual void Draw(Graphics::BatchManager& batch, Framework::Vector2 position, Framework::Vector2 aim,
        float scaleX, float scaleY) = 0;
    virtual void DrawConcealed(Graphics::BatchManager& /*batch*/, Framework::Vector2 /*muzzle*/) {}
    virtual void ForceReload(bool /*immediately*/) {}
    virtual bool CanShoot() const { return roundReload == 0; }
    virtual void DrawAdditive(Graphics::BatchManager& /*batch*/) {}
    virtual void SetBaseSpritesheet(Graphics::Spritesheet* sheet) = 0;
    virtual void Shoot(Engine::GameObject* owner, Framework::Vector2 position, Framework::Vector2 aim,
        bool isPlayerControlled) = 0;

    // The aim's turn at this moment of the recoil, a unit vector; (1, 0) at rest.
    Framework::Vector2 get_CurrentRecoil() const;
    static float RecoilCurve(float x);

    // False while an AI carrier's first pull cocks the weapon (the cock sound plays once).
    bool IsCocked(Vector2 position, Sounds::SoundDescription* cockSound, bool isPlayerControlled);
    void Decock() { isCocked = false; }
    // False for an empty weapon, which clicks every fifth step while the trigger is held.
    bool HasAmmo(Vector2 position);
    void ReloadRound() { roundReload = maxRoundReloadFrames; }
    float ReloadLerp() const;
    float TotalDuration() const { return CockDuration + ShootingDuration; }

    // The weapon keeps working while hidden (the taser's cord in flight).
    bool canProcessWhileConcealed = false;
    // A continuing effect is running (a flame, a taser's wire).
    bool isProcessing = false;

    const std::string name;
    const int32_t tier;

    // The aim at the peak of the recoil, relative to straight ahead (1, 0).
    Vector2 Recoil;
    // Pixels per step.
    float BaseProjectileSpeed = 40.0f;
    bool IsShort = false;
    float CockDuration = 1.0f;
    float ShootingDuration = 1.5f;
    bool noAmmo = false;
    Sounds::SoundDescription* noAmmoSound = nullptr;
    bool isCocked = false;
    int32_t maxRoundReloadFrames = 10;
    int32_t roundReload = 0;
    int32_t postShootFrames = 0;
    int32_t maxPostShootFrames = 0;
    Engine::TimeTracker cockTracker;
    Engine::TimeTracker recoilTracker;
    std::optional<Scene::Lighting::Light> muzzleFlash;
    double muzzleFlashStart = 0, muzzleFlashEnd = 0;

protected:
    void DrawMuzzleFlash();
    void Vibrate(const Engine::VibrationSetting& curve, Vector2 position);
    // A shadow-casting light at the origin, made once with the weapon; none without lighting.
    void CreateMuzzleFlash(float radius, float bleeding, Framework::Color color, bool castsShadows, float intensity,
                           int32_t maxVertices);
    // Whether the point lies in the chamber the camera shows, edges included.
    bool IsInCurrentChamber(Vector2 position);
    // A sprite collection of the carrier's sheet; none without a sheet.
    static const Graphics::SpriteCollection* FromSheet(Graphics::Spritesheet* sheet, const char* collection);

    IWeaponWorld& game;
};

} // namespace Zividuz::Gameplay::Weapons

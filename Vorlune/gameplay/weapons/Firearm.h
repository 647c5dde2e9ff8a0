#pragma once
// The guards' three firearms: one shot's projectiles, flame, case, sparks, sound, flash and
// shake, with each gun's numbers from its table row.
#include "gameplay/weapons/Weapon.h"

namespace Zividuz::Gameplay::Weapons {

class Firearm : public Weapon {
public:
    // One row of the firearms' table.
    struct Numbers {
        const char* name;
        int32_t tier;
        const char* shootSound;
        const char* cockSound;
        const char* sprite;
        int32_t maxPostShootFrames;
        // The firing frame is postShootFrames / this.
        int32_t framesPerImage;
        float muzzleDistance;
        float cockDuration, shootingDuration;
        float projectileSpeed;
        int32_t maxRoundReloadFrames;
        float recoilRadians;
        bool isShort;
        // The case's speed is caseSpeed + random x caseSpeedRandom.
        float caseSpeed, caseSpeedRandom;
    };

    static constexpr float casingEjectionAngleRadians = -0.3f;

    Firearm(IWeaponWorld& game, const Numbers& numbers);

    void SetBaseSpritesheet(Graphics::Spritesheet* sheet) override;
    void Draw(Graphics::BatchManager& batch, Vector2 position, Vector2 aim, float scaleX, float scaleY) override;
    void Shoot(Engine::GameObject* owner, Vector2 position, Vector2 aim, bool isPlayerControlled) override;

    // A spent case's velocity for an aim: across it, turned back a little, at the given speed.
    static Vector2 CaseVelocity(Vector2 aim, float speed);

    const Numbers& numbers;
    const Graphics::SpriteCollection* sprite = nullptr;
    Sounds::SoundDescription* shootSound = nullptr;
    Sounds::SoundDescription* cockSound = nullptr;
    // Where the muzzle was last drawn.
    Vector2 muzzle;

protected:
    // The projectiles and the case of one shot (d the normalised aim).
    virtual void Fire(Engine::GameObject* owner, Vector2 position, Vector2 aim, Vector2 d);
    virtual void ReloadAfterShot(bool isPlayerControlled) { (void)isPlayerControlled; roundReload = maxRoundReloadFrames; }
    float CaseSpeed();
};

class Pistol final : public Firearm {
public:
    static const Numbers table;
    explicit Pistol(IWeaponWorld& game) : Firearm(game, table) {}
};

class AssaultRifle final : public Firearm {
public:
    static const Numbers table;
    static constexpr int32_t minSeriesAmmo = 3, maxSeriesAmmo = 5, seriesReloadFrames = 30;

    explicit AssaultRifle(IWeaponWorld& game);
    void ForceReload(bool immediately) override;

    // Rounds left in the current burst.
    int32_t ammo = 0;

protected:
    void ReloadAfterShot(bool isPlayerControlled) override;
};

class Shotgun final : public Firearm {
public:
    static const Numbers table;
    static constexpr int32_t pellets = 6, shellEjectDelay = 23;

    explicit Shotgun(IWeaponWorld& game) : Firearm(game, table) {}
    void Update() override;
    void Draw(Graphics::BatchManager& batch, Vector2 position, Vector2 aim, float scaleX, float scaleY) override;

    // Steps until the spent shell is thrown out.
    int32_t shellEject = 0;
    // The last drawn aim, normalised.
    Vector2 weaponAim;

protected:
    void Fire(Engine::GameObject* owner, Vector2 position, Vector2 aim, Vector2 d) override;
};

} // namespace Zividuz::Gameplay::Weapons

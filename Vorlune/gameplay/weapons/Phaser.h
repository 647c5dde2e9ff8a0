#pragma once
// The beam weapon: one pull charges for 600 steps, the beam rising a level every 120; from the
// second level each level-up fires a volley down the beam with smoke and discharge along it,
// and the top level flashes the room.
#include "engine/objects/Handle.h"
#include "gameplay/weapons/Weapon.h"

namespace Zividuz::Gameplay::Weapons {

class Phaser final : public Weapon {
public:
    static constexpr int32_t maxGunAttack = 600, attackPerBeamLevel = 120;
    static constexpr float beamReach = 1000.0f;

    explicit Phaser(IWeaponWorld& game);

    void Update() override;
    void Draw(Graphics::BatchManager& batch, Vector2 position, Vector2 aim, float scaleX, float scaleY) override;
    void DrawAdditive(Graphics::BatchManager& batch) override;
    void SetBaseSpritesheet(Graphics::Spritesheet* sheet) override;
    void Shoot(Engine::GameObject* owner, Vector2 position, Vector2 aim, bool isPlayerControlled) override;

    // The levels there are: the beam's frames.
    int32_t TopLevel() const;

    const Graphics::SpriteCollection* pistolSprite = nullptr;
    Sounds::SoundDescription* shootSound = nullptr;
    Vector2 muzzle, weaponAim, drawnAim;
    Vector2 oldBeamTarget, beamTarget;
    // The end of this step's trace (the hit, or the full reach).
    Vector2 tracedEnd;
    int32_t attack = 0;
    int32_t beamLevel = 0;
    int32_t gunAttack = 0;
    Engine::TimeTracker beamTimer;
    Engine::TimeTracker beamFireTimer;
    const Graphics::SpriteCollection* beam = nullptr;
    const Graphics::SpriteCollection* beamEnd = nullptr;
    std::optional<Scene::Lighting::Light> beamLight;
    Engine::Handle<> shooter;

private:
    void Trace();
    void FireDownTheBeam();
    void DrawBeam(const Graphics::BatchManager& batch);
};

} // namespace Zividuz::Gameplay::Weapons

#pragma once
// The flamethrower troopers' weapon: each pull keeps the flame burning for a quarter second,
// a pilot every 5 steps and a flame loop switched by its "action" parameter; while cocking,
// the igniter sputters sparks.
#include "engine/objects/Handle.h"
#include "gameplay/weapons/Weapon.h"

#include <memory>

namespace Zividuz::Sounds {
class SoundPath;
class SoundSource;
} // namespace Zividuz::Sounds

namespace Zividuz::Gameplay::Weapons {

class Flamethrower final : public Weapon {
public:
    explicit Flamethrower(IWeaponWorld& game);
    ~Flamethrower() override;

    static const Sounds::SoundPath& actionParam();

    void Update() override;
    void CleanUp() override;
    void Draw(Graphics::BatchManager& batch, Vector2 position, Vector2 aim, float scaleX, float scaleY) override;
    void SetBaseSpritesheet(Graphics::Spritesheet* sheet) override;
    void Shoot(Engine::GameObject* owner, Vector2 position, Vector2 aim, bool isPlayerControlled) override;

    // The frame Draw shows: the reload's share of the frames, none when the weapon has no reload.
    int32_t FrameIndex() const;

    const Graphics::SpriteCollection* sprite = nullptr;
    Sounds::SoundDescription* sound = nullptr;
    Engine::TimeTracker shootingTracker;
    std::unique_ptr<Sounds::SoundSource> soundSource;
    Sounds::SoundDescription* cockSound = nullptr;
    float cockProgress = 0.0f;
    int32_t actionParameterIndex = -1;
    int32_t flamerCounter = 0;
    Vector2 shootingPosition;
    Vector2 aimNormalized;
    Engine::Handle<> shooter;

private:
    void ReleaseFlameSound();
};

} // namespace Zividuz::Gameplay::Weapons

#pragma once
// The hand weapon that fires a charged electrode on a cord: the electrode flies as a body
// trailing a verlet cord pinned at the muzzle; the first thing it touches while charged takes a
// forced melee hit (a machine that can be shorted out is, and the cord burns); the cord is
// reeled back in during the last frames of the reload.
#include "gameplay/weapons/Weapon.h"

#include "engine/objects/Handle.h"
#include "engine/objects/Owned.h"

#include <memory>

namespace Zividuz::Graphics {
class Sprite;
}
namespace Zividuz::Physics {
class Body;
class DistanceJoint;
class PhysicalPoint;
struct BodyCollision;
struct WallCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class SoundSource;
}
namespace Zividuz::Gameplay::Objects {
class VerletObject;
}

namespace Zividuz::Gameplay::Weapons {

class Taser final : public Weapon {
public:
    static constexpr float maxCordLength = 160.0f;
    static constexpr int32_t windUpFrames = 15;
    static constexpr uint64_t electrodeMask = 0xC1841;

    explicit Taser(IWeaponWorld& game);
    ~Taser() override;

    void SetBaseSpritesheet(Graphics::Spritesheet* sheet) override;
    void Shoot(Engine::GameObject* shooter, Vector2 position, Vector2 aim, bool isPlayerControlled) override;
    void Update() override;
    void CleanUp() override;
    void Draw(Graphics::BatchManager& batch, Vector2 position, Vector2 aim, float scaleX, float scaleY) override;
    void DrawConcealed(Graphics::BatchManager& batch, Vector2 drawnMuzzle) override;
    void Electrode_OnCollision(const Physics::BodyCollision& collision);
    void Electrode_OnWallCollision(Physics::Body& body, const Physics::WallCollision& wall);
    void Burn();

    bool IsCharged() const { return isCharged; }
    bool IsShooting() const { return isShooting; }
    Vector2 Muzzle() const { return muzzle; }
    Physics::PhysicalPoint* Point() const { return point.get(); }
    Physics::Bodies::SinglePointBody* Electrode() const { return electrode.get(); }
    Physics::DistanceJoint* ElectrodeJoint() const { return electrodeJoint.get(); }
    Objects::VerletObject* Cord() const { return electrodeCord.get(); }

private:
    void DrawElectrodeAndCord(Graphics::BatchManager& batch);
    void DrawMissingCord(Vector2 from, Vector2 to);
    void Discharge(Vector2 from, Vector2 to, Vector2 direction, Vector2 at);

    const Graphics::SpriteCollection* taserSprite = nullptr;
    const Graphics::Sprite* cordSprite = nullptr;
    const Graphics::Sprite* electrodeSprite = nullptr;
    Sounds::SoundDescription* shootSound = nullptr;
    Sounds::SoundDescription* windUpCordSound = nullptr;
    Sounds::SoundDescription* cockSound = nullptr;
    Sounds::SoundDescription* sparkSound = nullptr;
    Sounds::SoundDescription* burnSound = nullptr;
    std::unique_ptr<Sounds::SoundSource> soundSource;
    Engine::Owned<Objects::VerletObject> electrodeCord;
    std::unique_ptr<Physics::PhysicalPoint> point;
    std::unique_ptr<Physics::Bodies::SinglePointBody> electrode;
    std::unique_ptr<Physics::DistanceJoint> electrodeJoint;
    bool isCharged = true;
    bool isShooting = false;
    bool reeling = false;
    // A draw placed the muzzle since the last step; a shot without one fires from the carrier.
    bool muzzleDrawn = false;
    Vector2 muzzle;
    Vector2 electrodePos, electrodeVel;
    Engine::Handle<> aggressor;
};

} // namespace Zividuz::Gameplay::Weapons

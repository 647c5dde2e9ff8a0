#pragma once
// The base of every hand weapon a human carries and of the mech's gun. The carrier owns its
// weapon, steps it and draws it; here only what the carrier needs of any weapon.
#include "Vector2.h"

#include <cstdint>
#include <string>

namespace Zividuz::Graphics {
class BatchManager;
class Spritesheet;
} // namespace Zividuz::Graphics
namespace Zividuz::Engine {
class GameObject;
}

namespace Zividuz::Gameplay::Weapons {

class Weapon {
public:
    Weapon(std::string name, int32_t tier) : name(std::move(name)), tier(tier) {}
    virtual ~Weapon() = default;
    Weapon(const Weapon&) = delete;
    Weapon& operator=(const Weapon&) = delete;

    virtual void Update() {}
    // Ends a continuing effect (a flame, a taser's wire) when the carrier lets go.
    virtual void CleanUp() {}
    // scaleY is +-1 and mirrors the weapon across the aim line.
    virtual void Draw(Graphics::BatchManager& batch, Framework::Vector2 position, Framework::Vector2 aim,
        float scaleX, float scaleY) = 0;
    virtual void DrawConcealed(Graphics::BatchManager& /*batch*/, Framework::Vector2 /*muzzle*/) {}
    virtual void ForceReload(bool /*immediately*/) {}
    virtual bool CanShoot() const { return true; }
    virtual void DrawAdditive(Graphics::BatchManager& /*batch*/) {}
    virtual void SetBaseSpritesheet(Graphics::Spritesheet* sheet) = 0;
    virtual void Shoot(Engine::GameObject* owner, Framework::Vector2 position, Framework::Vector2 aim,
        bool isPlayerControlled) = 0;

    // The aim's turn at this moment of the recoil, a unit vector; (1, 0) at rest.
    Framework::Vector2 get_CurrentRecoil() const { return Framework::Vector2(1, 0); }

    // The weapon keeps working while hidden (the taser's cord in flight).
    bool canProcessWhileConcealed = false;
    // A continuing effect is running (a flame, a taser's wire).
    bool isProcessing = false;

    const std::string name;
    const int32_t tier;
};

} // namespace Zividuz::Gameplay::Weapons

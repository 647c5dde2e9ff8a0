#pragma once
// The base of every hand weapon a human carries and of the mech's gun. The carrier owns its
// weapon, steps it and draws it; here only what the carrier needs of any weapon.
#include <cstdint>
#include <string>

namespace Zividuz::Graphics {
class Spritesheet;
}

namespace Zividuz::Gameplay::Weapons {

class Weapon {
public:
    Weapon(std::string name, int32_t tier) : name(std::move(name)), tier(tier) {}
    virtual ~Weapon() = default;
    Weapon(const Weapon&) = delete;
    Weapon& operator=(const Weapon&) = delete;

    // Ends a continuing effect (a flame, a taser's wire) when the carrier lets go.
    virtual void CleanUp() {}
    virtual void SetBaseSpritesheet(Graphics::Spritesheet* sheet) = 0;

    const std::string name;
    const int32_t tier;
};

} // namespace Zividuz::Gameplay::Weapons

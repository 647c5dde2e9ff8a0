#pragma once
// A human's look: the sheet of its armour and model, the single sprites of the corpse and the
// morph, and the voice of the model. One per human, shared with its corpse.
#include "vocabulary/ArmorType.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
class Spritesheet;
} // namespace Zividuz::Graphics
namespace Zividuz::Sounds {
class SoundDescription;
}

namespace Zividuz::Gameplay::Objects {

class IHumanWorld;

// Per armour: the sheets by model, the voices by model and how the skin behaves.
struct HumanSpritesheets {
    std::vector<std::string> sprites;
    std::vector<std::string> voices;
    std::string corpseImpact = "sounds/humans/body_hit";
    std::string headImpact = "sounds/humans/head_hit";
    float ragdollArmCompensation = 3;
    float ragdollLowerOffset = 1;
    float ragdollMidOffset = 2;
    float ragdollUpperOffset = 3;
    float ragdollLegsOffset = 0.55f;
    float ragdollTorsoOffset = 2.5f;
    bool multichannel = true;
    bool isArmored = false;
    bool isSittingAnimated = true;
    bool isRagdollLayingSupported = true;

    // Indexed by ArmorType.
    static const std::array<HumanSpritesheets, 6>& armorConfigurations();
};

class HumanAnimationClass {
public:
    // The model index used: −1 asks for a random model; any other is clamped to the models.
    int32_t Configure(IHumanWorld& world, ArmorType armor, int32_t model);

    Sounds::SoundDescription* terrifiedSound = nullptr;
    Sounds::SoundDescription* screamSound = nullptr;
    Sounds::SoundDescription* hystericalSound = nullptr;
    Sounds::SoundDescription* corpseFlingSound = nullptr;
    Sounds::SoundDescription* deathSound = nullptr;
    Sounds::SoundDescription* drownSound = nullptr;
    Sounds::SoundDescription* corpseScreamSound = nullptr;
    Sounds::SoundDescription* corpseDeathSound = nullptr;
    Sounds::SoundDescription* corpseImpact = nullptr;
    Sounds::SoundDescription* headImpact = nullptr;
    const Graphics::Sprite* antennaSprite = nullptr;
    const Graphics::Sprite* bellyIntestines = nullptr;
    const Graphics::Sprite* pelvisIntestines = nullptr;
    const Graphics::Sprite* spine = nullptr;
    const Graphics::Sprite* impersonationEndTorso = nullptr;
    const Graphics::Sprite* impersonationEndLegs = nullptr;
    const Graphics::Sprite* impersonationEndBackArm = nullptr;
    Graphics::Spritesheet* baseSpritesheet = nullptr;
    bool multichannel = true;
    bool isArmored = false;
    bool isSittingAnimated = true;
    bool isRagdollLyingSupported = true;
};

} // namespace Zividuz::Gameplay::Objects

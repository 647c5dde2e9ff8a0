#pragma once
// A human's look: the sheet of its armour and model, the single sprites of the corpse and the
// morph, and the voice of the model. One per human, shared with its corpse.
#include "vocabulary/ArmorType.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zividuz::Animation {
class AnimationGame;
class AnimationNode;
class AnimationStates;
} // namespace Zividuz::Animation
namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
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

// Which skin index of an animation node draws a body part, facing forward and walking
// backwards; −1 when the animation has no such part.
struct SpriteSkinConfig {
    int32_t normalIndex = -1;
    int32_t reversedIndex = -1;

    void SetSkin(int32_t index, bool reversed);
    int32_t GetSkin(bool reversed) const { return reversed ? reversedIndex : normalIndex; }
    bool operator==(const SpriteSkinConfig&) const = default;
};

enum class PartsConfigMode : int32_t { NORMAL = 0, ARMED = 1, RAGDOLL = 2 };

// The body-part rows of an animation, in skin order.
struct SpriteAnimationPartsConfig {
    std::vector<std::string> parts;
};

// A named animation of the skin whose frames are swapped when the human's sheet changes.
class MutableSpriteAnimation {
public:
    MutableSpriteAnimation(const std::string& sprite, const SpriteAnimationPartsConfig& parts, uint32_t flags);

    // A node with one empty skin per part, remembered so that Setup fills it.
    Animation::AnimationNode& CreateAnimationBackbone(const Animation::AnimationGame& game,
                                                      Animation::AnimationStates& owner);
    // Gives every remembered node the sheet's frames; a sheet without the first part's
    // collection leaves the nodes empty, one second long.
    void Setup(const Graphics::Spritesheet& sheet);

    std::string sprite;
    std::vector<std::string> spriteNames;
    std::vector<Animation::AnimationNode*> nodes;
    float duration = 1.0f;
    uint32_t flags = 0;
};

class HumanAnimationClass {
public:
    static constexpr const char* REVERSED = "_reversed";

    struct PartsConfig : SpriteAnimationPartsConfig {
        PartsConfig(PartsConfigMode mode, std::vector<std::string> parts);

        int32_t reversedOffset = -1;
        PartsConfigMode mode = PartsConfigMode::NORMAL;
        SpriteSkinConfig backArm, frontArm, torso, torsoOnly, legs, head;
    };

    static const PartsConfig platformerParts;
    static const PartsConfig platformerPartsArmed;
    static const PartsConfig platformerPartsReversed;
    static const PartsConfig platformerPartsArmedReversed;
    static const PartsConfig ragdollParts;

    HumanAnimationClass();

    // The model index used: −1 asks for a random model; any other is clamped to the models.
    int32_t Configure(IHumanWorld& world, ArmorType armor, int32_t model);
    // The animation of the key; KeyNotFoundException when the table has none.
    MutableSpriteAnimation& GetAnimation(const std::string& key);

    // By key, in the order the table lists them.
    std::vector<std::pair<std::string, MutableSpriteAnimation>> mutableAnimations;
    Graphics::SpriteCollection* severedHead = nullptr;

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

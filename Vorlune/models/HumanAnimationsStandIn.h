#pragma once
// Until the humans' own animation class exists, a few of its animations with their sprite
// names: the sprite name, "_", then each part of the animation's part list.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zividuz::Graphics3D {

struct MutableSpriteAnimation {
    std::vector<std::string> spriteNames;
    float duration = 0.0f;

    MutableSpriteAnimation(const std::string& sprite, const std::vector<std::string>& parts)
    {
        for (const std::string& part : parts)
            spriteNames.push_back(sprite + "_" + part);
    }
};

class HumanAnimationClass {
public:
    // By animation name, in the order the class builds them.
    std::vector<std::pair<std::string, MutableSpriteAnimation>> mutableAnimations;

    int32_t Configure()
    {
        const std::vector<std::string> platformerParts = {"back_arm", "torso", "legs"};
        const std::vector<std::string> armedParts = {"back_arm", "torso_only", "head", "front_arm", "legs"};
        const std::vector<std::string> reversedParts = {"back_arm",          "torso",          "legs",
                                                        "back_arm_reversed", "torso_reversed", "legs_reversed"};
        mutableAnimations = {
            {"standingArmed", MutableSpriteAnimation("pistol_idle", armedParts)},
            {"standing", MutableSpriteAnimation("idle", platformerParts)},
            {"walking", MutableSpriteAnimation("walking", reversedParts)},
            {"interactionPickUp", MutableSpriteAnimation("picking_up", platformerParts)},
        };
        return 0;
    }
};

} // namespace Zividuz::Graphics3D

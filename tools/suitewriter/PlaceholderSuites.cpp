/*
 * Builds four suites from one table of human animations, once per look. Each suite walks the
 * table, draws one set of frames for every part of a sprite, and adds one playback entry per
 * distinct sprite. The corpse, antenna and morph singles and the weapon strips follow as
 * animations without entries, since they come from outside the table. The name lists use the same
 * table and singles, so they stay in step with what is drawn.
 */
#include "PlaceholderSuites.h"

#include "HumanSuiteArt.h"
#include "gameplay/objects/humans/HumanAnimationClass.h"

#include <algorithm>
#include <array>

namespace SuiteWriter {

namespace {

using Zividuz::Gameplay::Objects::HumanAnimationClass;

const std::array<HumanLook, 4>& Looks()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The order here is the order of the suites.
    static const std::array<HumanLook, 4> looks{{
        {"RegularMale", 250, 150, 0, false, false, false},
        {"RegularFemale", 235, 135, -1, true, false, false},
        {"SWATHuman", 215, 110, 1, false, true, false},
        {"ParkaHuman", 200, 120, 1, false, false, true},
    }};
    return looks;
}

constexpr int weaponFramerate = 12;
constexpr std::array<uint8_t, 3> channelMaterials{255, 254, 253}; // red, green, blue

// A carried weapon's frames: a barrel on a grip whose slide runs back with the firing frame
// (frame 0 at rest), in one colour channel.
SheetPacker::Animation WeaponFrames(const std::string& name, int length, int frames, uint8_t material, uint8_t shade)
{
    SheetPacker::Animation animation;
    animation.name = name;
    animation.material = material;
    // The cast comes before the division: 4 frames last about 0.33 s, while an integer division
    // would give 0.
    animation.duration = static_cast<float>(frames) / weaponFramerate;
    animation.pivotX = 2.0f;
    animation.pivotY = 2.0f;
    // Material 255 gives channel 0, 254 gives 1 and 253 gives 2; the fourth byte is alpha.
    const int channel = 255 - material;
    for (int f = 0; f < frames; ++f) {
        SheetPacker::Image frame(length + 4, 6);
        const auto put = [&](int x, int y) {
            frame.At(x, y)[channel] = shade;
            frame.At(x, y)[3] = 255;
        };
        // The rear end stops at x = 0 through std::min, as frame 3 would otherwise start at -1,
        // outside the image. With length 6 the slide covers x 2 to 7 at rest and 0 to 4 in frame
        // 3.
        for (int x = 2 - std::min(f, 2); x < length + 2 - f; ++x)
            put(x, 1);
        for (int x = 2; x < length + 4; ++x)
            put(x, 2);
        for (int y = 3; y < 6; ++y)
            put(2, y);
        animation.frames.push_back(std::move(frame));
    }
    return animation;
}

} // namespace

std::vector<std::string> HumanSpriteNames()
{
    std::vector<std::string> names;
    const HumanAnimationClass table;
    for (const auto& [key, animation] : table.mutableAnimations)
        for (const std::string& name : animation.spriteNames)
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    return names;
}

std::vector<std::string> HumanSingleNames()
{
    return {"severed_head",          "human_intestines_pelvis",    "human_intestines_belly",
            "human_antenna",         "impersonation_end_back_arm", "impersonation_end_torso",
            "impersonation_end_legs", "human_spine_chain"};
}

std::vector<PlaceholderSuite> PlaceholderSuites()
{
    const HumanAnimationClass table;
    std::vector<PlaceholderSuite> suites;
    for (const HumanLook& look : Looks()) {
        PlaceholderSuite suite;
        suite.name = look.name;
        std::vector<std::string> done;
        for (const auto& [key, animation] : table.mutableAnimations) {
            const std::string& sprite = animation.sprite;
            // Several table animations can share a sprite; the first one met draws it, and later
            // ones would only repeat its frames and entry.
            if (std::find(done.begin(), done.end(), sprite) != done.end())
                continue;
            done.push_back(sprite);
            for (const std::string& name : animation.spriteNames)
                suite.animations.push_back(HumanPartFrames(sprite, name.substr(sprite.size() + 1), look));
            suite.entries.push_back({sprite, HumanFramerate(sprite), sprite.find("_to_") != std::string::npos});
        }
        for (const std::string& single : HumanSingleNames())
            suite.animations.push_back(HumanSingle(single, look));
        suite.animations.push_back(WeaponFrames("weapon_pistol", 6, 4, channelMaterials[0], look.light));
        suite.animations.push_back(WeaponFrames("weapon_assault_rifle", 14, 4, channelMaterials[1], look.light));
        suite.animations.push_back(WeaponFrames("weapon_shotgun", 12, 4, channelMaterials[2], look.light));
        suite.animations.push_back(WeaponFrames("weapon_flamethrower", 14, 1, channelMaterials[0], look.light));
        // The taser, its cord (a strip the cord's drawing stretches) and its electrode.
        suite.animations.push_back(WeaponFrames("weapon_taser", 8, 1, channelMaterials[0], look.light));
        suite.animations.push_back(WeaponFrames("taser_cord", 2, 1, channelMaterials[1], look.light));
        suite.animations.push_back(WeaponFrames("taser_electrode", 2, 1, channelMaterials[2], look.light));
        suites.push_back(std::move(suite));
    }
    return suites;
}

} // namespace SuiteWriter

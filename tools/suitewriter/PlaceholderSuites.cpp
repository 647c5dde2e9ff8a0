#include "PlaceholderSuites.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace SuiteWriter {

namespace {

using Parts = std::initializer_list<const char*>;

constexpr Parts platformer{"back_arm", "torso", "legs"};
constexpr Parts armed{"back_arm", "torso_only", "head", "front_arm", "legs"};
constexpr Parts reversed{"back_arm", "torso", "legs", "back_arm_reversed", "torso_reversed", "legs_reversed"};
constexpr Parts armedReversed{"back_arm",          "torso_only",          "head",          "front_arm",
                              "legs",              "back_arm_reversed",   "torso_only_reversed",
                              "head_reversed",     "front_arm_reversed",  "legs_reversed"};
constexpr Parts ragdoll{"head", "back_arm", "torso_only", "front_arm", "legs"};

struct Row {
    const char* sprite;
    Parts parts;
};

// The human animation table's sprites with their parts configurations ("texting" serves two keys).
const std::array<Row, 34>& Table()
{
    static const std::array<Row, 34> table{{
        {"standing_up", platformer},
        {"laying_sitting", armed},
        {"laying_to_laying_sitting", platformer},
        {"pistol_turning_back", armed},
        {"pistol_idle", armed},
        {"pistol_walking", armedReversed},
        {"pistol_running", armedReversed},
        {"idle_to_falling", platformer},
        {"running_to_falling", platformer},
        {"running_to_stop", platformer},
        {"start_running", platformer},
        {"falling", platformer},
        {"landing", platformer},
        {"landing_to_idle", platformer},
        {"idle", platformer},
        {"turning_back", platformer},
        {"turning_back_running", platformer},
        {"walking", reversed},
        {"running", reversed},
        {"climbing", platformer},
        {"opening", platformer},
        {"pulling", platformer},
        {"picking_up", platformer},
        {"placing", platformer},
        {"texting", platformer},
        {"texting", platformer},
        {"standing_to_terrified", platformer},
        {"terrified", platformer},
        {"terrified_to_standing", platformer},
        {"dead", ragdoll},
        {"ragdoll", ragdoll},
        {"typing", platformer},
        {"sitting", platformer},
        {"impersonation", platformer},
    }};
    return table;
}

constexpr int frameWidth = 4;
constexpr int frameHeight = 6;
constexpr int frameCount = 3;
constexpr int framerate = 12;
constexpr std::array<uint8_t, 3> channelMaterials{255, 254, 253}; // red, green, blue

// A two-pixel bar that climbs one row a frame, drawn only in the material's colour channel.
SheetPacker::Animation Frames(const std::string& name, uint8_t material, uint8_t shade)
{
    SheetPacker::Animation animation;
    animation.name = name;
    animation.material = material;
    animation.duration = static_cast<float>(frameCount) / framerate;
    animation.pivotX = frameWidth / 2.0f;
    animation.pivotY = frameHeight;
    const int channel = 255 - material;
    for (int f = 0; f < frameCount; ++f) {
        SheetPacker::Image frame(frameWidth, frameHeight);
        for (int y = frameHeight - 2 - f; y < frameHeight; ++y)
            for (int x = 1; x < 3; ++x) {
                frame.At(x, y)[channel] = shade;
                frame.At(x, y)[3] = 255;
            }
        animation.frames.push_back(std::move(frame));
    }
    return animation;
}

// A carried weapon's frames: a barrel on a grip whose slide runs back with the firing frame
// (frame 0 at rest), in one colour channel.
SheetPacker::Animation WeaponFrames(const std::string& name, int length, int frames, uint8_t material, uint8_t shade)
{
    SheetPacker::Animation animation;
    animation.name = name;
    animation.material = material;
    animation.duration = static_cast<float>(frames) / framerate;
    animation.pivotX = 2.0f;
    animation.pivotY = 2.0f;
    const int channel = 255 - material;
    for (int f = 0; f < frames; ++f) {
        SheetPacker::Image frame(length + 4, 6);
        const auto put = [&](int x, int y) {
            frame.At(x, y)[channel] = shade;
            frame.At(x, y)[3] = 255;
        };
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
    for (const Row& row : Table())
        for (const char* part : row.parts) {
            std::string name = std::string(row.sprite) + "_" + part;
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        }
    return names;
}

std::vector<PlaceholderSuite> PlaceholderSuites()
{
    struct Look {
        const char* name;
        uint8_t shade;
    };
    static constexpr std::array<Look, 4> looks{
        {{"RegularMale", 255}, {"RegularFemale", 230}, {"SWATHuman", 205}, {"ParkaHuman", 180}}};
    std::vector<PlaceholderSuite> suites;
    for (const Look& look : looks) {
        PlaceholderSuite suite;
        suite.name = look.name;
        const std::vector<std::string> names = HumanSpriteNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            suite.animations.push_back(Frames(names[i], channelMaterials[i % 3], look.shade));
        suite.animations.push_back(WeaponFrames("weapon_pistol", 6, 4, channelMaterials[0], look.shade));
        suite.animations.push_back(WeaponFrames("weapon_assault_rifle", 14, 4, channelMaterials[1], look.shade));
        suite.animations.push_back(WeaponFrames("weapon_shotgun", 12, 4, channelMaterials[2], look.shade));
        suite.animations.push_back(WeaponFrames("weapon_flamethrower", 14, 1, channelMaterials[0], look.shade));
        for (const Row& row : Table()) {
            const std::string sprite = row.sprite;
            if (std::none_of(suite.entries.begin(), suite.entries.end(),
                             [&](const auto& entry) { return entry.name == sprite; }))
                suite.entries.push_back({sprite, framerate, sprite.find("_to_") != std::string::npos});
        }
        suites.push_back(std::move(suite));
    }
    return suites;
}

} // namespace SuiteWriter

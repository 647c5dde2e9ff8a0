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
    static const std::array<HumanLook, 4> looks{{
        {"RegularMale", 250, 150, 0, false, false, false},
        {"RegularFemale", 235, 135, -1, true, false, false},
        {"SWATHuman", 215, 110, 1, false, true, false},
        {"ParkaHuman", 200, 120, 1, false, false, true},
    }};
    return looks;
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
            if (std::find(done.begin(), done.end(), sprite) != done.end())
                continue;
            done.push_back(sprite);
            for (const std::string& name : animation.spriteNames)
                suite.animations.push_back(HumanPartFrames(sprite, name.substr(sprite.size() + 1), look));
            suite.entries.push_back({sprite, HumanFramerate(sprite), sprite.find("_to_") != std::string::npos});
        }
        for (const std::string& single : HumanSingleNames())
            suite.animations.push_back(HumanSingle(single, look));
        suites.push_back(std::move(suite));
    }
    return suites;
}

} // namespace SuiteWriter

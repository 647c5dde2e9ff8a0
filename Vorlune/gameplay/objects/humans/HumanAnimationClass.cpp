#include "gameplay/objects/humans/HumanAnimationClass.h"

#include "engine/math/EngineRandom.h"
#include "gameplay/objects/humans/IHumanWorld.h"

#include <algorithm>

namespace Zividuz::Gameplay::Objects {

namespace {

std::vector<std::string> Alternating(const char* a, const char* b, int32_t count)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i)
        names.emplace_back(i % 2 == 0 ? a : b);
    return names;
}

// male0, fem1, male1, fem2, male2, fem1, ... as the regular suites alternate them.
std::vector<std::string> RegularVoices()
{
    std::vector<std::string> voices;
    for (int32_t i = 0; i < 16; ++i)
        voices.push_back(i % 2 == 0 ? "sounds/humans/male" + std::to_string(i / 2) + "/"
                                    : "sounds/humans/fem" + std::to_string(i / 2 % 2 + 1) + "/");
    return voices;
}

std::array<HumanSpritesheets, 6> MakeConfigurations()
{
    std::array<HumanSpritesheets, 6> all;
    HumanSpritesheets& none = all[static_cast<size_t>(ArmorType::NONE)];
    none.sprites = Alternating("RegularMale", "RegularFemale", 16);
    none.voices = RegularVoices();
    HumanSpritesheets& hazmat = all[static_cast<size_t>(ArmorType::HAZMAT)];
    hazmat.sprites = std::vector<std::string>(10, "SWATHuman");
    for (int32_t i = 0; i < 8; ++i)
        hazmat.voices.push_back("sounds/humans/male" + std::to_string(i) + "/");
    hazmat.voices.insert(hazmat.voices.end(), {"sounds/humans/fem1/", "sounds/humans/fem2/"});
    for (ArmorType armored : {ArmorType::FLAMETHROWER, ArmorType::SWAT, ArmorType::SWAT_SHOTGUN}) {
        HumanSpritesheets& swat = all[static_cast<size_t>(armored)];
        swat.sprites = {"SWATHuman"};
        swat.voices = {"sounds/humans/armor_male/"};
        swat.corpseImpact = "sounds/humans/body_hit_armor";
        swat.headImpact = "sounds/humans/head_helmet_hit";
        swat.isArmored = true;
        swat.isRagdollLayingSupported = false;
    }
    HumanSpritesheets& parka = all[static_cast<size_t>(ArmorType::PARKA)];
    parka.sprites = std::vector<std::string>(16, "ParkaHuman");
    parka.voices = none.voices;
    return all;
}

} // namespace

const std::array<HumanSpritesheets, 6>& HumanSpritesheets::armorConfigurations()
{
    static const std::array<HumanSpritesheets, 6> all = MakeConfigurations();
    return all;
}

int32_t HumanAnimationClass::Configure(IHumanWorld& world, ArmorType armor, int32_t model)
{
    const auto index = static_cast<size_t>(armor);
    const HumanSpritesheets& entry = HumanSpritesheets::armorConfigurations().at(index);
    const auto models = static_cast<int32_t>(entry.sprites.size());
    if (model == -1)
        model = world.Random().Next(0, models);
    model = std::clamp(model, 0, models - 1);
    multichannel = entry.multichannel;
    isArmored = entry.isArmored;
    isSittingAnimated = entry.isSittingAnimated;
    isRagdollLyingSupported = entry.isRagdollLayingSupported;
    // The sheets and the voices of the model come with the human suites.
    return model;
}

} // namespace Zividuz::Gameplay::Objects

/*
 * Holds the table of a human's named animations and points it at the sprites and sounds of one
 * armour and model. The constructor fills the table with sprite names and flags only, and no
 * frames exist yet. Animation nodes are then built from table entries with
 * CreateAnimationBackbone, which starts them with empty skins and remembers them. Configure picks
 * the sheet and voice folder, stores pointers to the single sprites and sounds, and finally runs
 * Setup on each entry, which puts the sheet's frames into the remembered nodes. Calling Configure
 * again therefore changes the look of existing nodes without rebuilding them.
 */
#include "gameplay/objects/humans/HumanAnimationClass.h"

#include "animation/AnimationNode.h"
#include "animation/AnimationStates.h"
#include "engine/errors/EngineException.h"
#include "engine/errors/KeyNotFoundException.h"
#include "engine/math/EngineRandom.h"
#include "gameplay/objects/humans/HumanAnimationFlags.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "graphics/sprites/Spritesheet.h"

#include <algorithm>

namespace Zividuz::Gameplay::Objects {

namespace {

// Even positions get a and odd ones b, so a count of 16 gives eight of each, starting with a. A
// count of zero or less gives an empty list.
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
    // Each entry starts from the defaults in the struct, so the blocks below set only what
    // differs. Hazmat and parka, for example, keep the plain body and head impact sounds.
    std::array<HumanSpritesheets, 6> all;
    HumanSpritesheets& none = all[static_cast<size_t>(ArmorType::NONE)];
    none.sprites = Alternating("RegularMale", "RegularFemale", 16);
    none.voices = RegularVoices();
    HumanSpritesheets& hazmat = all[static_cast<size_t>(ArmorType::HAZMAT)];
    // All ten models draw the same sheet and differ only in voice: 0 to 7 are the male folders, 8
    // is fem1 and 9 is fem2. The sprite count must match the voice count, because Configure takes
    // the number of models from the sprites.
    hazmat.sprites = std::vector<std::string>(10, "SWATHuman");
    for (int32_t i = 0; i < 8; ++i)
        hazmat.voices.push_back("sounds/humans/male" + std::to_string(i) + "/");
    hazmat.voices.insert(hazmat.voices.end(), {"sounds/humans/fem1/", "sounds/humans/fem2/"});
    for (ArmorType armored : {ArmorType::FLAMETHROWER, ArmorType::SWAT, ArmorType::SWAT_SHOTGUN}) {
        HumanSpritesheets& swat = all[static_cast<size_t>(armored)];
        // With a single sheet and a single voice, Configure clamps whatever model it is given to
        // 0.
        swat.sprites = {"SWATHuman"};
        swat.voices = {"sounds/humans/armor_male/"};
        swat.corpseImpact = "sounds/humans/body_hit_armor";
        swat.headImpact = "sounds/humans/head_helmet_hit";
        swat.isArmored = true;
        swat.isRagdollLayingSupported = false;
    }
    HumanSpritesheets& parka = all[static_cast<size_t>(ArmorType::PARKA)];
    parka.sprites = std::vector<std::string>(16, "ParkaHuman");
    // Copies the regular voices, so it has to come after they are filled in above. The model picks
    // the voice while the sheet stays the same.
    parka.voices = none.voices;
    return all;
}

} // namespace

using F = HumanAnimationFlags;

// The first index to arrive fills both directions, and a later call for the other direction
// replaces only its own. A part without a reversed row thus draws the same skin both ways, and the
// order of the two calls doesn't matter: legs at 2 and legs_reversed at 5 end as 2 and 5 either
// way.
void SpriteSkinConfig::SetSkin(int32_t index, bool reversed)
{
    if (reversed) {
        reversedIndex = index;
        if (normalIndex == -1)
            normalIndex = index;
    } else {
        normalIndex = index;
        if (reversedIndex == -1)
            reversedIndex = index;
    }
}

MutableSpriteAnimation::MutableSpriteAnimation(const std::string& sprite, const SpriteAnimationPartsConfig& parts,
                                               uint32_t flags)
    : sprite(sprite), flags(flags)
{
    // The names are collection keys in the sheet, such as idle_back_arm. Their order is the skin
    // order, which Setup and the part indexes of PartsConfig both rely on.
    for (const std::string& part : parts.parts)
        spriteNames.push_back(sprite + "_" + part);
}

Animation::AnimationNode& MutableSpriteAnimation::CreateAnimationBackbone(const Animation::AnimationGame& game,
                                                                          Animation::AnimationStates& owner)
{
    Animation::AnimationNode& node =
        owner.Add<Animation::AnimationNode>(game, Framework::Color::White(), duration, flags);
    node.isMultichannel = true;
    // One skin per part, in the order of spriteNames, so that Setup can address skin i by the same
    // index. A node made after Setup has run stays without frames until Setup runs again.
    for (size_t i = 0; i < spriteNames.size(); ++i)
        node.AddFramelessSkin();
    // Kept as a plain pointer that is never removed here, so the node must stay alive for as long
    // as Setup can be called.
    nodes.push_back(&node);
    return node;
}

void MutableSpriteAnimation::Setup(const Graphics::Spritesheet& sheet)
{
    // Only the first part is tested, and it decides for the whole animation; the other parts are
    // then looked up directly. A sheet should therefore carry all the parts of an animation or
    // none of them. The empty check keeps front() off an empty list.
    const bool present = !spriteNames.empty() && sheet.ContainsTexture(spriteNames.front());
    duration = present ? sheet[spriteNames.front()].duration : 1.0f;
    for (Animation::AnimationNode* node : nodes) {
        node->SetDuration(duration);
        // A null pointer clears the skin, so frames of the previous sheet don't linger when the
        // new one lacks this animation.
        for (size_t i = 0; i < spriteNames.size(); ++i)
            node->SetSkinFrames(static_cast<int32_t>(i), present ? &sheet[spriteNames[i]] : nullptr);
    }
}

HumanAnimationClass::PartsConfig::PartsConfig(PartsConfigMode mode, std::vector<std::string> names) : mode(mode)
{
    // Assigned in the body because parts belongs to the base struct, which a derived constructor
    // can't name in its initialiser list.
    parts = std::move(names);
    const std::string suffix = REVERSED;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string name = parts[i];
        const bool reversed = name.ends_with(suffix);
        if (reversed) {
            // With the suffix cut off, legs and legs_reversed both reach the same pair below.
            name.resize(name.size() - suffix.size());
            reversedOffset = static_cast<int32_t>(parts.size());
        }
        // The index i counts every part, so a name that matches no pair still takes up a skin and
        // doesn't shift the others.
        SpriteSkinConfig* pair = name == "back_arm"     ? &backArm
                                 : name == "front_arm"  ? &frontArm
                                 : name == "torso"      ? &torso
                                 : name == "torso_only" ? &torsoOnly
                                 : name == "legs"       ? &legs
                                 : name == "head"       ? &head
                                                        : nullptr;
        if (pair)
            pair->SetSkin(static_cast<int32_t>(i), reversed);
    }
}

// These lists are built at run time during static initialisation. A HumanAnimationClass created by
// a static object in another source file could read them before they are filled.
const HumanAnimationClass::PartsConfig HumanAnimationClass::platformerParts(PartsConfigMode::NORMAL,
                                                                            {"back_arm", "torso", "legs"});
const HumanAnimationClass::PartsConfig
    HumanAnimationClass::platformerPartsArmed(PartsConfigMode::ARMED,
                                              {"back_arm", "torso_only", "head", "front_arm", "legs"});
// The pairs come out as back arm 0 and 3, torso 1 and 4, legs 2 and 5.
const HumanAnimationClass::PartsConfig HumanAnimationClass::platformerPartsReversed(
    PartsConfigMode::NORMAL, {"back_arm", "torso", "legs", "back_arm_reversed", "torso_reversed", "legs_reversed"});
const HumanAnimationClass::PartsConfig HumanAnimationClass::platformerPartsArmedReversed(
    PartsConfigMode::ARMED, {"back_arm", "torso_only", "head", "front_arm", "legs", "back_arm_reversed",
                             "torso_only_reversed", "head_reversed", "front_arm_reversed", "legs_reversed"});
// Has the same parts as the armed list but in another order: the head is skin 0 here and skin 2
// there. Skin indexes must be read from the config the animation was built with.
const HumanAnimationClass::PartsConfig
    HumanAnimationClass::ragdollParts(PartsConfigMode::RAGDOLL, {"head", "back_arm", "torso_only", "front_arm", "legs"});

HumanAnimationClass::HumanAnimationClass()
{
    const PartsConfig& p = platformerParts;
    const PartsConfig& armed = platformerPartsArmed;
    const PartsConfig& reversed = platformerPartsReversed;
    const PartsConfig& armedReversed = platformerPartsArmedReversed;
    // The sprite and part names are copied into the entry. The key is what GetAnimation looks for,
    // while the sprite is only the prefix in the sheet, so two keys may share one sprite with
    // different flags, as interactionExamine and noting do.
    const auto add = [this](const char* key, const char* sprite, const PartsConfig& parts, uint32_t flags) {
        mutableAnimations.emplace_back(key, MutableSpriteAnimation(sprite, parts, flags));
    };
    add("standingUp", "standing_up", p, F::LOCK_MOVEMENT);
    add("layingSitting", "laying_sitting", armed, F::WEAPON_VISIBLE | F::LYING | F::LOCK_MOVEMENT);
    add("gettingUp", "laying_to_laying_sitting", p, F::LYING | F::LOCK_MOVEMENT);
    add("turningBackArmed", "pistol_turning_back", armed, F::WEAPON_VISIBLE | F::TURNING_BACK | F::LOCK_FACING);
    add("standingArmed", "pistol_idle", armed, F::WEAPON_VISIBLE);
    // HAS_REVERSED_SKIN goes together with the part lists that contain reversed rows, and
    // WEAPON_VISIBLE with the armed lists. Changing the list of an entry means checking its flags
    // too.
    add("walkingArmed", "pistol_walking", armedReversed, F::WEAPON_VISIBLE | F::WALKING_NOD | F::HAS_REVERSED_SKIN);
    add("runningArmed", "pistol_running", armedReversed,
        F::WEAPON_VISIBLE | F::WALKING_NOD | F::HAS_REVERSED_SKIN | F::RUNNING);
    add("standingToFalling", "idle_to_falling", p, F::LOCK_MOVEMENT);
    add("runningToFalling", "running_to_falling", p, F::LOCK_MOVEMENT);
    add("runningToStop", "running_to_stop", p, F::LOCK_MOVEMENT);
    add("startRunning", "start_running", p, F::RUNNING);
    add("falling", "falling", p, F::LOCK_MOVEMENT);
    add("landing", "landing", p, F::LOCK_MOVEMENT);
    add("landingToStanding", "landing_to_idle", p, F::LOCK_MOVEMENT);
    add("standing", "idle", p, F::NONE);
    add("turningBack", "turning_back", p, F::TURNING_BACK);
    add("turningBackRunning", "turning_back_running", p, F::TURNING_BACK);
    add("walking", "walking", reversed, F::WALKING_NOD | F::HAS_REVERSED_SKIN);
    add("running", "running", reversed, F::WALKING_NOD | F::HAS_REVERSED_SKIN | F::RUNNING);
    add("climbing", "climbing", p, F::CLIMBING | F::ANTENNA_FRONT);
    add("interactionOpen", "opening", p, F::ONE_SHOT | F::INTERACTION | F::LOCK_MOVEMENT);
    add("interactionPull", "pulling", p, F::ONE_SHOT | F::INTERACTION | F::ANTENNA_FRONT | F::LOCK_MOVEMENT);
    add("interactionPickUp", "picking_up", p, F::ONE_SHOT | F::INTERACTION | F::LOCK_MOVEMENT);
    add("interactionPlace", "placing", p, F::ONE_SHOT | F::INTERACTION | F::LOCK_MOVEMENT);
    add("interactionExamine", "texting", p, F::ONE_SHOT | F::INTERACTION | F::LOCK_MOVEMENT);
    add("noting", "texting", p, F::ONE_SHOT | F::SPECIAL_ACTION | F::LOCK_MOVEMENT);
    add("standingToTerrified", "standing_to_terrified", p, F::LOCK_MOVEMENT);
    add("terrified", "terrified", p, F::LOCK_MOVEMENT);
    add("terrifiedToStanding", "terrified_to_standing", p, F::LOCK_MOVEMENT);
    add("deadRagdoll", "dead", ragdollParts, F::NONE);
    add("wigglingRagdoll", "ragdoll", ragdollParts, F::NONE);
    add("sittingAtComputer", "typing", p, F::CALM | F::USING_PROP | F::ANTENNA_FRONT | F::LOCK_MOVEMENT);
    add("sittingOnToilet", "sitting", p, F::CALM | F::USING_PROP | F::BOTH_ARMS_FRONT | F::LOCK_MOVEMENT);
    add("impersonation", "impersonation", p, F::ONE_SHOT | F::CALM | F::IMPERSONATION | F::LOCK_MOVEMENT);
}

// Searches the table in order for an exact match. The reference points into the vector, so adding
// entries to the table afterwards can invalidate it.
MutableSpriteAnimation& HumanAnimationClass::GetAnimation(const std::string& key)
{
    for (auto& [name, animation] : mutableAnimations)
        if (name == key)
            return animation;
    throw Engine::KeyNotFoundException(key);
}

const std::array<HumanSpritesheets, 6>& HumanSpritesheets::armorConfigurations()
{
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid.
    static const std::array<HumanSpritesheets, 6> all = MakeConfigurations();
    return all;
}

int32_t HumanAnimationClass::Configure(IHumanWorld& world, ArmorType armor, int32_t model)
{
    const auto index = static_cast<size_t>(armor);
    // at() throws std::out_of_range when the armour value lies outside the six entries.
    const HumanSpritesheets& entry = HumanSpritesheets::armorConfigurations().at(index);
    const auto models = static_cast<int32_t>(entry.sprites.size());
    // The random source is used only for −1, so asking for a fixed model leaves its sequence
    // untouched.
    if (model == -1)
        model = world.Random().Next(0, models);
    // With 16 models, 20 becomes 15 and −5 becomes 0. The upper bound must not fall below 0, so an
    // entry needs at least one sprite.
    model = std::clamp(model, 0, models - 1);
    multichannel = entry.multichannel;
    isArmored = entry.isArmored;
    isSittingAnimated = entry.isSittingAnimated;
    isRagdollLyingSupported = entry.isRagdollLayingSupported;
    Graphics::Spritesheet& sheet = world.HumanSpritesheet(entry.sprites[static_cast<size_t>(model)]);
    // This and the sprite pointers below refer to data in the sheet, which must outlive their use
    // here.
    baseSpritesheet = &sheet;
    // A missing single is a content error: the sheet's own look-up names it.
    severedHead = &sheet["severed_head"];
    // Takes the first sprite of a collection. An empty collection throws here, with the name in
    // the message, rather than leaving a pointer to a sprite that doesn't exist.
    const auto single = [&sheet](const char* name) -> const Graphics::Sprite* {
        Graphics::SpriteCollection& collection = sheet[name];
        if (collection.Count() == 0)
            throw Engine::EngineException("Couldn't find sprite: " + std::string(name));
        return &collection[0];
    };
    pelvisIntestines = single("human_intestines_pelvis");
    bellyIntestines = single("human_intestines_belly");
    antennaSprite = single("human_antenna");
    impersonationEndBackArm = single("impersonation_end_back_arm");
    impersonationEndTorso = single("impersonation_end_torso");
    impersonationEndLegs = single("impersonation_end_legs");
    spine = single("human_spine_chain");
    const auto voices = static_cast<int32_t>(entry.voices.size());
    // The same model number picks sheet and voice: regular model 3 has the RegularFemale sheet and
    // the fem2 folder. The clamp gives the last voice to a model beyond the end of a shorter voice
    // list.
    const std::string& folder = entry.voices[static_cast<size_t>(std::clamp(model, 0, voices - 1))];
    terrifiedSound = world.FindSoundDescription(folder + "panic_breath");
    screamSound = world.FindSoundDescription(folder + "scream");
    hystericalSound = world.FindSoundDescription(folder + "hysterical");
    deathSound = world.FindSoundDescription(folder + "normal_to_corpse_scream");
    drownSound = world.FindSoundDescription(folder + "drowning_death");
    corpseFlingSound = world.FindSoundDescription(folder + "fling_scream");
    corpseDeathSound = world.FindSoundDescription(folder + "corpse_death_scream");
    corpseScreamSound = world.FindSoundDescription(folder + "living_corpse_scream");
    // The impact sounds are full paths that depend on the armour, not on the voice folder.
    corpseImpact = world.FindSoundDescription(entry.corpseImpact);
    headImpact = world.FindSoundDescription(entry.headImpact);
    for (auto& [key, animation] : mutableAnimations)
        animation.Setup(sheet);
    // Returns the number after the random choice and the clamp; passing it back with the same
    // armour selects the same look again.
    return model;
}

} // namespace Zividuz::Gameplay::Objects

#pragma once
// The localization tokens of the player's interface: level progress, skill upgrades,
// interaction prompts and creature classes. Each token's name is its member's name in lower
// case ("skill_grab"); the table is filled on first use from the token table (which is read
// then if it was not yet).
#include "engine/localization/LocToken.h"

#include <span>
#include <string_view>

// The members in declaration order.
#define VORLUNE_PLAYER_LOCALIZATION_MEMBERS(X) \
    X(LEVEL_GATES) \
    X(LEVEL_JARS) \
    X(LEVEL_SUMMARY) \
    X(LEVEL_SECURE) \
    X(LEVEL_BREACHED) \
    X(LEVEL_DESTROYED) \
    X(LEVEL_OPTIONAL) \
    X(SKILL_UPGRADE_NOTIFICATION) \
    X(SKILL_UPGRADE_UNKNOWN) \
    X(SKILL_MORPHING_IN_WATER) \
    X(SKILL_MORPHING_IN_WATER_DESC1) \
    X(SKILL_ENERGY_LEVEL) \
    X(SKILL_ENERGY_LEVEL_DESC1) \
    X(SKILL_ENERGY_LEVEL_DESC2) \
    X(SKILL_ENERGY_LEVEL_DESC3) \
    X(SKILL_ENERGY_LEVEL_DESC4) \
    X(SKILL_FIRE_RESISTANCE) \
    X(SKILL_FIRE_RESISTANCE_DESC2) \
    X(SKILL_IMPERSONATION) \
    X(SKILL_IMPERSONATION_DESC1) \
    X(SKILL_IMPERSONATION_DESC2) \
    X(SKILL_ECHOLOCATION) \
    X(SKILL_ECHOLOCATION_DESC1) \
    X(SKILL_GRAB) \
    X(SKILL_GRAB_DESC1) \
    X(SKILL_GRAB_DESC2) \
    X(SKILL_GRAB_DESC3) \
    X(SKILL_LIGHT_BENDING) \
    X(SKILL_LIGHT_BENDING_DESC1) \
    X(SKILL_COBWEB_SHOOTING) \
    X(SKILL_COBWEB_SHOOTING_DESC1) \
    X(SKILL_SPIKE_ARMOR) \
    X(SKILL_SPIKE_ARMOR_DESC1) \
    X(SKILL_DASH) \
    X(SKILL_DASH_DESC1) \
    X(SKILL_DASH_DESC2) \
    X(SKILL_DASH_DESC3) \
    X(SKILL_KERATOSIS) \
    X(SKILL_KERATOSIS_DESC1) \
    X(SKILL_KERATOSIS_DESC2) \
    X(SKILL_TENTACLE_VORTEX) \
    X(SKILL_TENTACLE_VORTEX_DESC1) \
    X(INTERACTION_UNSPECIFIED) \
    X(INTERACTION_DEPOSIT_BIOMASS) \
    X(INTERACTION_ACTIVATE_CHECKPOINT) \
    X(INTERACTION_SAVE_GAME_BIOMASS) \
    X(INTERACTION_SAVE_GAME) \
    X(INTERACTION_USE_CORE) \
    X(INTERACTION_END_LEVEL) \
    X(INTERACTION_PORTAL) \
    X(INTERACTION_UPGRADE) \
    X(INTERACTION_SEQUENCE_ENTRANCE) \
    X(INTERACTION_END_GAME) \
    X(INTERACTION_GET_IN) \
    X(INTERACTION_OPEN) \
    X(INTERACTION_CLOSE) \
    X(INTERACTION_EXAMINE) \
    X(CLASS_ANY) \
    X(CLASS_UNKNOWN) \
    X(CLASS_TADPOLE) \
    X(CLASS_INFILTRATOR) \
    X(CLASS_ENFORCER) \
    X(CLASS_EXTERMINATOR) \
    X(CLASS_BEHEMOTH) \
    X(CLASS_DARK_TADPOLE) \
    X(CLASS_DARK_INFILTRATOR) \
    X(CLASS_DARK_ENFORCER) \
    X(CLASS_DARK_EXTERMINATOR) \
    X(CLASS_DARK_BEHEMOTH)

namespace Zividuz::Gameplay {

class PlayerLocalization {
public:
    static constexpr int tokenCount = 69;

#define VORLUNE_PLAYER_TOKEN(name) static const Engine::LocToken& name();
    VORLUNE_PLAYER_LOCALIZATION_MEMBERS(VORLUNE_PLAYER_TOKEN)
#undef VORLUNE_PLAYER_TOKEN

    struct Member {
        std::string_view name;
        const Engine::LocToken* token;
    };
    // The 69 members in declaration order.
    static std::span<const Member> Members();
    // Fills the table again from the token table in force (the first use does it once).
    static void Build();
};

} // namespace Zividuz::Gameplay

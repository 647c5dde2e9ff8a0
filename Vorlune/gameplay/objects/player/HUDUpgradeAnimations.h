#pragma once
// What an upgrade starts on the heads-up display: the class-change flash and the bobbing of
// the upgraded skill's slot, each set to 1. The HUD, when it exists, plays them down; until then
// the player manager keeps the values here.
namespace Zividuz::Gameplay::Objects {

struct HUDUpgradeAnimations {
    float classChangeAnimation = 0;
    float defensiveSkillUpgradeAnimation = 0;
    float offensiveSkillUpgradeAnimation = 0;
    float impersonationUpgradeAnimation = 0;
    float echolocationUpgradeAnimation = 0;
};

} // namespace Zividuz::Gameplay::Objects

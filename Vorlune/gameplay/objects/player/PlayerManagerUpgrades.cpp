// The player manager's upgrades: taking one from an upgrade container, and its message.
#include "gameplay/objects/player/PlayerManager.h"

#include "graphics/IBatches.h"
#include "engine/input/VibrationCurves.h"
#include "engine/output/Out.h"
#include "engine/time/IEngineTime.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/PlayerLocalization.h"
#include "gameplay/objects/skills/EcholocationSkill.h"
#include "gameplay/objects/player/HUD.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/skills/ImpersonationSkill.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkill.h"
#include "gameplay/objects/skills/MonsterSkillDisplayedTexts.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/creature/Zividuz.h"

#include "SpriteFont.h"

#include <cmath>

namespace Zividuz::Gameplay::Objects {

// Raises the skill's level first, so the upgrade counts even when there is no player to apply it
// to. With a player it also brings them into the skill's class and resets the skill. Vibration,
// HUD notices and the message state follow in either case.
void PlayerManager::UpgradeSkillTypes(SkillUpgradeType upgrade)
{
    const int32_t value = static_cast<int32_t>(upgrade);
    // The check comes before any state is written, so a refused value leaves the levels, the
    // message and the HUD as they were.
    if (value < 0 || value >= MonsterSkillState::skillCount) {
        // Levels of downloaded mods can name any value; the levels table has 14 entries.
        Engine::Out::Error("UpgradeSkillTypes: no skill upgrade has the value", value);
        return;
    }
    upgradedType = upgrade;
    skillLevels->UpgradeSkill(upgrade);

    // Stays null without a player, or when the player's skills hold none of this type; the HUD
    // then gets the optional notice.
    MonsterSkill* skill = nullptr;
    if (player) {
        const MonsterClass cls = MonsterClassSkills::GetUpgradeClass(upgrade);
        MonsterClassSkills& skills = player->ClassSkills();
        skill = skills.GetSkillByType(upgrade);
        if (skill) {
            // A dead player, or one already in the right class, keeps the present size. The skill
            // profile and the split cooldown follow only when ChangeSizeToClass returns something
            // other than zero.
            if (!player->isDead && skills.CurrentClass() != cls) {
                const int32_t changed = player->ChangeSizeToClass(cls, MonsterNodeResource::NONE, 0,
                                                                  Zividuz::MonsterSizeChange::DEFAULT);
                if (changed != 0) {
                    skills.SwitchSkillProfileToClass(MonsterSizeChangeMode::NO_CHANGE);
                    player->splitCooldown->Set();
                }
            }
            skill->Reset();
            // Set after Reset so that it ends up true whatever Reset does. DrawUpgradeMessage
            // keeps the message of a skill that is not passive on screen while this flag holds.
            skill->isUpgraded = true;
        }
    }

    world->PlayVibration(Engine::VibrationCurves::upgrade, 1.0f);
    hudAnimations.classChangeAnimation = 1.0f;
    // Read after the possible class change, so the slots compared below belong to the class the
    // player has now.
    const MonsterClassSkills::SkillProfile* profile = player ? player->ClassSkills().CurrentSkillProfile() : nullptr;
    if (hud) {
        // The first matching slot wins and exactly one notice is sent. Testing skill for null
        // matters, because a missing skill would otherwise equal a slot that is null.
        if (profile && skill && skill == profile->Defensive())
            hud->NotifyDefensiveSkillUpgrade();
        else if (profile && skill && skill == profile->Offensive())
            hud->NotifyOffensiveSkillUpgrade();
        else if (profile && skill && skill == profile->Impersonation())
            hud->NotifyImpersonationUpgrade();
        else if (profile && skill && skill == profile->Echolocation())
            hud->NotifyEcholocationUpgrade();
        else
            hud->NotifyOptionalUpgrade();
    }
    // Unlike the notices above, these tests are independent, so a skill that fills two slots
    // starts both animations.
    if (profile && skill) {
        if (skill == profile->Defensive())
            hudAnimations.defensiveSkillUpgradeAnimation = 1.0f;
        if (skill == profile->Offensive())
            hudAnimations.offensiveSkillUpgradeAnimation = 1.0f;
        if (skill == profile->Impersonation())
            hudAnimations.impersonationUpgradeAnimation = 1.0f;
        if (skill == profile->Echolocation())
            hudAnimations.echolocationUpgradeAnimation = 1.0f;
    }
    // Arms DrawUpgradeMessage. The timeout set next decides how long the message of a passive or
    // missing skill lasts.
    lastUpgradedSkill = upgrade;
    passiveUpgradeTimeout->Set();
    world->NotifyUpgrade();
}

// Besides drawing, this ends the message: once its condition has lapsed it sets lastUpgradedSkill
// back to NONE, and later calls return at once.
void PlayerManager::DrawUpgradeMessage(Engine::IBatches& batches)
{
    if (lastUpgradedSkill == SkillUpgradeType::NONE || !player)
        return;
    MonsterClassSkills& skills = player->ClassSkills();
    const MonsterSkill* skill = skills.GetSkillByType(lastUpgradedSkill);
    // The conditional operator binds more loosely than ||, so a missing or passive skill goes by
    // the timeout and any other skill by its isUpgraded flag.
    const bool showing = !skill || skill->IsLikePassive() ? !passiveUpgradeTimeout->IsFinished() : skill->isUpgraded;
    if (!showing) {
        lastUpgradedSkill = SkillUpgradeType::NONE;
        return;
    }
    const auto& config = MonsterSkillDisplayedTexts::GetSkillConfig(upgradedType);
    // In another class the message is held back, not cancelled; it appears again if the player
    // returns while it is still due.
    if (config.monsterClass != MonsterClass::ANY && config.monsterClass != ClassBits(skills.CurrentClass()))
        return;
    const Framework::SpriteFont* regular = world->RegularFont();
    const Framework::SpriteFont* header = world->HeaderFont();
    if (!regular || !header)
        return;

    const float half = static_cast<float>(world->InterfaceWidth()) * 0.5f;
    // Centres the text and floors its corner to whole units: at a width of 1920, text 301 wide
    // starts at 960 - 150.5 = 809.5, so 809. The black copy goes first, one unit right and down,
    // to lie under the coloured one.
    auto line = [&](const Framework::SpriteFont& font, std::string_view text, float y, Framework::Color colour) {
        const Framework::Vector2 size = font.MeasureString(text);
        const Framework::Vector2 at(std::floor(half - size.X * 0.5f), std::floor(y));
        batches.DrawText(font, text, at + Framework::Vector2(1, 1), Framework::Color::Black());
        batches.DrawText(font, text, at, colour);
        return size;
    };
    // Maps the sine's -1 to 1 onto 0 to 1, so the name swings between the class colour and white.
    const float amount = 0.5f + 0.5f * static_cast<float>(std::sin(world->Clock().Time()));
    const Framework::Color nameColour =
        Framework::Color::Lerp(MonsterClassSkills::GetMonsterClassColor(config.monsterClass), Framework::Color::White(), amount);
    batches.BeginText();
    line(*regular, world->Translate(PlayerLocalization::SKILL_UPGRADE_NOTIFICATION()), 80, Framework::Color::White());
    const Framework::Vector2 name = line(*header, world->Translate(config.Name()), 96, nameColour);
    const int32_t level = skillLevels->GetSkillLevel(upgradedType);
    // Placed below the measured name: a name 30 high, drawn at 96, puts this line at 130.
    line(*regular, world->Translate(config.GetUpgradeText(level)), 100 + name.Y, Framework::Color::White());
    batches.EndText();
}

} // namespace Zividuz::Gameplay::Objects

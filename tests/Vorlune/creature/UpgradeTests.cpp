/*
 * Checks what happens when the player manager is told to upgrade a skill type: the stored level
 * rises, the skill is marked, a living player is resized to the skill's class, and vibration, HUD
 * animation and a message follow. The fixture loads a room, makes a creature of three nodes the
 * player and replaces its parts with a counter of size changes. The message is checked by moving
 * the clock by hand and drawing into a batch that keeps the text. Drawing also ends a message that
 * has run out, so those tests have to draw before they look at the manager's state.
 */
#include "CreatureWorld.h"

#include "graphics/IBatches.h"
#include "engine/input/VibrationCurves.h"
#include "engine/output/Out.h"
#include "gameplay/objects/skills/EcholocationSkill.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/skills/LightBendingSkill.h"
#include "gameplay/objects/skills/MonsterSkill.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

using namespace CreatureTesting;
using Objects::SkillUpgradeType;
using U = SkillUpgradeType;
using Framework::Color;

namespace {

// Attached for exactly its own lifetime, so the output never keeps a pointer to a display that is
// gone. Lines are copied because Parse receives only a view.
class Console : public Engine::IConsoleDisplay {
public:
    Console() { Engine::Out::AttachConsoleDisplay(this); }
    ~Console() override { Engine::Out::DetachConsoleDisplay(this); }
    void Parse(std::string_view text, bool) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// Keeps the text the interface pass draws.
class TextBatches : public Engine::IBatches {
public:
    // The font is kept as a pointer and compared by address with the world's fonts; the text is
    // copied, since the view need not outlive the call.
    struct Text {
        const Framework::SpriteFont* font;
        std::string text;
        Vector2 at;
        Color colour;
    };
    std::vector<Text> texts;
    int begun = 0, ended = 0;
    void CleanUp() override {}
    void UpdateRenderData(Framework::Point, float, double, Framework::TimeSpan) override {}
    void SetViewport(const Framework::Rectangle&) override {}
    void UpdateRenderTargetMatrix() override {}
    void BeginLayer(int) override {}
    void EndLayer() override {}
    void BeginText() override { ++begun; }
    void EndText() override { ++ended; }
    void ValidateFrameEnd() override {}
    void BeginPixel() override {}
    void PutLine(Vector2, Vector2, Color) override {}
    void EndPixel() override {}
    void DrawText(const Framework::SpriteFont& font, std::string_view text, Vector2 at, Color colour) override
    {
        texts.push_back({&font, std::string(text), at, colour});
    }
};

// Counts the size changes the upgrades ask for.
struct SizeChanges : Objects::ICreatureParts {
    int calls = 0;
    // Other steps are ignored. The call is counted even when the size ends up the same, as with a
    // skill that has no class, so tests check the node count as well.
    void Step(const char* member) override { calls += std::string(member) == "ChangeSizeToClass"; }
};

struct Upgrades : ::testing::Test {
    CreatureWorld world;
    Creature* player = nullptr;
    SizeChanges sizes;
    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        player = &Players().SpawnMonster(3, Vector2(200, 100), false);
        Players().SetPlayer(player);
        player->parts = &sizes;
    }
    PlayerManager& Players() { return world.Players(); }
    // Dereferences the lookup, so ask only for types that have a skill object. FIRE_RESISTANCE,
    // for example, has none.
    Objects::MonsterSkill& Skill(U u) { return *player->ClassSkills().GetSkillByType(u); }
};

} // namespace

TEST_F(Upgrades, AnUpgradeRaisesTheNormalLevelAndMarksTheSkill)
{
    // A dark player has a table of levels of its own. The upgrade must still go to the light one,
    // where GRAB rises from 1 to 2 while the dark level stays 0.
    player->ClassSkills().UpdateFlavor(MonsterClass::DARK);
    world.light.SetSkillLevel(U::GRAB, 1);
    world.clock.time = 3;
    // Used before the upgrade, so the skill has a past use that must not keep it from being marked
    // as upgraded.
    Skill(U::GRAB).UseSuccessfully();
    Players().UpgradeSkillTypes(U::GRAB);
    EXPECT_EQ(world.light.GetSkillLevel(U::GRAB), 2) << "even for a dark player";
    EXPECT_EQ(world.dark.GetSkillLevel(U::GRAB), 0);
    EXPECT_TRUE(Skill(U::GRAB).IsUpgraded());
    EXPECT_EQ(Players().upgradedType, U::GRAB);
    EXPECT_EQ(Players().lastUpgradedSkill, U::GRAB);
    // The grab's class is NONE, which the size change leaves alone.
    EXPECT_EQ(sizes.calls, 1);
    EXPECT_EQ(player->NodeCount(), 3);

    ASSERT_EQ(world.vibrations.size(), 1u);
    EXPECT_EQ(world.vibrations[0].first, &Engine::VibrationCurves::upgrade);
    EXPECT_EQ(world.vibrations[0].second, 1.0f);
    EXPECT_EQ(world.upgradeNotices, 1);
    EXPECT_EQ(Players().hudAnimations.classChangeAnimation, 1.0f);
    EXPECT_EQ(Players().hudAnimations.defensiveSkillUpgradeAnimation, 0.0f) << "the grab has no HUD slot";
    // The timer starts at the current clock time of 3 and runs for 8 s, so the message would end
    // at 11.
    EXPECT_EQ(Players().passiveUpgradeTimeout->Period(), 8.0f);
    EXPECT_EQ(Players().passiveUpgradeTimeout->StartTime(), 3.0);

    Players().CloseUpgradeMessage();
    EXPECT_EQ(Players().lastUpgradedSkill, U::NONE);
}

TEST_F(Upgrades, AnotherClassesUpgradeSizesTheLivingPlayerToThatClass)
{
    world.clock.time = 4;
    Players().UpgradeSkillTypes(U::DASH);
    EXPECT_EQ(sizes.calls, 1);
    EXPECT_EQ(player->NodeCount(), 10) << "an infiltrator grows to the enforcer's default";
    EXPECT_EQ(world.worms, 0) << "an upgrade takes no stored worms";
    EXPECT_EQ(player->ClassSkills().CurrentClass(), MonsterClass::ENFORCER);
    // The resize restarts the split cooldown. The next upgrade comes at time 5 and needs no
    // resize, so the start must still be 4 afterwards.
    EXPECT_EQ(player->splitCooldown->StartTime(), 4.0);
    EXPECT_TRUE(Skill(U::DASH).IsUpgraded());

    world.clock.time = 5;
    Players().UpgradeSkillTypes(U::SPIKE_ARMOR);
    EXPECT_EQ(sizes.calls, 1) << "the player's own class needs no change";
    EXPECT_EQ(player->splitCooldown->StartTime(), 4.0);
    EXPECT_EQ(world.light.GetSkillLevel(U::SPIKE_ARMOR), 1);
    EXPECT_EQ(world.light.maxClass, MonsterClass::INFILTRATOR) << "an upgrade leaves the largest class";

    Players().UpgradeSkillTypes(U::LIGHT_BENDING);
    EXPECT_EQ(sizes.calls, 2);
    EXPECT_EQ(player->NodeCount(), 3) << "and shrinks back to the infiltrator's default";
    EXPECT_EQ(world.worms, 0) << "nor stores any";
    EXPECT_EQ(Players().hudAnimations.defensiveSkillUpgradeAnimation, 1.0f);
    Players().UpgradeSkillTypes(U::ECHOLOCATION);
    EXPECT_EQ(Players().hudAnimations.echolocationUpgradeAnimation, 1.0f);
    EXPECT_EQ(Players().hudAnimations.offensiveSkillUpgradeAnimation, 1.0f) << "the dash was the enforcer's";

    player->isDead = true;
    Players().UpgradeSkillTypes(U::KERATOSIS);
    // LIGHT_BENDING left the count at two and ECHOLOCATION made it three, so this upgrade added
    // nothing. The skill is marked all the same.
    EXPECT_EQ(sizes.calls, 3) << "a dead player is not sized";
    EXPECT_TRUE(Skill(U::KERATOSIS).IsUpgraded());
}

TEST_F(Upgrades, WithoutAPlayerOrASkillOnlyTheLevelAndFeedbackChange)
{
    Players().SetPlayer(nullptr);
    Players().UpgradeSkillTypes(U::ENERGY_UNITS);
    EXPECT_EQ(world.light.GetSkillLevel(U::ENERGY_UNITS), 1);
    EXPECT_EQ(world.vibrations.size(), 1u);
    EXPECT_EQ(Players().lastUpgradedSkill, U::ENERGY_UNITS);
    Players().SetPlayer(player);
    // The player is back, so it is the absence of a skill object that stops the size change here.
    Players().UpgradeSkillTypes(U::FIRE_RESISTANCE);
    EXPECT_EQ(sizes.calls, 0) << "no skill object, no size change";
}

TEST_F(Upgrades, AValueOutsideTheTableChangesNothingAndSaysSo)
{
    Console console;
    const auto before = world.light.skillLevels;
    // The two markers of the enum and a number far out on either side. Each must give one line
    // that contains its number, and leave the levels, the message and the feedback alone.
    for (U bad : {U::NONE, U::COUNT, static_cast<U>(-7), static_cast<U>(1000)}) {
        Players().UpgradeSkillTypes(bad);
        ASSERT_FALSE(console.lines.empty());
        EXPECT_NE(console.lines.back().find("ERROR: "), std::string::npos);
        EXPECT_NE(console.lines.back().find(std::to_string(static_cast<int>(bad))), std::string::npos)
            << console.lines.back();
    }
    EXPECT_EQ(console.lines.size(), 4u);
    EXPECT_EQ(world.light.skillLevels, before);
    EXPECT_EQ(Players().lastUpgradedSkill, U::NONE);
    EXPECT_EQ(Players().upgradedType, U::NONE);
    EXPECT_TRUE(world.vibrations.empty());
    EXPECT_EQ(world.upgradeNotices, 0);
}

TEST_F(Upgrades, APassiveUpgradesMessageStaysEightSecondsInThreeShadowedLines)
{
    // sin(3π/2) = -1: the name shows the class colour; half a turn later it is white.
    const double t0 = 1.5 * std::numbers::pi;
    world.clock.time = t0;
    world.light.SetSkillLevel(U::ENERGY_UNITS, 1);
    Players().UpgradeSkillTypes(U::ENERGY_UNITS);
    TextBatches batches;
    Players().DrawUpgradeMessage(batches);
    EXPECT_EQ(batches.begun, 1);
    EXPECT_EQ(batches.ended, 1);
    ASSERT_EQ(batches.texts.size(), 6u);
    const Color any = MonsterClassSkills::GetMonsterClassColor(MonsterClass::ANY);
    // Half of 640 less half of the text's width, floored; the name's line is 14 high.
    const std::vector<std::tuple<std::string, Vector2, Color, const Framework::SpriteFont*>> expected{
        {"skill_upgrade_notification", Vector2(256, 81), Color::Black(), &world.regularFont},
        {"skill_upgrade_notification", Vector2(255, 80), Color::White(), &world.regularFont},
        {"skill_energy_level", Vector2(249, 97), Color::Black(), &world.headerFont},
        {"skill_energy_level", Vector2(248, 96), any, &world.headerFont},
        {"skill_energy_level_desc1", Vector2(261, 115), Color::Black(), &world.regularFont},
        {"skill_energy_level_desc1", Vector2(260, 114), Color::White(), &world.regularFont}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(batches.texts[i].text, std::get<0>(expected[i]));
        EXPECT_EQ(batches.texts[i].at, std::get<1>(expected[i]));
        EXPECT_EQ(batches.texts[i].colour, std::get<2>(expected[i]));
        EXPECT_EQ(batches.texts[i].font, std::get<3>(expected[i]));
    }

    world.clock.time = t0 + std::numbers::pi;
    batches.texts.clear();
    Players().DrawUpgradeMessage(batches);
    ASSERT_EQ(batches.texts.size(), 6u);
    // Entry 3 is the name itself, after two entries for the first line and the name's own shadow.
    // At this time the sine is 1.
    EXPECT_EQ(batches.texts[3].colour, Color::White());

    // Exactly 8 s after the upgrade the time is already up. The draw call shows nothing and clears
    // the skill.
    world.clock.time = t0 + 8;
    batches.texts.clear();
    Players().DrawUpgradeMessage(batches);
    EXPECT_TRUE(batches.texts.empty());
    EXPECT_EQ(Players().lastUpgradedSkill, U::NONE);
}

TEST_F(Upgrades, AnActiveUpgradesMessageStaysUntilTheSkillIsUsed)
{
    world.clock.time = 1;
    Players().UpgradeSkillTypes(U::COBWEB_SHOOTING);
    TextBatches batches;
    // 99 s after the upgrade is far beyond the 8 s of a passive one, so time does not end this
    // message.
    world.clock.time = 100;
    Players().DrawUpgradeMessage(batches);
    ASSERT_EQ(batches.texts.size(), 6u);
    EXPECT_EQ(batches.texts[3].text, "skill_cobweb_shooting");
    EXPECT_EQ(batches.texts[5].text, "skill_cobweb_shooting_desc1");
    // The use alone is not looked at here: the next draw notices it, draws nothing and clears the
    // skill.
    Skill(U::COBWEB_SHOOTING).UseSuccessfully();
    batches.texts.clear();
    Players().DrawUpgradeMessage(batches);
    EXPECT_TRUE(batches.texts.empty());
    EXPECT_EQ(Players().lastUpgradedSkill, U::NONE);
}

TEST_F(Upgrades, AnotherClassesMessageIsNotDrawnButStays)
{
    // A dead player keeps its class, so the exterminator's skill is not in its profile.
    player->isDead = true;
    Players().UpgradeSkillTypes(U::KERATOSIS);
    player->isDead = false;
    TextBatches batches;
    Players().DrawUpgradeMessage(batches);
    EXPECT_TRUE(batches.texts.empty()) << "an exterminator's skill for an infiltrator";
    // The message is held back, not dropped, so it can still appear once the player is of a class
    // that has the skill.
    EXPECT_EQ(Players().lastUpgradedSkill, U::KERATOSIS);
    // A dark infiltrator is an infiltrator without its flavour bits.
    player->ClassSkills().UpdateFlavor(MonsterClass::DARK);
    Players().UpgradeSkillTypes(U::LIGHT_BENDING);
    Players().DrawUpgradeMessage(batches);
    EXPECT_EQ(batches.texts.size(), 6u);
}

/*
 * Drives the HUD against a loaded room and one spawned creature. Apart from the construction test,
 * which builds its own HUD, the tests use the one the player manager holds. Each of those runs an
 * update, changes some state of the creature, the class or the world, runs another update and
 * reads what changed in the HUD or which sounds were recorded. The HUD compares the creature with
 * what it remembered from the update before, so the order of updates matters. Animations are set
 * back to 0 by hand, so that a later 1 comes from the step under test.
 */
#include "CreatureWorld.h"

#include "engine/errors/KeyNotFoundException.h"
#include "gameplay/objects/player/HUD.h"
#include "gameplay/objects/skills/MonsterSkill.h"
#include "vocabulary/SkillUpgradeType.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

using namespace CreatureTesting;
using Objects::HUD;
using U = Objects::SkillUpgradeType;

namespace {

// Both pointers are borrowed: the world's player manager gives out the creature and holds the HUD
// in a smart pointer, so neither may be used once the world is gone. A fatal assertion in SetUp
// keeps the test body from running with a null HUD.
struct HUDStep : ::testing::Test {
    CreatureWorld world;
    Creature* creature = nullptr;
    HUD* hud = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        creature = &world.Players().SpawnMonster(MonsterClass::INFILTRATOR, Vector2(200, 100), false);
        hud = world.Players().hud.get();
        ASSERT_NE(hud, nullptr);
    }
};

} // namespace

TEST(HUDMade, EverySpriteOfItsTableIsLookedUpAndAMissingOneFails)
{
    for (const char* name :
         {"Menu/aim_cursor", "Menu/grab_cursor1", "Menu/grab_cursor2", "Menu/grab_cursor3", "Menu/chamber_cursor",
          "Menu/energy_cell_level_separator", "Menu/energy_cell_charged_mid", "Menu/energy_cell_charged_right",
          "Menu/energy_cell_discharged_mid", "Menu/energy_cell_discharged_right", "Menu/energy_cell_animation_mid",
          "Menu/energy_cell_animation_right", "Menu/menu_background", "Menu/monster_class_separator",
          "Menu/monster_fire_resistance", "Menu/monster_health_node", "Menu/monster_health_node_default",
          "Menu/skill_background_0", "Menu/skill_background_1", "Menu/skill_frame_0", "Menu/skill_frame_1"}) {
        // The name is assigned after Load has returned, so the exception comes from the HUD
        // constructed below and not from loading the room.
        struct MissingWorld : CreatureWorld {
            std::string missing;
            Zividuz::Graphics::SpriteCollection& Sprites(const std::string& n) override
            {
                if (n == missing)
                    throw Engine::KeyNotFoundException(n);
                return CreatureWorld::Sprites(n);
            }
        } world;
        ASSERT_TRUE(world.Load("creature_room"));
        world.missing = name;
        EXPECT_THROW(HUD(world, world.Players()), Engine::KeyNotFoundException) << name;
    }
    CreatureWorld world;
    ASSERT_TRUE(world.Load("creature_room"));
    HUD hud(world, world.Players());
    // Never started: no tooltip shows.
    EXPECT_TRUE(hud.tooltipTimeout.IsFinished());
    EXPECT_FLOAT_EQ(hud.tooltipTimeout.Period(), 0.1f);
    EXPECT_EQ(hud.feedback.spriteIndex, -1);
}

TEST_F(HUDStep, TheGameOverSoundPlaysOncePerHUDAfterDeath)
{
    // The first update sees the creature alive. Sounds are cleared after the death is set, so the
    // list holds just what the three later updates play.
    hud->Update(*creature);
    creature->isDead = true;
    world.played.clear();
    for (int i = 0; i < 3; ++i)
        hud->Update(*creature);
    ASSERT_EQ(world.played.size(), 1u);
    EXPECT_EQ(world.played[0].path, "interface_sounds/you_are_killed");
    EXPECT_EQ(world.played[0].position, Vector2());
    EXPECT_EQ(world.played[0].volume, 1.0f);
}

// A chamber transition or an open interface holds the HUD: the manager's step skips it.
TEST_F(HUDStep, TheManagerSkipsTheHUDWhileTheInterfaceOrATransitionHidesIt)
{
    world.Players().SetPlayer(creature);
    creature->isDead = true;
    // Counts one path instead of the whole list, because the manager's update may play other
    // sounds.
    const auto killedSounds = [&] {
        return std::count_if(world.played.begin(), world.played.end(),
                             [](const auto& p) { return p.path == "interface_sounds/you_are_killed"; });
    };
    // The hidden step must not use up the death: the sound is still due and plays in the first
    // step in which the HUD shows.
    world.hudHidden = true;
    world.Players().Update();
    EXPECT_EQ(killedSounds(), 0);
    world.hudHidden = false;
    world.Players().Update();
    EXPECT_EQ(killedSounds(), 1);
}

TEST_F(HUDStep, EnergyThatGrowsOrANewMaximumBouncesTheDefensiveSlotAndADropDoesNot)
{
    MonsterSkillState& levels = *creature->SkillLevels();
    levels.charge = 100;
    hud->Update(*creature);
    // Reads the animation and clears it, so each call answers for the updates since the previous
    // call.
    const auto bounced = [&] {
        const bool b = hud->chargeNotificationAnimation.current == 1;
        hud->chargeNotificationAnimation.current = 0;
        return b;
    };
    EXPECT_TRUE(bounced());
    // A drop from 100 to 60 gives no bounce, but the HUD remembers 60. That is why 61 counts as
    // growth although it is below the earlier 100.
    levels.charge = 60;
    hud->Update(*creature);
    EXPECT_FALSE(bounced());
    EXPECT_EQ(hud->charge, 60);
    levels.charge = 61;
    hud->Update(*creature);
    EXPECT_TRUE(bounced());
    // The charge stays at 61 here, so the bounce can come from the new maximum alone.
    levels.SetSkillLevel(U::ENERGY_UNITS, 1);
    hud->Update(*creature);
    EXPECT_TRUE(bounced());
    EXPECT_EQ(hud->maxCharge, levels.MaxCharge());
    hud->Update(*creature);
    EXPECT_FALSE(bounced());
}

TEST_F(HUDStep, ALaterFailureAClassChangeAndThePhysicsFrameDriveTheAnimations)
{
    // Moves the frame counter on, so the halving by the shift is tested on more than the starting
    // frame; frame 5 would give 2.
    world.Step(5);
    hud->Update(*creature);
    EXPECT_EQ(hud->animation, world.host.frame >> 1);
    // The first update may have started animations of its own, so all four are cleared before the
    // cases below.
    hud->skillUsedUnsuccessfullyAnimation.current = hud->classChangeAnimation.current = 0;
    hud->offensiveSkillUpgradeAnimation.current = hud->defensiveSkillUpgradeAnimation.current = 0;

    creature->lastSkillUsedUnsuccessfully = world.clock.time;
    hud->Update(*creature);
    EXPECT_EQ(hud->skillUsedUnsuccessfullyAnimation.current, 1.0f);
    hud->skillUsedUnsuccessfullyAnimation.current = 0;
    // Five seconds before the failure already seen. The HUD reacts to a later time, not to a
    // merely different one.
    creature->lastSkillUsedUnsuccessfully = world.clock.time - 5;
    hud->Update(*creature);
    EXPECT_EQ(hud->skillUsedUnsuccessfullyAnimation.current, 0.0f);
    EXPECT_EQ(hud->classChangeAnimation.current, 0.0f);

    // The slots follow the class, but not DEAD.
    MonsterClassSkills& skills = creature->ClassSkills();
    EXPECT_EQ(hud->skillOffensive, skills.Infiltrator().Offensive());
    EXPECT_EQ(hud->skillDefensive, skills.Infiltrator().Defensive());
    skills.SetCurrentClass(MonsterClass::ENFORCER);
    skills.SetCurrentSkillProfile(&skills.Enforcer());
    hud->Update(*creature);
    EXPECT_EQ(hud->classChangeAnimation.current, 1.0f);
    EXPECT_EQ(hud->offensiveSkillUpgradeAnimation.current, 1.0f);
    EXPECT_EQ(hud->defensiveSkillUpgradeAnimation.current, 1.0f);
    EXPECT_EQ(hud->skillOffensive, skills.Enforcer().Offensive());
    // Class and profile are set apart on purpose. The profile is the Infiltrator's, so slots that
    // followed it would change; they keep the Enforcer's skill while the class itself is recorded
    // as DEAD.
    skills.SetCurrentClass(MonsterClass::DEAD);
    skills.SetCurrentSkillProfile(&skills.Infiltrator());
    hud->Update(*creature);
    EXPECT_EQ(hud->rawMonsterClass, MonsterClass::DEAD);
    EXPECT_EQ(hud->skillOffensive, skills.Enforcer().Offensive());
}

TEST_F(HUDStep, AnUpgradeNotifiesTheSlotOfTheSkillItUpgraded)
{
    hud->Update(*creature);
    hud->classChangeAnimation.current = hud->defensiveSkillUpgradeAnimation.current = 0;
    hud->offensiveSkillUpgradeAnimation.current = 0;
    // The upgrade goes through the manager, so the creature has to be its player first.
    world.Players().SetPlayer(creature);
    world.Players().UpgradeSkillTypes(U::INFILTRATOR_DEFENSIVE);
    EXPECT_EQ(hud->classChangeAnimation.current, 1.0f);
    EXPECT_EQ(hud->defensiveSkillUpgradeAnimation.current, 1.0f);
    EXPECT_EQ(hud->offensiveSkillUpgradeAnimation.current, 0.0f);
    hud->classChangeAnimation.current = hud->defensiveSkillUpgradeAnimation.current = 0;
    // This skill sits in neither slot, so the class animation starts alone.
    world.Players().UpgradeSkillTypes(U::ECHOLOCATION);
    EXPECT_EQ(hud->classChangeAnimation.current, 1.0f);
    EXPECT_EQ(hud->defensiveSkillUpgradeAnimation.current, 0.0f);
    EXPECT_EQ(hud->offensiveSkillUpgradeAnimation.current, 0.0f);
}

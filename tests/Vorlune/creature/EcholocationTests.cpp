#include "CreatureWorld.h"

#include "gameplay/objects/skills/EcholocationSkill.h"
#include "sound/AISoundPropagation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace CreatureTesting;
using Objects::EcholocationResponse;
using Objects::EcholocationSkill;
using Objects::SkillUpgradeType;
using Framework::Color;

namespace {

struct Heard {
    std::string path;
    Zividuz::Sounds::AISoundType type;
};

struct Hearing : Zividuz::Sounds::IAISoundPropagation {
    std::vector<Heard> heard;
    void PlayOneShot(Vector2, Vector2, float, float, Zividuz::Sounds::SoundDescription* sound,
                     Zividuz::Sounds::AISoundType type, bool, Zividuz::Sounds::IAISoundSieve*) override
    {
        heard.push_back({sound ? sound->Path() : "", type});
    }
};

// A hive place in a chamber of its own that answers as told and records what it was given.
struct Hive : Objects::HiveRoarListener {
    Hive(Engine::AABB chamber, Vector2 at, EcholocationResponse answer) : chamber(chamber), at(at), answer(answer) {}
    EcholocationResponse Roar(Zividuz::Sounds::SoundDescription* muffled, Zividuz::Sounds::SoundDescription* clear) override
    {
        calls.emplace_back(muffled ? muffled->Path() : "", clear ? clear->Path() : "");
        return answer;
    }
    Vector2 RoarPosition() const override { return at; }
    Engine::AABB RoarChamberBox() const override { return chamber; }
    Engine::AABB chamber;
    Vector2 at;
    EcholocationResponse answer;
    std::vector<std::pair<std::string, std::string>> calls;
};

struct Echolocation : ::testing::Test {
    CreatureWorld world;
    Hearing hearing;
    Creature* c = nullptr;
    EcholocationSkill* skill = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        world.aiSound = &hearing;
        c = &world.Players().SpawnMonster(3, Vector2(100, 200), false);
        world.Settle();
        skill = c->ClassSkills().GetEcholocationSkill();
        ASSERT_NE(skill, nullptr);
        Level(1);
        // The camera's chamber is the fixture world's box (0, 0) to (512, 256).
    }
    void Level(int level) { world.light.skillLevels[static_cast<int>(SkillUpgradeType::ECHOLOCATION)] = level; }
    void Tick(bool pressed, int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            world.clock.time += 1.0 / 60;
            skill->Update(nullptr, pressed, false);
        }
    }
    // A roar by a one-step press, then the steps up to and including the first at or after 1 s.
    void RoarAndWaitForAnswers()
    {
        Tick(true);
        Tick(false, 61);
    }
};

} // namespace

TEST_F(Echolocation, ANewSkillAndItsIcons)
{
    EXPECT_FALSE(skill->IsHeldSkill());
    EXPECT_EQ(&skill->LockedSprite(), &world.Sprites("Menu/skill_locked_upside_down"));
    EXPECT_EQ(&skill->UnlockedSprite(), &world.Sprites("Menu/skill_echolocation"));
    EXPECT_EQ(skill->tauntRoar, -1);
    EXPECT_NE(skill->seed, 0u);
    EXPECT_TRUE(skill->tauntProgress.IsFinished());
    EXPECT_EQ(skill->tauntCooldown.Period(), 2.2f);
}

TEST_F(Echolocation, APressRoarsOnceAndTheNextRoarWaitsForTheCooldown)
{
    skill->responsesCount = 5;
    Tick(true);
    EXPECT_TRUE(skill->IsBeingUsed());
    EXPECT_EQ(skill->responsesCount, 0);
    EXPECT_EQ(skill->tauntRoar, 0);
    ASSERT_EQ(hearing.heard.size(), 1u);
    EXPECT_EQ(hearing.heard[0].path, "sounds/monster/taunt");
    EXPECT_EQ(hearing.heard[0].type, Zividuz::Sounds::AISoundType::SCARING_TAUNT);
    // Held for 10 s: one roar.
    Tick(true, 600);
    EXPECT_EQ(hearing.heard.size(), 1u);
    EXPECT_FALSE(skill->IsBeingUsed());

    // A fresh press 2.1 s after a roar does nothing; at 2.2 s it roars again.
    Tick(false);
    Tick(true);
    EXPECT_EQ(hearing.heard.size(), 2u);
    Tick(false, 125);
    Tick(true);
    EXPECT_EQ(hearing.heard.size(), 2u);
    // The skill stops in the first step at or after 2.2 s (the clock's rounding may make it one
    // later); a press after that roars.
    Tick(false, 7);
    EXPECT_FALSE(skill->IsBeingUsed());
    Tick(true);
    EXPECT_EQ(hearing.heard.size(), 3u);
}

TEST_F(Echolocation, LevelZeroDoesNothingAndADarkCreatureRoarsDark)
{
    Level(0);
    Tick(true);
    EXPECT_FALSE(skill->IsBeingUsed());
    EXPECT_TRUE(skill->WasSuccessfullyUsed());
    EXPECT_TRUE(hearing.heard.empty());

    Level(1);
    Hive hive(Engine::AABB(0, 0, 512, 256), Vector2(300, 100), EcholocationResponse::HIVE_PLACE);
    world.hivePlaces.push_back(&hive);
    c->ClassSkills().UpdateFlavor(MonsterClass::DARK);
    Tick(false);
    RoarAndWaitForAnswers();
    ASSERT_EQ(hearing.heard.size(), 1u);
    EXPECT_EQ(hearing.heard[0].path, "sounds/dark_biomass/db_roar");
    ASSERT_EQ(hive.calls.size(), 1u);
    EXPECT_EQ(hive.calls[0], (std::pair<std::string, std::string>{"sounds/hive/taunt_muffled", "sounds/hive/taunt"}));
}

TEST_F(Echolocation, HivePlacesInAndAroundTheChamberAnswerAfterOneSecond)
{
    const Engine::AABB room(0, 0, 512, 256);
    Hive inside(room, Vector2(300, 100), EcholocationResponse::CORRUPTED_HIVE_PLACE);
    Hive near(Engine::AABB(592, 0, 900, 256), Vector2(700, 100), EcholocationResponse::HIVE_PLACE);
    Hive far(Engine::AABB(593, 0, 900, 256), Vector2(701, 100), EcholocationResponse::HIVE_PLACE);
    Hive above(Engine::AABB(0, -500, 512, -80), Vector2(40, -300), EcholocationResponse::HIVE_PLACE);
    Hive silent(room, Vector2(20, 20), EcholocationResponse::NONE);
    world.hivePlaces = {&inside, &near, &far, &above, &silent};
    world.corpses = {Vector2(50, 60), Vector2(520, 60)};

    Tick(true);
    Tick(false, 59);
    EXPECT_TRUE(inside.calls.empty());
    EXPECT_EQ(skill->tauntRoar, 0);
    c->currentPosition = Vector2(123, 45);
    Tick(false);
    // The first step at or after 1 s (the clock's rounding may make it the 61st).
    if (inside.calls.empty())
        Tick(false);
    EXPECT_EQ(skill->tauntRoar, -1);
    EXPECT_EQ(inside.calls.size(), 1u);
    EXPECT_EQ(near.calls.size(), 1u);
    EXPECT_TRUE(far.calls.empty());
    EXPECT_EQ(above.calls.size(), 1u);
    EXPECT_EQ(silent.calls.size(), 1u);
    // Level 1: no corpses.
    ASSERT_EQ(skill->responsesCount, 3);
    EXPECT_EQ(skill->responses[0], Vector2(300, 100));
    EXPECT_EQ(skill->responseTypes[0], EcholocationResponse::CORRUPTED_HIVE_PLACE);
    EXPECT_EQ(skill->responses[1], Vector2(700, 100));
    EXPECT_EQ(skill->responses[2], Vector2(40, -300));
    EXPECT_EQ(skill->positionOnResponse, Vector2(123, 45));
    EXPECT_FALSE(skill->responseProgress.IsFinished());
    // Once per roar.
    Tick(false, 30);
    EXPECT_EQ(inside.calls.size(), 1u);

    // Level 2: the corpses of the chamber's own box follow the hive places.
    Level(2);
    Tick(false, 120);
    RoarAndWaitForAnswers();
    ASSERT_EQ(skill->responsesCount, 4);
    EXPECT_EQ(skill->responses[3], Vector2(50, 60));
    EXPECT_EQ(skill->responseTypes[3], EcholocationResponse::CORPSE);
}

TEST_F(Echolocation, AtMostSixtyFourAnswersHivePlacesFirst)
{
    std::vector<Hive> hives;
    hives.reserve(70);
    for (int i = 0; i < 70; ++i)
        hives.emplace_back(Engine::AABB(0, 0, 512, 256), Vector2(static_cast<float>(i), 0), EcholocationResponse::HIVE_PLACE);
    for (Hive& h : hives)
        world.hivePlaces.push_back(&h);
    world.corpses = {Vector2(50, 60)};
    Level(2);
    RoarAndWaitForAnswers();
    EXPECT_EQ(skill->responsesCount, 64);
    EXPECT_EQ(skill->responses[63], Vector2(63, 0));
    // The hives past the arrays' end still answered.
    EXPECT_EQ(hives.back().calls.size(), 1u);
}

TEST_F(Echolocation, WithoutAChamberNoAnswersButTheRoarRunsItsTime)
{
    Hive inside(Engine::AABB(0, 0, 512, 256), Vector2(300, 100), EcholocationResponse::HIVE_PLACE);
    world.hivePlaces = {&inside};
    world.hasChamber = false;
    RoarAndWaitForAnswers();
    EXPECT_EQ(hearing.heard.size(), 1u);
    EXPECT_TRUE(inside.calls.empty());
    EXPECT_EQ(skill->responsesCount, 0);
    EXPECT_TRUE(skill->IsBeingUsed());
    Tick(false, 75);
    EXPECT_FALSE(skill->IsBeingUsed());
}

TEST_F(Echolocation, ResetInTheFirstSecondCancelsTheAnswers)
{
    Hive inside(Engine::AABB(0, 0, 512, 256), Vector2(300, 100), EcholocationResponse::HIVE_PLACE);
    world.hivePlaces = {&inside};
    Tick(true);
    Tick(false, 30);
    skill->Reset();
    EXPECT_FALSE(skill->IsBeingUsed());
    Tick(false, 60);
    EXPECT_TRUE(inside.calls.empty());
    EXPECT_EQ(skill->responsesCount, 0);
    // The cooldown is over: the next press roars at once.
    Tick(true);
    EXPECT_TRUE(skill->IsBeingUsed());
    EXPECT_EQ(hearing.heard.size(), 2u);
}

TEST_F(Echolocation, MarksHangInsideTheScreenOrShortOfTheAnswer)
{
    const Vector2 cam(1000, 500);
    const float w = 640, h = 360;
    const Vector2 standing = cam + Vector2(320, 180);
    // Off screen to the right: 96 px inside the right edge on the line to the creature.
    EXPECT_EQ(EcholocationSkill::ResponseAnchor(cam + Vector2(1000, 180), cam, standing, w, h), Vector2(640 - 96, 180));
    // On screen: 96 px short of the answer, toward the creature.
    EXPECT_EQ(EcholocationSkill::ResponseAnchor(cam + Vector2(320, 50), cam, standing, w, h), Vector2(320, 50 + 96));
    // At the creature's own standing point the direction is (1, 0).
    EXPECT_EQ(EcholocationSkill::ResponseAnchor(standing, cam, standing, w, h), Vector2(320 - 96, 180));

    EXPECT_EQ(EcholocationSkill::ResponseColor(EcholocationResponse::HIVE_PLACE, 0), Color(153, 63, 127, 153));
    EXPECT_EQ(EcholocationSkill::ResponseColor(EcholocationResponse::CORRUPTED_HIVE_PLACE, 0.5f), Color(255, 127, 51, 127));
    EXPECT_EQ(EcholocationSkill::ResponseColor(EcholocationResponse::CORPSE, 0.5f), Color(255, 51, 51, 63));
    EXPECT_EQ(EcholocationSkill::ResponseColor(EcholocationResponse::NONE, 0.5f), Color::White());
}

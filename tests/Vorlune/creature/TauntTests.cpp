#include "CreatureWorld.h"

#include "gameplay/objects/skills/MonsterTauntSystem.h"
#include "sound/AISoundPropagation.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace CreatureTesting;
using Objects::MonsterTauntSystem;
using Objects::TauntType;

namespace {

struct HeardSound {
    Vector2 position;
    float volume, range;
    std::string path;
    Zividuz::Sounds::AISoundType type;
};

struct Hearing : Zividuz::Sounds::IAISoundPropagation {
    std::vector<HeardSound> heard;
    void PlayOneShot(Vector2 position, Vector2, float volume, float range, Zividuz::Sounds::SoundDescription* sound,
                     Zividuz::Sounds::AISoundType type, bool, Zividuz::Sounds::IAISoundSieve*) override
    {
        heard.push_back({position, volume, range, sound ? std::string(sound->Path()) : "", type});
    }
};

// Tile centres of the fixture map "taunt_pipes" (16 px tiles).
Vector2 Tile(int x, int y) { return Vector2(x * 16 + 8.0f, y * 16 + 8.0f); }

// The map: a straight pipe from (8, 8) to (12, 8); a pipe down from (2, 11) into a junction at
// (2, 13) whose bar runs from (1, 13) to (4, 13); a junction at (5, 10) with its stem up and no
// bar; a straight pipe from (22, 4) to (24, 4).
struct Taunts : ::testing::Test {
    CreatureWorld world;
    Hearing hearing;
    Creature* c = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("taunt_pipes"));
        world.aiSound = &hearing;
    }
    MonsterTauntSystem& System() { return world.Players().Taunts(); }
    Creature& Spawn(int nodes, Vector2 at)
    {
        c = &world.Players().SpawnMonster(nodes, at, false);
        world.Settle();
        return *c;
    }
    void Place(MonsterNode& node, Vector2 at)
    {
        world.Settle();
        node.Body().TeleportTo(at);
    }
    // Steps until no cell is left (at most 300 steps).
    void Run()
    {
        for (int i = 0; i < 300 && !System().Cells().empty(); ++i)
            world.Step();
    }
    std::vector<std::string> PipeSounds() const
    {
        std::vector<std::string> paths;
        for (const PlayedSound& s : world.played)
            if (s.path.find("taunt") != std::string::npos || s.path.find("roar") != std::string::npos)
                paths.push_back(s.path);
        return paths;
    }
};

} // namespace

TEST_F(Taunts, ARoarSeedsThePipesAroundTheNodeInSearchOrder)
{
    Spawn(1, Tile(5, 8));
    const uint64_t frame = world.host.frame;
    System().Originate(*c, TauntType::LIGHT_BIOMASS_ROAR);
    const auto& cells = System().Cells();
    // dy outer, dx inner: the straight pipe (dy 0), the stem-entered junction's two halves
    // (dy 2), the pipe entered from above (dy 3); the far pipe is out of reach.
    ASSERT_EQ(cells.size(), 4u);
    const struct {
        Vector2 at, direction;
    } expected[] = {{Tile(8, 8), {1, 0}}, {Tile(5, 10), {1, 0}}, {Tile(5, 10), {-1, 0}}, {Tile(2, 11), {0, 1}}};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i].position, expected[i].at);
        EXPECT_EQ(cells[i].propagationDirection, expected[i].direction);
        EXPECT_EQ(cells[i].life, 48);
        EXPECT_EQ(cells[i].frameOffset, frame & 3);
        EXPECT_EQ(cells[i].roar, TauntType::LIGHT_BIOMASS_ROAR);
    }
    // Seeding again from the same tile in one roar would add nothing; a new roar seeds again.
    System().Originate(*c, TauntType::DARK_BIOMASS_ROAR);
    EXPECT_EQ(cells.size(), 8u);
}

TEST_F(Taunts, EveryOtherNodeSeeds)
{
    Spawn(4, Tile(5, 8));
    // Node 1 by the far pipe seeds nothing; node 2 there seeds it, node 0 stays by the others.
    Place(*c->allNodes[1], Tile(23, 6));
    Place(*c->allNodes[3], Tile(23, 6));
    Place(*c->allNodes[2], Tile(14, 2));
    System().Originate(*c, TauntType::LIGHT_BIOMASS_ROAR);
    EXPECT_EQ(System().Cells().size(), 4u);

    // Node 2 by the far pipe: its tiles are entered from the seed's side, so the middle one,
    // straight above, is not entered at all.
    Place(*c->allNodes[2], Tile(23, 6));
    System().Originate(*c, TauntType::LIGHT_BIOMASS_ROAR);
    std::vector<std::pair<Vector2, Vector2>> far;
    for (const auto& cell : System().Cells())
        if (cell.position.Y == Tile(0, 4).Y)
            far.emplace_back(cell.position, cell.propagationDirection);
    EXPECT_EQ(far, (std::vector<std::pair<Vector2, Vector2>>{{Tile(22, 4), {-1, 0}}, {Tile(24, 4), {1, 0}}}));
    EXPECT_EQ(System().Cells().size(), 10u);
}

TEST_F(Taunts, CellsMoveEveryFourthStepSplitAtJunctionsAndLeaveMarksInTheChamber)
{
    Spawn(1, Tile(5, 8));
    // The junction's left half ends at (1, 13): outside this chamber.
    world.chamberBounds = Engine::AABB(Tile(2, 0).X - 8, 0, 512, 256);
    System().Originate(*c, TauntType::LIGHT_BIOMASS_ROAR);
    world.played.clear();

    const auto& cells = System().Cells();
    const auto& sources = System().Sources();
    world.Step(2);
    EXPECT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].position, Tile(8, 8));
    world.Step();
    // The first move: the straight pipe advances, the stemless junction's two halves both end
    // on their tile (one mark, one sound), the vertical pipe advances.
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].position, Tile(9, 8));
    EXPECT_EQ(cells[0].life, 47);
    EXPECT_EQ(cells[1].position, Tile(2, 12));
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].position, Tile(5, 10));
    EXPECT_EQ(sources[0].life, 99);
    EXPECT_EQ(PipeSounds(), std::vector<std::string>{"sounds/monster/taunt_pipes"});
    EXPECT_EQ(world.played.back().position, Tile(5, 10));

    world.Step(3);
    EXPECT_EQ(cells.size(), 2u);
    world.Step();
    // Into the junction through its stem: a twin going left waits for the next pass.
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[1].position, Tile(2, 13));
    EXPECT_EQ(cells[1].propagationDirection, Vector2(1, 0));
    EXPECT_EQ(cells[2].position, Tile(2, 13));
    EXPECT_EQ(cells[2].propagationDirection, Vector2(-1, 0));
    EXPECT_EQ(cells[2].life, cells[1].life);

    Run();
    std::vector<Vector2> marks;
    for (const auto& s : sources)
        marks.push_back(s.position);
    std::sort(marks.begin(), marks.end(), [](Vector2 a, Vector2 b) { return a.X < b.X; });
    // The bar's right end and the straight pipe's end; the left end lies outside the chamber.
    EXPECT_EQ(marks, (std::vector<Vector2>{Tile(4, 13), Tile(5, 10), Tile(12, 8)}));
    EXPECT_EQ(PipeSounds().size(), 3u);
}

TEST_F(Taunts, MarksLiveAHundredStepsAndBlockASecondMarkMeanwhile)
{
    Spawn(1, Tile(5, 8));
    System().Originate(*c, TauntType::DARK_BIOMASS_ROAR);
    world.Step(3);
    ASSERT_EQ(System().Sources().size(), 1u);
    EXPECT_EQ(PipeSounds(), std::vector<std::string>{"sounds/dark_biomass/db_roar"});
    // A second roar while the junction's mark lives: its halves end there again, silently.
    world.Settle();
    System().Originate(*c, TauntType::LIGHT_BIOMASS_ROAR);
    world.Step(4);
    EXPECT_EQ(System().Sources().size(), 1u);
    EXPECT_EQ(PipeSounds().size(), 1u);
    const auto junctionMark = [this]() -> const MonsterTauntSystem::TauntSource* {
        for (const auto& s : System().Sources())
            if (s.position == Tile(5, 10))
                return &s;
        return nullptr;
    };
    // 99 after its first step, one less each step, gone the step after it reaches 0.
    world.Step(94);
    ASSERT_NE(junctionMark(), nullptr);
    EXPECT_EQ(junctionMark()->life, 1);
    world.Step();
    ASSERT_NE(junctionMark(), nullptr);
    EXPECT_EQ(junctionMark()->life, 0);
    world.Step();
    EXPECT_EQ(junctionMark(), nullptr);
    // The spot is free again: a new roar from the same tile marks it.
    Place(*c->allNodes[0], Tile(5, 8));
    System().Originate(*c, TauntType::LIGHT_BIOMASS_ROAR);
    world.Step(3);
    ASSERT_NE(junctionMark(), nullptr);
    EXPECT_EQ(junctionMark()->life, 99);
}

TEST_F(Taunts, ACellRunsOutOfMovesAfterFortyEight)
{
    Spawn(1, Tile(5, 8));
    MonsterTauntSystem& s = System();
    // A cell in a pipe that never ends would travel on; it stops after 48 moves.
    s.SpawnCell(Tile(8, 8), Vector2(1, 0), TauntType::LIGHT_BIOMASS_ROAR, world.host.frame, 2);
    world.Step(3);
    ASSERT_EQ(s.Cells().size(), 1u);
    EXPECT_EQ(s.Cells()[0].life, 1);
    world.Step(4);
    ASSERT_EQ(s.Cells().size(), 1u);
    EXPECT_EQ(s.Cells()[0].life, 0);
    EXPECT_EQ(s.Cells()[0].position, Tile(10, 8));
    world.Step();
    EXPECT_TRUE(s.Cells().empty());
    ASSERT_EQ(s.Sources().size(), 1u);
    EXPECT_EQ(s.Sources()[0].position, Tile(10, 8));
}

TEST_F(Taunts, ARoarWithoutSpreadMarksTheCreatureAndScaresTheHumans)
{
    Spawn(1, Tile(5, 8));
    MonsterTauntSystem& s = System();
    s.OriginateNoSpread(*c, TauntType::DARK_BIOMASS_ROAR);
    s.OriginateNoSpread(*c, TauntType::LIGHT_BIOMASS_ROAR);
    ASSERT_EQ(s.Sources().size(), 2u);
    EXPECT_EQ(s.Sources()[0].position, c->currentPosition);
    EXPECT_EQ(s.Sources()[1].position, c->currentPosition);
    EXPECT_EQ(s.Sources()[0].life, 100);
    ASSERT_EQ(hearing.heard.size(), 2u);
    EXPECT_EQ(hearing.heard[0].path, "sounds/dark_biomass/db_roar");
    EXPECT_EQ(hearing.heard[1].path, "sounds/monster/taunt");
    EXPECT_EQ(hearing.heard[0].position, c->currentPosition);
    EXPECT_EQ(hearing.heard[0].volume, 1.0f);
    EXPECT_EQ(hearing.heard[0].range, 1.0f);
    EXPECT_EQ(hearing.heard[0].type, Zividuz::Sounds::AISoundType::SCARING_TAUNT);
    EXPECT_TRUE(s.Cells().empty());
}

TEST_F(Taunts, PipeQueriesAnswerOnlyForPipeTiles)
{
    Scene::Layer* fg = world.level->Foreground();
    Framework::Vector3 v;
    EXPECT_FALSE(MonsterTauntSystem::GetPipe(Tile(6, 6), Vector2(1, 0), fg, v));
    EXPECT_FALSE(MonsterTauntSystem::GetPipe(Tile(0, 0), Vector2(1, 0), fg, v));
    EXPECT_FALSE(MonsterTauntSystem::GetPipe(Vector2(-100, -100), Vector2(1, 0), fg, v));
    EXPECT_FALSE(MonsterTauntSystem::GetPipe(Tile(8, 8), Vector2(1, 0), nullptr, v));
    EXPECT_TRUE(MonsterTauntSystem::GetPipe(Tile(8, 8), Vector2(-1, 0), fg, v));
    EXPECT_EQ(v, Framework::Vector3(-1, 0, 0));
    EXPECT_FALSE(MonsterTauntSystem::GetPipe(Tile(8, 8), Vector2(0, 1), fg, v));
    // Horizontally first, then vertically.
    EXPECT_TRUE(MonsterTauntSystem::GetFittingDirectionPipe(Tile(2, 11), fg, 1, -1, v));
    EXPECT_EQ(v, Framework::Vector3(0, -1, 0));
    EXPECT_TRUE(MonsterTauntSystem::GetFittingDirectionPipe(Tile(2, 13), fg, -1, 1, v));
    EXPECT_EQ(v, Framework::Vector3(-1, 0, 0));
    EXPECT_TRUE(MonsterTauntSystem::GetFittingDirectionPipe(Tile(2, 13), fg, 0, 1, v));
    EXPECT_EQ(v, Framework::Vector3(1, 0, 1));
}

TEST(TauntsInTheDemo, ARoarByTheStartRunsThroughTheFloorPipesIntoTheJunction)
{
    CreatureWorld world(1234, true);
    ASSERT_TRUE(world.Load("demo"));
    Creature& c = world.Players().SpawnMonster(1, Tile(7, 12), false);
    world.Settle();
    MonsterTauntSystem& s = world.Players().Taunts();
    s.Originate(c, TauntType::LIGHT_BIOMASS_ROAR);
    EXPECT_EQ(s.Cells().size(), 6u);
    for (int i = 0; i < 60 && !s.Cells().empty(); ++i)
        world.Step();
    std::vector<Vector2> marks;
    for (const auto& source : s.Sources())
        marks.push_back(source.position);
    std::sort(marks.begin(), marks.end(), [](Vector2 a, Vector2 b) { return a.X < b.X; });
    // The left run ends at its last pipe, the right one in the junction, whose two halves end
    // on the same tile.
    EXPECT_EQ(marks, (std::vector<Vector2>{Tile(4, 15), Tile(11, 15)}));
}

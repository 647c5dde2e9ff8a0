// The demo played as a player would: "-level demo" in the real host, input as SDL events, and
// the creature steered from its spawn in the west room into the east room.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/camera/ICameraLevel.h"
#include "engine/host/GameSystem.h"
#include "engine/input/GameKeyCode.h"
#include "gameplay/objects/MonsterNode.h"
#include "gameplay/objects/PlayerManager.h"
#include "gameplay/objects/Zividuz.h"
#include "gameplay/world/CreaturePlayers.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "scene/Layer.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;

// Well within the minute of game time a player may take: the creature arrives in about 3 s.
constexpr uint64_t gameSteps = 1200;
constexpr uint64_t every = 60;
constexpr float eastRoomX = 512;

// What each inspected step saw of the player creature and the camera.
struct Sighting {
    uint64_t step = 0;
    bool player = false;
    Vector2 position;
    int nodes = 0;
    float squeeze = 1;
    float chamberMinX = -1;
    int nodesInWalls = 0;
    Vector2 inWall;
};

std::string Describe(const std::vector<Sighting>& seen)
{
    std::ostringstream out;
    for (const Sighting& s : seen)
        out << "step " << s.step << ": " << (s.player ? "" : "no player ") << "(" << s.position.X << ", "
            << s.position.Y << ") nodes " << s.nodes << " squeeze " << s.squeeze << " chamber x " << s.chamberMinX
            << " in walls " << s.nodesInWalls << " (" << s.inWall.X << ", " << s.inWall.Y << ")\n";
    return out.str();
}

Sighting Look(EngineSystem& host, uint64_t step)
{
    Sighting s;
    s.step = step;
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    auto* players = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
    Objects::Zividuz* player = players ? players->Manager().Player() : nullptr;
    if (game && game->Camera() && game->Camera()->CurrentChamber())
        s.chamberMinX = game->Camera()->CurrentChamber()->Bounds().minX;
    if (!player)
        return s;
    s.player = true;
    s.position = player->Position(1);
    s.nodes = player->NodeCount();
    s.squeeze = player->squeezing->current;
    // A tile a body may not be in (ladders and platforms let the creature through).
    for (const Objects::MonsterNode* node : player->allNodes) {
        const Vector2 at = node->center->displayPosition;
        if (level->Foreground() &&
            level->Foreground()->IsPhysicsIllegal(static_cast<int32_t>(std::floor(at.X / 16)),
                                                  static_cast<int32_t>(std::floor(at.Y / 16)),
                                                  Zividuz::Physics::CollisionMask::LEVEL_SOLID)) {
            ++s.nodesInWalls;
            s.inWall = at;
        }
    }
    return s;
}

struct Played {
    std::vector<Sighting> seen;
    TestSupport::PlayResult result;
};

Played PlayDemo(const std::string& script, const std::function<void(Zividuz::Engine::ConfigurationFile&)>& configure)
{
    Played played;
    TestSupport::PlayRun run;
    run.arguments = {"-level", "demo"};
    run.worldModes = true;
    run.configure = configure;
    run.script = script;
    for (uint64_t step = every; step <= gameSteps; step += every)
        run.capture.push_back(step);
    run.inspect = [&played](EngineSystem& host, uint64_t step) { played.seen.push_back(Look(host, step)); };
    played.result = run.Play(gameSteps);
    return played;
}

// The first step that saw the creature in the east room with the camera there too.
const Sighting* Arrival(const std::vector<Sighting>& seen)
{
    for (const Sighting& s : seen)
        if (s.player && s.position.X > eastRoomX + 16 && s.chamberMinX == eastRoomX)
            return &s;
    return nullptr;
}

void ExpectReachedTheEastRoom(const Played& played, const std::string& name)
{
    const std::vector<Sighting>& seen = played.seen;
    ASSERT_FALSE(seen.empty());
    ASSERT_TRUE(seen.front().player) << Describe(seen);
    EXPECT_LT(seen.front().position.X, eastRoomX);
    EXPECT_EQ(seen.front().chamberMinX, 0.0f);
    bool unfolded = false;
    for (const Sighting& s : seen) {
        unfolded = unfolded || (s.player && s.squeeze == 0);
        EXPECT_EQ(s.nodesInWalls, 0) << "step " << s.step << " at (" << s.inWall.X << ", " << s.inWall.Y << ")";
    }
    EXPECT_TRUE(unfolded) << Describe(seen);
    const Sighting* arrived = Arrival(seen);
    ASSERT_NE(arrived, nullptr) << Describe(seen);
    testing::Test::RecordProperty("arrivalStep", static_cast<int>(arrived->step));

    // The frame of the arrival, kept beside the test program.
    const TestSupport::PlayedFrame& frame = played.result.Frame(arrived->step);
    const std::filesystem::path folder = TestSupport::TestOutputDir();
    std::filesystem::create_directories(folder);
    Zividuz::Engine::WritePng(folder / ("CreaturePlayGL_" + name + "_east_room.png"), frame.backBuffer);
    // Something of the level and the creature is drawn, not an empty picture.
    size_t lit = 0;
    for (Framework::Color c : frame.lowRes.pixels)
        lit += (c.R | c.G | c.B) != 0 ? 1 : 0;
    EXPECT_GT(lit, frame.lowRes.pixels.size() / 10);

    EXPECT_EQ(played.result.log.find("ERROR"), std::string::npos) << played.result.log;
}

// The pointer kept right of the window's centre and a little low, so the aim stays ahead of
// the creature along the floor toward the passage.
const char* const pointerAhead = "mouse move 600 220\n";

} // namespace

TEST(CreaturePlayGL, TheMouseSteersTheCreatureIntoTheEastRoom)
{
    const std::string script = std::string("wait 60\n") + pointerAhead + "mouse down Left\n";
    ExpectReachedTheEastRoom(PlayDemo(script, nullptr), "mouse");
}

TEST(CreaturePlayGL, TheMoveBindingReboundToAKeySteersItToo)
{
    const std::string script = std::string("wait 60\n") + pointerAhead + "key down W\n";
    ExpectReachedTheEastRoom(PlayDemo(script,
                                      [](Zividuz::Engine::ConfigurationFile& file) {
                                          file.controlsKbMonsterMove.SetValue(Zividuz::Engine::GameKeyCode::W);
                                      }),
                             "key");
}

TEST(CreaturePlayGL, TheLeftStickSteersItToo)
{
    ExpectReachedTheEastRoom(PlayDemo("wait 60\npad axis LeftX 1\npad axis LeftY -0.1\n", nullptr), "pad");
}

// The demo played as a player would: "-level demo" in the real host, input as SDL events, and
// the creature steered from its spawn in the west room into the east room.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/camera/ICameraLevel.h"
#include "engine/services/GameSystem.h"
#include "graphics/glyphs/GameKeyCode.h"
#include "gameplay/Affiliations.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/creature/Zividuz.h"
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

    // A frame a second after the arrival, kept beside the test program (at the arrival itself
    // the camera may still be crossing into the room).
    uint64_t shown = seen.back().step;
    for (const Sighting& s : seen)
        if (s.step >= arrived->step + 60) {
            shown = s.step;
            break;
        }
    const TestSupport::PlayedFrame& frame = played.result.Frame(shown);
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

TEST(CreaturePlayGL, TheGrabKeyThrowsTheTendrilTowardThePointer)
{
    // The grab rebound to a key; the pointer ahead of the creature once it has unfolded.
    TestSupport::PlayRun run;
    run.arguments = {"-level", "demo"};
    run.worldModes = true;
    run.configure = [](Zividuz::Engine::ConfigurationFile& file) {
        file.controlsKbMonsterGrabTentacle.SetValue(Zividuz::Engine::GameKeyCode::E);
    };
    run.script = std::string("wait 120\n") + pointerAhead + "key down E\n";
    std::vector<std::pair<uint64_t, bool>> tendril;
    for (uint64_t step = 100; step <= 240; step += 20)
        run.capture.push_back(step);
    run.inspect = [&tendril](EngineSystem& host, uint64_t step) {
        Zividuz::Scene::Level* level = host.CurrentSystem() ? host.CurrentSystem()->Level() : nullptr;
        auto* players = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
        Objects::Zividuz* player = players ? players->Manager().Player() : nullptr;
        const Objects::GrabSkill* grab = player ? player->ClassSkills().GetGrabSkill() : nullptr;
        tendril.emplace_back(step, grab && grab->IsTendrilVisible());
    };
    const TestSupport::PlayResult result = run.Play(240);
    ASSERT_FALSE(tendril.empty());
    EXPECT_FALSE(tendril.front().second) << "not before the key";
    bool out = false;
    for (const auto& [step, visible] : tendril)
        out = out || (step > 140 && visible);
    EXPECT_TRUE(out);
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}

// The default grab on the dark creature beside the player, with the two flavours made hostile for
// the run (the table leaves neither able to damage the other): the tendril takes one of its
// nodes, the grab's hurt kills it, and the stored worms rise by one.
static void ExpectTheGrabKillsANodeOfTheDarkCreature(const std::string& script)
{
    using A = Zividuz::Gameplay::AffiliationType;
    using Affiliations = Zividuz::Gameplay::Affiliations;
    const uint8_t saved = Affiliations::Entry(A::MONSTERS, A::DARK_MONSTERS);
    Affiliations::SetMutualRelationship(A::MONSTERS, A::DARK_MONSTERS,
                                        Affiliations::aggressive | Affiliations::canInflictDamage);
    struct Restore {
        uint8_t entry;
        ~Restore() { Affiliations::SetMutualRelationship(A::MONSTERS, A::DARK_MONSTERS, entry); }
    } restore{saved};

    TestSupport::PlayRun run;
    run.arguments = {"-level", "demo"};
    run.worldModes = true;
    run.script = script;
    struct Seen {
        uint64_t step;
        bool tendril;
        int held, darkNodes, worms;
    };
    std::vector<Seen> seen;
    for (uint64_t step = 110; step <= 240; step += 5)
        run.capture.push_back(step);
    run.inspect = [&seen](EngineSystem& host, uint64_t step) {
        Zividuz::Scene::Level* level = host.CurrentSystem() ? host.CurrentSystem()->Level() : nullptr;
        auto* players = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
        if (!players)
            return;
        Objects::PlayerManager& manager = players->Manager();
        Objects::Zividuz* player = manager.Player();
        Objects::Zividuz* dark = nullptr;
        for (int i = 0; i < manager.Count(); ++i)
            if (Objects::IsDark(manager[i]->ClassSkills().CurrentClass()) &&
                (!dark || std::abs(manager[i]->CurrentPosition().X - 200) < std::abs(dark->CurrentPosition().X - 200)))
                dark = manager[i];
        const Objects::GrabSkill* grab = player ? player->ClassSkills().GetGrabSkill() : nullptr;
        seen.push_back({step, grab && grab->IsTendrilVisible(), grab ? grab->GrabbingTentaclesInUse() : 0,
                        dark ? dark->NodeCount() : -1, manager.World().WormsStored()});
    };
    const TestSupport::PlayResult result = run.Play(240);
    ASSERT_FALSE(seen.empty());
    std::ostringstream all;
    for (const Seen& s : seen)
        all << "step " << s.step << ": tendril " << s.tendril << " held " << s.held << " dark nodes " << s.darkNodes
            << " worms " << s.worms << "\n";
    const Seen& first = seen.front();
    EXPECT_FALSE(first.tendril) << all.str();
    ASSERT_GT(first.darkNodes, 1) << all.str();
    bool out = false;
    for (const Seen& s : seen)
        out = out || s.tendril;
    EXPECT_TRUE(out) << all.str();
    // The first grab kills the node it takes; later grabs hurt everything held again, so more
    // may follow, each storing its worm.
    const Seen* taken = nullptr;
    for (const Seen& s : seen)
        if (!taken && s.held > 0)
            taken = &s;
    ASSERT_NE(taken, nullptr) << all.str();
    EXPECT_EQ(taken->darkNodes, first.darkNodes - 1) << all.str();
    EXPECT_EQ(taken->worms, first.worms + 1) << all.str();
    const Seen& last = seen.back();
    EXPECT_EQ(last.worms - first.worms, first.darkNodes - last.darkNodes) << all.str();
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}

// The camera shows the first chamber one window pixel to a world pixel, centred on (256, 128):
// the pointer on the dark creature, which waits about 80 pixels east of the player.
TEST(CreaturePlayGL, TheRightMouseButtonTakesANodeOfTheDarkCreatureAndItsHurtKillsIt)
{
    ExpectTheGrabKillsANodeOfTheDarkCreature("wait 120\nmouse move 265 262\nmouse down Right\n");
}

// On a pad the right stick shows the tendril toward the east and the right trigger grabs.
TEST(CreaturePlayGL, TheRightStickAndTriggerTakeANodeOfTheDarkCreatureToo)
{
    ExpectTheGrabKillsANodeOfTheDarkCreature("wait 120\npad axis RightX 0.8\npad axis RightTrigger 1\n");
}

TEST(CreaturePlayGL, TheSameScriptPlaysTheDemoAlikeEveryTime)
{
    // The creature, the nests and the enforcer draw from the world's random generators.
    const auto play = [] {
        TestSupport::PlayRun run;
        run.arguments = {"-level", "demo"};
        run.worldModes = true;
        run.script = std::string("wait 60\n") + pointerAhead + "mouse down Left\n";
        run.capture = {200};
        return run.Play(200);
    };
    const TestSupport::PlayResult first = play();
    const TestSupport::PlayResult second = play();
    ASSERT_TRUE(first.stateHash.has_value());
    EXPECT_EQ(first.stateHash, second.stateHash);
    EXPECT_TRUE(first.Frame(200).backBuffer.pixels == second.Frame(200).backBuffer.pixels);
}

// The obstacles' level played as a player would: a blast tears the vent panel out of the
// passage, its pieces fall, come to rest and freeze, and the picture changes only where it stood.
#include "PictureRegion.h"
#include "PlayRun.h"

#include "gameplay/objects/props/Obstacle.h"
#include "gameplay/world/GameWorld.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using TestSupport::Changed;
using TestSupport::Region;

using Framework::Color;
using Framework::Vector2;
using Zividuz::Gameplay::GameWorld;
using Zividuz::Gameplay::Objects::Obstacle;

constexpr uint64_t blastStep = 220, restStep = 300;

// The passage's panels as the map places them (the room fills the 640 x 360 picture).
constexpr Region vent{512, 224, 32, 64}, reinforced{608, 224, 32, 64};
constexpr int passageFloor = 288;

Obstacle* Find(Zividuz::Engine::EngineSystem& host, const char* name)
{
    auto* world = dynamic_cast<GameWorld*>(host.CurrentSystem());
    return world && world->Level() ? dynamic_cast<Obstacle*>(world->Level()->FindObject(name)) : nullptr;
}

struct Played {
    TestSupport::PlayResult result;
    bool foundBoth = false, tornBeforeBlast = true, tornAfter = false, frozenAfter = false;
    std::vector<Vector2> pieces;
};

Played Play()
{
    Played p;
    TestSupport::PlayRun run;
    run.arguments = {"-level", "obstacles"};
    run.worldModes = true;
    run.capture = {blastStep, restStep};
    run.inspect = [&p](Zividuz::Engine::EngineSystem& host, uint64_t step) {
        Obstacle* panel = Find(host, "passage_vent");
        p.foundBoth = panel && Find(host, "passage_reinforced");
        if (!panel)
            return;
        auto* world = dynamic_cast<GameWorld*>(host.CurrentSystem());
        if (step == blastStep) {
            p.tornBeforeBlast = panel->IsTornOff();
            // A blast from the room's side reaches every body, as the physics' explosion would.
            world->Physics()->SynchronizeWithMainThread();
            for (auto& body : panel->bodies)
                world->OnExplosion(*body, false, 20.0f, Vector2(-1, 0), Vector2(-4.0f, -1.0f));
        } else {
            world->Physics()->SynchronizeWithMainThread();
            p.tornAfter = panel->IsTornOff();
            p.frozenAfter = panel->IsFrozen();
            for (auto& point : panel->points)
                p.pieces.push_back(point->Position());
        }
    };
    p.result = run.Play(restStep);
    return p;
}

} // namespace

TEST(PlayObstacles, ABlastTearsTheVentOutOfThePassageAndOnlyItsPartOfThePictureChanges)
{
    const Played p = Play();
    TestSupport::WriteFrames(p.result, TestSupport::TestOutputDir(), "PlayObstacles");
    EXPECT_EQ(p.result.log.find("ERROR"), std::string::npos) << p.result.log;
    ASSERT_TRUE(p.foundBoth);
    EXPECT_FALSE(p.tornBeforeBlast);
    EXPECT_TRUE(p.tornAfter);
    std::ostringstream where;
    for (Vector2 piece : p.pieces)
        where << " (" << piece.X << ", " << piece.Y << ")";
    ASSERT_EQ(p.pieces.size(), 8u);
    for (Vector2 piece : p.pieces)
        EXPECT_GT(piece.Y, passageFloor) << "fell out of the passage onto the room's floor:" << where.str();
    const auto& before = p.result.Frame(blastStep).lowRes;
    const auto& after = p.result.Frame(restStep).lowRes;
    ASSERT_GE(before.width, 640);
    ASSERT_GE(before.height, 360);
    EXPECT_GT(Changed(before, after, vent), vent.width * vent.height / 4);
    EXPECT_EQ(Changed(before, after, reinforced), 0);
}

// The same steps give the same game.
TEST(PlayObstacles, TheSameRunTwiceEndsInTheSameState)
{
    const Played a = Play(), b = Play();
    ASSERT_TRUE(a.result.stateHash.has_value());
    EXPECT_EQ(a.result.stateHash, b.result.stateHash);
    EXPECT_EQ(a.pieces, b.pieces);
}

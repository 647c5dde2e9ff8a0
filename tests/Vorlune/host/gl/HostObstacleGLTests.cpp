// A map obstacle in the running world: the level's creator builds it over the game, its chamber's
// obstacle system steps it, and the game world's explosion handler tears it off; without a game
// the creator refuses.
#include "GameWorldHost.h"

#include "gameplay/objects/props/Obstacle.h"
#include "gameplay/world/GameWorld.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "scene/Chamber.h"
#include "scene/Level.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include <gtest/gtest.h>

using namespace HostTest;
using Zividuz::Gameplay::GameWorld;
namespace Objects = Zividuz::Gameplay::Objects;
namespace Scene = Zividuz::Scene;
using Framework::Vector2;

namespace {
// Takes one 48 x 32 panel through its life in a demo game: created from map arguments, handed to
// the chamber at its place, stepped, hit by a blast and left to fall. The same creator is then
// asked for a panel it refuses and for one without a world. Frames may leave physics work running,
// so the test calls SynchronizeWithMainThread after them and before it reads or changes the
// obstacle.
class HostObstacleGL : public GameWorldHost {};
} // namespace

TEST_F(HostObstacleGL, AMapObstacleIsBuiltOverTheGameAndABlastOnItsBodyTearsItOff)
{
    Load();
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->Level(), nullptr);

    const Scene::ObstacleArguments panel{Vector2(160, 64), 48, 32, 1, nullptr, false};
    world->Physics()->SynchronizeWithMainThread();
    Zividuz::Engine::Owned<Zividuz::Engine::GameObject> made =
        Scene::ObjectCreators::Default().Create(world, panel, {70, "Objects", "vent"});
    auto* obstacle = dynamic_cast<Objects::Obstacle*>(made.get());
    ASSERT_NE(obstacle, nullptr);
    EXPECT_EQ(obstacle->Count(), 6);
    EXPECT_EQ(obstacle->config.get(), Objects::Obstacle::defaultConfig.get());
    ASSERT_NE(obstacle->sprite, nullptr);
    Scene::Chamber* chamber = world->Level()->GetChamber(Vector2(170, 70));
    ASSERT_NE(chamber, nullptr);
    auto* system = dynamic_cast<Objects::Obstacle::ObstacleSystem*>(&chamber->AddObject(*made, 0, 0));
    ASSERT_NE(system, nullptr);
    // The level takes ownership last, because AddObject above still needs the object through made.
    // Moving the pointer leaves the object where it is, so obstacle stays valid.
    world->Level()->layerObjects.push_back(std::move(made));
    for (int i = 0; i < 5; ++i)
        Frame();
    world->Physics()->SynchronizeWithMainThread();
    EXPECT_FALSE(obstacle->IsTornOff());

    // Copied before the blast, as the point itself moves on with the frames.
    const Vector2 start = obstacle->points[4]->Position();
    world->OnExplosion(*obstacle->bodies[4], false, 10.0f, Vector2(0, 1), Vector2(0, 6));
    EXPECT_TRUE(obstacle->IsTornOff());
    for (int i = 0; i < 30; ++i)
        Frame();
    world->Physics()->SynchronizeWithMainThread();
    // Y grows downwards, so falling raises it.
    EXPECT_GT(obstacle->points[4]->Position().Y, start.Y + 4) << "blown down and falling";

    // A 12-px panel is refused, naming the object.
    const Scene::ObstacleArguments slit{Vector2(160, 64), 12, 32, 1, nullptr, false};
    // Caught by hand because the message is checked too; ADD_FAILURE covers the case where nothing
    // is thrown.
    try {
        Scene::ObjectCreators::Default().Create(world, slit, {71, "Objects", "slit"});
        ADD_FAILURE() << "made";
    } catch (const Scene::LevelException& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("OBSTACLE (object 71 \"slit\" in layer Objects)"), std::string::npos) << message;
        EXPECT_NE(message.find("12 x 32"), std::string::npos) << message;
    }
    EXPECT_THROW(Scene::ObjectCreators::Default().Create(nullptr, panel, {72, "Objects", "alone"}),
                 Zividuz::Engine::EngineException);
}

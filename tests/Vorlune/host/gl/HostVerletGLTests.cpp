// A rope of the map's "Verlets" layer in the running world: the level's creator builds it over
// the game, its chamber's chain system steps and draws it, and the level's end lets it go.
#include "GameWorldHost.h"

#include "gameplay/objects/verlets/VerletObject.h"
#include "gameplay/objects/verlets/VerletObjectSystem.h"
#include "gameplay/world/GameWorld.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "scene/Chamber.h"
#include "scene/objects/LayerObjectCreators.h"
#include "scene/Level.h"
#include "scene/objects/ObjectCreators.h"

#include <gtest/gtest.h>

using namespace HostTest;
using Zividuz::Gameplay::GameWorld;
namespace Objects = Zividuz::Gameplay::Objects;
namespace Scene = Zividuz::Scene;
using Framework::Vector2;

namespace {
class HostVerletGL : public GameWorldHost {};
} // namespace

TEST_F(HostVerletGL, AMapRopeIsBuiltOverTheGameAndSteppedAndDrawnByItsChambersChainSystem)
{
    Load();
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->Level(), nullptr);

    // As the layer reads a rope fixed at its start: the map's settings, absent ones zero.
    Scene::VerletArguments rope;
    rope.begin = Vector2(150, 40);
    rope.end = Vector2(150, 120);
    rope.settings.customLength = 80;
    rope.settings.segmentLength = 8;
    rope.settings.hardness = 0.8f;
    rope.settings.massMultiplier = 1;
    rope.settings.sprite = "Monsters/monster_tendril_large";
    rope.isFixedA = true;
    rope.fixA = rope.begin;
    rope.limitDisplayedLength = true;
    world->Physics()->SynchronizeWithMainThread();
    Zividuz::Engine::Owned<Zividuz::Engine::GameObject> made =
        Scene::ObjectCreators::Default().Create(world, rope, {60, "Verlets", "rope"});
    auto* chain = dynamic_cast<Objects::VerletObject*>(made.get());
    ASSERT_NE(chain, nullptr);
    EXPECT_TRUE(chain->settings.canBiomassColor) << "the chain's defaults stand where the map reads nothing";
    EXPECT_EQ(chain->settings.seed, 0);
    EXPECT_EQ(chain->TargetLength(), 80.0f);
    EXPECT_TRUE(chain->IsFixedA());
    EXPECT_FALSE(chain->IsFixedB());
    EXPECT_TRUE(chain->limitDisplayedLength);
    EXPECT_EQ(chain->CollisionFlags(), Zividuz::Physics::CollisionMask::NONE);
    EXPECT_EQ(static_cast<uint64_t>(chain->CollideWith()), 0x91001u);
    EXPECT_NE(chain->Sprite(), nullptr);

    Scene::Chamber* chamber = world->Level()->GetChamber(rope.begin);
    ASSERT_NE(chamber, nullptr);
    Scene::ObjectSystem& system = chamber->AddObject(*made, 0, 0);
    auto* chains = dynamic_cast<Objects::VerletObjectSystem*>(&system);
    ASSERT_NE(chains, nullptr);
    EXPECT_EQ(chains->entities, std::vector<Objects::VerletObject*>{chain});
    world->Level()->layerObjects.push_back(std::move(made));
    // Added after the room became active: its activation, as entering the room gives it.
    chains->OnChamberActivate();

    // Stepped, drawn, falling from its pin: its free end hangs below its start.
    for (int i = 0; i < 120; ++i)
        Frame();
    world->Physics()->SynchronizeWithMainThread();
    // The pin holds it at each step; the physics step after it moves it a little.
    EXPECT_LT(Vector2::Distance(chain->A()->Position(), rope.begin), 4.0f);
    EXPECT_GT(chain->B()->Position().Y, rope.begin.Y + 40);
}

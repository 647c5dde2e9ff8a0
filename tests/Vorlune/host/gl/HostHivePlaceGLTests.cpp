// The demo's two nests in the real game world: made by the level over the running game, with
// their tendrils, pictures, glow effect and growth loop, stepped and drawn through the host.
#include "GameWorldHost.h"

#include "Effect.h"
#include "engine/content/HotReloadMonoAsset.h"
#include "gameplay/objects/hive/GameHivePlaceWorld.h"
#include "gameplay/objects/hive/HivePlace.h"
#include "sound/Sound.h"
#include "sound/SoundSystem.h"
#include "gameplay/world/GameWorld.h"
#include "physics/PhysicsSystem.h"
#include "scene/Chamber.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

using namespace HostTest;
using Zividuz::Gameplay::GameWorld;
namespace Objects = Zividuz::Gameplay::Objects;

namespace {

class HostHivePlaceGL : public GameWorldHost {
protected:
    static Objects::HivePlace* Nest(GameWorld& world, const char* name)
    {
        const auto& named = world.Level()->namedObjects;
        const auto found = named.find(name);
        return found == named.end() ? nullptr : dynamic_cast<Objects::HivePlace*>(found->second);
    }
};

} // namespace

TEST_F(HostHivePlaceGL, TheDemosNestsThrowTheirTendrilsGlowAndGrowInTheRunningWorld)
{
    Load();
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->Level(), nullptr);
    ASSERT_EQ(world->Level()->allHivePlaces.size(), 2u);
    Objects::HivePlace* entry = Nest(*world, "entry_hive");
    Objects::HivePlace* east = Nest(*world, "east_hive");
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(east, nullptr);

    for (Objects::HivePlace* nest : {entry, east}) {
        auto* game = dynamic_cast<Objects::GameHivePlaceWorld*>(nest->world);
        ASSERT_NE(game, nullptr) << "the level's creator gives each nest the running world";
        // The content's pictures, the glow effect with its three parameters, the light.
        EXPECT_NE(nest->hivePlaceSprite, nullptr);
        EXPECT_NE(nest->hivePlaceGlow, nullptr);
        EXPECT_NE(nest->heartMouth, nullptr);
        EXPECT_NE(nest->hiveVeins, nullptr);
        ASSERT_NE(nest->glowEffect, nullptr);
        EXPECT_NE(nest->matrixParameter, nullptr);
        EXPECT_NE(nest->textureParameter, nullptr);
        EXPECT_NE(nest->sineParameter, nullptr);
        EXPECT_TRUE(nest->light.has_value());
        for (const Objects::VerletObject& rope : nest->verletObjects) {
            EXPECT_GE(rope.Count(), 2);
            EXPECT_NE(rope.Sprite(), nullptr);
        }
    }
    EXPECT_TRUE(entry->isCorrupted);
    EXPECT_FALSE(east->isCorrupted);

    // The west room is where the creature starts: the entry hive's growth loop plays there.
    for (int i = 0; i < 60; ++i)
        Frame();
    auto* entryWorld = static_cast<Objects::GameHivePlaceWorld*>(entry->world);
    Zividuz::Sounds::Sound* growth = entryWorld->GrowthSound();
    ASSERT_NE(growth, nullptr);
    ASSERT_NE(growth->description, nullptr);
    EXPECT_EQ(growth->description,
              world->Engine().GameSounds()->FindSoundDescription("sounds/hive/hive_growth"));
    EXPECT_EQ(static_cast<Objects::GameHivePlaceWorld*>(east->world)->GrowthSound(), nullptr);

    // Leaving the chamber stops it; coming back starts it again (between physics steps).
    world->Physics()->SynchronizeWithMainThread();
    entry->OnChamberDeactivate();
    EXPECT_EQ(entryWorld->GrowthSound(), nullptr);
    entry->OnChamberActivate();
    EXPECT_NE(entryWorld->GrowthSound(), nullptr);
    Frame();
    EXPECT_EQ(Log().find("ERROR"), std::string::npos) << Log();
}

// The hive place's save record through the save serializer, restored into the hive world.
#include "HiveWorld.h"

#include "engine/errors/EngineException.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "../saves/SaveRoundTrip.h"
#include "saves/CopiedDataFormatters.h"
#include "saves/DataInstances.h"
#include "saves/SaveAllowList.h"
#include "saves/SavedTypes.h"

#include "JsonSerializer.h"

#include <gtest/gtest.h>

using namespace CreatureTesting;
namespace Saves = Zividuz::Saves;

namespace {

constexpr Vector2 nestAt{200, 216};

// Takes a nest's bodies out of the physics before its owner frees it.
struct Disposed {
    // Declare this guard after whatever owns the nest: locals are destroyed in reverse order, so
    // Dispose then runs while the nest still exists. A null pointer makes it do nothing.
    HivePlace* place = nullptr;
    ~Disposed()
    {
        if (place)
            place->Dispose();
    }
};

struct HiveSaves : ::testing::Test {
    CreatureWorld world;
    HiveWorld hive{world};
    Saves::DataModelCache cache;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        hive.covers[HivePlace::coverName] = 4;
        // Both registrations have to come before the cache is filled, because it is built from the
        // list of types they add to.
        Objects::RegisterSavedTypes();
        Zividuz::Gameplay::Logic::RegisterSavedTypes();
        cache.Initialize(Saves::SavedTypes::Types());
    }
    // Writes the table and reads it back, as binary or as text. The hive world is not in the
    // record, so it is handed to the new table here, before a nest is loaded from it.
    Saves::DataInstances RoundTrip(const Saves::DataInstances& table, bool binary)
    {
        Saves::DataInstances read = TestSupport::SaveRoundTrip(table, binary, cache);
        read.Provide<Objects::IHivePlaceWorld>(&hive);
        return read;
    }

    // A nest outside any chamber, so the record holds the nest alone.
    HivePlace& Make(std::unique_ptr<HivePlace>& owner, bool isEntry, const std::string& nextLevel)
    {
        owner = std::make_unique<HivePlace>();
        // The numbers 7, 3, 2 and 9 come back as id, goal count, entrance preference and unlocked
        // goal. They all differ, so swapped fields would show.
        owner->Initialize(7, hive, isEntry, nestAt, nullptr, nextLevel, false, false, 3, 2, 9);
        return *owner;
    }
    HivePlace* Load(Saves::DataInstances& read)
    {
        // Reading has to be initialised before the first Load. Index 1 is what Save returned for
        // the first object of the table.
        read.InitializeRead(nullptr);
        return read.Load<HivePlace>(1);
    }
};

} // namespace

TEST_F(HiveSaves, ACorruptedNestComesBackWithItsFieldsSwitchAndHeartSize)
{
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        std::unique_ptr<HivePlace> owner;
        HivePlace& p = Make(owner, true, "Level2");
        Disposed made{&p};
        // Set after the nest is made, so that the values differ from those a rebuilt heart starts
        // with.
        p.heartGrowth->current = 0.5f;
        p.heartGrowth->target = 1.0f;

        Saves::DataInstances table(&cache);
        ASSERT_EQ(table.Save(&p), 1);
        Saves::DataInstances read = RoundTrip(table, binary);
        HivePlace* back = Load(read);
        ASSERT_NE(back, nullptr);
        Disposed loaded{back};

        EXPECT_EQ(back->id, 7u);
        EXPECT_EQ(back->entrancePreference, 2u);
        EXPECT_EQ(back->unlockedGoalID, 9u);
        EXPECT_EQ(back->targetLevelGoals, 3);
        EXPECT_EQ(back->nextLevel, "Level2");
        EXPECT_TRUE(back->isEntry);
        EXPECT_FALSE(back->isOverworldGoal);
        EXPECT_FALSE(back->isOverworldEntry);
        EXPECT_EQ(back->position, nestAt);
        EXPECT_EQ(back->activationState, State::CORRUPTION);
        EXPECT_EQ(back->seed, p.seed);
        EXPECT_EQ(back->mouthDirection, p.mouthDirection) << "the same seed rebuilds the same nest";
        EXPECT_EQ(back->chamber, nullptr);
        EXPECT_FALSE(back->squeezingMonster.IsValid());
        ASSERT_NE(back->switchNode, nullptr);
        // The loaded nest builds a switch of its own and does not share the one of the nest that
        // was saved.
        EXPECT_NE(back->switchNode, p.switchNode);
        EXPECT_EQ(back->switchNode->Value(), 1.0f);
        // The rebuild resets the heart; the record's value is applied after it.
        EXPECT_EQ(back->heartGrowth->current, 0.5f);
        EXPECT_EQ(back->heartGrowth->target, 1.0f);
        EXPECT_EQ(back->heartGrowth->sweepSpeed, 0.4f);
        EXPECT_TRUE(back->isCorrupted) << "a corrupted nest is painted at once on load";
        // The restore ends with the chamber's deactivation: no growth loop until it is entered.
        ASSERT_FALSE(hive.growth.empty());
        EXPECT_EQ(hive.growth.back().kind, GrowthLoopCall::STOP);
        EXPECT_FALSE(back->isGrowthPlaying);
        EXPECT_TRUE(back->spreadAllAtOnce);
        // Half of the five-second period: the loaded nest counts as if its corruption had started
        // 2.5 s ago.
        EXPECT_NEAR(back->assimilationTime->Progress(), 0.5f, 1e-6f);
    }
}

TEST_F(HiveSaves, ANestSavedDuringItsSweepLoadsActivatedWithoutIt)
{
    std::unique_ptr<HivePlace> owner;
    HivePlace& p = Make(owner, false, "");
    Disposed made{&p};
    // The state is forced without a real activation, which is why the switch is still 0 after
    // loading. The sweep itself is not resumed: the nest comes back as plainly corrupted.
    p.activationState = State::BEFORE_ACTIVATION_SWEEP;
    Saves::DataInstances table(&cache);
    table.Save(&p);
    Saves::DataInstances read = RoundTrip(table, true);
    HivePlace* back = Load(read);
    ASSERT_NE(back, nullptr);
    Disposed loaded{back};
    EXPECT_EQ(back->activationState, State::CORRUPTION);
    EXPECT_TRUE(back->isCorrupted);
    EXPECT_EQ(back->switchNode->Value(), 0.0f);
}

TEST_F(HiveSaves, AnEditedSaveNamingALevelOutsideTheContentIsRefused)
{
    for (const char* level : {"../x", "/etc/x", "a/../../x"}) {
        SCOPED_TRACE(level);
        std::unique_ptr<HivePlace> owner;
        HivePlace& p = Make(owner, false, "Level2");
        Disposed made{&p};
        Saves::DataInstances table(&cache);
        table.Save(&p);
        // The record is edited after Save, so the bad path first meets the checks on load. Entry 0
        // of the data belongs to object 1.
        static_cast<HivePlace::Data&>(*table.data[0]).nextLevel = level;
        Saves::DataInstances read = RoundTrip(table, false);
        read.InitializeRead(nullptr);
        try {
            read.Load<HivePlace>(1);
            // Reached just when Load did not throw; it records the failure and lets the remaining
            // paths run.
            ADD_FAILURE() << "loaded";
        } catch (const Zividuz::Engine::EngineException& e) {
            const std::string message = e.what();
            // The message has to name the nest, the field as it is called in the save and the
            // refused value, so that the entry can be found.
            EXPECT_NE(message.find("hive place 7"), std::string::npos) << message;
            EXPECT_NE(message.find("\"Level\""), std::string::npos) << message;
            EXPECT_NE(message.find(level), std::string::npos) << message;
        }
    }
}

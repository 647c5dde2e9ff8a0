// The checkpoint and puzzle-item bases: arrival on start, the save path, the registry names.
#include "engine/objects/Interface.h"
#include "gameplay/OverworldState.h"
#include "gameplay/objects/baseobjects/Checkpoint.h"
#include "gameplay/objects/baseobjects/Pushblock.h"
#include "gameplay/objects/baseobjects/PuzzleItem.h"

#include "Registry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

namespace {

namespace Base = Zividuz::Gameplay::Objects::BaseObjects;
using Zividuz::Engine::Interface;
using Zividuz::Gameplay::OverworldState;

// Fills the abstract functions with empty bodies so that the base's own behaviour can be tested on
// an object.
class TestCheckpoint : public Base::Checkpoint {
public:
    explicit TestCheckpoint(uint32_t interfaces = Interface::CIRCUIT_OBJECT) : Checkpoint(interfaces) {}
    Framework::Vector2 SpawnPosition() override { return {}; }
    void ContinueFromMe() override {}
    void StartFromMe() override {}
};

// Plays the save manager with answers the test sets, and counts the saves it is asked for.
class RecordingSaves : public Base::ICheckpointSaves {
public:
    bool CanSaveGame() override { return canSave; }
    bool SaveCheckpoint(bool makeBackup) override
    {
        if (fails)
            throw std::runtime_error("disk full");
        // Counted after the possible throw, so a failing save leaves both counters as they were.
        ++saves;
        backups += makeBackup ? 1 : 0;
        return answer;
    }
    // canSave is the answer to the question asked before saving, answer is the result of the save,
    // and fails makes the save throw.
    bool canSave = true, answer = true, fails = false;
    int saves = 0, backups = 0;
};

TEST(CheckpointTests, NewCheckpointKeepsItsFlagsAndAnEmptyNextLevel)
{
    const TestCheckpoint checkpoint(Interface::INTERACTIVE | Interface::CIRCUIT_OBJECT);
    EXPECT_EQ(checkpoint.interfaces, Interface::INTERACTIVE | Interface::CIRCUIT_OBJECT);
    EXPECT_EQ(checkpoint.nextLevel, "");
    EXPECT_FALSE(checkpoint.isGateCheckpoint);
    // Checked while compiling: a change of type or a base that stops being abstract breaks the
    // build.
    static_assert(std::is_same_v<decltype(checkpoint.id), uint32_t>);
    static_assert(std::is_same_v<decltype(checkpoint.entrancePreference), uint32_t>);
    static_assert(std::is_abstract_v<Base::Checkpoint> && std::is_abstract_v<Base::PuzzleItem>);
}

// Three conditions must hold together: the checkpoint is a gate, its nextLevel equals LastLevel to
// the letter, and GateIndex is either 0 or its own id. With id 3, index 3 matches, 4 does not, and
// 0 matches id 3 and id 7 alike. Two empty level names count as equal.
TEST(CheckpointTests, ArrivalPointOnStartTestsGateLevelAndIndex)
{
    struct Case {
        bool gate;
        const char* nextLevel;
        uint32_t id;
        const char* lastLevel;
        uint32_t gateIndex;
        bool activated;
    };
    const Case cases[] = {
        {false, "Level1", 3, "Level1", 0, false}, // not a gate: never
        {false, "Level1", 3, "Level1", 3, false},
        {true, "Level1", 3, "Level1", 0, true},   // any gate
        {true, "Level1", 7, "Level1", 0, true},
        {true, "Level1", 3, "level1", 0, false},  // ordinal comparison
        {true, "Level1", 3, "Level2", 3, false},
        {true, "Level1", 3, "Level1", 3, true},   // this gate
        {true, "Level1", 3, "Level1", 4, false},  // an index no gate has
        {true, "", 3, "", 0, true},
    };
    for (const Case& c : cases) {
        TestCheckpoint checkpoint;
        checkpoint.isGateCheckpoint = c.gate;
        checkpoint.nextLevel = c.nextLevel;
        checkpoint.id = c.id;
        OverworldState overworld;
        overworld.LastLevel = c.lastLevel;
        overworld.GateIndex = c.gateIndex;
        EXPECT_EQ(checkpoint.IsCheckpointActivatedOnStart(overworld), c.activated)
            << c.gate << " " << c.nextLevel << " " << c.id << " " << c.lastLevel << " " << c.gateIndex;
    }
}

TEST(CheckpointTests, SaveOutsideTheLevelWorldSucceedsWithoutSaving)
{
    // The casts choose between the two overloads. A null argument of either type counts as
    // success.
    EXPECT_TRUE(Base::Checkpoint::Save(static_cast<Zividuz::Engine::GameSystem*>(nullptr), true));
    EXPECT_TRUE(Base::Checkpoint::Save(static_cast<Base::ICheckpointSaves*>(nullptr), false));
}

TEST(CheckpointTests, SaveAnswersWhatTheSaveManagerDoesAndNeverThrows)
{
    RecordingSaves refusing;
    refusing.canSave = false;
    // When saving is not allowed the answer is false and SaveCheckpoint is not called, hence the
    // count of 0 below.
    EXPECT_FALSE(Base::Checkpoint::Save(&refusing, true));
    EXPECT_EQ(refusing.saves, 0);

    RecordingSaves saves;
    EXPECT_TRUE(Base::Checkpoint::Save(&saves, false));
    EXPECT_TRUE(Base::Checkpoint::Save(&saves, true));
    EXPECT_EQ(saves.saves, 2);
    // Two saves but one backup, which shows that the backup flag is passed through.
    EXPECT_EQ(saves.backups, 1);

    saves.answer = false;
    EXPECT_FALSE(Base::Checkpoint::Save(&saves, false));
    // The exception must be caught inside Save and come out as false.
    saves.fails = true;
    EXPECT_FALSE(Base::Checkpoint::Save(&saves, false));
}

TEST(CheckpointTests, BasesRegisterUnderTheirNames)
{
    auto& registry = Reflection::Registry::Instance();
    for (const char* name : {"Zividuz.Gameplay.Objects.BaseObjects.Checkpoint",
                             "Zividuz.Gameplay.Objects.BaseObjects.PuzzleItem",
                             "Zividuz.Gameplay.Objects.BaseObjects.Pushblock"}) {
        const Reflection::Type* type = registry.FindByFullName("Vorlune", name);
        // Stops the test before the null type would be used on the next line.
        ASSERT_NE(type, nullptr) << name;
        EXPECT_EQ(type->BaseType()->FullName(), "Zividuz.Engine.GameObject");
    }
    const Reflection::Type* pushblock =
        registry.FindByFullName("Vorlune", "Zividuz.Gameplay.Objects.BaseObjects.Pushblock");
    // Unlike the two abstract bases, Pushblock can be created through the registry, and a new one
    // has no interface flags.
    ASSERT_TRUE(pushblock->CanCreate());
    EXPECT_EQ(Base::Pushblock().interfaces, 0u);
}

// Empty bodies again, just to make the abstract base usable; IsDevourable is left as the base has
// it.
class TestItem : public Base::PuzzleItem {
public:
    TestItem() : PuzzleItem(Interface::HOLDABLE) {}
    void BeEaten(Zividuz::Gameplay::Objects::Zividuz&) override {}
    void BeThrownUp(Zividuz::Gameplay::Objects::Zividuz&, Framework::Vector2, Framework::Vector2) override {}
    void UpdateInMonster(Zividuz::Gameplay::Objects::Zividuz&) override {}
    void DrawInMonster(Zividuz::Graphics::BatchManager&, Zividuz::Gameplay::Objects::Zividuz&) override {}
};

TEST(CheckpointTests, PuzzleItemKeepsItsFlagsAndIsDevourable)
{
    TestItem item;
    EXPECT_EQ(item.interfaces, Interface::HOLDABLE);
    EXPECT_TRUE(item.IsDevourable());
}

} // namespace

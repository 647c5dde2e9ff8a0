// The creature's records (creature, class skills, fire, player manager) through the save
// serializer, restored into a second headless world as a fresh load would.
#include "CreatureWorld.h"

#include "engine/errors/EngineException.h"
#include "engine/objects/Interface.h"
#include "gameplay/ai/Brain.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/skills/KeratosisSkill.h"
#include "gameplay/objects/skills/LightBendingSkill.h"
#include "gameplay/objects/player/PlayerImpersonation.h"
#include "gameplay/objects/skills/SpikeArmorSkill.h"
#include "../saves/SaveRoundTrip.h"
#include "saves/CopiedDataFormatters.h"
#include "saves/DataInstances.h"
#include "saves/SaveAllowList.h"
#include "saves/SavedTypes.h"

#include "JsonSerializer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace CreatureTesting;
namespace Saves = Zividuz::Saves;
using Objects::Burner;
using Objects::KeratosisSkill;
using Objects::LightBendingSkill;
using Objects::SkillUpgradeType;
using Objects::SpikeArmorSkill;
using Zividuz::Gameplay::AffiliationType;

namespace {

// Declared ahead because the two classes need each other: Mindful owns a Seat, and a Seat is
// constructed over a Mindful.
class Seat;

// A body with a mind the player can be made to control; saved by a record of its own.
class Mindful : public Engine::GameObject {
public:
    Mindful() : GameObject(Engine::Interface::HAS_BRAIN | Engine::Interface::CHARACTER) {}
    Objects::Components::Brain* get__HasBrain_Brain() override;
    Engine::Controller* get__HasBrain_AI() override { return nullptr; }
    // Left null by the constructor. Whoever creates a Mindful gives it a Seat, either the test by
    // hand or Data::OnLoad during a load.
    Engine::Owned<Seat> brain;

    // The record describes no fields of its own, so nothing about the brain is saved; OnLoad has
    // to build it again.
    struct Data : Saves::DataModel<Mindful> {
        void OnLoad(Saves::DataInstances&, Saves::World*, Mindful& body) override;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("CreatureRecordsTests.Mindful+Data", Zividuz::vorluneModule).Base<Saves::DataModel<>>();
        }
    };
    static void Describe(Reflection::TypeBuilder<Mindful>& type)
    {
        type.Name("CreatureRecordsTests.Mindful", Zividuz::vorluneModule).Base<Engine::GameObject>();
    }
};

// The smallest concrete Brain: fixed answers to the overrides, with IsImpersonableByTadpole
// returning true so that the body can be taken over.
class Seat : public Objects::Components::Brain {
public:
    explicit Seat(Mindful& body) : Brain(body, 100, Engine::ControlsVariant::IMPERSONATION) {}
    bool IsImpersonableByTadpole() override { return true; }
    bool CanTransformInto() override { return false; }
    Vector2 BowelPosition(float) override { return {}; }
    Vector2 _Followable_Position(float) override { return {}; }
    Vector2 get__Followable_ChamberPosition() override { return {}; }
    Vector2 get__Followable_Velocity() override { return {}; }
    Engine::AABB get__Followable_AABB() override { return {0, 0, 1, 1}; }
};

// Defined after Seat because turning the owned Seat pointer into a Brain pointer needs the
// complete class.
Objects::Components::Brain* Mindful::get__HasBrain_Brain() { return brain.get(); }

void Mindful::Data::OnLoad(Saves::DataInstances&, Saves::World*, Mindful& body)
{
    // A fresh Seat bound to the restored body, so its address differs from the saved one and a
    // test can tell the two apart.
    body.brain = Engine::MakeOwned<Seat>(body);
}

// Shared setup for the tests: records are saved from one world and loaded into the other. Both
// load the same room, and the cache holds the data models used for writing and reading.
struct CreatureRecords : ::testing::Test {
    CreatureWorld world;
    CreatureWorld restored;
    Saves::DataModelCache cache;
    Creature* enforcer = nullptr;
    Creature* dark = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        ASSERT_TRUE(restored.Load("creature_room"));
        // The types are registered before the cache is built from their list on the next line.
        Objects::RegisterSavedTypes();
        cache.Initialize(Saves::SavedTypes::Types());

        // Spawn order matters: the tests expect the enforcer at index 0 of the restored manager
        // and the dark infiltrator at index 1.
        enforcer = &world.Players().SpawnMonster(MonsterClass::ENFORCER, Vector2(100, 200), false);
        dark = &world.Players().SpawnMonster(MonsterClass::DARK_INFILTRATOR, Vector2(300, 100), false);
        world.Players().SetPlayer(enforcer);
        world.Step(50);
        world.Settle();
    }

    Saves::DataInstances RoundTrip(const Saves::DataInstances& table, bool binary)
    {
        return RoundTrip(table, binary, cache);
    }
    // Writes the table in the chosen format and reads it back into a new table. The cache is a
    // parameter so that a test can add record types of its own; the shorter overload passes the
    // fixture's.
    Saves::DataInstances RoundTrip(const Saves::DataInstances& table, bool binary, const Saves::DataModelCache& cache)
    {
        Saves::DataInstances read = TestSupport::SaveRoundTrip(table, binary, cache);
        // Makes the second world the one that loading creatures find, so the effects of a load
        // show up in restored and not in world. It has to be in place before a caller asks for a
        // record.
        read.Provide<IMonsterWorld>(&restored);
        read.InitializeRead(nullptr);
        return read;
    }

    // The first record of class R in the table, to edit before it is written.
    template <class R>
    static R& RecordOf(Saves::DataInstances& table, int skip = 0)
    {
        // skip goes down only on records of type R, because the type test comes first in the
        // condition. With skip = 1 the first match compares 1 with 0 and leaves 0, and the second
        // match is returned. The result refers to the record inside the table, so edits to it are
        // what gets written.
        for (auto& record : table.data)
            if (auto* typed = dynamic_cast<R*>(record.get()); typed && skip-- == 0)
                return *typed;
        // A missing record ends the test with an exception, so no edit can quietly go nowhere.
        throw std::runtime_error("no such record");
    }
};

} // namespace

TEST_F(CreatureRecords, ThePlayerManagerComesBackWithItsCreaturesClassesSkillsAndPlayer)
{
    MonsterClassSkills& skills = enforcer->ClassSkills();
    ASSERT_EQ(skills.CurrentClass(), MonsterClass::ENFORCER);
    auto* spikes = skills.GetSkillByType<SpikeArmorSkill>(SkillUpgradeType::SPIKE_ARMOR);
    ASSERT_NE(spikes, nullptr);
    // Two different values in separate slots show that each spike keeps its own place in the
    // array.
    spikes->spikesLives[0] = 0.75f;
    spikes->spikesLives[3] = 0.25f;
    spikes->isBeingUsed = true;
    skills.GetSkillByType<KeratosisSkill>(SkillUpgradeType::KERATOSIS)->isBeingUsed = true;
    dark->ClassSkills().GetSkillByType<LightBendingSkill>(SkillUpgradeType::LIGHT_BENDING)->isBeingUsed = true;
    enforcer->isArmored = true;
    enforcer->burning = 30.5f;
    enforcer->cocoonCounter = 5;
    enforcer->autoUnsqueeze = 7;
    enforcer->autoUnsqueezePosition = Vector2(12, 34);
    enforcer->invisibility->target = 1;
    enforcer->invisibility->current = 0.4f;
    enforcer->squeezing->target = 0.5f;
    // The saved count is above the one in the second world, so a load has to raise 1 to 4 to pass
    // the check below.
    world.worms = 4;
    restored.worms = 1;
    // A node on fire, lit by the creature's own fire.
    MonsterNode& burningNode = *enforcer->allNodes[2];
    burningNode.Burner().Burn(enforcer->burnerDamager.get());

    PlayerManager& manager = world.Players();
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Saves::DataInstances table(&cache);
        // Saving the manager first gives it index 1, which the load below relies on.
        ASSERT_EQ(table.Save(&manager), 1);
        // Save returns the record's index, kept here to fetch the same fire from the table that is
        // read back.
        const int32_t burner = table.Save(&burningNode.Burner());
        Saves::DataInstances read = RoundTrip(table, binary);
        PlayerManager* back = read.Load<PlayerManager>(1);
        ASSERT_NE(back, nullptr);

        EXPECT_EQ(back->color, manager.color);
        // Asserted, not just expected, because the next lines index both creatures.
        ASSERT_EQ(back->Count(), 2);
        Creature& e = *(*back)[0];
        Creature& d = *(*back)[1];
        EXPECT_EQ(e.poolIndex, 0);
        EXPECT_EQ(d.poolIndex, 1);
        EXPECT_EQ(back->Player(), &e);
        EXPECT_EQ(e.Controller(), &restored.controller) << "the restored player is steered by the player's controls";
        EXPECT_EQ(restored.worms, 4) << "the larger of the world's and the saved count";

        // The body: every node in its place, joined as before, owned by its creature.
        ASSERT_EQ(e.NodeCount(), enforcer->NodeCount());
        for (int i = 0; i < e.NodeCount(); ++i) {
            EXPECT_EQ(e.allNodes[i]->Position(), enforcer->allNodes[i]->Position()) << i;
            EXPECT_EQ(e.allNodes[i]->connectedNodes.size(), enforcer->allNodes[i]->connectedNodes.size()) << i;
            // The parent must be the newly built creature; a pointer to the saved one would fail
            // here.
            EXPECT_EQ(e.allNodes[i]->parent, &e);
        }
        ASSERT_NE(e.tmpRoot, nullptr);
        EXPECT_EQ(e.tmpRoot->Position(), enforcer->tmpRoot->Position());
        EXPECT_EQ(e.manager, back);

        // Class and skills.
        EXPECT_EQ(e.ClassSkills().CurrentClass(), MonsterClass::ENFORCER);
        // The current profile is a pointer into the skills object itself, so it must point into
        // the restored skills.
        EXPECT_EQ(e.ClassSkills().CurrentSkillProfile(), &e.ClassSkills().Enforcer());
        EXPECT_EQ(e.ClassSkills().Parent(), &e);
        const auto* backSpikes = e.ClassSkills().GetSkillByType<SpikeArmorSkill>(SkillUpgradeType::SPIKE_ARMOR);
        EXPECT_TRUE(backSpikes->IsBeingUsed());
        EXPECT_EQ(backSpikes->spikesLives[0], 0.75f);
        EXPECT_EQ(backSpikes->spikesLives[3], 0.25f);
        EXPECT_TRUE(e.ClassSkills().GetSkillByType<KeratosisSkill>(SkillUpgradeType::KERATOSIS)->IsBeingUsed());
        // Light bending was switched on only for the dark creature, so this pair of checks shows
        // that skill flags do not leak between creatures.
        EXPECT_FALSE(e.ClassSkills().GetSkillByType<LightBendingSkill>(SkillUpgradeType::LIGHT_BENDING)->IsBeingUsed());
        EXPECT_TRUE(d.ClassSkills().GetSkillByType<LightBendingSkill>(SkillUpgradeType::LIGHT_BENDING)->IsBeingUsed());

        // The creature's own state.
        EXPECT_TRUE(e.isArmored);
        EXPECT_EQ(e.burning, 30.5f);
        EXPECT_EQ(e.cocoonCounter, 5);
        EXPECT_EQ(e.autoUnsqueeze, 7);
        EXPECT_EQ(e.autoUnsqueezePosition, Vector2(12, 34));
        // This test never sets this value, so it is compared with whatever the live creature
        // holds.
        EXPECT_EQ(e.squeezingTargetPosition, enforcer->squeezingTargetPosition);
        EXPECT_EQ(e.invisibility->target, 1.0f);
        EXPECT_EQ(e.invisibility->current, 0.4f);
        EXPECT_EQ(e.invisibility->sweepSpeed, enforcer->invisibility->sweepSpeed);
        EXPECT_EQ(e.squeezing->target, 0.5f);
        EXPECT_EQ(e.squeezing->current, enforcer->squeezing->current);
        EXPECT_TRUE(e.IsPlayable());
        ASSERT_NE(e.burnerDamager, nullptr);
        EXPECT_EQ(e.burnerDamager->parent, &e);

        // The dark one keeps its flavour, is not playable and gets its AI back.
        EXPECT_EQ(d.ClassSkills().CurrentClass(), MonsterClass::DARK_INFILTRATOR);
        EXPECT_FALSE(d.IsPlayable());
        ASSERT_NE(d.Controller(), nullptr);
        // Unlike the player's creature, which got the world's controller above, this one is
        // steered by the AI controller it owns.
        EXPECT_EQ(d.Controller(), d.aiController.get());

        // The fire: burning, on the restored node, lit by the restored creature's damager.
        auto* fire = read.Load<Burner>(burner);
        ASSERT_NE(fire, nullptr);
        EXPECT_TRUE(fire->isBurning);
        EXPECT_EQ(fire->hurtPeriod, 60);
        // Node 2 was the one set alight, so the fire must belong to the node at that same index in
        // the restored body.
        EXPECT_EQ(fire->owner, e.allNodes[2]);
        EXPECT_EQ(fire->lastBurnedBy.Value(), e.burnerDamager.get());
        EXPECT_EQ(fire->Aggressor()->get_Affiliation(), static_cast<uint32_t>(AffiliationType::MONSTERS));

        // The restored creatures step: the first step gives the nodes their class look.
        back->Update();
        EXPECT_EQ(e.displayedClass, MonsterClass::ENFORCER);
        EXPECT_EQ(e.NodeCount(), enforcer->NodeCount());
        // Both formats load into the same world. Without this reset the text pass would start at 4
        // and pass the worm check even if its load restored nothing.
        restored.worms = 1;
    }
}

TEST_F(CreatureRecords, AnEditedSaveFailsNamingTheValueInsteadOfCrashing)
{
    // One broken value per case: edit changes the table before it is written, and message is a
    // piece of text the resulting error must contain.
    struct Case {
        const char* name;
        std::function<void(Saves::DataInstances&)> edit;
        const char* message;
    };
    const Case cases[] = {
        {"a node that is not there", [](Saves::DataInstances& t) { RecordOf<Objects::ZividuzData>(t).allNodes[1].i = -1; },
         "Zividuz+Data.allNodes[1] names no node"},
        {"a node listed twice",
         [](Saves::DataInstances& t) {
             auto& r = RecordOf<Objects::ZividuzData>(t);
             r.allNodes[1] = r.allNodes[0];
         },
         "allNodes[1] lists a node twice"},
        {"a node of the other creature",
         [](Saves::DataInstances& t) {
             // The second argument skips one creature record, so the first creature ends up
             // listing a node of the second.
             RecordOf<Objects::ZividuzData>(t).allNodes[0] = RecordOf<Objects::ZividuzData>(t, 1).allNodes[0];
         },
         "allNodes[0] is a node of another creature"},
        {"a root outside the body",
         [](Saves::DataInstances& t) {
             RecordOf<Objects::ZividuzData>(t).tmpRoot = RecordOf<Objects::ZividuzData>(t, 1).allNodes[0];
         },
         "tmpRoot is not a node of the creature"},
        {"no class skills", [](Saves::DataInstances& t) { RecordOf<Objects::ZividuzData>(t).ClassSkills.i = 0; },
         "ClassSkills names no class skills at 0"},
        {"no manager", [](Saves::DataInstances& t) { RecordOf<Objects::ZividuzData>(t).manager.i = 100000; },
         "manager names no player manager at 100000"},
        {"no fire identity", [](Saves::DataInstances& t) { RecordOf<Objects::ZividuzData>(t).burnerDamager.i = -1; },
         "burnerDamager names no damager"},
        {"skills without a creature",
         [](Saves::DataInstances& t) { RecordOf<Objects::MonsterClassSkillsData>(t).parent.i = -1; },
         "MonsterClassSkills+Data.parent names no creature"},
        {"a damager without a creature",
         [](Saves::DataInstances& t) { RecordOf<Objects::BurnerParticleDamagerData>(t).parent.i = -1; },
         "BurnerParticleDamager+Data.parent names no creature"},
        {"a fire that never ticks", [](Saves::DataInstances& t) { RecordOf<Objects::BurnerData>(t).hurtPeriod = 0; },
         "Burner+Data.hurtPeriod is 0"},
        {"a player of another class",
         [](Saves::DataInstances& t) {
             // The index is valid but leads to a node's record, so the load fails on the type and
             // not on a missing record.
             RecordOf<Objects::PlayerManagerData>(t).player = RecordOf<Objects::ZividuzData>(t).allNodes[0];
         },
         "expects Zividuz.Gameplay.Objects.Zividuz but found Zividuz.Gameplay.Objects.MonsterNode"},
        {"skills owned twice",
         [](Saves::DataInstances& t) {
             // Both creatures now refer to one skills record. The expected text is just the
             // field's name, so the rest of the message is left open.
             RecordOf<Objects::ZividuzData>(t, 1).ClassSkills = RecordOf<Objects::ZividuzData>(t).ClassSkills;
         },
         "ClassSkills"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case keeps one edit from carrying over into the next.
        Saves::DataInstances table(&cache);
        table.Save(&world.Players());
        // Saved last, so the fire's record sits at the index given by table.Count(), which the
        // load below uses.
        table.Save(&enforcer->allNodes[0]->Burner());
        c.edit(table);
        for (bool binary : {true, false}) {
            // Kept outside the try block: the edited table must still be written and read back,
            // and the error is expected only when objects are loaded from it.
            Saves::DataInstances read = RoundTrip(table, binary);
            try {
                read.Load<PlayerManager>(1);
                // Asks for the fire directly, so a bad value in its record is met even if loading
                // the manager does not reach it.
                read.Load<Burner>(table.Count());
                // Reached only when neither load threw. An exception of another type is not caught
                // here and fails the test as well.
                ADD_FAILURE() << "the edited save loaded";
            } catch (const Zividuz::Engine::EngineException& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            }
        }
    }
}

TEST_F(CreatureRecords, ACreatureReachedFirstThroughItsFireOrANodeComesBackWhole)
{
    MonsterNode& lit = *enforcer->allNodes[1];
    lit.Burner().Burn(enforcer->burnerDamager.get());
    // Which record the load meets first: the fire (its lighter leads to the creature), a node,
    // or the manager.
    const std::function<int32_t(Saves::DataInstances&)> firsts[] = {
        [&](Saves::DataInstances& t) { return t.Save(&lit.Burner()); },
        [&](Saves::DataInstances& t) { return t.Save(enforcer->allNodes[3]); },
        [&](Saves::DataInstances& t) { return t.Save(&world.Players()); },
    };
    // Each pass saves a different object first and then starts the load from it; the restored
    // objects must be linked the same way each time.
    for (const auto& first : firsts) {
        Saves::DataInstances table(&cache);
        const int32_t entry = first(table);
        // The manager is not record 1 in every pass, so its index is taken from Save.
        const int32_t managerIndex = table.Save(&world.Players());
        const int32_t fireIndex = table.Save(&lit.Burner());
        SCOPED_TRACE(entry);
        Saves::DataInstances read = RoundTrip(table, true);
        // Starts the load at the chosen record. The manager loaded next has to join up with the
        // objects already built from there, without making second copies.
        read.LoadLowLevel(entry);
        PlayerManager* back = read.Load<PlayerManager>(managerIndex);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->Count(), 2);
        Creature& e = *(*back)[0];
        ASSERT_EQ(e.NodeCount(), enforcer->NodeCount());
        for (MonsterNode* node : e.allNodes) {
            EXPECT_EQ(node->parent, &e);
            EXPECT_NE(node->body, nullptr);
        }
        // Matters most when the load began at the fire, since the damager is then reached before
        // the manager.
        EXPECT_EQ(e.burnerDamager->parent, &e);
        EXPECT_EQ(e.ClassSkills().CurrentSkillProfile(), &e.ClassSkills().Enforcer());
        EXPECT_EQ(back->Player(), &e);
        EXPECT_EQ(read.Load<Burner>(fireIndex)->lastBurnedBy.Value(), e.burnerDamager.get());
        EXPECT_EQ(read.Load<Burner>(fireIndex)->owner, e.allNodes[1]);
    }
}

TEST_F(CreatureRecords, APlayerMadeToControlAnotherBodyControlsItAgainAfterTheLoad)
{
    Saves::DataModelCache withBodies;
    // auto takes a copy, so adding the test's own record type leaves the registered list as it was
    // for other tests.
    auto types = Saves::SavedTypes::Types();
    types.push_back(Reflection::TypeOf<Mindful::Data>());
    withBodies.Initialize(types);

    Mindful body;
    body.brain = Engine::MakeOwned<Seat>(body);
    PlayerManager& manager = world.Players();
    // The body lives on this test's stack while the manager belongs to the fixture, so the handle
    // is cleared again at the end, before the body goes away.
    manager.specialPlayer = Engine::Handle<>(&body);
    Saves::DataInstances table(&withBodies);
    table.Save(&manager);
    Saves::DataInstances read = RoundTrip(table, false, withBodies);
    PlayerManager* back = read.Load<PlayerManager>(1);
    ASSERT_NE(back, nullptr);
    auto* restoredBody = dynamic_cast<Mindful*>(back->specialPlayer.Value());
    ASSERT_NE(restoredBody, nullptr);
    // A different address proves that the body was built from its record and that the handle does
    // not still lead to the saved one.
    EXPECT_NE(restoredBody, &body);
    // The occupied brain must be the Seat that OnLoad made for the restored body, so that brain
    // has to exist by the time control is taken up again.
    EXPECT_EQ(back->Impersonation().OccupiedBrain, restoredBody->brain.get());
    EXPECT_EQ(back->Impersonation().Controller, &restored.controller);
    manager.specialPlayer = Engine::Handle<>();
}

TEST_F(CreatureRecords, TheSavedWormsNeverLowerTheWorldsCount)
{
    struct Case {
        int32_t inWorld;
        int32_t saved;
        int32_t after;
    };
    // The result is the larger of the two counts: 1 in the world and 4 saved gives 4, 6 and 4
    // stays 6, and a saved -1 or 0 leaves the world's 3 or 2 alone.
    const Case cases[] = {{1, 4, 4}, {6, 4, 6}, {3, -1, 3}, {2, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        Saves::DataInstances table(&cache);
        table.Save(&world.Players());
        // Changed after Save, because Save fills this field from the world's own count.
        RecordOf<Objects::PlayerManagerData>(table).wormsStored = c.saved;
        restored.worms = c.inWorld;
        Saves::DataInstances read = RoundTrip(table, true);
        read.Load<PlayerManager>(1);
        EXPECT_EQ(restored.worms, c.after);
    }
    // What a save holds: the world's count when it was taken.
    world.worms = 7;
    Saves::DataInstances table(&cache);
    table.Save(&world.Players());
    EXPECT_EQ(RecordOf<Objects::PlayerManagerData>(table).wormsStored, 7);
}

TEST_F(CreatureRecords, ABodyEditedBetweenTwoClassesLoadsAtTheSmallerClasssDefault)
{
    Saves::DataInstances table(&cache);
    table.Save(&world.Players());
    auto& record = RecordOf<Objects::ZividuzData>(table);
    // Fixes the starting size, so that the resize to 7 below really cuts nodes off and does not
    // add empty entries.
    ASSERT_EQ(record.allNodes.size(), 12u);
    record.allNodes.resize(7);
    // The old root may be among the nodes just cut off, and a root outside the body is refused on
    // load, so it is moved to a node that remains.
    record.tmpRoot = record.allNodes[0];
    for (bool binary : {true, false}) {
        Saves::DataInstances read = RoundTrip(table, binary);
        PlayerManager* back = read.Load<PlayerManager>(1);
        ASSERT_NE(back, nullptr);
        Creature& e = *(*back)[0];
        // Only the node list and the root were edited, so the change from enforcer to infiltrator
        // follows from the node count of 7.
        EXPECT_EQ(e.ClassSkills().CurrentClass(), MonsterClass::INFILTRATOR);
        EXPECT_EQ(e.NodeCount(), MonsterClassSkills::defaultInfiltratorNodes);
        // Nothing is checked afterwards; the step only has to run on the resized body without
        // failing.
        back->Update();
    }
}

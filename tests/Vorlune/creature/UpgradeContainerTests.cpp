// Upgrade jars: their look and body by type, the refused types and sequence names, the glass
// that cracks only on swings of the tilt, the burst, the escape from inside, and the record.
#include "CreatureWorld.h"
#include "../graphics/BatchTestDoubles.h"

#include "alloc/AllocationCounter.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"

#include "engine/objects/HurtType.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/hive/UpgradeContainer.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/CollisionMask.h"
#include "physics/GrabPriority.h"
#include "physics/bodies/SinglePointBody.h"
#include "saves/CopiedDataFormatters.h"
#include "saves/DataInstances.h"
#include "saves/SaveAllowList.h"
#include "saves/SavedTypes.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "JsonSerializer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace CreatureTesting;
using Objects::SkillUpgradeType;
using Objects::UpgradeContainer;
using Objects::UpgradeContainerSystem;
using ::testing::HasSubstr;
namespace Logic = Zividuz::Gameplay::Logic;
namespace Saves = Zividuz::Saves;
namespace Physics = Zividuz::Physics;

namespace {

// The level as a jar sees it, with what it asks of the level, the camera and the screen noted.
struct JarWorld : Objects::IUpgradeContainerWorld {
    // The creature world supplies the clock, the random numbers, the physics and the sprites, so a
    // jar and a creature in the same test share one time and one physics system.
    CreatureWorld creatures;
    Logic::Circuit circuit;
    // A jar reads this through FrameCounter, and the smoke after a burst is paced by it, so it has
    // to move together with the clock.
    uint64_t frame = 0;
    // One line of text for a noted call, in the order received. Tests compare whole strings, or
    // the whole list where the order and the absence of other calls matter.
    std::vector<std::string> calls;

    const Engine::IEngineTime& Clock() override { return creatures.Clock(); }
    Engine::EngineRandom& Random() override { return creatures.Random(); }
    Physics::PhysicsSystem& PhysicsWorld() override { return creatures.PhysicsWorld(); }
    uint64_t FrameCounter() override { return frame; }
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override { return creatures.Sprites(name); }
    Zividuz::Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        return creatures.FindSoundDescription(path);
    }
    // The hiss plays on the creature world's sound system once asked for.
    Zividuz::Sounds::SoundSystem* SoundSystem() override { return withSound ? creatures.SoundSystem() : nullptr; }
    // While this is false a jar is given a null sound system and makes no hiss. The hiss test sets
    // it before making its jar.
    bool withSound = false;
    Zividuz::Sounds::IAISoundPropagation* AISound() override { return nullptr; }
    void PlayOneShot(Vector2, float, Zividuz::Sounds::SoundDescription*) override {}
    void Burst(Particles system, Vector2, int32_t count, float spread, Vector2, Framework::Color) override
    {
        // std::to_string writes six decimals and the cut keeps four characters: 6.7 becomes
        // "6.700000" and then "6.70", while 10.2 becomes "10.2". Expected strings have to follow
        // the same cut. The numbers are, in order, the particle system's enum value, the count and
        // the spread.
        calls.push_back("burst " + std::to_string(static_cast<int>(system)) + " " + std::to_string(count) + " " +
                        std::to_string(spread).substr(0, 4));
    }
    void Particle(Particles system, Vector2, Vector2) override
    {
        if (record)
            calls.push_back("particle " + std::to_string(static_cast<int>(system)));
    }
    bool record = true; // off where allocations are counted
    void Shake(float amplitude, float duration) override
    {
        // The amplitude loses its fraction and the duration keeps three characters, so an
        // amplitude of 100 for 2 seconds reads "shake 100 2.0".
        calls.push_back("shake " + std::to_string(static_cast<int>(amplitude)) + " " + std::to_string(duration).substr(0, 3));
    }
    bool IsVisible(const Engine::AABB&) override { return visible; }
    bool visible = true;
    // The chamber counts as in view throughout, which leaves the crack stage and the sound system
    // to decide whether a jar hisses.
    bool ChamberOverlaps(const Engine::AABB&) override { return true; }
    void PaintSplat(const Zividuz::Graphics::Sprite&, Vector2) override { calls.push_back("splat"); }
    Zividuz::Scene::Lighting* Lighting() override { return nullptr; }
    Logic::Nodes::State& NewState(float value) override { return *circuit.State(value); }
    // Jars and optional upgrades are noted under different words, so a test can tell which of the
    // two records a result went to.
    void SetJarState(uint32_t id, bool solved) override
    {
        calls.push_back("jar " + std::to_string(id) + " " + (solved ? "solved" : "open"));
    }
    void SetOptionalState(uint32_t id, bool solved) override
    {
        calls.push_back("optional " + std::to_string(id) + " " + (solved ? "solved" : "open"));
    }
    void UnlockSecret(uint32_t id) override { calls.push_back("secret " + std::to_string(id)); }
    void NotifyUpgrade() override {}
    void SaveCheckpoint() override { calls.push_back("checkpoint"); }
    Zividuz::Postprocessing::CellsEffect* Cells() override { return nullptr; }
    void CompleteWithoutBeating(const std::string& sequence) override { calls.push_back("complete " + sequence); }

    // Moves the frame and the clock together but updates no object; the test calls Update itself.
    // A step is 1/60 s, so 90 steps make 1.5 s, which is 0.75 of the 2 s absorption.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            ++frame;
            creatures.clock.time += Engine::IEngineTime::fixedStepSeconds;
        }
    }
    // Matches the whole line, so the expected text must contain the id or the numbers exactly as
    // they were noted.
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
};

struct UpgradeJars : ::testing::Test {
    // Declared before the jars, so it is destroyed after them; they go on calling the world they
    // were initialized with.
    JarWorld world;
    // Holds pointers, so a reference returned by Make stays valid when a later Make grows the
    // vector.
    std::vector<std::unique_ptr<UpgradeContainer>> made;

    // Every jar gets id 7 and its foot at (200, 208), which is why several jars in one test note
    // the same id. With broken set, the jar starts as one whose upgrade has already been taken.
    UpgradeContainer& Make(SkillUpgradeType type = SkillUpgradeType::DASH, bool broken = false,
                           const std::string& sequence = "")
    {
        made.push_back(std::make_unique<UpgradeContainer>());
        made.back()->Initialize(world, 7, Vector2(200, 208), type, broken, Vector2(1, -1), sequence);
        return *made.back();
    }
    // The number of crack pictures is also the stage at which the glass bursts. Tests count
    // against it rather than a fixed number, so they hold if the sprite collection gets more
    // frames.
    int Frames() { return world.Sprites("Monsters/upgrade_container_cracks").Count(); }
    // A melee blow along x. A direction of 0.2 tilts the jar by 4.2, or 21 for a whole unit, so a
    // blow of 1 or -1 goes past the limit and ends at a full tilt of 10 or -10.
    static void Blow(UpgradeContainer& jar, float x)
    {
        jar._Hurtable_Hurt(Engine::HurtType::MELEE, nullptr, 0.0f, Vector2(x, 0), Vector2(), &jar.Body());
    }
};

TEST_F(UpgradeJars, TheTypePicksTheJarAndLabelAndTheSharedUpgradesAreOptional)
{
    // The additional cover appears with both values of the flag, so the cover does not tell
    // whether a type is optional. The flag is what picks the glass, as the names built in the loop
    // below show.
    const struct {
        SkillUpgradeType type;
        const char* cover;
        bool optional;
    } cases[] = {
        {SkillUpgradeType::MORPHING_IN_WATER, "Objects/biohazard_cover_additional", false},
        {SkillUpgradeType::ECHOLOCATION, "Objects/biohazard_cover_additional", true},
        {SkillUpgradeType::GRAB, "Objects/biohazard_cover_additional", true},
        {SkillUpgradeType::ENERGY_UNITS, "Objects/biohazard_cover_energy", true},
        {SkillUpgradeType::FIRE_RESISTANCE, "Objects/biohazard_cover_fire_resistance", true},
        {SkillUpgradeType::IMPERSONATION, "Objects/biohazard_cover_additional", false},
        {SkillUpgradeType::INFILTRATOR_OFFENSIVE, "Objects/biohazard_cover_0", false},
        {SkillUpgradeType::DASH, "Objects/biohazard_cover_1", false},
        {SkillUpgradeType::EXTERMINATOR_DEFENSIVE, "Objects/biohazard_cover_2", false},
        {SkillUpgradeType::BEHEMOTH_OFFENSIVE, "Objects/biohazard_cover_2", false},
    };
    for (const auto& c : cases) {
        UpgradeContainer& jar = Make(c.type);
        SCOPED_TRACE(c.cover);
        EXPECT_EQ(jar.IsOptional(), c.optional);
        // Sprites are compared by address: the jar must point into the shared collection, at its
        // first entry, and not merely at a picture that looks alike.
        EXPECT_EQ(&jar.Cover(), &world.Sprites(c.cover)[0]);
        const std::string glass = c.optional ? "Monsters/opt_upgrade_container" : "Monsters/upgrade_container";
        EXPECT_EQ(&jar.Container(), &world.Sprites(glass)[0]);
        Zividuz::Graphics::SpriteCollection& broken = world.Sprites(glass + "_broken");
        // A broken jar has several possible pictures, so the one chosen may be any entry of the
        // collection that belongs to its kind of glass.
        bool oneOfThem = false;
        for (int32_t i = 0; i < broken.Count(); ++i)
            oneOfThem = oneOfThem || &jar.ContainerBroken() == &broken[i];
        EXPECT_TRUE(oneOfThem);
    }
}

TEST_F(UpgradeJars, AnIntactJarIsAMeleeTargetWithABodyAboveItsFoot)
{
    UpgradeContainer& jar = Make();
    EXPECT_EQ(jar.interfaces, 0x502u);
    // The foot is at y = 208 and y grows downward, so the body's centre sits 20 above it, at 188.
    EXPECT_EQ(jar.Body().center->Position(), Vector2(200, 188));
    EXPECT_EQ(jar.Body().collideWith, static_cast<Physics::CollisionMask>(0x10C28A));
    EXPECT_EQ(jar.Body().collisionFlags, static_cast<Physics::CollisionMask>(0x1000100));
    EXPECT_EQ(jar.Body().grabImportance, Physics::GrabPriority::USEFUL_PLUS);
    // The node holds 1 while the upgrade can still be taken and drops to 0 once it has been,
    // whether by absorption or by a creature breaking out.
    EXPECT_EQ(jar.StateNode()->Value(), 1.0f);
    EXPECT_EQ(jar.HeartLife().current, 1.0f);
    // A jar starts with its timer already run out, so nothing looks like an absorption in
    // progress.
    EXPECT_TRUE(jar.AbsorbingTimer().IsFinished());

    // Placed broken means emptied: there is no heart left, nothing collides with the body and it
    // cannot be grabbed.
    UpgradeContainer& empty = Make(SkillUpgradeType::DASH, true);
    EXPECT_TRUE(empty.isAbsorbed);
    EXPECT_EQ(empty.HeartLife().current, 0.0f);
    EXPECT_EQ(empty.Body().grabImportance, Physics::GrabPriority::CANT_GRAB);
    EXPECT_EQ(empty.Body().collisionFlags, Physics::CollisionMask::NONE);
}

TEST_F(UpgradeJars, OnlyTheFourteenUpgradesAndSequencesInsideTheLevelsFolderAreAccepted)
{
    // Types 0 to 13 are valid, so -1 and 14 are the nearest values on either side of the range and
    // 99 is far outside it.
    for (int32_t type : {-1, 14, 99}) {
        try {
            // The third argument says where the jar came from. It must turn up in the message
            // together with the refused field and value, so that a level's maker can find the
            // object.
            UpgradeContainer::Validate(static_cast<SkillUpgradeType>(type), "", "maps/jar.json, object 3");
            ADD_FAILURE() << type << " accepted";
        } catch (const Zividuz::Scene::LevelException& e) {
            EXPECT_THAT(e.what(), HasSubstr("maps/jar.json, object 3"));
            EXPECT_THAT(e.what(), HasSubstr("\"UpgradeType\" " + std::to_string(type)));
        }
    }
    // The four ways out of the folder: a rooted path, a climb at the start, a climb hidden behind
    // a folder, and a rooted backslash. In "seq/../../x" the first ".." only undoes "seq" and the
    // second one leaves.
    for (const char* sequence : {"/etc/passwd", "../outside", "seq/../../x", "\\share"}) {
        try {
            UpgradeContainer::Validate(SkillUpgradeType::DASH, sequence, "maps/jar.json, object 3");
            ADD_FAILURE() << sequence << " accepted";
        } catch (const Zividuz::Scene::LevelException& e) {
            EXPECT_THAT(e.what(), HasSubstr("\"Sequence\""));
            EXPECT_THAT(e.what(), HasSubstr("object 3"));
        }
    }
    // An empty name is accepted because it means the jar has no sequence. Plain names and
    // subfolders stay inside the levels folder.
    for (const char* sequence : {"", "seq_upgrade", "sequences/intro"})
        EXPECT_NO_THROW(UpgradeContainer::Validate(SkillUpgradeType::BEHEMOTH_OFFENSIVE, sequence, "j")) << sequence;
}

TEST_F(UpgradeJars, TheLevelsCreatorRefusesAJarOutsideTheTableBeforeMakingAnything)
{
    const Zividuz::Scene::ObjectCreators& creators = Zividuz::Scene::ObjectCreators::Default();
    for (const auto& [type, sequence, names] :
         {std::tuple{14, "", "\"UpgradeType\" 14"}, std::tuple{-1, "", "\"UpgradeType\" -1"},
          std::tuple{9, "../../escape", "\"Sequence\""}}) {
        // Type 9 is DASH and valid, so in the last row the sequence alone can cause the refusal.
        // The other two rows have an empty sequence and fail on the type.
        const Zividuz::Scene::UpgradeContainerArguments jar{3, {16, 32}, static_cast<SkillUpgradeType>(type), false,
                                                            {}, sequence};
        try {
            // No level is passed: the refusal has to come before the creator needs one.
            creators.Create(nullptr, jar, {3, "Objects", "jar"});
            ADD_FAILURE() << type << " " << sequence << " accepted";
        } catch (const Zividuz::Scene::LevelException& e) {
            EXPECT_THAT(e.what(), HasSubstr("object 3"));
            EXPECT_THAT(e.what(), HasSubstr(names));
        }
    }
}

TEST_F(UpgradeJars, TheGlassCracksOnlyWhenTheTiltSwingsByTen)
{
    UpgradeContainer& jar = Make();
    for (auto type : {Engine::HurtType::MELEE, Engine::HurtType::COLLISION, Engine::HurtType::HARPOON_PULL})
        EXPECT_TRUE(jar._Hurtable_AbsorbsDamage(type, nullptr));
    for (auto type : {Engine::HurtType::EXPLOSION, Engine::HurtType::FLAME, Engine::HurtType::MELEE_FORCED})
        EXPECT_FALSE(jar._Hurtable_AbsorbsDamage(type, nullptr));

    // A direction of 0.2 is 42 on the scale where 1 is 210, and a tenth of that is the tilt of
    // 4.2. Measured from the upright 0, the swing stays below 10.
    jar._Hurtable_Hurt(Engine::HurtType::MELEE, nullptr, 0.0f, Vector2(0.2f, 0), Vector2(), &jar.Body());
    EXPECT_FLOAT_EQ(jar.skew, 4.2f);
    EXPECT_EQ(jar.glassCrack, -1) << "a swing under 10 cracks nothing";
    jar._Hurtable_Hurt(Engine::HurtType::EXPLOSION, nullptr, 500.0f, Vector2(1, 0), Vector2(), &jar.Body());
    EXPECT_FLOAT_EQ(jar.skew, 4.2f) << "a blast hurts nothing";

    // The swing is measured from the tilt at the last crack. From 0 to 10 it is exactly 10 and
    // opens stage 0; a later blow to the same side swings 0; the blow to the other side goes from
    // 10 to -10, a swing of 20, and cracks again.
    UpgradeContainer& fresh = Make();
    Blow(fresh, 1); // (210, 0): the tilt reaches 10
    EXPECT_EQ(fresh.skew, 10.0f);
    EXPECT_EQ(fresh.glassCrack, 0);
    Blow(fresh, 1);
    EXPECT_EQ(fresh.glassCrack, 1) << "at stage 0 any blow cracks";
    Blow(fresh, 1);
    EXPECT_EQ(fresh.glassCrack, 1) << "the same side again";
    Blow(fresh, -1);
    EXPECT_EQ(fresh.skew, -10.0f);
    EXPECT_EQ(fresh.glassCrack, 2);

    // Explode is a separate way in from _Hurtable_Hurt. It moves the tilt by the push it is given,
    // holds it at 10 either way, and leaves the glass whole even at a full tilt.
    UpgradeContainer& tilted = Make();
    tilted.Explode(Vector2(25, 3));
    EXPECT_EQ(tilted.skew, 10.0f) << "a blast only tilts, clamped";
    EXPECT_EQ(tilted.glassCrack, -1);
    tilted.Explode(Vector2(-35, 0));
    EXPECT_EQ(tilted.skew, -10.0f);
}

TEST_F(UpgradeJars, ShakingItWithTheGrabBurstsItOnceAndAnAbsorbedJarIsLetGo)
{
    UpgradeContainer& jar = Make();
    // An output of the interaction call: the jar sets it to tell the holder to let go.
    bool release = false;
    int pulls = 0;
    // The sides alternate so that consecutive pulls swing the tilt from one limit to the other and
    // crack the glass. The limit of 40 pulls ends the loop if no burst ever comes.
    for (float side = 1; !release && pulls < 40; side = -side, ++pulls)
        jar._Interactive_OnContinueInteraction(nullptr, &jar.Body(), Vector2(120 * side, 0), release);
    ASSERT_TRUE(release) << "the holder lets go of a jar that has just burst";
    // The stage starts at -1, so the first pull reaches stage 0 and the pull numbered Frames() + 1
    // reaches stage Frames(). With 5 frames, for example, that would be the sixth pull.
    EXPECT_EQ(pulls, Frames() + 1);
    EXPECT_TRUE(jar.isBroken);
    EXPECT_FALSE(jar.isAbsorbed) << "the heart is still inside";
    EXPECT_EQ(jar.glassCrack, Frames());
    // The exposed heart heads for 0.8 while it waits to be taken; it goes to 1 during an
    // absorption and to 0 afterwards.
    EXPECT_EQ(jar.HeartLife().target, 0.8f);
    EXPECT_EQ(jar.Body().collisionFlags, Physics::CollisionMask::BIOMASS);
    EXPECT_EQ(jar.Body().grabImportance, Physics::GrabPriority::CANT_GRAB);
    EXPECT_FALSE(jar.Explosion().IsFinished());
    // The effects are counted to show that the burst runs a single time, although the stage check
    // and the release both happen inside the same pull.
    EXPECT_EQ(world.Count("shake 100 2.0"), 1);
    EXPECT_EQ(world.Count("splat"), 1);
    EXPECT_EQ(world.Count("burst 0 30 6.70"), 1);  // glass
    EXPECT_EQ(world.Count("burst 1 30 2.00"), 1);  // smoke
    EXPECT_EQ(world.Count("burst 2 200 10.2"), 1); // sparks
    EXPECT_FALSE(jar.CrackOpen(Vector2(500, 0), 1)) << "broken glass takes no more blows";

    // An absorbed jar still answers with its own body, but asks to be released on the very first
    // call, even with no pull at all.
    UpgradeContainer& empty = Make(SkillUpgradeType::DASH, true);
    release = false;
    EXPECT_EQ(empty._Interactive_OnContinueInteraction(nullptr, &empty.Body(), Vector2(), release), &empty.Body());
    EXPECT_TRUE(release);
}

TEST_F(UpgradeJars, ACreatureInsideBreaksOutOnTheCallAfterTheLastCrackFrame)
{
    UpgradeContainer& jar = Make(SkillUpgradeType::ENERGY_UNITS);
    const int n = Frames();
    // At least two frames are needed for the loop to see the jar rock from one side to the other.
    ASSERT_GT(n, 1);
    for (int i = 0; i < n; ++i) {
        // An upright jar has no side to swing away from, so it takes some tilt in [-10, 10). From
        // then on the sign of the old tilt decides, and the jar goes to the opposite limit.
        const float before = jar.skew;
        EXPECT_FALSE(jar.SpawnBreak()) << i;
        if (before == 0.0f)
            EXPECT_TRUE(jar.skew >= -10.0f && jar.skew < 10.0f);
        else
            EXPECT_EQ(jar.skew, before > 0 ? -10.0f : 10.0f) << "it rocks to the other side";
    }
    EXPECT_EQ(world.Count("shake 40 0.2"), n);
    // The first n calls use up stages 0 to n - 1 and return false; this one finds no frame left
    // and breaks the jar. The creature takes the upgrade with it, so unlike BreakJar this empties
    // the jar and sets the state to 0 at once.
    EXPECT_TRUE(jar.SpawnBreak());
    EXPECT_TRUE(jar.isBroken);
    EXPECT_TRUE(jar.isAbsorbed);
    EXPECT_EQ(jar.StateNode()->Value(), 0.0f);
    EXPECT_EQ(world.Count("jar 7 solved"), 1) << "recorded among the jars even though it is optional";
    EXPECT_EQ(world.Count("optional 7 solved"), 0);
    EXPECT_EQ(world.Count("shake 20 2.0"), 1);
    EXPECT_EQ(world.Count("burst 4 120 9.00"), 1);
    EXPECT_EQ(world.Count("burst 0 60 6.70"), 1);
    // Once broken, further calls do nothing and report no new break, so a caller can act on true
    // without guarding against a repeat.
    EXPECT_FALSE(jar.SpawnBreak());
}

TEST_F(UpgradeJars, TheLevelTracksJarsAndOptionalsButNotOnesPlacedBroken)
{
    UpgradeContainerSystem system;
    EXPECT_EQ(system.mainOrder, Zividuz::Scene::ObjectTypeOrder::UPGRADE_CONTAINER);
    EXPECT_EQ(system.usedLayers.size(), 2u);
    for (auto layer : {Zividuz::Scene::ObjectLayers::UPDATE, Zividuz::Scene::ObjectLayers::BG1})
        EXPECT_EQ(system.LayerOrder(layer), 39);
    system.Add(Make(SkillUpgradeType::DASH));
    system.Add(Make(SkillUpgradeType::GRAB));
    system.Add(Make(SkillUpgradeType::DASH, true));
    system.PostLevelLoad();
    // The complete list is compared, so neither making the jars nor adding them to the system
    // notes a state; PostLevelLoad does, in the order they were added. The third jar was placed
    // broken and is left out.
    EXPECT_EQ(world.calls, (std::vector<std::string>{"jar 7 open", "optional 7 open"}));
    // The call returns a raw pointer that the caller has to free, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<Zividuz::Scene::ObjectSystem> parent(made[0]->CreateParentObjectSystem(nullptr, 0));
    EXPECT_NE(dynamic_cast<UpgradeContainerSystem*>(parent.get()), nullptr);
}

TEST_F(UpgradeJars, AfterTheBurstSmokeThinsAndRubbleFallsOnce)
{
    UpgradeContainer& jar = Make();
    jar.BreakJar(Vector2(10, 0));
    // Drops the effects of the burst itself, so that the counts below cover Update alone.
    world.calls.clear();
    world.Step(61); // p = 0.2: smoke every 6th step, and 61 is not one
    jar.Update();
    EXPECT_EQ(world.Count("particle 1"), 0);
    // Five more steps bring the frame to 66, a multiple of 6, so this update emits smoke.
    world.Step(5);
    jar.Update();
    EXPECT_EQ(world.Count("particle 1"), 1);
    int smoke = 0;
    for (int i = 0; i < 240; ++i) {
        world.Step();
        jar.Update();
    }
    // The log was not cleared after frame 66, so that puff is included. One puff for each of the
    // 240 updates would mean that the smoke had no pacing at all.
    smoke = world.Count("particle 1");
    EXPECT_GT(smoke, 8);
    EXPECT_LT(smoke, 240) << "it thins out";
    EXPECT_FALSE(jar.spawnRubble);
}

class JarRecords : public UpgradeJars {
protected:
    void SetUp() override
    {
        // The types have to be registered before the cache is built, because it is initialized
        // from the list of registered types.
        Objects::RegisterUpgradeContainerSavedTypes();
        Logic::RegisterSavedTypes();
        cache.Initialize(Saves::SavedTypes::Types());
    }
    // Saves the jar to JSON text, lets edit change that text, and loads it as a new jar in the
    // same world. The result differs from the one passed in, so tests can compare the two.
    UpgradeContainer* RoundTrip(UpgradeContainer& jar, const std::function<void(std::string&)>& edit = {})
    {
        Saves::DataInstances table(&cache);
        const int32_t root = table.Save(&jar);
        Saves::SaveAllowList allowed(cache);
        // Minified text has no spaces after the colons, and the tests that edit a record search
        // for exactly that form, such as "upgradeType":9.
        VorluneJson::JsonSerializer json(VorluneJson::JsonOptions::TYPE_NAME_LOOKUP | VorluneJson::JsonOptions::MINIFIED |
                                         VorluneJson::JsonOptions::DONT_SORT_KEYS);
        Saves::CopiedData::AddSaveFormatters(json);
        // The serializer is used for both writing and reading, so the list of allowed types
        // applies in both directions and has to be installed before the first use.
        allowed.Install(json);
        std::string text = json.Serialize(table);
        if (edit)
            edit(text);
        // Kept in the fixture because the returned jar is reached through it. The next RoundTrip
        // replaces it, so use an earlier result before calling again.
        read = std::make_unique<Saves::DataInstances>(json.Deserialize<Saves::DataInstances>(text));
        read->UseCache(cache);
        // The record holds no world, so the restored jar gets it from here. It has to be provided
        // before InitializeRead and Load.
        read->Provide<Objects::IUpgradeContainerWorld>(&world);
        read->InitializeRead(nullptr);
        return read->Load<UpgradeContainer>(root);
    }
    Saves::DataModelCache cache;
    std::unique_ptr<Saves::DataInstances> read;
};

TEST_F(JarRecords, ACrackedTiltedJarComesBackAsItWas)
{
    UpgradeContainer& jar = Make(SkillUpgradeType::FIRE_RESISTANCE, false, "seq_upgrade");
    Blow(jar, 1);
    // The second blow takes the glass from stage 0 to stage 1, with the tilt held at 10.
    Blow(jar, 1);
    UpgradeContainer* back = RoundTrip(jar);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->id, 7u);
    EXPECT_EQ(back->upgradeType, SkillUpgradeType::FIRE_RESISTANCE);
    EXPECT_TRUE(back->IsOptional());
    EXPECT_EQ(back->glassCrack, 1);
    EXPECT_EQ(back->skew, 10.0f);
    EXPECT_EQ(back->sequence, "seq_upgrade");
    EXPECT_EQ(back->labelOffset, Vector2(1, -1));
    EXPECT_EQ(back->Body().center->Position(), Vector2(200, 188));
    ASSERT_NE(back->StateNode(), nullptr);
    EXPECT_EQ(back->StateNode()->Value(), 1.0f);
    // If the tilt at the last crack had been lost and read as 0, this blow would count as a swing
    // of 10 and move the glass to stage 2.
    Blow(*back, 1);
    EXPECT_EQ(back->glassCrack, 1) << "the tilt at the last crack came back with it";
    Blow(*back, -1);
    EXPECT_EQ(back->glassCrack, 2);
}

TEST_F(JarRecords, ACrackedJarHissesWhileItsChamberIsInViewAndAgainAfterALoad)
{
    world.withSound = true;
    UpgradeContainer& jar = Make();
    Blow(jar, 1);
    jar.Update();
    EXPECT_FALSE(jar.SteamSource()->IsPlaying()) << "stage 0 is not yet cracked";
    Blow(jar, 1);
    jar.Update();
    ASSERT_TRUE(jar.SteamSource()->IsPlaying());
    Blow(jar, -1);
    ASSERT_EQ(jar.glassCrack, 2);
    // The new jar has not been updated when its sound is checked, so loading itself must start the
    // hiss for a stage above 0.
    UpgradeContainer* back = RoundTrip(jar);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->SteamSource()->IsPlaying()) << "the restored jar hisses at once";
    back->BreakJar(Vector2());
    EXPECT_FALSE(back->SteamSource()->IsPlaying()) << "the burst releases the hiss";
}

TEST_F(JarRecords, AnAbsorptionKeepsItsSavedTimerUnlessItReturnsFromASequence)
{
    UpgradeContainer& jar = Make();
    jar.BreakJar(Vector2());
    jar.isAbsorbing = true;
    // The accessor is const, so the cast is what lets the test start the 2 s timer without a
    // creature going in.
    const_cast<Engine::TimeTracker&>(jar.AbsorbingTimer()).Set();
    world.Step(90);
    UpgradeContainer* back = RoundTrip(jar);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isAbsorbing);
    EXPECT_NEAR(back->AbsorbingTimer().Progress(), 0.75f, 1e-4f) << "the saved timer decides";
    EXPECT_FALSE(back->Explosion().IsFinished() && back->HeartLife().target != 0.8f);
    EXPECT_EQ(back->HeartLife().target, 0.8f);

    // Another 5 s put the timer well past its end. Without the restart on a return from a
    // sequence, the loaded jar would be finished at once.
    world.Step(300); // long finished
    jar.returnFromSequence = true;
    world.calls.clear();
    UpgradeContainer* returned = RoundTrip(jar);
    ASSERT_NE(returned, nullptr);
    EXPECT_FALSE(returned->returnFromSequence);
    EXPECT_EQ(returned->AbsorbingTimer().Progress(), 0.0f) << "the 2 s start again after the return";
    EXPECT_TRUE(returned->saveAdhocCheckpoint);
    // Two updates and one checkpoint: the first saves it and must clear the request, or the second
    // would save again.
    returned->Update();
    returned->Update();
    EXPECT_EQ(world.Count("checkpoint"), 1);
}

TEST_F(JarRecords, AnEditedRecordWithAnUnknownTypeOrAClimbingSequenceIsRefused)
{
    UpgradeContainer& jar = Make();
    // A jar made without arguments is DASH, stored as 9, with an empty sequence. Each row replaces
    // one of those values in the text and leaves the rest of the record valid.
    const struct {
        std::string from, to, names;
    } edits[] = {
        {"\"upgradeType\":9", "\"upgradeType\":14", "\"UpgradeType\" 14"},
        {"\"upgradeType\":9", "\"upgradeType\":-1", "\"UpgradeType\" -1"},
        {"\"sequence\":\"\"", "\"sequence\":\"../../escape\"", "\"Sequence\""},
    };
    for (const auto& e : edits) {
        try {
            RoundTrip(jar, [&](std::string& text) {
                const size_t at = text.find(e.from);
                // A failed ASSERT leaves the lambda alone, not the test. The text would then load
                // unchanged and the failure below would be reported as well.
                ASSERT_NE(at, std::string::npos) << text;
                text.replace(at, e.from.size(), e.to);
            });
            ADD_FAILURE() << e.to << " accepted";
        } catch (const std::exception& error) {
            EXPECT_THAT(error.what(), HasSubstr("UpgradeContainer+Data"));
            EXPECT_THAT(error.what(), HasSubstr(e.names));
        }
    }
}

} // namespace

namespace {

// A broken jar on the floor of the test room with a creature beside it.
struct JarAbsorption : UpgradeJars {
    Creature* creature = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(world.creatures.Load("creature_room"));
        jar = &Make(SkillUpgradeType::DASH);
        // Set before InitializeForLoad, so the jar is set up at its place on the room's floor and
        // not where Make put it.
        jar->position = Vector2(200, 216);
        jar->InitializeForLoad(world);
        jar->BreakJar(Vector2());
        // Five nodes, 15 to the left of the jar, close enough to reach it when the interaction is
        // pressed.
        creature = &world.creatures.Players().SpawnMonster(5, Vector2(185, 205), false);
        world.creatures.Players().SetPlayer(creature);
        creature->SetController(&world.creatures.controller);
    }
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            // The level's objects update between the collision pass and the physics step; the
            // creature world's step moves the clock.
            ++world.frame;
            world.creatures.Settle();
            jar->Update();
            world.creatures.Step();
        }
    }
    // Presses the interaction until the creature goes in.
    bool PressUntilAbsorbing()
    {
        world.creatures.controller.interactionSpecial = true;
        for (int i = 0; i < 240 && !jar->isAbsorbing; ++i)
            Step();
        world.creatures.controller.interactionSpecial = false;
        return jar->isAbsorbing;
    }
    UpgradeContainer* jar = nullptr;
};

TEST_F(JarAbsorption, TheCreatureSqueezesInAndTwoSecondsLaterTheUpgradeIsApplied)
{
    // The level is read first so that the test checks a rise of one, whatever level the world
    // starts with.
    const int32_t before = world.creatures.LightBiomassSkills().GetSkillLevel(SkillUpgradeType::DASH);
    ASSERT_TRUE(PressUntilAbsorbing());
    EXPECT_EQ(jar->AbsorbingCreature(), creature);
    EXPECT_TRUE(creature->IsSqueezing());
    EXPECT_EQ(jar->HeartLife().target, 1.0f);
    EXPECT_EQ(jar->Body().collisionFlags, Physics::CollisionMask::NONE);
    EXPECT_EQ(jar->Body().grabImportance, Physics::GrabPriority::CANT_GRAB);
    world.calls.clear();
    // The end lies at 120 steps. 115 steps are about 1.92 s and the 10 after them make about 2.08
    // s, so the two checks sit on either side of it.
    Step(115);
    EXPECT_FALSE(jar->isAbsorbed) << "not before its 2 s";
    Step(10);
    EXPECT_TRUE(jar->isAbsorbed);
    EXPECT_FALSE(jar->isAbsorbing);
    EXPECT_EQ(jar->AbsorbingCreature(), nullptr);
    EXPECT_EQ(jar->StateNode()->Value(), 0.0f);
    EXPECT_EQ(jar->HeartLife().target, 0.0f);
    EXPECT_EQ(world.Count("jar 7 solved"), 1);
    EXPECT_EQ(world.creatures.LightBiomassSkills().GetSkillLevel(SkillUpgradeType::DASH), before + 1);
    bool forceRelease = false;
    jar->_Interactive_OnContinueInteraction(nullptr, &jar->Body(), Vector2(), forceRelease);
    EXPECT_TRUE(forceRelease);
}

TEST_F(JarAbsorption, AJarWithASequenceCoversTheScreenAndLeavesForIt)
{
    // Read when the creature goes in, so setting it after the jar has been set up and broken is
    // early enough.
    jar->sequence = "seq_upgrade";
    ASSERT_TRUE(PressUntilAbsorbing());
    EXPECT_TRUE(jar->returnFromSequence);
    EXPECT_EQ(world.Count("complete seq_upgrade"), 1);
    // Three seconds are more than the 2 s an absorption takes, so the jar must be waiting and not
    // merely slow. The timer starts again when the jar is loaded after the sequence.
    Step(180);
    EXPECT_FALSE(jar->isAbsorbed) << "the absorption waits for the return";
}

TEST_F(JarAbsorption, ACreatureThatVanishesMidAbsorptionLeavesTheUpgradeOffered)
{
    ASSERT_TRUE(PressUntilAbsorbing());
    Step(30);
    world.creatures.Players().KillMonster(*creature);
    // The creature disappears after half a second. Up to 2 s more cover the rest of the
    // absorption, by which time the jar must have given it up.
    for (int i = 0; i < 120 && jar->isAbsorbing; ++i)
        Step();
    EXPECT_FALSE(jar->isAbsorbing);
    EXPECT_FALSE(jar->isAbsorbed);
    // The heart is back at full and the state still 1, so another creature can take the upgrade.
    EXPECT_EQ(jar->HeartLife().current, 1.0f);
    EXPECT_EQ(jar->StateNode()->Value(), 1.0f);
}

} // namespace

namespace {

namespace Graphics = Zividuz::Graphics;

// Jars drawn into a recording sprite batch.
struct JarDrawing : UpgradeJars {
    // The batch refers to the renderer and the layers, and the sheet comes from the batch, so the
    // order of these members matters.
    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Graphics::Testing::FakeTextureAsset page{256, 512};
    Graphics::FastSpriteBatch::SpriteSheet& sheet = fastSprites.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);

    void SetUp() override
    {
        // All the pictures share one sheet, so their quads land in one queue in drawing order. The
        // list has only the cover for DASH, so drawing tests should use that type.
        for (const char* name : {"Monsters/heart_upgrade", "Monsters/upgrade_container", "Monsters/upgrade_container_broken",
                                 "Monsters/upgrade_container_cracks", "Objects/biohazard_cover_1"})
            world.Sprites(name).SetSpriteSheet(&sheet);
        layers.BeginLayer(Graphics::BatchLayer::FOREGROUND_0);
        fastSprites.Begin(Framework::Matrix::Identity());
    }
    void TearDown() override { fastSprites.End(); }
    // A sprite queues four vertices, one for each corner.
    size_t Quads() const { return sheet.QueuedVertices().size() / 4; }
    // Ending and beginning the batch empties the queue, so the next count covers a single drawing.
    void Restart()
    {
        fastSprites.End();
        fastSprites.Begin(Framework::Matrix::Identity());
    }
    // The centre of quad q.
    Vector2 Centre(size_t q) const
    {
        const auto& v = sheet.QueuedVertices();
        Vector2 sum;
        for (size_t k = 0; k < 4; ++k)
            sum += Vector2(v[4 * q + k].Position.X, v[4 * q + k].Position.Y);
        return sum * 0.25f;
    }
};

TEST_F(JarDrawing, TheLabelHeartGlassAndCracksAreDrawnInOrderAndNothingOutOfView)
{
    UpgradeContainer& jar = Make(); // label offset (1, -1): 40 px right, 80 px up
    jar.Draw(0.0);
    ASSERT_EQ(Quads(), 3u) << "label, heart, glass";
    const Graphics::Sprite& cover = jar.Cover();
    const Vector2 coverSize(cover.Rect().size.X, cover.Rect().size.Y);
    const Vector2 coverPivot = cover.FractionPivot();
    // The sprite is placed by its pivot, at (200 + 40, 208 - 80). Its centre is off by the pivot's
    // distance from the middle: with a pivot of 0.25 and a width of 40, it would lie 10 to the
    // right.
    const Vector2 expectedCover = Vector2(240, 128) + Vector2((0.5f - coverPivot.X) * coverSize.X,
                                                               (0.5f - coverPivot.Y) * coverSize.Y);
    EXPECT_NEAR((Centre(0) - expectedCover).Length(), 0.0f, 1e-3f);

    Blow(jar, 1);
    Blow(jar, 1);
    ASSERT_EQ(jar.glassCrack, 1);
    Restart();
    jar.Draw(0.0);
    EXPECT_EQ(Quads(), 4u) << "a crack frame over the glass";

    // A tilt of 10 gives the direction (1, 0.2), scaled to length 1. Its angle is atan(0.2), about
    // 11.3 degrees.
    EXPECT_NEAR((jar.TiltDirection() - Vector2(1, 0.2f) * (1.0f / std::sqrt(1.04f))).Length(), 0.0f, 1e-6f)
        << "a full tilt leans about 11 degrees";

    world.visible = false;
    Restart();
    jar.Draw(0.0);
    EXPECT_EQ(Quads(), 0u);
}

TEST_F(JarDrawing, ABrokenJarShowsItsShardsAndTheHeartFadesOnceTaken)
{
    UpgradeContainer& jar = Make();
    jar.BreakJar(Vector2());
    jar.Draw(0.0);
    // The shards take the place of the whole glass and no crack frame is drawn over them, so the
    // count is the same as for an intact jar.
    EXPECT_EQ(Quads(), 3u) << "label, heart, broken glass";

    UpgradeContainer& empty = Make(SkillUpgradeType::DASH, true);
    Restart();
    empty.Draw(0.0);
    EXPECT_EQ(Quads(), 2u) << "no heart in an empty jar";
}

TEST_F(JarDrawing, UpdatingAndDrawingAllocateNothing)
{
    UpgradeContainer& jar = Make();
    UpgradeContainerSystem system;
    system.Add(jar);
    Blow(jar, 1);
    Blow(jar, 1);
    // One update and one drawing come first, so that anything set up on first use is not counted.
    system.Update();
    jar.Draw(0.0);
    world.record = false;
    TestSupport::AllocationCounter counter;
    // Ten of the 30 rounds draw, and the batch is not restarted, so their quads pile up on those
    // of the first drawing without the queue asking for memory.
    for (int i = 0; i < 30; ++i) {
        world.Step();
        system.Update();
        if (i % 3 == 0)
            jar.Draw(i * 0.1);
    }
    EXPECT_EQ(counter.Allocations(), 0);
}

} // namespace

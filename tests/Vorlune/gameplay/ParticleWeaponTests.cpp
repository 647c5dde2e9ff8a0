/*
 * Checks what the weapon effects of a particle set do when they hit something: tracers and shotgun
 * pellets, ejected casings, and the lives and masks of the flame and smoke pools. No real ray is
 * needed to aim a shot: Fire puts one particle into a pool, a scripted raycaster hands back the
 * hits a test has listed, and one Step makes the pool react. The reaction is then read from the
 * recording doubles and from the lists of impacts, probes, sounds and decals in the shared world.
 * Those lists grow from shot to shot until a test clears them. Two tests put a real vent and real
 * doors behind the same scripted rays.
 */
#include "ParticleSetTestSupport.h"

#include "TestSupport.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/PlainDoor.h"
#include "gameplay/objects/props/Obstacle.h"
#include "graphics/sprites/ArrangedSpritesFile.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/Spritesheet.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "graphics/sprites/SpritesheetFile.h"

#include <cmath>

using namespace Zividuz::Gameplay;
using namespace Zividuz::Gameplay::Testing;
using Zividuz::Engine::HurtType;
using Zividuz::Engine::Interface;
using Zividuz::Particles::CPUParticleSystem;
using Zividuz::Scene::MaterialType;
namespace Curves = Zividuz::Particles::Curves;

namespace {

// Records each impact instead of reacting, so a test can read the force and the tearOff flag the
// pellet chose. The 3 from Count() goes with the 3 in the expected force 0.6 * 3 * 2, so keep the
// two in step.
class Obstacle : public Target, public IShotgunObstacle {
public:
    Obstacle() : Target(Interface::HURTABLE, 0) {}
    float Strength() override { return strength; }
    int32_t Count() override { return 3; }
    void ShotgunImpact(Vector2 position, Vector2 force, bool tearOff) override
    {
        impacts.push_back({position, force, tearOff});
    }
    struct Impact {
        Vector2 position, force;
        bool tearOff;
    };
    float strength = 1.0f;
    std::vector<Impact> impacts;
};

class Door : public Target, public IBreakableDoor {
public:
    Door() : Target(Interface::HURTABLE, 0) {}
    float Strength() override { return 1.0f; }
    // Keeps the body along with the force, so a test can tell that the door was handed the very
    // body the ray struck.
    void Destroy(Zividuz::Physics::Body* body, Vector2 force) override { destroyed.push_back({body, force}); }
    std::vector<std::pair<Zividuz::Physics::Body*, Vector2>> destroyed;
};

// Stands in for a ragdoll and logs each call in order, with only the X part of a force. The order
// matters to the tests: a cut has to be logged before the push that follows it.
class Corpse : public ISplittableCorpse {
public:
    bool IsDevourable() override { return true; }
    bool IsHeadSevered() override { return headSevered; }
    bool IsCutInHalf() override { return cut; }
    Zividuz::Physics::Body* SeveredHead() override { return head; }
    Zividuz::Physics::Body* UpperBody() override { return upper; }
    Zividuz::Physics::Body* MiddleBody() override { return middle; }
    Zividuz::Physics::Body* LowerBody() override { return lower; }
    void SevereAndDestroyHead(Vector2 force) override { log.push_back("head " + std::to_string(force.X)); }
    void CutInHalf() override
    {
        // The flag has to flip here because IsCutInHalf() reports it to the next pellet; that is
        // how a second shot at the same corpse meets a body that is already cut.
        cut = true;
        log.push_back("cut");
    }
    void AddForce(Vector2 force) override { log.push_back("force " + std::to_string(force.X)); }
    bool headSevered = false, cut = false;
    // A section left null can't equal the body of a hit, so a test sets just the sections it
    // shoots at.
    Zividuz::Physics::Body *head = nullptr, *upper = nullptr, *middle = nullptr, *lower = nullptr;
    std::vector<std::string> log;
};

// One part may own several bodies of the same corpse. The pellet then learns which section it
// struck by comparing the hit body with the corpse's body pointers, not from the part.
class CorpsePart : public Target, public ICorpsePart {
public:
    explicit CorpsePart(Corpse& corpse) : Target(Interface::HURTABLE | Interface::CORPSE_PART, 0), corpse(corpse) {}
    ISplittableCorpse* ParentCorpse() override { return &corpse; }
    // Held by reference, so the corpse has to be declared before its part and outlive it.
    Corpse& corpse;
};

// The real obstacle over the particle set's world: its sprites, no sounds, its bursts counted.
struct ObstacleOverParticles : Zividuz::Gameplay::Objects::IObstacleWorld {
    explicit ObstacleOverParticles(ParticleSetWorld& world) : world(&world)
    {
        // The sheet is built in memory from three named blocks of equal size, so the vent test
        // needs no sprite file from disk.
        Zividuz::Graphics::SpritesheetFile file;
        for (const char* name : {"obstacle1", "obstacle1_damaged", "obstacle1_destroyed"}) {
            auto block = std::make_unique<Zividuz::Graphics::ArrangedSpritesFile>();
            block->name = name;
            block->rect = Zividuz::Graphics::SpriteRect(0, 0, 52, 36);
            file.sprites.push_back(std::move(block));
        }
        sheets.AddSpritesheet("Objects", Zividuz::Graphics::Spritesheet::Create(nullptr, file));
    }
    const Zividuz::Engine::IEngineTime& Clock() override { return world->clock; }
    Zividuz::Sounds::SoundDescription* FindSoundDescription(const std::string&) override { return nullptr; }
    void PlayAIOneShot(Vector2, Vector2, float, float, Zividuz::Sounds::SoundDescription*,
                       Zividuz::Sounds::AISoundType) override
    {
        // Counted even though FindSoundDescription returns null, so the call itself is the
        // evidence that a sound was raised.
        ++heard;
    }
    uint64_t CurrentPhysicsFrame() override { return 0; }
    Zividuz::Engine::EngineRandom& Random() override { return *world->random; }
    Zividuz::Physics::PhysicsSystem& PhysicsWorld() override { return world->physics; }
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override { return sheets[name]; }
    void PlayOneShot(Vector2, float, Zividuz::Sounds::SoundDescription*) override {}
    void AddParticle(Zividuz::Gameplay::Objects::ObstacleParticles, Vector2, Vector2, Vector2, Framework::Color) override {}
    void Explode(Zividuz::Gameplay::Objects::ObstacleParticles system, Vector2, int32_t count, float, Vector2,
                 Framework::Color) override
    {
        // Bursts of other particle systems add 0, which keeps the count exact when a breaking
        // obstacle also throws off other debris.
        rubble += system == Zividuz::Gameplay::Objects::ObstacleParticles::RUBBLE ? count : 0;
    }
    bool SpeedHurt(bool, Vector2, Vector2, Zividuz::Engine::GameObject*, Zividuz::Physics::Body&, float) override
    {
        return false;
    }
    // Wide enough to contain all the positions used here, so no result hangs on what the camera
    // sees.
    Zividuz::Engine::AABB CameraBounds() override { return {-1e6f, -1e6f, 1e6f, 1e6f}; }

    ParticleSetWorld* world;
    Zividuz::Graphics::SpritesheetContainer sheets;
    int heard = 0, rubble = 0;
};

struct WeaponTest : ParticleSetTest {
    // Build has to run before a test body touches the particle set, since the tests go straight to
    // its pools.
    void SetUp() override { Build(); }
    // The pool's only tracer at (100, 100) moving by v at the normalised age; its ray answers
    // with the results as listed.
    void Fire(CPUParticleSystem& pool, Vector2 v, std::vector<RaycastResult> results,
              Zividuz::Engine::GameObject* owner = nullptr, float age = 0.5f)
    {
        // The list is captured by value, and the segment and mask are ignored: any ray cast during
        // the step gets the same hits. The third argument of Hit is the squared distance from the
        // tracer's start, so a wall 3 pixels away is given 9.
        world.raycaster.script = [results](const Zividuz::Engine::Segment&, CollisionMask,
                                           std::vector<RaycastResult>& out) {
            out.insert(out.end(), results.begin(), results.end());
        };
        // Clearing first makes the new particle number 0, the index used below and by the tests
        // afterwards.
        pool.Clear();
        pool.AddParticle(Vector2(100, 100), v, 0.0f, owner, 1.0f);
        // The age is written directly instead of being reached by stepping, so a test can land
        // just on one side of an age limit.
        pool.NormalizedTimes()[0] = age;
        Step();
        // Removed so that a later Step in the same test flies through empty space instead of
        // meeting the old hits again.
        world.raycaster.script = nullptr;
    }
    Zividuz::Physics::Body& BodyOf(Zividuz::Engine::GameObject& owner,
                                   CollisionMask categories = CollisionMask::CHARACTER)
    {
        // The place is far from the tracer and doesn't matter, because hits name their body by
        // pointer. The categories do matter: they tell a level body from an obstacle.
        return world.AddBody(Vector2(400, 200), categories, &owner);
    }
};

// Plain doors over the particle world, with the game's "Objects" sheet; a torn wing is kept.
struct DoorsOverParticles : Zividuz::Gameplay::Objects::IMechanismWorld {
    // The world handed to a wing once it is torn off. It differs from its base in looking sprites
    // up in the door world's sheets, where the wing's own images are.
    struct WingWorld : ObstacleOverParticles {
        WingWorld(ParticleSetWorld& world, Zividuz::Graphics::SpritesheetContainer& content)
            : ObstacleOverParticles(world), content(&content)
        {
        }
        Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override { return (*content)[name]; }
        Zividuz::Graphics::SpritesheetContainer* content;
    };
    explicit DoorsOverParticles(ParticleSetWorld& world) : world(&world), obstacles(world)
    {
        // Reads the game's real layout file, so the door test depends on the source tree being
        // present at run time.
        const auto file = Zividuz::Graphics::SpritesheetFile::Load(
            (TestSupport::SourceDir() / "Content/Textures/Objects.sprites").string());
        sheets.AddSpritesheet("Objects", Zividuz::Graphics::Spritesheet::Create(nullptr, *file, "Textures/Objects"));
    }
    const Zividuz::Engine::IEngineTime& Clock() override { return world->clock; }
    Zividuz::Engine::EngineRandom& Random() override { return *world->random; }
    Zividuz::Physics::PhysicsSystem& PhysicsWorld() override { return world->physics; }
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override { return sheets[name]; }
    Zividuz::Sounds::SoundDescription* FindSoundDescription(const std::string&) override { return nullptr; }
    Zividuz::Sounds::SoundSystem* SoundSystem() override { return nullptr; }
    Zividuz::Sounds::IAISoundPropagation* AISound() override { return nullptr; }
    void Burst(Particles, Vector2, int32_t, float, Framework::Color) override {}
    void Shake(float, float) override {}
    Logic::Nodes::State& NewState(float value) override { return *circuit.State(value); }
    std::unique_ptr<Zividuz::Gameplay::Objects::IObstacleWorld> MakeObstacleWorld() override
    {
        return std::make_unique<WingWorld>(*world, sheets);
    }
    Zividuz::Engine::GameObject& AddToChamber(Zividuz::Scene::Chamber*,
                                              Zividuz::Engine::Owned<Zividuz::Engine::GameObject> object) override
    {
        // Takes ownership and ignores the chamber, which is why the doors can be set up with a
        // null one. The kept object stays alive for the test to inspect.
        kept.push_back(std::move(object));
        return *kept.back();
    }
    // What the power devices use: nothing of it reaches a door.
    uint64_t CurrentPhysicsFrame() override { return 0; }
    Zividuz::Scene::Lighting* Lighting() override { return nullptr; }
    Logic::Nodes::Filter& NewFilter(float input, float output) override { return *circuit.Filter(input, output); }
    void SpawnDischarge(Vector2, Vector2, Vector2, Vector2, int32_t, float, float, int32_t) override {}
    Zividuz::Gameplay::Objects::IObstacleWorld& ObstacleWorld() override { return obstacles; }
    Zividuz::Engine::AABB CameraBounds() override { return {-1e6f, -1e6f, 1e6f, 1e6f}; }
    ParticleSetWorld* world;
    Zividuz::Graphics::SpritesheetContainer sheets;
    Logic::Circuit circuit;
    // Declared after the sheets and the circuit, so the kept pieces are destroyed before the
    // sprites and nodes they may still refer to.
    std::vector<Zividuz::Engine::Owned<Zividuz::Engine::GameObject>> kept;
    ObstacleOverParticles obstacles;
};

} // namespace

TEST_F(WeaponTest, WeaponEffectsHaveTheirLivesMasksAndCurves)
{
    struct Row {
        CPUParticleSystem* pool;
        float life;
        CollisionMask mask;
    };
    for (const Row& r : {Row{&set->Bullets(), 1.0f, static_cast<CollisionMask>(0x1C92CF)},
                         Row{&set->Buckshot(), 1.0f, static_cast<CollisionMask>(0x1C92CF)},
                         Row{&set->Casings(), 4.0f, static_cast<CollisionMask>(0x81041)},
                         Row{&set->ShotgunShells(), 4.0f, static_cast<CollisionMask>(0x81041)},
                         Row{&set->MinigunFlameCone(), 0.03f, CollisionMask::NONE},
                         Row{&set->MachineGunFlameCone(), 0.03f, CollisionMask::NONE},
                         Row{&set->PistolFlameCone(), 0.03f, CollisionMask::NONE},
                         Row{&set->BulletImpactSmoke(), 0.8f, CollisionMask::NONE}}) {
        // The cast doubles as a check of the curve's kind: a life that varied would give null here
        // and end the test before its value is read.
        auto* life = dynamic_cast<Zividuz::Particles::Curves::Constant<float>*>(r.pool->LifeCurve().get());
        ASSERT_NE(life, nullptr);
        EXPECT_EQ(life->constant, r.life);
        EXPECT_EQ(r.pool->raycastMask, r.mask);
        // Pools with no mask cast no rays, so their ray mode carries no meaning and isn't pinned.
        if (r.mask != CollisionMask::NONE) {
            EXPECT_EQ(r.pool->raycastMode, startAndBox);
        }
    }
    auto* scale =
        dynamic_cast<Zividuz::Particles::Curves::Constant<Vector2>*>(set->BulletImpactSmoke().ScaleCurve().get());
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->constant, Vector2(2, 2));
}

TEST_F(WeaponTest, FriendlyFirePassesAndTheWallBehindTakesTheHit)
{
    // The second argument is the side: shooter and comrade share 1, which is what spares the
    // comrade. The other tests use 2 for someone who may be hurt.
    Target shooter(0, 1), comrade(Interface::HURTABLE, 1);
    auto& comradeBody = BodyOf(comrade);
    world.tileMaterial = MaterialType::METAL;
    // Listed farthest first: the tracer sorts them.
    Fire(set->Bullets(), Vector2(4, 0),
         {Hit(Vector2(103, 100), Vector2(-1, 0), 9.0f), Hit(Vector2(101, 100), Vector2(-1, 0), 1.0f, &comradeBody)},
         &shooter);
    EXPECT_TRUE(comrade.hurts.empty());
    ASSERT_EQ(world.probes.size(), 1u);
    EXPECT_EQ(world.probes[0], Vector2(107, 100)); // four pixels inside the wall
    // A stop yields two records, the first flagged with sound. The comrade adds none, so both
    // belong to the wall.
    ASSERT_EQ(world.impacts.size(), 2u);
    EXPECT_TRUE(world.impacts[0].sound);
    EXPECT_EQ(world.impacts[0].material, MaterialType::METAL);
    EXPECT_EQ(world.impacts[1].position, Vector2(103, 100));
    // The tracer is held at the point of impact for the rest of this step and is gone after the
    // next one, hence the second Step before the pool is counted.
    EXPECT_EQ(set->Bullets().Positions()[0], Vector2(103, 100));
    Step();
    EXPECT_EQ(set->Bullets().UsedParticles(), 0);
}

TEST_F(WeaponTest, ATracerPassesThroughWhatDoesNotAbsorbItAndStopsAtWhatDoes)
{
    Target shooter(0, 1), human(Interface::HURTABLE | Interface::CHARACTER, 2),
        armour(Interface::HURTABLE | Interface::MATERIAL, 2);
    // This flag alone makes the difference between the two targets' fates: the human leaves it
    // unset and is flown through, while the armour ends the flight.
    armour.absorbs = true;
    armour.material = MaterialType::GLASS;
    auto& humanBody = BodyOf(human);
    auto& armourBody = BodyOf(armour);
    Fire(set->Bullets(), Vector2(3, 4),
         // Listed farthest first: the tracer meets the human before the armour.
         {Hit(Vector2(102, 102), Vector2(0, -1), 8.0f, &armourBody),
          Hit(Vector2(101, 101), Vector2(-1, 0), 2.0f, &humanBody)},
         &shooter);
    ASSERT_EQ(human.hurts.size(), 1u);
    EXPECT_EQ(human.hurts[0].type, HurtType::MACHINE_GUN);
    EXPECT_EQ(human.hurts[0].aggressor, &shooter);
    EXPECT_EQ(human.hurts[0].amount, 3.0f);
    // n (n·v) = (-1, 0)(-3) = (3, 0): along the push.
    ExpectNear(human.hurts[0].force, Vector2(0.4f, 0));
    EXPECT_EQ(human.hurts[0].position, Vector2(101, 101));
    EXPECT_TRUE(human.fallDowns.empty()); // rifle tracers split nothing
    ASSERT_EQ(armour.hurts.size(), 1u);
    // Here n (n·v) = (0, -1)(-4) = (0, 4), and the human's was (3, 0), yet both forces are 0.4
    // long. Only the direction comes from the velocity; the strength is fixed.
    ExpectNear(armour.hurts[0].force, Vector2(0, 0.4f));
    // Both records come from the armour; passing through the human leaves no impact.
    ASSERT_EQ(world.impacts.size(), 2u);
    EXPECT_EQ(world.impacts[0].material, MaterialType::GLASS);
    EXPECT_EQ(set->Bullets().Positions()[0], Vector2(102, 102));
}

TEST_F(WeaponTest, ObjectsThatCannotBeHurtStopTheTracerWithTheirMaterialOrConcrete)
{
    // The crate offers a material and the rock offers no interface at all, so the rock shows the
    // fallback.
    Target crate(Interface::MATERIAL, 0), rock(0, 0);
    crate.material = MaterialType::WOOD;
    auto& crateBody = BodyOf(crate, CollisionMask::DYNAMIC_OBSTACLE);
    auto& rockBody = BodyOf(rock, CollisionMask::DYNAMIC_OBSTACLE);
    Fire(set->Bullets(), Vector2(4, 0), {Hit(Vector2(101, 100), Vector2(-1, 0), 1.0f, &crateBody)});
    Fire(set->Bullets(), Vector2(4, 0), {Hit(Vector2(101, 100), Vector2(-1, 0), 1.0f, &rockBody)});
    // Two shots at two records each, since the list isn't cleared in between. Index 0 therefore
    // starts the crate's pair and index 2 the rock's.
    ASSERT_EQ(world.impacts.size(), 4u);
    EXPECT_EQ(world.impacts[0].material, MaterialType::WOOD);
    EXPECT_EQ(world.impacts[2].material, MaterialType::CONCRETE);
    // Tile lookups are for level geometry; a hit on an obstacle's body must not ask for one.
    EXPECT_TRUE(world.probes.empty());
}

TEST_F(WeaponTest, AWallWithoutATileStopsTheTracerSilently)
{
    Target platformOwner(0, 0);
    // The level category sends the tracer to the tile lookup even though the hit has a body. The
    // test sets no tile material, so the lookup is made once and yields nothing to sound or show.
    auto& platform = BodyOf(platformOwner, CollisionMask::LEVEL_PLATFORM);
    Fire(set->Bullets(), Vector2(4, 0), {Hit(Vector2(101, 100), Vector2(-1, 0), 1.0f, &platform)});
    EXPECT_EQ(world.probes.size(), 1u);
    EXPECT_TRUE(world.impacts.empty());
    Step();
    EXPECT_EQ(set->Bullets().UsedParticles(), 0);
}

TEST_F(WeaponTest, AGrazingHitPushesNothingAndAnOwnerlessTracerBlamesNobody)
{
    Target human(Interface::HURTABLE, 2);
    auto& body = BodyOf(human);
    Fire(set->Bullets(), Vector2(0, 4), {Hit(Vector2(100, 102), Vector2(-1, 0), 4.0f, &body)});
    ASSERT_EQ(human.hurts.size(), 1u);
    // The velocity (0, 4) is at right angles to the normal (-1, 0), so n·v is 0 and there is no
    // direction to scale. The exact comparison also catches a NaN from normalising a zero vector.
    EXPECT_EQ(human.hurts[0].force, Vector2(0, 0));
    EXPECT_EQ(human.hurts[0].aggressor, nullptr);
    EXPECT_EQ(set->Bullets().UsedParticles(), 1); // flew on
}

TEST_F(WeaponTest, YoungBuckshotTearsOffObstaclesAndSmashesDoorsOlderOnlyPushes)
{
    // The two ages lie on either side of the 0.04 limit below which a pellet tears off and
    // smashes.
    for (const float age : {0.03f, 0.05f}) {
        SCOPED_TRACE(age);
        // New doubles for each age, so the recorded lists start empty and the counts of 1 hold in
        // both rounds.
        Obstacle obstacle;
        Door door;
        auto& obstacleBody = BodyOf(obstacle, CollisionMask::STATIC_OBSTACLE);
        auto& doorBody = BodyOf(door, CollisionMask::STATIC_OBSTACLE);
        Fire(set->Buckshot(), Vector2(4, 0),
             {Hit(Vector2(101, 100), Vector2(-1, 0), 1.0f, &obstacleBody),
              Hit(Vector2(102, 100), Vector2(-1, 0), 4.0f, &doorBody)},
             nullptr, age);
        ASSERT_EQ(obstacle.hurts.size(), 1u);
        EXPECT_EQ(obstacle.hurts[0].amount, 7.0f);
        ExpectNear(obstacle.hurts[0].force, Vector2(0.6f, 0));
        ASSERT_EQ(obstacle.impacts.size(), 1u);
        // 0.6 * 3 * 2 = 3.6. The push is the same at both ages; only the tearOff flag changes.
        ExpectNear(obstacle.impacts[0].force, Vector2(0.6f * 3 * 2, 0));
        EXPECT_EQ(obstacle.impacts[0].tearOff, age < 0.04f);
        if (age < 0.04f) {
            ASSERT_EQ(door.destroyed.size(), 1u);
            EXPECT_EQ(door.destroyed[0].first, &doorBody);
            // 0.6 * 16 = 9.6. That the door is reached at all shows the pellet goes on through the
            // obstacle in front of it.
            ExpectNear(door.destroyed[0].second, Vector2(0.6f * 16, 0));
        } else {
            EXPECT_TRUE(door.destroyed.empty());
        }
    }
}

// The real vent: a young pellet tears it off strongly, and once its hurt timer has run a later
// one destroys it in a burst of rubble.
TEST_F(WeaponTest, PelletsTearTheRealVentOffAndALaterOneBurstsItIntoRubble)
{
    ObstacleOverParticles obstacles(world);
    // The full name is needed, because a plain Obstacle would mean the recording double above.
    Zividuz::Gameplay::Objects::Obstacle vent;
    vent.Initialize(obstacles, Vector2(96, 84), 32, 32, 1, nullptr, false);
    Fire(set->Buckshot(), Vector2(4, 0), {Hit(Vector2(101, 100), Vector2(-1, 0), 1.0f, vent.bodies[0].get())}, nullptr,
         0.03f);
    EXPECT_TRUE(vent.IsTornOff());
    EXPECT_EQ(obstacles.heard, 1) << "the strong tear-off";
    EXPECT_FALSE(vent.IsPermanentlyDestroyed());
    // Moves the clock past the vent's hurt timer; without it the second pellet would come too soon
    // to count.
    world.clock.time += 0.2;
    // At 0.05 this pellet is too old to tear anything off, so the destruction comes from its
    // damage to a vent that already hangs loose.
    Fire(set->Buckshot(), Vector2(4, 0), {Hit(Vector2(101, 100), Vector2(-1, 0), 1.0f, vent.bodies[0].get())}, nullptr,
         0.05f);
    EXPECT_TRUE(vent.IsPermanentlyDestroyed());
    EXPECT_EQ(obstacles.rubble, 4 * 10);
}

TEST_F(WeaponTest, BuckshotBelowPointZeroSixCutsCorpsesAndKnocksCharactersDown)
{
    Corpse corpse;
    CorpsePart part(corpse);
    Target human(Interface::HURTABLE | Interface::CHARACTER, 2);
    // Both bodies belong to the same part, so only the pointers set below tell the middle from the
    // upper body.
    auto& middle = BodyOf(part, CollisionMask::RAGDOLL);
    auto& upper = BodyOf(part, CollisionMask::RAGDOLL);
    auto& humanBody = BodyOf(human);
    corpse.middle = &middle;
    corpse.upper = &upper;
    // Both hits share a point, and the squared distances 1 and 2 fix their order. The pellet deals
    // with the corpse and still reaches the human behind it.
    Fire(set->Buckshot(), Vector2(4, 0),
         {Hit(Vector2(101, 100), Vector2(-1, 0), 1.0f, &middle),
          Hit(Vector2(101, 100), Vector2(-1, 0), 2.0f, &humanBody)},
         nullptr, 0.05f);
    // The cut comes first and the push of 0.6 * 2 = 1.2 second. The numbers are compared as text,
    // so the force has to agree to the six decimals std::to_string prints.
    EXPECT_EQ(corpse.log, (std::vector<std::string>{"cut", "force " + std::to_string(0.6f * 2)}));
    ASSERT_EQ(human.fallDowns.size(), 1u);
    ExpectNear(human.fallDowns[0], Vector2(1.2f, 0));

    // Cut already: a hit on the upper body takes the head; too old, nothing splits.
    Fire(set->Buckshot(), Vector2(4, 0), {Hit(Vector2(101, 100), Vector2(-1, 0), 1.0f, &upper)}, nullptr, 0.05f);
    // The head gets 0.6 * 6 = 3.6, three times the push that follows a cut.
    EXPECT_EQ(corpse.log.back(), "head " + std::to_string(0.6f * 6));
    const std::size_t logged = corpse.log.size();
    // At 0.07 the pellet is past the 0.06 limit, so the human is hit but not knocked down a second
    // time.
    Fire(set->Buckshot(), Vector2(4, 0), {Hit(Vector2(101, 100), Vector2(-1, 0), 1.0f, &humanBody)}, nullptr, 0.07f);
    EXPECT_EQ(corpse.log.size(), logged);
    EXPECT_EQ(human.fallDowns.size(), 1u);
}

TEST_F(WeaponTest, CasingsTinkleOnlyWhenFastBounceAndLieOnTheFloor)
{
    struct Case {
        float speed;
        bool sounds;
    };
    // With gravity added the speeds become 2.08 and 1.08, one above and one below the 1.2 that the
    // volume formula starts from.
    for (const Case c : {Case{2.0f, true}, Case{1.0f, false}}) {
        SCOPED_TRACE(c.speed);
        // Each case counts its own sounds, so what the fast casing played must not be left over
        // for the slow one.
        world.sounds.played.clear();
        Fire(set->Casings(), Vector2(0, c.speed), {Hit(Vector2(100, 101), Vector2(0, -1), 1.0f)});
        const float s = c.speed + 0.08f; // after gravity
        if (c.sounds) {
            ASSERT_EQ(world.sounds.played.size(), 1u);
            EXPECT_EQ(world.sounds.played[0].name, "sounds/particles/brass_case");
            // For the fast casing this is (2.08 - 1.2) * 0.1 + 0.5 = 0.588.
            EXPECT_FLOAT_EQ(world.sounds.played[0].volume, (s - 1.2f) * 0.1f + 0.5f);
            // The fast casing ends the step where it started, whereas the slow one is set down on
            // the point of contact.
            EXPECT_EQ(set->Casings().Positions()[0], Vector2(100, 100));
        } else {
            EXPECT_TRUE(world.sounds.played.empty());
            EXPECT_EQ(set->Casings().Positions()[0], Vector2(100, 101));
        }
        // Both cases bounce by the same rule: 2.08 turns into about -1.123 and 1.08 into about
        // -0.583, upwards since Y grows downwards.
        ExpectNear(set->Casings().Velocities()[0], Vector2(0, -0.9f * s * 0.6f));
    }
    Fire(set->ShotgunShells(), Vector2(0, 3), {Hit(Vector2(100, 101), Vector2(0, -1), 1.0f)});
    EXPECT_EQ(world.sounds.played.back().name, "sounds/particles/12gauge");
}

TEST_F(WeaponTest, ACasingThatDiesOnTheFloorStaysAsADecal)
{
    for (const bool onFloor : {true, false}) {
        SCOPED_TRACE(onFloor);
        world.decals.clear();
        set->Casings().Clear();
        set->Casings().AddParticle(Vector2(100, 100), Vector2(0, 0), 0.0f, nullptr, 1.0f);
        // Drawing is what gives the particle its sprite, so it has to come before the kill; the
        // decal is later compared with this same pointer.
        DrawAll();
        const Zividuz::Graphics::Sprite* sprite = set->Casings().Animations()[0];
        ASSERT_NE(sprite, nullptr);
        // Answers only casts against the whole level, so the casing's ordinary flight rays find
        // nothing and just the ray sent at its death can meet the floor.
        world.raycaster.script = [onFloor](const Zividuz::Engine::Segment& ray, CollisionMask mask,
                                           std::vector<RaycastResult>& out) {
            if (onFloor && mask == CollisionMask::LEVEL_ALL)
                out.push_back(Hit(ray.end, Vector2(0, -1), 4.0f));
        };
        // The kill takes effect in the following Step, which is where the floor is looked for and
        // the decal left.
        set->Casings().KillParticle(0);
        Step();
        world.raycaster.script = nullptr;
        EXPECT_EQ(set->Casings().UsedParticles(), 0);
        const auto& last = world.raycaster.casts.back();
        EXPECT_EQ(last.mask, CollisionMask::LEVEL_ALL);
        EXPECT_EQ(last.mode, Zividuz::Physics::RaycastMode::NORMAL);
        // The ray reaches two pixels straight down, which is why the scripted hit at its end has
        // the squared distance 4.
        EXPECT_EQ(last.ray.end - last.ray.start, Vector2(0, 2));
        if (onFloor) {
            ASSERT_EQ(world.decals.size(), 1u);
            EXPECT_EQ(world.decals[0].sprite, sprite);
            // Half of an 8 x 4 frame is (4, 2), so the decal is centred on the spot where the
            // casing died.
            EXPECT_EQ(world.decals[0].topLeft, last.ray.start - Vector2(4, 2)); // test frames are 8 x 4
        } else {
            EXPECT_TRUE(world.decals.empty());
        }
    }
}

TEST_F(WeaponTest, CasingsSpinWhileMovingAndKeepTheirLastFrameAtRest)
{
    CPUParticleSystem& casings = set->Casings();
    const Zividuz::Graphics::SpriteCollection& frames = world.Sprites("Particles/casings");
    casings.AddParticle(Vector2(100, 100), Vector2(1, 0), 0.0f, nullptr, 4.0f);
    // A fixed random value makes the starting frame predictable.
    casings.AnimationRandoms()[0] = 0.33f;
    DrawAll(4'000'000); // 0.4 s: age 0.1
    const float t = casings.NormalizedTimes()[0];
    // With t near 0.1 this is 40 * 0.43 = 17.2, floored to 17, and 17 mod 4 gives frame 1.
    const int expected = static_cast<int>(std::fmod(std::floor(10.0 * 4 * (0.33f + t)), 4.0));
    EXPECT_EQ(casings.Animations()[0], &frames.GetUnchecked(static_cast<std::size_t>(expected)));
    // Slow enough to count as lying still. The age moves on to about 0.125, where the formula
    // would give 18 mod 4 = 2, so an unchanged frame 1 shows that the spin has stopped.
    casings.Velocities()[0] = Vector2(0.3f, 0);
    DrawAll(1'000'000);
    EXPECT_EQ(casings.Animations()[0], &frames.GetUnchecked(static_cast<std::size_t>(expected)));
}

// A young pellet breaks a real grating door and leaves a wooden one standing.
TEST_F(WeaponTest, AYoungPelletDemolishesARealWeakDoorAndNotAStrongOne)
{
    DoorsOverParticles doors(world);
    // Declared after the door world they point to, so they are destroyed before it.
    Zividuz::Gameplay::Objects::PlainDoor grating, wooden;
    // The two doors differ only in the number 1 or 2. They may share a place, since each scripted
    // hit names the detector it strikes.
    grating.Initialize(doors, nullptr, Vector2(96, 76), 1, false);
    wooden.Initialize(doors, nullptr, Vector2(96, 76), 2, false);
    // Fired at the young age that breaks the grating further down, so the wooden door stands
    // because of its strength and not because of the pellet's age.
    Fire(set->Buckshot(), Vector2(4, 0), {Hit(Vector2(101, 100), Vector2(-1, 0), 1.0f, wooden.Detector(2))}, nullptr, 0.03f);
    EXPECT_FALSE(wooden.isDemolished);
    // Has to come before the shot that succeeds: once the grating is demolished, an old pellet
    // could no longer be shown to fail.
    Fire(set->Buckshot(), Vector2(4, 0), {Hit(Vector2(101, 100), Vector2(-1, 0), 1.0f, grating.Detector(2))}, nullptr, 0.05f);
    EXPECT_FALSE(grating.isDemolished) << "too old";
    Fire(set->Buckshot(), Vector2(4, 0), {Hit(Vector2(101, 100), Vector2(-1, 0), 1.0f, grating.Detector(2))}, nullptr, 0.03f);
    EXPECT_TRUE(grating.isDemolished);
    // Demolition hands exactly one object to the chamber: the wing, which lives on as a loose
    // obstacle of its own.
    ASSERT_EQ(doors.kept.size(), 1u);
    auto* wing = dynamic_cast<Zividuz::Gameplay::Objects::Obstacle*>(doors.kept[0].get());
    ASSERT_NE(wing, nullptr);
    EXPECT_TRUE(wing->IsTornOff());
    // Both doors are taken down while the physics world and the circuit they were built with still
    // exist.
    grating.Dispose();
    wooden.Dispose();
}

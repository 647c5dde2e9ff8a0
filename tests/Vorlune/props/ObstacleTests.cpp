// The breakable obstacle in the headless level world: its grid, masks, the creature's pull,
// strikes and vortex, tear-off, blasts and pellets, damage, rest, chambers, saves and the
// sizes it refuses.
#include "../creature/ObstacleWorld.h"
#include "../saves/SaveRoundTrip.h"

#include "engine/errors/KeyNotFoundException.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/props/Obstacle.h"
#include "gameplay/objects/skills/DashSkill.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/world/GameKinds.h"
#include "physics/GrabPriority.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "physics/collision/WallCollision.h"
#include "physics/joints/MalleableDistanceJoint.h"
#include "saves/DataInstances.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"
#include "scene/LevelException.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace CreatureTesting;
using Objects::Obstacle;
using Objects::ObstacleConfig;
using Physics::CollisionMask;
using Physics::GrabPriority;
using Zividuz::Sounds::AISoundType;
using U = Objects::SkillUpgradeType;
namespace Saves = Zividuz::Saves;

constexpr const char* ventTearWeak = "sounds/demolition/obstacles/vent_tearoff_weak";
constexpr const char* ventTearStrong = "sounds/demolition/obstacles/vent_tearoff_strong";

// Leaves the length squared, so a limit has to be squared as well: a speed of at most 2 is checked
// against 4.
float LengthSquared(Vector2 v) { return v.X * v.X + v.Y * v.Y; }

struct Obstacles : ::testing::Test {
    CreatureWorld world;
    ObstacleWorld obstacles{world};
    // Owns the obstacles for the length of a test. Growing the vector moves the owners and not the
    // obstacles, so references returned by Make stay usable.
    std::vector<Engine::Owned<Obstacle>> made;
    Creature* c = nullptr;

    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }
    // The room is 512 x 256 with its floor at 240.
    Obstacle& Make(Vector2 at, int w, int h, int strength, std::shared_ptr<ObstacleConfig> config = nullptr)
    {
        // Without a config the obstacle takes the recipe that belongs to its strength. A config
        // passed in replaces that recipe, while the strength still decides who can grab or break
        // it.
        made.push_back(Engine::MakeOwned<Obstacle>());
        return made.back()->Initialize(obstacles, at, w, h, strength, std::move(config), false);
    }
    Creature& Spawn(MonsterClass kind = MonsterClass::INFILTRATOR)
    {
        c = &world.Players().SpawnMonster(kind, Vector2(300, 200), false);
        c->squeezing->current = c->squeezing->target = 0;
        // The creature gets 20 steps in the room before its controller is taken away; after that
        // the tests call the obstacle's methods on its behalf.
        world.Step(20);
        c->SetController(nullptr);
        world.Settle();
        return *c;
    }
    int Level(U upgrade) const { return c->skillLevels->skillLevels[static_cast<int>(upgrade)]; }
    void SetLevel(U upgrade, int level) { c->skillLevels->skillLevels[static_cast<int>(upgrade)] = level; }
    // Counts sounds from the world's list of played ones. What the AI can hear is recorded apart,
    // in obstacles.heard, so a test can show that a sound was played and yet went unheard.
    int Played(const std::string& path) const
    {
        int n = 0;
        for (const PlayedSound& s : world.played)
            n += s.path == path ? 1 : 0;
        return n;
    }
    // Wipes the forces gathered so far, so the next push can be read from the points exactly.
    void ClearForces(Obstacle& o)
    {
        for (auto& p : o.points)
            p->SetForce(Vector2(0, 0));
    }
    // A step of the game: the obstacle's own update before physics.
    void Step(Obstacle& o, int n = 1)
    {
        // The world is settled before each update as well as once after the last step, so neither
        // the obstacle nor the test reads a world with work left over from the step before.
        for (int i = 0; i < n; ++i) {
            world.Settle();
            o.Update();
            world.Step();
        }
        world.Settle();
    }
};

TEST_F(Obstacles, AGridHasABodyPerWholeCellAndItsJointsInTheirOrder)
{
    Obstacle& o = Make(Vector2(32, 32), 64, 48, 1);
    ASSERT_EQ(o.Count(), 12);
    EXPECT_EQ(o.bodiesX, 4);
    EXPECT_EQ(o.bodiesY, 3);
    // Counted by direction: 3 x 3 = 9 joints to the right, 4 x 2 = 8 down, and 2 for each of the 3
    // x 2 inner squares = 12, together 29.
    ASSERT_EQ(o.constraints.size(), 29u) << "4 x 12 - 12 - 9 + 2";
    // The body that stands for the whole obstacle is the one at half the count, 12 / 2 = 6. That
    // is the third body of the middle row, not the exact centre.
    EXPECT_EQ(o.GetBody(), o.bodies[6].get());
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(o.points[static_cast<size_t>(j * 4 + k)]->Position(), Vector2(40.0f + 16 * k, 40.0f + 16 * j));
    // Cell 0: right, down, then the diagonals right-to-down and down-right; cell 1 starts after.
    const std::vector<std::pair<int, int>> first{{0, 1}, {0, 4}, {1, 4}, {0, 5}, {1, 2}};
    // The order matters beyond drawing up the grid: a save lists the joints by index, so a
    // different order would give the stored bends to other joints.
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(o.constraints[i]->a, o.points[static_cast<size_t>(first[i].first)].get()) << i;
        EXPECT_EQ(o.constraints[i]->b, o.points[static_cast<size_t>(first[i].second)].get()) << i;
    }
    for (const auto& joint : o.constraints) {
        EXPECT_EQ(joint->hardness, 0.8f);
        EXPECT_EQ(joint->minDeformation, 0.5f);
        EXPECT_EQ(joint->maxDeformation, 1.5f);
        // A new joint starts at its natural length; the two values part once the joint is bent.
        EXPECT_EQ(joint->Distance(), joint->originalDistance);
    }
    for (size_t i = 0; i < o.bodies.size(); ++i) {
        EXPECT_EQ(o.points[i]->decay, 0.999f);
        EXPECT_EQ(o.points[i]->mass, 1.0f);
        EXPECT_EQ(o.bodies[i]->wallCollisionVelocityDecay, 0.9f);
        EXPECT_FLOAT_EQ(o.bodies[i]->raycastRadiusMultiplier, 1.1666666f);
        EXPECT_FLOAT_EQ(o.bodies[i]->boxRaycastRadiusMultiplier, 8.25f / 12.0f);
        // The bodies stand 16 px apart but have a radius of 12, so neighbours overlap and an
        // attached panel leaves no gaps between them.
        EXPECT_EQ(o.bodies[i]->radius, 12.0f);
        EXPECT_EQ(o.bodies[i]->userData, &o);
        EXPECT_FALSE(o.bodies[i]->isDynamic);
        EXPECT_FALSE(o.bodies[i]->canBeHeld) << "the grab pulls what it cannot hold";
    }
    EXPECT_EQ(o.angles, std::vector<Vector2>(12, Vector2(1, 0)));

    // 40 px: two columns; the last 8 px get no body.
    Obstacle& narrow = Make(Vector2(200, 32), 40, 32, 1);
    // 40 / 16 = 2.5 is cut down to 2 columns, centred at 200 + 8 and 200 + 24.
    EXPECT_EQ(narrow.bodiesX, 2);
    EXPECT_EQ(narrow.points.back()->Position().X, 200.0f + 24.0f);
}

TEST_F(Obstacles, TheClosestBodyKeepsTheEarlierOnATieAndTheMaterialIsTheNormalSprites)
{
    Obstacle& one = Make(Vector2(32, 32), 16, 16, 1);
    // There is no distance limit: the body of a one-cell obstacle is the answer however far away
    // the point is.
    EXPECT_EQ(one.GetClosestBody(Vector2(400, 200)), one.bodies[0].get());
    Obstacle& grid = Make(Vector2(64, 32), 48, 32, 1);
    EXPECT_EQ(grid.GetClosestBody(grid.points[0]->Position()), grid.bodies[0].get());
    // Halfway between bodies 0 and 1.
    EXPECT_EQ(grid.GetClosestBody(grid.points[0]->Position() + Vector2(8, 0)), grid.bodies[0].get());
    EXPECT_EQ(grid.GetClosestBody(grid.points[5]->Position() + Vector2(1, 1)), grid.bodies[5].get());
    EXPECT_EQ(grid.get__Material_GetMaterial(), grid.sprite->Material());

    world.sprites.AddSpritesheet("Props", CreatureWorld::TestSheet({{"metal", 16, 16, 1, {0.5f, 0.5f}, 2}}));
    auto metal = std::make_shared<ObstacleConfig>();
    metal->spriteNormal = metal->spriteDamaged = metal->spriteDemolished = "Props/metal";
    EXPECT_EQ(Make(Vector2(32, 120), 16, 16, 1, metal).get__Material_GetMaterial(), Zividuz::Scene::MaterialType::METAL);
    // An obstacle that was not initialized has no sprite to ask, so the answer falls back to
    // concrete.
    Obstacle bare;
    EXPECT_EQ(bare.get__Material_GetMaterial(), Zividuz::Scene::MaterialType::CONCRETE);
}

TEST_F(Obstacles, TheGlobalOffsetPhasesTheTilesByTheColumnCountOnBothAxes)
{
    // 2 columns x 3 rows at (48, 32): (3 mod 2, 2 mod 2), not 2 mod 3.
    Obstacle& o = Make(Vector2(48, 32), 32, 48, 1);
    EXPECT_EQ(o.offsetX, 1);
    EXPECT_EQ(o.offsetY, 0);
    // A plain recipe leaves allowGlobalOffset off, so the same place and size start at tile 0 on
    // both axes.
    auto plain = std::make_shared<ObstacleConfig>();
    Obstacle& fixed = Make(Vector2(48, 32), 32, 48, 1, plain);
    EXPECT_EQ(fixed.offsetX, 0);
    EXPECT_EQ(fixed.offsetY, 0);
}

TEST_F(Obstacles, MasksGrabPriorityAndRadiusFollowTheState)
{
    struct Expect {
        CollisionMask collideWith, flags;
        GrabPriority grab;
    };
    // The masks are compared whole and for each body, so an extra bit fails the check just as a
    // lost one does.
    const auto check = [](const Obstacle& o, Expect e, const char* what) {
        for (const auto& b : o.bodies) {
            EXPECT_EQ(b->collideWith, e.collideWith) << what;
            EXPECT_EQ(b->collisionFlags, e.flags) << what;
            EXPECT_EQ(b->grabImportance, e.grab) << what;
        }
    };
    const auto mask = [](uint64_t m) { return static_cast<CollisionMask>(m); };
    check(Make(Vector2(32, 32), 32, 32, 1), {mask(0x18904F), mask(0x1830040), GrabPriority::OBSTACLE}, "strength 1");
    check(Make(Vector2(96, 32), 32, 32, 2), {mask(0x18904F), mask(0x1830040), GrabPriority::CANT_GRAB}, "strength 2");
    auto background = std::make_shared<ObstacleConfig>();
    background->startWithEnabledPhysics = false;
    // Without physics, strength 1 drops to background priority, but strength 3 keeps CANT_GRAB.
    // The strength is therefore considered before the state for as long as the obstacle is
    // attached.
    check(Make(Vector2(160, 32), 32, 32, 1, background), {mask(0x810C1), mask(0x20200), GrabPriority::BACKGROUND},
          "without physics");
    check(Make(Vector2(224, 32), 32, 32, 3, background), {mask(0x810C1), mask(0x20200), GrabPriority::CANT_GRAB},
          "without physics, strength 3");

    Obstacle& torn = Make(Vector2(288, 32), 32, 32, 4);
    // Tearing off lifts the ban on grabbing: even strength 4 gets background priority, and its
    // bodies can be held from then on.
    torn.TearOff(Vector2(), false);
    check(torn, {mask(0x810CD), mask(0x30200), GrabPriority::BACKGROUND}, "torn off");
    for (const auto& b : torn.bodies) {
        // The radius falls from 12 to 8 x 0.8 = 6.4, so loose bodies 16 px apart no longer
        // overlap.
        EXPECT_EQ(b->radius, 8.0f * 0.8f);
        EXPECT_EQ(b->sponge, 1.0f);
        EXPECT_TRUE(b->isDynamic);
        EXPECT_TRUE(b->canBeHeld);
    }
    // Freezing stops the bodies from colliding with anything and takes the joints out of the
    // simulation. Unfreeze has to bring back the exact masks of the torn state, which the same
    // values checked after waking confirm.
    torn.Freeze();
    check(torn, {CollisionMask::NONE, mask(0x200), GrabPriority::BACKGROUND}, "frozen");
    for (const auto& b : torn.bodies)
        EXPECT_FALSE(b->isDynamic);
    for (const auto& j : torn.constraints)
        EXPECT_EQ(j->DynamicIndex(), -1) << "inactive";
    torn.Unfreeze();
    check(torn, {mask(0x810CD), mask(0x30200), GrabPriority::BACKGROUND}, "woken");
    for (const auto& j : torn.constraints)
        EXPECT_NE(j->DynamicIndex(), -1);
}

TEST_F(Obstacles, ADragOfTwoPixelsAStepTearsTheVentOnTheThirteenthWeakly)
{
    Creature& m = Spawn();
    Obstacle& o = Make(Vector2(32, 32), 32, 32, 1);
    // The check at the top of the loop sees the state after the previous pull, so the thirteenth
    // round still begins attached with 12 x 0.02 = 0.24 behind it. Update follows each Pull
    // because the track forgets a pull that is not renewed.
    for (int step = 1; step <= 13; ++step) {
        EXPECT_FALSE(o.IsTornOff()) << step;
        o.Pull(m, *o.bodies[0], Vector2(2, 0));
        o.Update();
    }
    EXPECT_TRUE(o.IsTornOff());
    EXPECT_EQ(Played(ventTearWeak), 1);
    EXPECT_TRUE(obstacles.heard.empty()) << "unheard by the AI";
}

TEST_F(Obstacles, AJerkOnAHeldPullTearsStronglyAndBackAndForthTearsNothing)
{
    Creature& m = Spawn();
    Obstacle& jerked = Make(Vector2(32, 32), 32, 32, 1);
    for (int step = 0; step < 12; ++step) {
        jerked.Pull(m, *jerked.bodies[0], Vector2(0, 2));
        jerked.Update();
    }
    ASSERT_FALSE(jerked.IsTornOff());
    // Twelve pulls hold the force at 0.24, and 27 px more at 0.01 make 0.51, past the 0.5 from
    // which a tear counts as strong. The obstacle gives way inside Pull, before its next Update.
    jerked.Pull(m, *jerked.bodies[0], Vector2(0, 27));
    ASSERT_TRUE(jerked.IsTornOff());
    ASSERT_EQ(obstacles.heard.size(), 1u);
    EXPECT_EQ(obstacles.heard[0].path, ventTearStrong);
    EXPECT_EQ(obstacles.heard[0].volume, 1.0f);
    EXPECT_EQ(obstacles.heard[0].loudness, 0.3f);
    EXPECT_EQ(obstacles.heard[0].type, AISoundType::TERRIFYING);
    EXPECT_EQ(Played(ventTearWeak), 0);

    Obstacle& rocked = Make(Vector2(96, 32), 32, 32, 1);
    // The track adds drags as vectors: 20 px make 0.2, and the way back returns it to 0. The aim
    // travels 80 px in all, yet the force never gets to the tearing point.
    for (Vector2 drag : {Vector2(20, 0), Vector2(-20, 0), Vector2(20, 0), Vector2(-20, 0)}) {
        rocked.Pull(m, *rocked.bodies[0], drag);
        rocked.Update();
    }
    EXPECT_FALSE(rocked.IsTornOff());

    // From strength 2 on, pulls are not tracked at all: 60 drags of 5 px leave the force at 0, so
    // patience does not help.
    Obstacle& wood = Make(Vector2(160, 32), 32, 32, 2);
    for (int step = 0; step < 60; ++step) {
        wood.Pull(m, *wood.bodies[0], Vector2(5, 0));
        EXPECT_EQ(wood.grabTrack.Force(), 0.0f);
        wood.Update();
    }
    EXPECT_FALSE(wood.IsTornOff());
}

TEST_F(Obstacles, APullWakesAFrozenLooseObstacleAndKeepsAnAwakeOneAwake)
{
    Creature& m = Spawn();
    Obstacle& o = Make(Vector2(32, 32), 32, 32, 1);
    o.TearOff(Vector2(), false);
    o.Freeze();
    o.Pull(m, *o.bodies[0], Vector2(1, 0));
    EXPECT_FALSE(o.IsFrozen());
    EXPECT_EQ(o.freezeTime, 120);
    EXPECT_TRUE(o.bodies[0]->isDynamic);
    // The counter is lowered by hand to show that a pull also restarts it on an obstacle that is
    // already awake; otherwise it could freeze in the creature's grip.
    o.freezeTime = 7;
    o.Pull(m, *o.bodies[0], Vector2(1, 0));
    EXPECT_EQ(o.freezeTime, 120);
    EXPECT_FALSE(o.IsFrozen());
}

// An enforcer whose charged dash is damaging; its node strikes the obstacles.
struct Strikes : Obstacles {
    void SetUp() override
    {
        Obstacles::SetUp();
        Spawn(MonsterClass::ENFORCER);
        SetLevel(U::DASH, 2);
        auto* dash = c->ClassSkills().GetSkillByType<Objects::DashSkill>(U::DASH);
        ASSERT_NE(dash, nullptr);
        c->aim->worldPosition = c->grabAim->worldPosition = Vector2(480, 200);
        // The old and new aim are set to the same point, so the dash sees no aim movement while it
        // charges.
        c->aim->oldWorldPosition = c->grabAim->oldWorldPosition = Vector2(480, 200);
        for (int i = 0; i < 31; ++i) {
            world.Step();
            world.Settle();
            dash->Update(&world.controller, i > 0, false);
        }
        // A strike tears or pounds an obstacle just while the creature is damaging, so without
        // this state the strike tests would have nothing to measure.
        ASSERT_TRUE(c->IsDamaging());
    }
    Physics::Body& Node() const { return *c->allNodes[0]->body; }
    void Strike(Obstacle& o, int body, float speed)
    {
        // The collision is handed straight to the obstacle's handler without a physics step, so
        // the speed it sees is exactly the one given.
        o.Body_OnCollision(Physics::BodyCollision(o.bodies[static_cast<size_t>(body)].get(), &Node(),
                                                  Vector2(speed, 0), Vector2(-4, 0)));
    }
};

TEST_F(Strikes, ADamagingStrikeAboveThreeTearsWhatTheDashLevelAllows)
{
    struct Case {
        int strength, dash;
        float speed;
        bool tears, pounds;
    };
    float x = 32;
    // Two conditions decide. The speed must be above 3, and the dash level must be at least the
    // strength less one: strength 3 needs level 2, so level 1 just pounds it. Strength 4 would
    // need 3, so level 2 fails even at a speed of 20.
    for (const Case& s : {Case{1, 0, 3.0f, false, false}, Case{1, 0, 3.1f, true, false}, Case{3, 1, 3.1f, false, true},
                          Case{3, 2, 3.1f, true, false}, Case{4, 2, 20.0f, false, true}}) {
        SCOPED_TRACE(testing::Message() << "strength " << s.strength << ", dash " << s.dash << ", " << s.speed);
        SetLevel(U::DASH, s.dash);
        obstacles.heard.clear();
        // A new obstacle for each case brings its own knock timer, so the clock can stand still
        // here.
        Obstacle& o = Make(Vector2(x, 32), 32, 32, s.strength);
        x += 48;
        Strike(o, 1, s.speed);
        EXPECT_EQ(o.IsTornOff(), s.tears);
        const bool pounded = !obstacles.heard.empty() && obstacles.heard.back().path.find("_pound_strong") != std::string::npos;
        EXPECT_EQ(pounded, s.pounds);
        if (s.pounds) {
            EXPECT_EQ(obstacles.heard.back().volume, 0.6f);
            EXPECT_EQ(obstacles.heard.back().loudness, 0.4f);
            EXPECT_EQ(obstacles.heard.back().type, AISoundType::TERRIFYING);
            EXPECT_EQ(obstacles.heard.back().position, o.points[1]->Position());
        }
        if (s.tears) {
            // Unattach(force, hit, 15, 15): every body pushed by the strike, the hit one twice.
            EXPECT_EQ(o.points[1]->Force(), Vector2(2 * s.speed, 0));
            // The strike of 3.1 stays below both limits of 15, so nothing is cut: each body gets
            // 3.1, and the one that was hit gets a second share, 6.2.
            EXPECT_EQ(o.points[0]->Force(), Vector2(s.speed, 0));
        }
    }
}

TEST_F(Strikes, AStrikeWithinTheKnockTimeIsIgnoredAndATesterOverrulesTheVerdict)
{
    SetLevel(U::DASH, 0);
    Obstacle& brick = Make(Vector2(32, 32), 32, 32, 3);
    Strike(brick, 0, 5);
    ASSERT_EQ(obstacles.heard.size(), 1u);
    world.clock.time += 0.1;
    Strike(brick, 0, 5);
    EXPECT_EQ(obstacles.heard.size(), 1u) << "knockTime runs 0.2 s";
    // 0.1 + 0.11 = 0.21 s after the first strike, just past the 0.2 s. The ignored strike in
    // between did not start the wait again.
    world.clock.time += 0.11;
    Strike(brick, 0, 5);
    EXPECT_EQ(obstacles.heard.size(), 2u);

    struct Call {
        Vector2 point, force;
        bool allowed;
        float direction;
    };
    std::vector<Call> calls;
    Obstacle& vent = Make(Vector2(96, 32), 32, 32, 1);
    // The tester receives the verdict already reached, along with the hit point measured from the
    // obstacle's centre, and its return value is final. Here it is told true and answers false, so
    // the vent stays on.
    vent.OnMonsterDamageTest = [&](Creature& who, Vector2 point, Vector2 force, bool allowed, float direction) {
        EXPECT_EQ(&who, c);
        calls.push_back({point, force, allowed, direction});
        return false;
    };
    Strike(vent, 3, 4);
    EXPECT_FALSE(vent.IsTornOff());
    ASSERT_EQ(calls.size(), 1u);
    // Body 3 sits at (96 + 24, 32 + 24); the centre at (112, 48).
    EXPECT_EQ(calls[0].point, Vector2(8, 8));
    EXPECT_EQ(calls[0].force, Vector2(4, 0));
    EXPECT_TRUE(calls[0].allowed);
    EXPECT_EQ(calls[0].direction, 1.0f);

    // The vortex always counts, with its own skill level; -1 for its direction.
    world.clock.time += 0.3;
    SetLevel(U::TENTACLE_VORTEX, 0);
    vent.UnattachByTentacleVortex(*c, Vector2(0, -50), *vent.bodies[0]);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].direction, -1.0f);
    EXPECT_EQ(calls[1].force, Vector2(0, -50));
    // The tester is removed so that the vortex cases on the wood are decided by the skill level
    // alone.
    vent.OnMonsterDamageTest = nullptr;
    world.clock.time += 0.3;
    Obstacle& wood = Make(Vector2(160, 32), 32, 32, 2);
    wood.UnattachByTentacleVortex(*c, Vector2(0, -50), *wood.bodies[0]);
    EXPECT_FALSE(wood.IsTornOff()) << "TENTACLE_VORTEX 0 < strength 2 - 1";
    SetLevel(U::TENTACLE_VORTEX, 1);
    // Waits out the 0.2 s knock time after the refused attempt, so the second one is judged by its
    // new level: 1 is enough for strength 2.
    world.clock.time += 0.3;
    wood.UnattachByTentacleVortex(*c, Vector2(0, -50), *wood.bodies[0]);
    EXPECT_TRUE(wood.IsTornOff());
}

TEST_F(Obstacles, TearingOffSparksOncePerBodyReturnsTheNearestAndHappensOnce)
{
    Obstacle& o = Make(Vector2(32, 32), 48, 32, 1);
    int destroyed = 0;
    o.OnDestroy.Add([&] { ++destroyed; });
    // Between bodies 1 and 2, nearer 2.
    Physics::Body* nearest = o.TearOff(o.points[1]->Position() + Vector2(9, 0), false);
    EXPECT_EQ(nearest, o.bodies[2].get());
    EXPECT_EQ(destroyed, 1);
    // Six bodies with six sparks each, added body after body, which is why i / 6 finds the body a
    // spark belongs to.
    ASSERT_EQ(obstacles.added.size(), 6u * 6u);
    for (size_t i = 0; i < obstacles.added.size(); ++i) {
        const auto& p = obstacles.added[i];
        EXPECT_EQ(p.system, ObstacleWorld::Particles::SPARKS);
        EXPECT_EQ(p.position, o.points[i / 6]->Position());
        EXPECT_LE(LengthSquared(p.velocity), 4.0f + 1e-4f);
        EXPECT_EQ(p.scale, Vector2(1, 1));
        EXPECT_EQ(p.color, Framework::Color::White());
    }
    EXPECT_EQ(Played(ventTearWeak), 1);
    // A second tear returns null and repeats nothing: no event, no sound and no sparks. Callers
    // can use the result to tell whether their call was the one that tore it off.
    EXPECT_EQ(o.TearOff(Vector2(), true), nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Played(ventTearWeak), 1);
    EXPECT_TRUE(obstacles.heard.empty());
    EXPECT_EQ(obstacles.added.size(), 36u);
}

TEST_F(Obstacles, UnattachClampsEachPushTimesTheMultiplierAndStillPushesALooseObstacle)
{
    // A copy is edited because defaultConfig is shared with the other obstacles that use it.
    auto strong = std::make_shared<ObstacleConfig>(*Obstacle::defaultConfig);
    strong->destructionForceMultiplier = 2.0f;
    for (float multiplier : {1.0f, 2.0f}) {
        SCOPED_TRACE(multiplier);
        Obstacle& o = Make(Vector2(32 + 80 * (multiplier - 1), 32), 32, 32, 1, multiplier > 1 ? strong : nullptr);
        ClearForces(o);
        // The push of 10 is cut to 1.2 for each body, and the body that was hit gets a further
        // share cut to 3. Body 3 thus ends at 4.2, or 8.4 with the multiplier of 2, because the
        // multiplier is applied after the limits.
        EXPECT_EQ(o.Unattach(Vector2(10, 0), o.bodies[3].get(), 3.0f, 1.2f), o.bodies[3].get());
        EXPECT_TRUE(o.IsTornOff());
        EXPECT_EQ(obstacles.heard.back().path, ventTearStrong) << "a push longer than 0.5 tears strongly";
        EXPECT_NEAR(o.points[0]->Force().X, 1.2f * multiplier, 1e-5f);
        EXPECT_NEAR(o.points[3]->Force().X, 4.2f * multiplier, 1e-5f);
        ClearForces(o);
        // The obstacle is already loose, so null comes back as nothing was torn, yet the push
        // still reaches the bodies. The limits work on length and keep the direction, here
        // upwards.
        EXPECT_EQ(o.Unattach(Vector2(0, -10), o.bodies[0].get(), 3.0f, 1.2f), nullptr);
        EXPECT_NEAR(o.points[0]->Force().Y, -4.2f * multiplier, 1e-5f);
        EXPECT_NEAR(o.points[2]->Force().Y, -1.2f * multiplier, 1e-5f);
    }
}

TEST_F(Obstacles, APelletTearsTheVentStronglyAndOnlyALaterOneDestroysIt)
{
    Obstacle& o = Make(Vector2(32, 32), 32, 32, 1);
    ClearForces(o);
    o.ShotgunImpact(o.points[2]->Position(), Vector2(0, 3), true);
    EXPECT_TRUE(o.IsTornOff());
    EXPECT_FALSE(o.IsPermanentlyDestroyed());
    EXPECT_EQ(obstacles.heard.back().path, ventTearStrong);
    EXPECT_EQ(o.points[2]->Force(), Vector2(0, 3));
    world.clock.time += 0.05;
    o.ShotgunImpact(o.points[2]->Position(), Vector2(0, 3), true);
    // Pellets arriving close together count as one shot: at 0.05 s the vent is loose but survives,
    // and at 0.05 + 0.06 = 0.11 s the next pellet destroys it.
    EXPECT_FALSE(o.IsPermanentlyDestroyed());
    world.clock.time += 0.06;
    o.ShotgunImpact(o.points[2]->Position(), Vector2(0, 3), false);
    EXPECT_TRUE(o.IsPermanentlyDestroyed());
    // Ten pieces of rubble for each of the four bodies.
    EXPECT_EQ(obstacles.Count(ObstacleWorld::Particles::RUBBLE), 40);

    // The weapon particles' seam reaches the same members.
    Obstacle& other = Make(Vector2(96, 32), 32, 32, 1);
    // Called through the interface to show that strength and count reach the weapon code from the
    // obstacle itself.
    Zividuz::Gameplay::IShotgunObstacle& seam = other;
    EXPECT_EQ(seam.Strength(), 1.0f);
    EXPECT_EQ(seam.Count(), 4);
}

TEST_F(Obstacles, DamageCountsOnlyOnceTornOffAndTheLastPointBurstsIntoRubbleOrGlass)
{
    using Zividuz::Engine::HurtType;
    Obstacle& o = Make(Vector2(32, 32), 32, 32, 1);
    EXPECT_TRUE(o._Hurtable_AbsorbsDamage(HurtType::COLLISION, nullptr));
    o._Hurtable_Hurt(HurtType::MACHINE_GUN, nullptr, 50, Vector2(), Vector2(), nullptr);
    EXPECT_EQ(o.hurtLife, 30);
    o.TearOff(Vector2(), false);
    o._Hurtable_Hurt(HurtType::MACHINE_GUN, nullptr, 50, Vector2(), Vector2(), nullptr);
    o._Hurtable_Hurt(HurtType::SAW_BLADES, nullptr, 50, Vector2(), Vector2(), nullptr);
    o._Hurtable_Hurt(HurtType::EXPLOSION, nullptr, 50, Vector2(), Vector2(), nullptr);
    // Three hits with an amount of 50 take just 2 of the 30 points, so the amount passed in is not
    // what a loose obstacle loses.
    EXPECT_EQ(o.hurtLife, 28);

    auto quiet = std::make_shared<ObstacleConfig>(*Obstacle::defaultConfig);
    quiet->startWithEnabledPhysics = false;
    EXPECT_FALSE(Make(Vector2(96, 32), 32, 32, 1, quiet)._Hurtable_AbsorbsDamage(HurtType::COLLISION, nullptr));

    auto glass = std::make_shared<ObstacleConfig>(*Obstacle::defaultConfig);
    glass->destructionParticle = Objects::ObstacleDestructionParticle::GLASS;
    glass->damagedDestructionSound = "sounds/demolition/obstacles/thru_the_wall_pound";
    Obstacle& pane = Make(Vector2(160, 32), 32, 16, 1, glass);
    pane.TearOff(Vector2(), false);
    pane.points[0]->SetVelocity(Vector2(10, 0));
    // Clears away what the tear left in the list, so the single entry found afterwards is the
    // sound of the destruction.
    obstacles.heard.clear();
    // 30 is the whole health of the recipe, so this one call takes the last point and destroys the
    // pane.
    pane.DamageTornOff(30);
    EXPECT_TRUE(pane.IsPermanentlyDestroyed());
    ASSERT_EQ(obstacles.exploded.size(), 2u);
    EXPECT_EQ(obstacles.exploded[0].system, ObstacleWorld::Particles::GLASS_SHARDS);
    EXPECT_EQ(obstacles.exploded[0].count, 10);
    EXPECT_EQ(obstacles.exploded[0].speed, 3.0f);
    EXPECT_EQ(obstacles.exploded[0].velocity, Vector2(3, 0));
    EXPECT_EQ(obstacles.exploded[0].color, Framework::Color(211, 211, 211, 255));
    ASSERT_EQ(obstacles.heard.size(), 1u);
    EXPECT_EQ(obstacles.heard[0].volume, 1.0f);
    EXPECT_EQ(obstacles.heard[0].loudness, 1.0f);
    EXPECT_EQ(obstacles.heard[0].type, AISoundType::TERRIFYING);
    for (const auto& b : pane.bodies) {
        EXPECT_FALSE(b->isActive);
        // Destruction takes out everything the grid brought into the physics: the bodies become
        // inactive, their points are marked destroyed and the joints leave the simulation.
        EXPECT_TRUE(b->center->isDestroyed);
    }
    for (const auto& j : pane.constraints)
        EXPECT_EQ(j->DynamicIndex(), -1);
    pane.DamageTornOff(30);
    EXPECT_EQ(obstacles.exploded.size(), 2u) << "gone once";

    // DamageTornOff(1000) on an attached one: gone for good without tearing off.
    Obstacle& attached = Make(Vector2(224, 32), 32, 32, 1);
    // Unlike _Hurtable_Hurt, this call does not ask whether the obstacle is torn off. The
    // remaining life stops at 0 instead of going to -970.
    attached.DamageTornOff(1000);
    EXPECT_TRUE(attached.IsPermanentlyDestroyed());
    EXPECT_FALSE(attached.IsTornOff());
    EXPECT_EQ(attached.hurtLife, 0);
}

TEST_F(Obstacles, AudibleWallImpactsAndFastHitsWearALooseObstacleDown)
{
    Obstacle& o = Make(Vector2(32, 32), 32, 32, 1);
    o.TearOff(Vector2(), false);
    Physics::WallCollision wall;
    wall.velocity = Vector2(0, 5);
    // Seven steps apart: six steps of 1/60 s fall a hair short of the 0.1 s.
    for (int i = 1; i <= 15; ++i) {
        world.clock.time += 7.0 / 60.0;
        o.Body_OnWallCollision(*o.bodies[0], wall);
        // Each impact that sounds costs 2 points, so the 30 points last for exactly 15 of them.
        EXPECT_EQ(o.IsPermanentlyDestroyed(), i == 15) << i;
    }
    // A quiet one costs nothing.
    Obstacle& q = Make(Vector2(96, 32), 32, 32, 1);
    q.TearOff(Vector2(), false);
    world.clock.time += 0.1;
    wall.velocity = Vector2(0, 3);
    // At a speed of 3 the impact makes no sound, and the damage follows the sound, so the life
    // stays at 30.
    q.Body_OnWallCollision(*q.bodies[0], wall);
    EXPECT_EQ(q.hurtLife, 30);

    // A hit the game world's rule hurts with costs 10 and restarts hurtTracker.
    Physics::PhysicalPoint point(Vector2(120, 40), 1, 1, 0);
    Physics::Bodies::SinglePointBody other(&world.physics, &point, 4, 1, false, 1);
    // The test world answers its speed rule with yes from here on, so what varies below is whether
    // the obstacle allows the hurt at all.
    obstacles.speedHurts = true;
    world.clock.time += 1;
    const Physics::BodyCollision hit(q.bodies[0].get(), &other, Vector2(-6, 0), Vector2(4, 0));
    q.Body_OnCollision(hit);
    EXPECT_EQ(q.hurtLife, 20);
    ASSERT_FALSE(obstacles.hurts.empty());
    EXPECT_TRUE(obstacles.hurts.back().canHurt);
    EXPECT_EQ(obstacles.hurts.back().aggressor, &q);
    EXPECT_EQ(obstacles.hurts.back().target, &other);
    EXPECT_EQ(obstacles.hurts.back().modifier, 1.0f);
    // The same hit again with the clock unmoved: hurtTracker has just been restarted, so canHurt
    // is false and no second 10 points are lost.
    q.Body_OnCollision(hit);
    EXPECT_FALSE(obstacles.hurts.back().canHurt);
    EXPECT_EQ(q.hurtLife, 20);
    // An attached obstacle is never hurt by speed.
    Obstacle& a = Make(Vector2(160, 32), 32, 32, 1);
    a.Body_OnCollision(Physics::BodyCollision(a.bodies[0].get(), &other, Vector2(-6, 0), Vector2(4, 0)));
    EXPECT_FALSE(obstacles.hurts.back().canHurt);
    EXPECT_EQ(a.hurtLife, 30);
}

TEST_F(Obstacles, ALooseObstacleKnocksCharactersOnlyWhileFastAndFreezesAfter120StillSteps)
{
    Obstacle& o = Make(Vector2(200, 180), 32, 32, 1);
    o.TearOff(Vector2(), false);
    o.points[0]->SetVelocity(Vector2(3, 0));
    o.Update();
    const auto knocks = [](const Physics::Body& b) {
        return (b.collideWith & CollisionMask::CHARACTER) != CollisionMask::NONE;
    };
    // The decision is made for each body by its own speed: body 0 moves at 3 and can knock
    // characters, while its still neighbour cannot.
    EXPECT_TRUE(knocks(*o.bodies[0]));
    EXPECT_FALSE(knocks(*o.bodies[1]));
    EXPECT_EQ(o.freezeTime, 120);

    // It falls to the floor and lies still: 119 resting steps count down, a collision then
    // starts the count again, and the 120th resting step freezes it.
    int steps = 0;
    // Each resting step lowers freezeTime by one, so a value of 1 means one more would freeze the
    // obstacle. The limit of 2000 steps ends the loop if it does not come to rest, and the
    // assertion after it then reports that.
    while (o.freezeTime != 1 && steps < 2000) {
        Step(o);
        ++steps;
    }
    ASSERT_EQ(o.freezeTime, 1) << "still moving after " << steps << " steps";
    EXPECT_FALSE(o.IsFrozen());
    Physics::PhysicalPoint point(Vector2(0, 0), 1, 1, 0);
    Physics::Bodies::SinglePointBody other(&world.physics, &point, 4, 1, false, 1);
    // Even a touch at a speed of 0.1 counts as a collision and sets the counter back to 120.
    o.Body_OnCollision(Physics::BodyCollision(o.bodies[0].get(), &other, Vector2(0, 0.1f), Vector2(4, 0)));
    EXPECT_EQ(o.freezeTime, 120);
    for (int i = 0; i < 119; ++i)
        Step(o);
    EXPECT_FALSE(o.IsFrozen());
    Step(o);
    EXPECT_TRUE(o.IsFrozen());
    EXPECT_GT(o.points[0]->Position().Y, 200.0f) << "on the floor";
}

TEST_F(Obstacles, ChambersWakeAndSleepOnlyLooseObstacles)
{
    Obstacle& attached = Make(Vector2(32, 32), 32, 32, 1);
    Obstacle& loose = Make(Vector2(96, 32), 32, 32, 1);
    loose.TearOff(Vector2(), false);
    Obstacle& gone = Make(Vector2(160, 32), 32, 32, 1);
    gone.TearOff(Vector2(), false);
    gone.DestroyPermanently();
    // All three are told to sleep, but just the loose one may react: an attached obstacle stays
    // active, and a destroyed one must not be brought back by the wake-up that follows.
    for (Obstacle* o : {&attached, &loose, &gone})
        o->OnChamberDeactivate();
    for (const auto& b : attached.bodies)
        EXPECT_TRUE(b->isActive);
    for (const auto& b : loose.bodies)
        EXPECT_FALSE(b->isActive);
    for (const auto& j : loose.constraints)
        EXPECT_EQ(j->DynamicIndex(), -1);
    for (Obstacle* o : {&attached, &loose, &gone})
        o->OnChamberActivate();
    for (const auto& b : loose.bodies) {
        EXPECT_TRUE(b->isActive);
        EXPECT_TRUE(b->isDynamic);
    }
    for (const auto& b : gone.bodies)
        EXPECT_FALSE(b->isActive) << "destroyed for good stays out";
    // Freezing and chamber sleep are separate states. Waking the chamber makes the bodies active
    // again but leaves them frozen, so an obstacle at rest does not start to fall each time its
    // chamber wakes.
    loose.Freeze();
    loose.OnChamberDeactivate();
    loose.OnChamberActivate();
    for (const auto& b : loose.bodies) {
        EXPECT_TRUE(b->isActive);
        EXPECT_FALSE(b->isDynamic) << "a frozen one wakes as it slept";
    }
}

TEST_F(Obstacles, TheGameKindsAnswerForExactObstaclesOnly)
{
    Creature& m = Spawn();
    Obstacle& o = Make(Vector2(32, 32), 32, 32, 1);
    Zividuz::Gameplay::GameGrabbedKinds grabbed;
    Zividuz::Gameplay::GameVictimKinds victims;
    for (int i = 0; i < 13; ++i) {
        EXPECT_TRUE(grabbed.PullObstacle(o, m, *o.bodies[0], Vector2(2, 0)));
        o.Update();
    }
    EXPECT_TRUE(o.IsTornOff());
    // A subclass is turned away although it is an Obstacle, so the kinds compare the exact type.
    // Its 20 pulls of 5 px would add up to 1.0, four times what a vent withstands, so it stays on
    // because the pulls never reach it.
    struct Derived : Obstacle {};
    Derived d;
    d.Initialize(obstacles, Vector2(96, 32), 32, 32, 1, nullptr, false);
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(grabbed.PullObstacle(d, m, *d.bodies[0], Vector2(5, 0)));
    EXPECT_FALSE(d.IsTornOff());
    EXPECT_FALSE(grabbed.PullObstacle(*m.allNodes[0], m, *m.allNodes[0]->body, Vector2(5, 0)));
    bool automatic = true;
    Vector2 direction;
    EXPECT_FALSE(grabbed.IsPortal(o, automatic, direction));
    EXPECT_EQ(grabbed.CorpseClosestPart(o, Vector2()), nullptr);

    Obstacle& v = Make(Vector2(160, 32), 32, 32, 1);
    EXPECT_TRUE(victims.UnattachByTentacleVortex(v, m, Vector2(0, -50), *v.bodies[0]));
    EXPECT_TRUE(v.IsTornOff());
    // Something that is no obstacle gets false, which lets the caller treat it in another way.
    EXPECT_FALSE(victims.UnattachByTentacleVortex(*m.allNodes[0], m, Vector2(0, -50), *m.allNodes[0]->body));
    EXPECT_FALSE(victims.CorpseOf(v).exists);
}

// The sizes a grid cannot be built from, each refused naming the value.
TEST_F(Obstacles, DegenerateGridsAndMasslessPointsAreRefused)
{
    struct Case {
        int width, height;
        int spacing;
        float unitRadius, mass;
        const char* named;
    };
    // A cell measures 2 x (unitRadius + spacing): 8 with -8 gives 0, and 0.2 with 0 gives 0.4. A
    // side of 12 px holds no whole cell of 16. NAN needs its own case because each ordinary
    // comparison with it is false, so a simple lower limit would let it through.
    for (const Case& c : {Case{12, 32, 0, 8, 1, "12 x 32"}, Case{32, 8, 0, 8, 1, "32 x 8"}, Case{0, 0, 0, 8, 1, "0 x 0"},
                          Case{32, 32, -8, 8, 1, "cell of 0"}, Case{32, 32, 0, 0.2f, 1, "cell of 0.4"},
                          Case{32, 32, 0, NAN, 1, "cell of nan"}, Case{32, 32, 0, 8, 0, "mass of 0"},
                          Case{32, 32, 0, 8, -1, "mass of -1"}}) {
        SCOPED_TRACE(c.named);
        auto config = std::make_shared<ObstacleConfig>(*Obstacle::defaultConfig);
        config->spacing = c.spacing;
        config->unitRadius = c.unitRadius;
        config->mass = c.mass;
        Obstacle o;
        try {
            o.Initialize(obstacles, Vector2(32, 32), c.width, c.height, 1, config, false);
            ADD_FAILURE() << "built";
        } catch (const Zividuz::Scene::ObjectArgumentsException& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        // The refusal comes before any body is made, so a failed Initialize leaves no half-built
        // grid behind.
        EXPECT_TRUE(o.bodies.empty());
    }
    // The smallest grid: one cell.
    EXPECT_EQ(Make(Vector2(32, 32), 16, 16, 1).Count(), 1);
}

TEST_F(Obstacles, EverySpriteOfTheRecipeMustExistTheDamagedOneToo)
{
    // One sprite at a time is given a missing name while the other two stay valid. A missing
    // sprite thus fails when the obstacle is made, and not later when its state first calls for
    // it.
    for (int which = 0; which < 3; ++which) {
        auto config = std::make_shared<ObstacleConfig>(*Obstacle::defaultConfig);
        (which == 0 ? config->spriteNormal : which == 1 ? config->spriteDamaged : config->spriteDemolished) =
            "Objects/no_such_panel";
        Obstacle o;
        try {
            o.Initialize(obstacles, Vector2(32, 32), 32, 32, 1, config, false);
            ADD_FAILURE() << which;
        } catch (const Engine::KeyNotFoundException& e) {
            EXPECT_NE(std::string(e.what()).find("Objects/no_such_panel"), std::string::npos) << e.what();
        }
    }
}

// Save records

struct ObstacleSaves : Obstacles {
    Saves::DataModelCache cache;
    void SetUp() override
    {
        Obstacles::SetUp();
        // The cache is filled from the list of registered types, so the obstacle's types must be
        // registered before it is initialized.
        Objects::RegisterObstacleSavedTypes();
        cache.Initialize(Saves::SavedTypes::Types());
    }
    // Saves an obstacle, passes the table through the binary or text form and loads it again. An
    // edit changes the records in between, as if the file itself had been altered.
    Engine::Owned<Obstacle> RoundTrip(Obstacle& o, bool binary,
                                     const std::function<void(Obstacle::Data&)>& edit = nullptr)
    {
        Saves::DataInstances table(&cache);
        const int32_t root = table.Save(&o);
        if (edit)
            for (auto& record : table.data)
                if (auto* data = dynamic_cast<Obstacle::Data*>(record.get()))
                    edit(*data);
        Saves::DataInstances read = TestSupport::SaveRoundTrip(table, binary, cache);
        // A save holds no reference to the running world, so it must be supplied before loading
        // starts; the restored obstacle needs it to build its grid.
        read.Provide<Objects::IObstacleWorld>(&obstacles);
        read.InitializeRead(nullptr);
        Engine::Owned<Obstacle> back(read.Load<Obstacle>(root));
        // The table still counts itself as owner of the loaded obstacle. Its claim is taken and
        // released without deleting, so that back remains the single owner and the obstacle is not
        // freed twice.
        read.TakeOwnership(root, "test").Release();
        return back;
    }
};

TEST_F(ObstacleSaves, ABentLooseObstacleComesBackWithItsBendsPointsAndState)
{
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        auto config = std::make_shared<ObstacleConfig>(*Obstacle::obstacleConfigs[3]);
        // 5 is above what loading accepts. The recipe comes back with 3, so an altered save cannot
        // bring in a larger push.
        config->destructionForceMultiplier = 5.0f;
        Obstacle& o = Make(Vector2(200, 120), 48, 32, 3, config);
        o.TearOff(Vector2(), false);
        Step(o, 30);
        // The values are set by hand after the 30 steps, so the comparison does not depend on how
        // far the obstacle happened to bend. Freezing comes last, because further steps would
        // change them.
        o.constraints[2]->SetDistance(20.5f);
        o.points[4]->SetVelocity(Vector2(1.5f, -2));
        o.hurtLife = 17;
        o.Freeze();
        Engine::Owned<Obstacle> back = RoundTrip(o, binary);
        ASSERT_NE(back.get(), nullptr);
        EXPECT_TRUE(back->IsTornOff());
        EXPECT_TRUE(back->IsFrozen());
        EXPECT_FALSE(back->IsPermanentlyDestroyed());
        EXPECT_EQ(back->hurtLife, 17);
        EXPECT_EQ(back->Strength(), 3.0f);
        EXPECT_EQ(back->config->spriteNormal, "Objects/obstacle3");
        EXPECT_EQ(back->config->destructionForceMultiplier, 3.0f) << "capped when loaded";
        ASSERT_EQ(back->points.size(), o.points.size());
        for (size_t i = 0; i < o.points.size(); ++i) {
            EXPECT_EQ(back->points[i]->Position(), o.points[i]->Position()) << i;
            // Positions and velocities are compared exactly in both forms, so the text form must
            // write enough digits to give back the same floats.
            EXPECT_EQ(back->points[i]->Velocity(), o.points[i]->Velocity()) << i;
        }
        ASSERT_EQ(back->constraints.size(), o.constraints.size());
        for (size_t i = 0; i < o.constraints.size(); ++i)
            EXPECT_EQ(back->constraints[i]->Distance(), o.constraints[i]->Distance()) << i;
        for (const auto& b : back->bodies)
            EXPECT_FALSE(b->isDynamic) << "frozen";
    }
    Obstacle& gone = Make(Vector2(32, 32), 32, 32, 1);
    gone.TearOff(Vector2(), false);
    gone.DamageTornOff(100);
    // A destroyed obstacle is saved and restored too, and its bodies must come back inactive, or
    // the loaded level would contain a solid obstacle nobody can see.
    Engine::Owned<Obstacle> back = RoundTrip(gone, true);
    EXPECT_TRUE(back->IsPermanentlyDestroyed());
    for (const auto& b : back->bodies)
        EXPECT_FALSE(b->isActive);
}

TEST_F(ObstacleSaves, AnEditedSaveWhoseListsDoNotFitTheGridIsRefused)
{
    Obstacle& o = Make(Vector2(32, 32), 32, 32, 1);
    struct Case {
        const char* named;
        std::function<void(Obstacle::Data&)> edit;
    };
    // A 32 x 32 obstacle has 4 points and 6 joints, so a list of 3 or 40 cannot belong to it. The
    // last two cases alter the sizes instead, and the grid's own refusal must then appear inside
    // the message about the corrupted save.
    for (const Case& c : {Case{"points", [](Obstacle::Data& d) { d.points.pop_back(); }},
                          Case{"constraints", [](Obstacle::Data& d) { d.constraints.resize(40); }},
                          Case{"angles", [](Obstacle::Data& d) { d.angles.clear(); }},
                          Case{"cell of 0", [](Obstacle::Data& d) { d.config.unitRadius = 0; }},
                          Case{"32 x 3", [](Obstacle::Data& d) { d.height = 3; }}}) {
        SCOPED_TRACE(c.named);
        try {
            RoundTrip(o, true, c.edit);
            ADD_FAILURE() << "restored";
        } catch (const std::exception& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("Corrupted save: Zividuz.Gameplay.Objects.Obstacle+Data"), std::string::npos)
                << message;
            EXPECT_NE(message.find(c.named), std::string::npos) << message;
        }
    }
}

// The map's obstacles, made over the test world.
TEST(ObstacleLevels, TheObstaclesMapPlacesItsPanelsAndANarrowOneFailsTheLoadNamingIt)
{
    CreatureWorld world(1234, true);
    ObstacleWorld obstacles(world);
    // Must come before Load, since the map's obstacles are created while it loads and are to be
    // made over this test world.
    obstacles.UseForMaps();
    ASSERT_TRUE(world.Load("obstacles"));
    ASSERT_EQ(obstacles.made.size(), 7u);
    auto* vent = dynamic_cast<Obstacle*>(world.level->FindObject("passage_vent"));
    auto* reinforced = dynamic_cast<Obstacle*>(world.level->FindObject("passage_reinforced"));
    ASSERT_NE(vent, nullptr);
    ASSERT_NE(reinforced, nullptr);
    EXPECT_EQ(vent->Strength(), 1.0f);
    EXPECT_EQ(reinforced->Strength(), 4.0f);
    EXPECT_EQ(reinforced->marginSizeX, 6);
    auto* narrow = dynamic_cast<Obstacle*>(world.level->FindObject("narrow_panel"));
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->bodiesX, 2);
    // The neighbours continue one texture: the second starts where the first ends.
    auto* left = dynamic_cast<Obstacle*>(world.level->FindObject("panel_left"));
    auto* right = dynamic_cast<Obstacle*>(world.level->FindObject("panel_right"));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // The texture is three tiles wide, so the right panel's phase has to equal the left one's plus
    // the left one's columns, modulo 3. Otherwise a seam would show where the panels meet.
    EXPECT_EQ((left->offsetX + left->bodiesX) % 3, right->offsetX % 3);

    CreatureWorld narrowWorld;
    ObstacleWorld narrowObstacles(narrowWorld);
    narrowObstacles.UseForMaps();
    try {
        narrowWorld.Load("obstacle_narrow");
        ADD_FAILURE() << "loaded";
    } catch (const Zividuz::Scene::LevelException& e) {
        const std::string message = e.what();
        // The error names the object's index, its name and its size, which is enough to find the
        // panel in the map.
        EXPECT_NE(message.find("object 5"), std::string::npos) << message;
        EXPECT_NE(message.find("\"slit\""), std::string::npos) << message;
        EXPECT_NE(message.find("12 x 32"), std::string::npos) << message;
    }
}

// The chamber a loose obstacle flew into takes it over, every one of them.
TEST(ObstacleLevels, ANewChamberTakesOverEveryObstacleOverlappingIt)
{
    CreatureWorld world(1234, true);
    ObstacleWorld obstacles(world);
    obstacles.UseForMaps();
    ASSERT_TRUE(world.Load("obstacles"));
    Scene::Chamber* west = world.level->GetChamber(Vector2(100, 100));
    Scene::Chamber* east = world.level->GetChamber(Vector2(800, 100));
    ASSERT_NE(west, nullptr);
    ASSERT_NE(east, nullptr);
    ASSERT_NE(west, east);
    std::vector<Engine::Owned<Obstacle>> loose;
    Obstacle::ObstacleSystem system;
    // The first three stand at or near the east chamber and overlap it; the one at x = 100 lies
    // far to the west and must stay behind.
    for (float x : {700.0f, 760.0f, 820.0f, 100.0f}) {
        loose.push_back(Engine::MakeOwned<Obstacle>());
        loose.back()->Initialize(obstacles, Vector2(x, 100), 32, 32, 1, nullptr, false);
        system.Add(*loose.back());
    }
    system.TakeOverIntersectingObjects(*west, *east);
    // Overlapping obstacles are removed from the old system while it is being walked through. One
    // left over would show that an entry was skipped, and it would then belong to both chambers or
    // to the wrong one.
    ASSERT_EQ(system.entities.size(), 1u);
    EXPECT_EQ(system.entities[0], loose[3].get());
    // The east chamber's systems are searched by type, and the count shows that the three were
    // really handed over and not just dropped by the old system.
    int taken = 0;
    for (const auto& s : east->AllSystems())
        if (auto* obstacleSystem = dynamic_cast<Obstacle::ObstacleSystem*>(s.get()))
            taken += obstacleSystem->EntitiesCount();
    EXPECT_EQ(taken, 3);
    EXPECT_EQ(system.LayerOrder(Scene::ObjectLayers::UPDATE), 41);
    EXPECT_EQ(system.LayerOrder(Scene::ObjectLayers::BG2), 41);
    EXPECT_EQ(system.mainOrder, Scene::ObjectTypeOrder::OBSTACLE);
}

} // namespace

namespace {

// A real creature's grab on the obstacles, with the game's answers installed as at start-up.
struct ObstacleGrab : Obstacles {
    Objects::GrabSkill* grab = nullptr;
    Objects::GrabSkill::IGrabbedKinds* before = nullptr;
    void SetUp() override
    {
        Obstacles::SetUp();
        // GrabSkill::kinds is static and outlives the test. The old value is kept here and put
        // back in TearDown, or later tests would run with the game's answers installed.
        before = Objects::GrabSkill::kinds;
        Zividuz::Gameplay::InstallGameKinds();
        // The grab level is set before the creature is spawned, so that it starts out with it.
        world.light.skillLevels[static_cast<int>(U::GRAB)] = 3;
        c = &world.Players().SpawnMonster(3, Vector2(100, 200), false);
        c->squeezing->current = c->squeezing->target = 0;
        grab = c->ClassSkills().GetGrabSkill();
        ASSERT_NE(grab, nullptr);
        // The aim is to be taken just as Aim sets it, without the creature shifting it.
        grab->aimFromCreature = false;
        world.Step(20);
        world.Settle();
    }
    void TearDown() override { Objects::GrabSkill::kinds = before; }
    // The grab aimed at the point, its change since the last aim being the drag.
    void Aim(Vector2 at)
    {
        // The old position must be saved before the new one is written, because the difference
        // between them is the drag the grab passes on.
        grab->aim.oldWorldPosition = grab->aim.worldPosition;
        grab->aim.worldPosition = at;
        const Vector2 node = c->tmpRoot->center->Position();
        // The aim is also kept relative to the creature, with 135 px as one unit and cut to a
        // length of 1. A point 270 px away gives 1, not 2.
        const Vector2 rel = (at - node) / 135.0f;
        grab->aim.position = rel.Length() > 1 ? rel / rel.Length() : rel;
    }
    // Grabs the obstacle's first body and drags the aim 2 px a step; the step the obstacle gave on.
    int Drag(Obstacle& o, int steps)
    {
        const Vector2 start = o.points[0]->Position();
        // Aiming twice at the same point makes the old and new positions equal, so the grab starts
        // without a drag left from an earlier aim.
        Aim(start);
        Aim(start);
        grab->GrabNew(Vector2(1, 0), *o.bodies[0]);
        EXPECT_TRUE(grab->IsHeld(&o));
        for (int step = 1; step <= steps; ++step) {
            world.Step();
            world.Settle();
            // Measured from the fixed start and not from the body, so each step adds exactly 2 px
            // whatever the obstacle does.
            Aim(start + Vector2(2.0f * step, 0));
            grab->Update(&world.controller, true, true);
            // Checked before the obstacle's own update, because the tear happens inside the grab's
            // pull. Checking later would not change the count, but o.Update would run once on a
            // loose obstacle.
            if (o.IsTornOff())
                return step;
            o.Update();
        }
        return 0;
    }
};

} // namespace

TEST_F(ObstacleGrab, TheGrabHoldingTheVentTearsItOffOnTheThirteenthStepAndTheWoodHolds)
{
    Obstacle& vent = Make(Vector2(120, 168), 32, 32, 1);
    EXPECT_EQ(Drag(vent, 20), 13);
    EXPECT_EQ(Played(ventTearWeak), 1);
    EXPECT_TRUE(obstacles.heard.empty());
    // The creature lets go of the vent first, so the wood is pulled by a fresh grab.
    grab->ReleaseAllObjects();

    Obstacle& wood = Make(Vector2(120, 120), 32, 32, 2);
    // 40 steps are three times what the vent withstood, and 0 says that the wood did not give at
    // any of them.
    EXPECT_EQ(Drag(wood, 40), 0);
    EXPECT_FALSE(wood.IsTornOff());
}

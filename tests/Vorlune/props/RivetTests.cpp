// The riveted panel over the headless room: its orientation table and recipe, the strikes it
// takes and refuses, the shake, its end half a second after giving way, and saves; and the
// minecart placeholder.
#include "../creature/ObstacleWorld.h"
#include "../saves/SaveRoundTrip.h"

#include "gameplay/logic/Circuit.h"
#include "gameplay/objects/props/DestructibleProp.h"
#include "gameplay/objects/props/Minecart.h"
#include "gameplay/objects/props/Obstacle.h"
#include "gameplay/objects/props/RivetObstacle.h"
#include "gameplay/objects/skills/DashSkill.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "saves/DataInstances.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"

#include <gtest/gtest.h>

namespace {

using namespace CreatureTesting;
using Objects::Obstacle;
using Objects::RivetObstacle;
using U = Objects::SkillUpgradeType;
namespace Saves = Zividuz::Saves;

// Fixture with a headless creature room, an obstacle world laid over it, and the panels and the
// creature a test makes. obstacles is built from world, so it must stay declared after it. A fatal
// failure in SetUp keeps the test body from running.
struct Rivets : ::testing::Test {
    CreatureWorld world;
    ObstacleWorld obstacles{world};
    std::vector<Engine::Owned<RivetObstacle>> made;
    Creature* c = nullptr;

    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }
    RivetObstacle& Make(Vector2 at, int orientation)
    {
        made.push_back(Engine::MakeOwned<RivetObstacle>());
        return made.back()->Initialize(obstacles, at, orientation);
    }
    // A creature in mid-dash, with the dash level given.
    void Dashing(int level)
    {
        c = &world.Players().SpawnMonster(MonsterClass::ENFORCER, Vector2(300, 200), false);
        world.Step(20);
        c->SetController(nullptr);
        world.Settle();
        // The dash is started at level 2 whatever level the test asked for, because it has to be
        // under way before another level can be put to the test.
        c->skillLevels->skillLevels[static_cast<int>(U::DASH)] = 2;
        auto* dash = c->ClassSkills().GetSkillByType<Objects::DashSkill>(U::DASH);
        ASSERT_NE(dash, nullptr);
        c->aim->worldPosition = c->grabAim->worldPosition = Vector2(480, 200);
        c->aim->oldWorldPosition = c->grabAim->oldWorldPosition = Vector2(480, 200);
        for (int i = 0; i < 31; ++i) {
            world.Step();
            world.Settle();
            dash->Update(&world.controller, i > 0, false);
        }
        ASSERT_TRUE(c->IsDamaging());
        // Swapping the level only now gives a creature that is still damaging from its dash but
        // has, say, level 0, which is the case the refusal test needs.
        c->skillLevels->skillLevels[static_cast<int>(U::DASH)] = level;
    }
    // Feeds the panel's collision handler directly, so no real contact has to be simulated. body
    // is an index into the panel's own bodies and has to exist; the other party is the body of the
    // creature's first node.
    void Strike(RivetObstacle& r, int body, Vector2 velocity)
    {
        Obstacle& o = *r.GetObstacle();
        o.Body_OnCollision(Physics::BodyCollision(o.bodies[static_cast<size_t>(body)].get(), c->allNodes[0]->body.get(),
                                                  velocity, Vector2(-4, 0)));
    }
    void Step(RivetObstacle& r, int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            world.Settle();
            r.Update();
            world.Step();
        }
        world.Settle();
    }
    // Looks at the last sound alone; an empty list gives false. A test that strikes several times
    // clears heard in between, or an older pound could answer for the new strike.
    bool Pounded() const
    {
        return !obstacles.heard.empty() && obstacles.heard.back().path.find("_pound_strong") != std::string::npos;
    }
};

TEST_F(Rivets, TheOrientationsLowTwoBitsPickWeaknessSizeAndSprite)
{
    // Orientations 5 and -1 show the masking: 5 is binary 101, whose low two bits give 1, and -1
    // has all bits set, which gives 3. A sideways weakness goes with a 48 x 32 panel, an upright
    // one with 32 x 48.
    const struct {
        int orientation;
        Vector2 weakness;
        int w, h;
        const char* sprite;
    } cases[] = {{0, {-1, 0}, 48, 32, "Objects/rivet_left"},  {1, {0, -1}, 32, 48, "Objects/rivet_top"},
                 {2, {1, 0}, 48, 32, "Objects/rivet_right"},  {3, {0, 1}, 32, 48, "Objects/rivet_bottom"},
                 {5, {0, -1}, 32, 48, "Objects/rivet_top"},   {-1, {0, 1}, 32, 48, "Objects/rivet_bottom"}};
    float x = 40;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.orientation);
        RivetObstacle& r = Make(Vector2(x, 40), k.orientation);
        x += 60;
        EXPECT_EQ(r.weaknessOrientation, k.weakness);
        EXPECT_EQ(r.initPosition, Vector2(x - 60, 40));
        const Obstacle& o = *r.GetObstacle();
        EXPECT_EQ(o.width, k.w);
        EXPECT_EQ(o.height, k.h);
        EXPECT_EQ(o.strength, 2);
        EXPECT_FALSE(o.canBePulled) << "a pull does nothing";
        const auto& cfg = *o.config;
        EXPECT_EQ(cfg.spriteNormal, k.sprite);
        EXPECT_EQ(cfg.spriteDamaged, k.sprite);
        EXPECT_EQ(cfg.spriteDemolished, k.sprite);
        EXPECT_FALSE(cfg.marginIsInward);
        EXPECT_EQ(cfg.marginSizeX, 10);
        EXPECT_EQ(cfg.MarginY(), 10);
        EXPECT_EQ(cfg.minDeformation, 1.0f);
        EXPECT_EQ(cfg.maxDeformation, 1.0f);
        EXPECT_EQ(cfg.destructionForceMultiplier, 3.0f);
        EXPECT_EQ(cfg.mass, 6.0f);
    }
}

TEST_F(Rivets, TheTestGivesWayOnlyAlongTheWeaknessAndOnTheRequiredHalf)
{
    Dashing(1);
    struct Case {
        Vector2 point, direction;
        bool qualified;
        float multiplier;
        bool gives;
    };
    // Orientation 0 has weakness (-1, 0), so a point with negative X lies on the weak side. With
    // multiplier 1 the panel still gives way 0.4 px into that side and refuses at 0.5. With -1 the
    // halves swap: 8 px on the weak side gives way, while the centre is refused. The direction has
    // to run along the weakness, as (-5, 0) does and (5, 0) does not.
    const Case cases[] = {
        {{-0.4f, 0}, {-5, 0}, true, 1, true},  {{8, 0}, {-5, 0}, true, 1, true},
        {{-0.5f, 0}, {-5, 0}, true, 1, false}, {{-8, 0}, {-5, 0}, true, 1, false},
        {{4, 0}, {-5, 0}, false, 1, false},    {{4, 0}, {5, 0}, true, 1, false},
        {{4, 0}, {-0.4f, -5}, true, 1, false}, // mostly across the weakness
        {{-8, 0}, {-5, 0}, true, -1, true},    // the vortex: the caught body on the weak side
        {{0, 0}, {-5, 0}, true, -1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.point.X << " " << k.direction.X << "," << k.direction.Y << " "
                                        << k.qualified << " " << k.multiplier);
        RivetObstacle& r = Make(Vector2(40, 40), 0);
        EXPECT_EQ(r.Obstacle_OnMonsterDamageTest(*c, k.point, k.direction, k.qualified, k.multiplier), k.gives);
        EXPECT_EQ(r.isDestroyed, k.gives);
        EXPECT_EQ(r.FailedDamageFeedback().IsFinished(), k.gives) << "a refusal shakes";
        // Just one of the two timers runs after a test: the shake's after a refusal, the half
        // second to the end after giving way.
        EXPECT_EQ(r.DestructionTimer().IsFinished(), !k.gives);
    }
}

TEST_F(Rivets, AStrikeFromTheWeakSideGivesWayAndHalfASecondLaterSparks)
{
    Dashing(1);
    RivetObstacle& r = Make(Vector2(40, 40), 0);
    // Body 0 lies 16 px towards the weakness from the centre: refused, with the pound.
    Strike(r, 0, Vector2(-5, 0));
    EXPECT_FALSE(r.isDestroyed);
    EXPECT_TRUE(Pounded());
    world.clock.time += 0.3;
    // Body 1 on the middle line.
    Strike(r, 1, Vector2(-5, 0));
    ASSERT_TRUE(r.isDestroyed);
    EXPECT_TRUE(r.GetObstacle()->IsTornOff());
    // A panel ends in two stages: isDestroyed at the strike, isPermaDestroyed when the half second
    // is over. At 60 steps a second 29 steps are 0.483 s, still short of it, and the three further
    // steps make 32, or 0.533 s.
    Step(r, 29);
    EXPECT_FALSE(r.isPermaDestroyed) << "the torn-off panel flies for half a second";
    // Clearing drops the bursts from the strike, so the spark count covers the last three steps
    // alone. The middle is read before those steps, and the 8 px tolerance covers the panel's
    // flight during them.
    obstacles.exploded.clear();
    const Vector2 middle = r.GetObstacle()->GetMiddlePosition();
    Step(r, 3);
    ASSERT_TRUE(r.isPermaDestroyed);
    EXPECT_TRUE(r.GetObstacle()->IsPermanentlyDestroyed());
    int sparks = 0;
    for (const auto& b : obstacles.exploded)
        if (b.system == Objects::ObstacleParticles::SPARKS) {
            ++sparks;
            EXPECT_EQ(b.count, 20);
            EXPECT_EQ(b.speed, 12.0f);
            EXPECT_EQ(b.velocity, Vector2(0, 0));
            EXPECT_NEAR((b.position - middle).Length(), 0.0f, 8.0f);
        }
    EXPECT_EQ(sparks, 1);
    Step(r, 60);
    int later = 0;
    for (const auto& b : obstacles.exploded)
        later += b.system == Objects::ObstacleParticles::SPARKS ? 1 : 0;
    EXPECT_EQ(later, 1) << "once";
}

TEST_F(Rivets, WithoutTheDashLevelEveryStrikeIsRefusedAndShakesThePanelForASecond)
{
    Dashing(0);
    RivetObstacle& r = Make(Vector2(40, 40), 0);
    for (int body : {0, 1, 2}) {
        world.clock.time += 0.3;
        obstacles.heard.clear();
        Strike(r, body, Vector2(-5, 0));
        EXPECT_FALSE(r.isDestroyed) << body;
        EXPECT_TRUE(Pounded()) << body;
    }
    // The jolt: 2 px against the weakness on every other pair of physics steps.
    for (const auto& [frame, offset] : {std::pair{0, 0.0f}, {1, 0.0f}, {2, 2.0f}, {3, 2.0f}, {4, 0.0f}}) {
        // DrawOffset follows the host's frame, so setting the frame is enough and no step is run.
        // Halving it shows the pattern: 2 and 3 give 1, odd, and jolt; 0 and 1 give 0 and 4 gives
        // 2, even, and rest.
        world.host.frame = static_cast<uint64_t>(frame);
        EXPECT_EQ(r.DrawOffset(), Vector2(offset, 0)) << frame;
    }
    // Frame 2 is a jolting one, so from here a zero offset means that the second has run out: 0.9
    // s after the last strike the panel still shakes, at 1.1 s it rests.
    world.host.frame = 2;
    world.clock.time += 0.9;
    EXPECT_EQ(r.DrawOffset(), Vector2(2, 0));
    world.clock.time += 0.2;
    EXPECT_EQ(r.DrawOffset(), Vector2(0, 0)) << "a second after the last refusal";
    // The dash is long over; the panel's test still refuses, and restarts the second.
    EXPECT_FALSE(r.Obstacle_OnMonsterDamageTest(*c, Vector2(0, 0), Vector2(-5, 0), false, 1));
    EXPECT_EQ(r.DrawOffset(), Vector2(2, 0)) << "a new refusal restarts the second";
    // This is 2 s after the last strike but 0.9 s after the new refusal, so a shake still running
    // shows the restart.
    world.clock.time += 0.9;
    EXPECT_EQ(r.DrawOffset(), Vector2(2, 0));
}

struct RivetSaves : Rivets {
    Saves::DataModelCache cache;
    void SetUp() override
    {
        Rivets::SetUp();
        // The types have to be registered before the cache is built, because the cache takes in
        // the list that Types returns at that moment.
        Objects::RegisterPropSavedTypes();
        Objects::RegisterObstacleSavedTypes();
        cache.Initialize(Saves::SavedTypes::Types());
    }
};

TEST_F(RivetSaves, ARivetRestoredGivenWayIsDestroyedAtItsFirstUpdate)
{
    Dashing(1);
    RivetObstacle& r = Make(Vector2(40, 40), 2);
    ASSERT_TRUE(r.Obstacle_OnMonsterDamageTest(*c, Vector2(-4, 0), Vector2(5, 0), true, 1));
    // The test was called directly, not through a collision, so the panel is torn off by hand to
    // reach the state between giving way and the end.
    r.GetObstacle()->Unattach(Vector2(5, 0), r.GetObstacle()->GetBody(), 15, 15);
    Saves::DataInstances table(&cache);
    const int32_t root = table.Save(&r);
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    read.Provide<Objects::IObstacleWorld>(&obstacles);
    read.InitializeRead(nullptr);
    auto* back = read.Load<RivetObstacle>(root);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->initPosition, Vector2(40, 40));
    EXPECT_EQ(back->weaknessOrientation, Vector2(1, 0));
    EXPECT_TRUE(back->isDestroyed);
    EXPECT_FALSE(back->isPermaDestroyed);
    ASSERT_NE(back->GetObstacle(), nullptr);
    EXPECT_TRUE(back->GetObstacle()->IsTornOff());
    EXPECT_TRUE(static_cast<bool>(back->GetObstacle()->OnMonsterDamageTest)) << "the test hooked again";
    // No time passes between the load and this update, so a restored panel doesn't wait out what
    // was left of the half second.
    back->Update();
    EXPECT_TRUE(back->isPermaDestroyed);
}

TEST(MinecartPlaceholder, ItChangesNothingAndComesBackFromASave)
{
    Objects::RegisterPropSavedTypes();
    Saves::DataModelCache cache;
    cache.Initialize(Saves::SavedTypes::Types());
    Objects::MinecartSystem system;
    EXPECT_EQ(system.mainOrder, Zividuz::Scene::ObjectTypeOrder::MINECART);
    EXPECT_EQ(system.LayerOrder(Zividuz::Scene::ObjectLayers::UPDATE), 45);
    EXPECT_EQ(system.LayerOrder(Zividuz::Scene::ObjectLayers::BG1), 45);
    Objects::Minecart a, b;
    a.Initialize(nullptr);
    system.Add(static_cast<Engine::GameObject&>(a));
    system.Add(static_cast<Engine::GameObject&>(b));
    system.Update();
    EXPECT_EQ(system.EntitiesCount(), 2);
    Saves::DataInstances table(&cache);
    const int32_t root = table.Save(&system);
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, false, cache);
    read.InitializeRead(nullptr);
    auto* back = read.Load<Objects::MinecartSystem>(root);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 2u);
    EXPECT_NE(back->entities[0], back->entities[1]);
    EXPECT_EQ(back->entities[0]->Game(), nullptr);
}

TEST(PropSystems, EachJoinsItsPassesAtItsOwnOrder)
{
    using Zividuz::Scene::ObjectLayers;
    Objects::DestructiblePropSystem props;
    for (ObjectLayers layer : {ObjectLayers::UPDATE, ObjectLayers::LEVEL_BG, ObjectLayers::BG1, ObjectLayers::FG1})
        EXPECT_EQ(props.LayerOrder(layer), 29);
    Objects::RivetObstacleSystem rivets;
    for (ObjectLayers layer : {ObjectLayers::UPDATE, ObjectLayers::BG1, ObjectLayers::FG1})
        EXPECT_EQ(rivets.LayerOrder(layer), 44);
    // The sizes match the lists above, so a system that joined a further layer would fail here.
    EXPECT_EQ(props.usedLayers.size(), 4u);
    EXPECT_EQ(rivets.usedLayers.size(), 3u);
}

} // namespace

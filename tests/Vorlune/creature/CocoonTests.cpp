// Cocoons and their manager in the headless creature world: the pool, the pod's physics and
// look, eating, possession, death and the save records.
#include "CreatureWorld.h"
#include "../graphics/BatchTestDoubles.h"
#include "../saves/SaveRoundTrip.h"

#include "alloc/AllocationCounter.h"
#include "gameplay/Affiliations.h"
#include "gameplay/objects/hive/Cocoon.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/player/PlayerImpersonation.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/joints/DistanceJoint.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "saves/CopiedDataFormatters.h"
#include "saves/DataInstances.h"
#include "saves/SaveAllowList.h"
#include "saves/SavedTypes.h"

#include "JsonSerializer.h"

#include <gtest/gtest.h>

using namespace CreatureTesting;
using Objects::Cocoon;
using Objects::CocoonManager;
namespace Graphics = Zividuz::Graphics;
namespace Saves = Zividuz::Saves;
using Physics::CollisionMask;

namespace {

// googletest builds a new fixture for each test, so every test starts with its own world and an
// untouched pool. The manager pointer is borrowed from that world and is not freed here.
struct Cocoons : ::testing::Test {
    CreatureWorld world;
    CocoonManager* manager = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        manager = world.Cocoons();
        ASSERT_NE(manager, nullptr);
    }
    // A cocoon lying on the floor of the room (y 240), grown in.
    Cocoon& Grown(Vector2 at = Vector2(200, 220))
    {
        Cocoon& c = manager->Create(at);
        // Growing in takes 60 steps. The extra one carries the cocoon past the end of its growth
        // timer, so callers start with a progress of 1.
        world.Step(61);
        world.Settle();
        return c;
    }
    Creature& Spawn(MonsterClass cls, Vector2 at = Vector2(300, 200))
    {
        Creature& c = world.Players().SpawnMonster(cls, at, false);
        world.Players().SetPlayer(&c);
        return c;
    }
};

} // namespace

TEST_F(Cocoons, TheManagerStartsWith32RetiredCocoonsAndGrowsPastThem)
{
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_EQ(manager->Allocated(), 32);
    // Retired cocoons stay allocated and carry a pool index of -1, while a live one's index equals
    // its place in the manager.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ((*manager)[i]->poolIndex, -1) << i;

    Cocoon* first = (*manager)[0];
    Cocoon& a = manager->Create(Vector2(100, 100));
    EXPECT_EQ(&a, first) << "the first retired cocoon is reused";
    EXPECT_EQ(a.poolIndex, 0);
    EXPECT_EQ(a.Position(), Vector2(100, 100));
    // Starting at 1 makes 31 more cocoons, which with the first fill the 32 slots exactly, so the
    // pool must not have grown yet.
    for (int i = 1; i < 32; ++i)
        manager->Create(Vector2(10.0f * i, 100));
    EXPECT_EQ(manager->Allocated(), 32);
    // The 33rd cocoon finds no retired one to reuse, so the manager allocates one more and puts it
    // at index 32.
    Cocoon& extra = manager->Create(Vector2(400, 100));
    EXPECT_EQ(manager->Count(), 33);
    EXPECT_EQ(manager->Allocated(), 33);
    EXPECT_EQ(extra.poolIndex, 32);
    EXPECT_EQ((*manager)[32], &extra);
}

TEST_F(Cocoons, KillingACocoonOutsideTheLiveRangeDoesNothing)
{
    Cocoon& live = manager->Create(Vector2(100, 100));
    Cocoon& retired = *(*manager)[5];
    manager->KillCocoon(retired);
    // A made-up index of 7 lies inside the 32 allocated slots but past the single live one. A test
    // for -1 alone would let it through, so the kill has to compare the index with the live count.
    retired.poolIndex = 7;
    manager->KillCocoon(retired);
    EXPECT_EQ(manager->Count(), 1);
    EXPECT_EQ(live.poolIndex, 0);

    manager->KillCocoon(live);
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_EQ(live.poolIndex, -1);
    EXPECT_FALSE(live.BodyA().IsActive());
    manager->KillCocoon(live);
    EXPECT_EQ(manager->Count(), 0);
}

TEST_F(Cocoons, ACocoonIsTwoHeavyPointsOnARigidRodWithAHiddenBrain)
{
    Cocoon& c = manager->Create(Vector2(200, 100));
    // The points lie 12 above and below the requested centre: 100 - 12 = 88 and 100 + 12 = 112.
    // The gap of 24 is the rod's length and twice the radius, so the two circles just touch.
    EXPECT_EQ(c.PointA().Position(), Vector2(200, 88));
    EXPECT_EQ(c.PointB().Position(), Vector2(200, 112));
    for (Physics::Bodies::SinglePointBody* body : {&c.BodyA(), &c.BodyB()}) {
        EXPECT_EQ(body->center->mass, 10.0f);
        EXPECT_EQ(body->center->decay, 0.97f);
        EXPECT_EQ(body->radius, 12.0f);
        EXPECT_EQ(static_cast<uint64_t>(body->collisionFlags), 0x100100u);
        EXPECT_EQ(static_cast<uint64_t>(body->collideWith), 0x181811u);
        EXPECT_EQ(body->grabImportance, Physics::GrabPriority::USEFUL_PLUS);
        EXPECT_EQ(body->repel, 0.0f);
        EXPECT_EQ(body->sponge, 0.5f);
        EXPECT_EQ(body->restitution, 0.5f);
        EXPECT_EQ(body->BuoyancyCoef(), 0.0f);
        EXPECT_EQ(body->userData, &c);
        EXPECT_TRUE(body->IsActive());
        EXPECT_TRUE(body->IsDynamic());
    }
    EXPECT_EQ(c.Joint().hardness, 1.0f);
    EXPECT_FLOAT_EQ(c.Joint().distance, 24.0f);
    EXPECT_EQ(c.Brain().CameraOffset, 0.0f);
    EXPECT_EQ(c.Brain().controlsVariant, Engine::ControlsVariant::MONSTER);
    EXPECT_EQ(c.Brain().AI(), nullptr);
    EXPECT_EQ(c.Brain().Controller(), nullptr);
    EXPECT_TRUE(c.Is(Zividuz::Engine::Interface::HAS_BRAIN));
    EXPECT_EQ(c.get__HasBrain_Brain(), &c.Brain());
    EXPECT_TRUE(c.Brain().Monsterless());
    EXPECT_TRUE(c.Brain().CanTransformInto());
    EXPECT_FALSE(c.Brain().IsImpersonableByTadpole());
}

// GetProgress maps a timer progress p to 0.1 + 0.9 * p, so a new cocoon starts at a tenth and not
// at nothing. The expected stages fit four times that value, rounded down and capped at 3: 0.55 *
// 4 = 2.2 gives stage 2, and 1.0 * 4 = 4 is held at 3.
TEST_F(Cocoons, ItGrowsInOverASecondAndShrinksAwayWhenDying)
{
    Cocoon& c = manager->Create(Vector2(200, 220));
    EXPECT_FLOAT_EQ(c.GetProgress(), 0.1f);
    EXPECT_EQ(c.Stage(), 0);
    world.Step(30);
    EXPECT_NEAR(c.GetProgress(), 0.55f, 1e-3f);
    EXPECT_EQ(c.Stage(), 2);
    world.Step(30);
    EXPECT_NEAR(c.GetProgress(), 1.0f, 1e-5f);
    EXPECT_EQ(c.Stage(), 3);

    struct Case {
        float progress;
        int stage;
    };
    // The rows 0.16 and 0.17 lie on either side of the first stage change. 0.16 maps to 0.244,
    // four times that is 0.976, stage 0; 0.17 maps to 0.253 and 1.012, stage 1.
    for (const Case& k : {Case{0.0f, 0}, Case{0.16f, 0}, Case{0.17f, 1}, Case{0.45f, 2}, Case{0.75f, 3}}) {
        // The dying timer's progress p is drawn as 1 - p.
        c.isDying = true;
        // The accessor returns a const reference, so the cast is needed to set the timer from
        // outside. For a wanted progress of 0.75 the timer is put at 0.25.
        const_cast<Engine::TimeTracker&>(c.DyingProgress()).SetProgress(0.5f, 1.0f - k.progress);
        EXPECT_NEAR(c.GetProgress(), k.progress * 0.9f + 0.1f, 1e-4f);
        EXPECT_EQ(c.Stage(), k.stage) << k.progress;
    }
}

// The gravity multiplier falls in a straight line with the depth d, as 10 - 9.9 * (d + 1) / 31.
// Dry ground, d = 0, gives about 9.68, d = 29 about 0.42, and d = 30 the value 0.1.
TEST_F(Cocoons, OnDryGroundItFallsAndDeepWaterFloatsIt)
{
    Cocoon& c = Grown();
    // Both ends get the same depth and the cocoon is updated directly. No world step runs in
    // between that could replace the depth.
    const auto submerge = [&](float depth) {
        c.BodyA().SetFluidSubmergence({depth, Physics::FluidType::WATER});
        c.BodyB().SetFluidSubmergence({depth, Physics::FluidType::WATER});
        c.Update();
    };
    c.Update();
    EXPECT_NEAR(c.PointA().gravityMultiplier, 1.0f / 31.0f * -9.9f + 10.0f, 1e-5f);
    EXPECT_NEAR(c.PointB().gravityMultiplier, 9.68f, 0.01f);
    submerge(29.0f);
    EXPECT_NEAR(c.PointA().gravityMultiplier, 30.0f / 31.0f * -9.9f + 10.0f, 1e-4f);
    submerge(30.0f);
    EXPECT_EQ(c.PointA().gravityMultiplier, 0.1f);
    EXPECT_EQ(c.PointB().gravityMultiplier, 0.1f);
}

TEST_F(Cocoons, AFreshlyPossessedCocoonHangsStillAndIgnoresThePlayerForASecond)
{
    Spawn(MonsterClass::INFILTRATOR);
    Cocoon& c = manager->Create(Vector2(200, 150));
    c.Impersonate();
    ASSERT_EQ(c.Brain().Controller(), &world.controller);
    ASSERT_TRUE(c.Brain().IsBeingImpersonated());
    ASSERT_EQ(world.Players().Impersonation().OccupiedBrain, &c.Brain());

    world.controller.isMoving = true;
    world.controller.x = 1;
    world.controller.interaction = true;
    // 58 steps stop two short of the 60 growth steps. The stick and the interaction button are
    // held throughout, yet both must be ignored and gravity must stay at 0.1.
    world.Step(58);
    world.Settle();
    EXPECT_EQ(c.PointA().gravityMultiplier, 0.1f);
    EXPECT_TRUE(c.Brain().IsBeingImpersonated()) << "the leave buttons wait for the growth";
    EXPECT_NEAR(c.Position().X, 200.0f, 0.5f) << "no movement during the growth";

    // The button has to be up before the growth ends, or it would make the player leave the cocoon
    // as soon as the leave buttons count.
    world.controller.interaction = false;
    world.Step(40);
    world.Settle();
    EXPECT_GT(c.Position().X, 205.0f) << "rolled by the stick once grown";
    EXPECT_GT(c.PointA().gravityMultiplier, 9.0f);

    world.controller.isMoving = false;
    world.controller.offensiveAction = true;
    world.Step();
    world.controller.offensiveAction = false;
    EXPECT_FALSE(c.Brain().IsBeingImpersonated());
    EXPECT_TRUE(c.IsDying());
    EXPECT_EQ(c.DyingProgress().Period(), 1.5f);
    // The 1.5 s are 90 steps: after 88 the cocoon must still be counted, and three more take it
    // past the end. An eaten cocoon dies in 0.5 s instead.
    world.Step(88);
    EXPECT_EQ(manager->Count(), 1) << "it shrinks where it lies for 1.5 s";
    world.Step(3);
    EXPECT_EQ(manager->Count(), 0);
}

TEST_F(Cocoons, EatingGrowsTheEaterByOneClassWithinItsHighestClass)
{
    struct Case {
        const char* what;
        MonsterClass start, maxClass;
        int nodes;
        MonsterClass after;
        int nodesAfter;
    };
    // A nodesAfter of 0 skips the node check, as in the two rows that change class. The middle row
    // cannot rise above its highest class, so its 3 nodes fill up to 5 instead.
    const Case cases[] = {
        {"infiltrator below its highest class", MonsterClass::INFILTRATOR, MonsterClass::ENFORCER, 3,
         MonsterClass::ENFORCER, 0},
        {"infiltrator at its highest class fills up", MonsterClass::INFILTRATOR, MonsterClass::INFILTRATOR, 3,
         MonsterClass::INFILTRATOR, 5},
        {"dark infiltrator keeps its flavour", MonsterClass::DARK_INFILTRATOR, MonsterClass::ENFORCER, 3,
         MonsterClass::DARK_ENFORCER, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CreatureWorld w;
        ASSERT_TRUE(w.Load("creature_room"));
        Creature& m = w.Players().SpawnMonster(k.start, Vector2(300, 200), false);
        w.Step(60);
        w.Settle();
        // The creature is shrunk until the row's node count is met, without counting on one call
        // to remove the whole surplus. If it starts below that count, the ASSERT after the loop
        // stops the test.
        while (m.NodeCount() > k.nodes)
            m.ChangeSizeToClass(k.start, Objects::MonsterNodeResource::NONE, m.NodeCount() - k.nodes,
                                Creature::MonsterSizeChange::DEFAULT);
        w.Step(10);
        w.Settle();
        ASSERT_EQ(m.NodeCount(), k.nodes);
        Cocoon& c = w.Cocoons()->Create(Vector2(200, 220));
        w.Step(61);
        w.Settle();
        // The flavour's skill levels are the creature's from its first step on.
        m.SkillLevels()->maxClass = k.maxClass;
        c.Eat(m.allNodes[0]);
        EXPECT_TRUE(c.IsDying());
        EXPECT_EQ(c.DyingProgress().Period(), 0.5f);
        EXPECT_EQ(c.eatingPosition, m.allNodes[0]->center->Position());
        // The first Eat has already grown the creature, so the count is taken between the two
        // calls, where a second meal would show as a difference.
        const int grownTo = m.NodeCount();
        c.Eat(m.allNodes[0]);
        EXPECT_EQ(m.NodeCount(), grownTo) << "a dying cocoon is not eaten twice";
        w.Step(60);
        EXPECT_EQ(m.ClassSkills().CurrentClass(), k.after);
        if (k.nodesAfter > 0) {
            EXPECT_EQ(m.NodeCount(), k.nodesAfter);
        }
        EXPECT_EQ(w.Cocoons()->Count(), 0);
        if (IsDark(k.start)) {
            EXPECT_EQ(m.get_Affiliation(), static_cast<uint32_t>(Zividuz::Gameplay::AffiliationType::DARK_MONSTERS));
        }
    }
}

TEST_F(Cocoons, AnEatenCocoonIsPulledToTheMouthAndBurstsIntoGibs)
{
    Creature& m = Spawn(MonsterClass::INFILTRATOR, Vector2(300, 200));
    world.Step(30);
    Cocoon& c = Grown(Vector2(200, 220));
    c.Eat(m.allNodes[0]);
    const float before = (c.eatingPosition - c.PointA().Position()).Length();
    world.Step(10);
    world.Settle();
    EXPECT_LT((c.eatingPosition - c.PointA().Position()).Length(), before);
    // Cleared so that the check below counts just the final burst. The 10 + 21 steps are one more
    // than the 30 that make up an eaten cocoon's 0.5 s.
    world.gibs.clear();
    world.Step(21);
    EXPECT_EQ(manager->Count(), 0);
    ASSERT_EQ(world.gibs.size(), 1u);
    EXPECT_EQ(world.gibs[0].count, 80);
    EXPECT_EQ(world.gibs[0].speed, 5.0f);
    EXPECT_EQ(c.poolIndex, -1);
    EXPECT_FALSE(c.BodyA().IsActive());
}

// Retiring moves the last live cocoon into the freed slot. Here c goes from index 2 to 0 during
// the manager's loop, and a forward loop that simply went on to index 1 would leave c out for that
// step.
TEST_F(Cocoons, ACocoonRetiringInTheUpdateLetsTheOneMovedIntoItsSlotUpdateInTheSameStep)
{
    Cocoon& a = Grown(Vector2(100, 220));
    Cocoon& b = manager->Create(Vector2(200, 220));
    Cocoon& c = manager->Create(Vector2(300, 220));
    world.Step(61);
    world.Settle();
    a.isDying = true;
    const_cast<Engine::TimeTracker&>(a.DyingProgress()).SetProgress(0.5f, 1.0f);
    // The position (-1, -1) is a marker. An updated cocoon has its real position again, while one
    // that was passed over still shows the marker.
    b.position = c.position = Vector2(-1, -1);
    manager->Update();
    EXPECT_EQ(manager->Count(), 2);
    EXPECT_EQ((*manager)[0], &c) << "the last live cocoon takes the slot";
    EXPECT_EQ(c.poolIndex, 0);
    EXPECT_NE(c.position, Vector2(-1, -1)) << "updated in the same step";
    EXPECT_NE(b.position, Vector2(-1, -1));
    EXPECT_EQ(world.gibs.size(), 1u) << "the retired one burst once";
}

TEST_F(Cocoons, ACocoonFirstSeenJumpsToItsCornersAndOffViewCornersStayStill)
{
    world.view = Engine::AABB(1000, 1000, 1100, 1100);
    Cocoon& c = manager->Create(Vector2(200, 220));
    world.Step(70);
    world.Settle();
    EXPECT_TRUE(c.isInvisible);
    for (const Vector2& v : c.velocities)
        EXPECT_EQ(v, Vector2());

    world.view = Engine::AABB(-10000, -10000, 10000, 10000);
    // In the first step in view the old corners are set equal to the new ones, so a blend between
    // the two cannot show a jump from stale positions.
    world.Step();
    EXPECT_FALSE(c.isInvisible);
    EXPECT_EQ(c.oldCorners, c.corners) << "no visible swing on the first step in view";
    for (const Vector2& v : c.velocities)
        EXPECT_EQ(v, Vector2());
    // The corners sit on the rod's frame around the pod, near the keep-round radius.
    for (const Vector2& corner : c.corners)
        EXPECT_NEAR((corner - c.position).Length(), 28.0f * std::sqrt(2.0f), 0.5f);
    world.Step();
    EXPECT_NE(c.oldCorners, c.corners) << "then the corners wobble";
}

TEST_F(Cocoons, DrawsFourWhiteQuartersOfItsStageAndNothingOutOfView)
{
    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Graphics::Testing::FakeTextureAsset page{256, 512};
    Graphics::FastSpriteBatch::SpriteSheet& sheet =
        fastSprites.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    // The four stages share one sheet, so whichever stage is drawn, its vertices land in the one
    // queue that is read back.
    for (int s = 0; s < 4; ++s)
        world.Sprites("Monsters/cocoon_stage_" + std::to_string(s)).SetSpriteSheet(&sheet);
    layers.BeginLayer(Graphics::BatchLayer::FOREGROUND_0);
    fastSprites.Begin(Framework::Matrix::Identity());
    Objects::CreatureBatches batches;
    batches.lerp = 1;

    Cocoon& c = Grown();
    manager->Draw(batches);
    const auto v = sheet.QueuedVertices();
    ASSERT_EQ(v.size(), 16u);
    const auto at = [&](size_t i) { return Vector2(v[i].Position.X, v[i].Position.Y); };
    const auto& k = c.corners;
    const Vector2 centre = (c.PointA().displayPosition + c.PointB().displayPosition) * 0.5f;
    // The pod is cut at the midpoints of its edges and at the middle of the rod. Neighbouring
    // quarters share these points, so a wobbling outline opens no gaps between them.
    const Vector2 mAB = (k[0] + k[1]) * 0.5f, mBC = (k[1] + k[2]) * 0.5f, mCD = (k[2] + k[3]) * 0.5f,
                  mAD = (k[0] + k[3]) * 0.5f;
    const Vector2 expected[4][4] = {
        {k[0], mAB, centre, mAD}, {mAB, k[1], mBC, centre}, {centre, mBC, k[2], mCD}, {mAD, centre, mCD, k[3]}};
    // The sprite batch queues a quad's corners top-left, top-right, bottom-left, bottom-right.
    for (size_t q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        // The check asks whether each expected point is among the quad's four vertices, in
        // whatever order. Which part of the picture goes where is left to the texture coordinates
        // below.
        std::vector<Vector2> corners{at(4 * q), at(4 * q + 1), at(4 * q + 2), at(4 * q + 3)};
        for (const Vector2& e : expected[q])
            EXPECT_TRUE(std::any_of(corners.begin(), corners.end(),
                                    [&](Vector2 p) { return (p - e).Length() < 1e-3f; }))
                << e.X << "," << e.Y;
        EXPECT_EQ(v[4 * q].Color, Framework::Color::White());
    }
    const Graphics::SpriteCollection& stage3 = world.Sprites("Monsters/cocoon_stage_3");
    EXPECT_FLOAT_EQ(v[0].TextureCoordinate.X, stage3[0].Rect().position.X / 256.0f);
    EXPECT_FLOAT_EQ(v[4].TextureCoordinate.X, stage3[1].Rect().position.X / 256.0f);
    // The quads go round the pod from corner 0 to corner 3, but the last two sprites are swapped:
    // the third quad takes sprite 3 and the fourth sprite 2. Coordinates are divided by the page
    // width of 256.
    EXPECT_FLOAT_EQ(v[8].TextureCoordinate.X, stage3[3].Rect().position.X / 256.0f);
    EXPECT_FLOAT_EQ(v[12].TextureCoordinate.X, stage3[2].Rect().position.X / 256.0f);

    // Ending and beginning the batch empties the queue, so the 16 vertices of the first draw
    // cannot be mistaken for output of the second.
    fastSprites.End();
    fastSprites.Begin(Framework::Matrix::Identity());
    world.view = Engine::AABB(1000, 1000, 1100, 1100);
    manager->Draw(batches);
    EXPECT_TRUE(sheet.QueuedVertices().empty());
    fastSprites.End();
}

TEST_F(Cocoons, CreatingRetiringAndUpdatingAllocateNothingAfterWarmUp)
{
    // The test world's own recorders would allocate as they grow, so sounds are not recorded and
    // the gib list gets its room beforehand.
    world.recordSounds = false;
    world.gibs.reserve(64);
    for (int round = 0; round < 4; ++round) {
        TestSupport::AllocationCounter counter;
        for (int i = 0; i < 4; ++i)
            manager->Create(Vector2(100.0f + 50 * i, 200));
        world.Step(20);
        world.Settle();
        manager->KillCocoon(*(*manager)[1]);
        world.Step(5);
        world.Settle();
        // The last live cocoon fills slot 0 after each kill, so killing index 0 until the count is
        // 0 empties the pool.
        while (manager->Count() > 0)
            manager->KillCocoon(*(*manager)[0]);
        world.Step();
        if (round >= 2) {
            EXPECT_EQ(counter.Allocations(), 0) << round;
        }
    }
}

// Save records

namespace {

struct CocoonSaves : Cocoons {
    Saves::DataModelCache cache;
    void SetUp() override
    {
        Cocoons::SetUp();
        Objects::RegisterSavedTypes();
        Objects::RegisterCocoonSavedTypes();
        // The cache is built from the list of registered types, so both registrations have to come
        // first.
        cache.Initialize(Saves::SavedTypes::Types());
    }
    Saves::DataInstances RoundTrip(const Saves::DataInstances& table)
    {
        return TestSupport::SaveRoundTrip(table, true, cache);
    }
};

} // namespace

TEST_F(CocoonSaves, GrowingAndDyingCocoonsComeBackWithTheirPlaceTimersAndDeath)
{
    Creature& m = Spawn(MonsterClass::INFILTRATOR);
    Cocoon& dying = Grown(Vector2(120, 220));
    Cocoon& growing = manager->Create(Vector2(400, 220));
    world.Step(30);
    world.Settle();
    dying.Eat(m.allNodes[0]);
    // Now the eaten cocoon is 10 steps into the 30 of its death, and the other one has 40 of its
    // 60 growth steps behind it.
    world.Step(10);
    world.Settle();
    const Vector2 dyingAt = dying.PointA().Position(), growingAt = growing.PointB().Position();

    Saves::DataInstances table(&cache);
    const int32_t root = table.Save(manager);
    ASSERT_GT(root, 0);
    Saves::DataInstances read = RoundTrip(table);
    read.Provide<IMonsterWorld>(&world);
    read.Provide<PlayerManager>(&world.Players());
    read.InitializeRead(nullptr);
    // Until ownership is taken over below, the table owns this object too. The ASSERT in between
    // returns just for a null pointer, so that early exit cannot delete the manager twice.
    Engine::Owned<CocoonManager> back(read.Load<CocoonManager>(root));
    ASSERT_NE(back.get(), nullptr);
    // The table keeps the manager it restored; take it over as the level would.
    read.TakeOwnership(root, "test").Release();

    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->Allocated(), 32) << "topped up with retired cocoons";
    for (int i = 0; i < back->Allocated(); ++i)
        EXPECT_EQ((*back)[i]->poolIndex, i < 2 ? i : -1) << i;
    Cocoon& d = *(*back)[0];
    Cocoon& g = *(*back)[1];
    EXPECT_TRUE(d.IsDying());
    EXPECT_FALSE(g.IsDying());
    EXPECT_EQ(d.PointA().Position(), dyingAt);
    EXPECT_EQ(g.PointB().Position(), growingAt);
    EXPECT_NEAR(d.DyingProgress().Progress(), dying.DyingProgress().Progress(), 1e-4f);
    EXPECT_NEAR(g.Growth().Progress(), 0.5f + 10.0f / 60.0f, 1e-3f);
    EXPECT_EQ(d.eatingPosition, Vector2()) << "the pull is not saved";
    EXPECT_TRUE(d.isInvisible);
    EXPECT_TRUE(d.BodyA().IsActive());

    // Stepped on: the dying one bursts on its saved timer, the growing one finishes growing.
    for (int step = 0; step < 25; ++step) {
        // The restored manager is not the one the world steps, so the test updates it by hand in
        // each step.
        back->Update();
        world.Step();
        world.Settle();
    }
    world.Settle();
    EXPECT_EQ(back->Count(), 1);
    EXPECT_EQ((*back)[0], &g);
    // The 40 + 25 steps pass the 60 of the growth, so the sum of 1.083 is held at 1 and the
    // progress ends at 1.0. The dying one had 20 steps left and is gone by now.
    EXPECT_NEAR(g.GetProgress(), 0.1f + 0.9f * std::min(1.0f, 0.5f + 35.0f / 60.0f), 1e-3f);
    back->Dispose();
}

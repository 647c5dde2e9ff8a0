#include "CreatureWorld.h"

#include "../graphics/BatchTestDoubles.h"
#include "engine/errors/EngineException.h"
#include "engine/math/EngineMath.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/Interface.h"
#include "gameplay/ai/Brain.h"
#include "gameplay/objects/humans/Corpse.h"
#include "gameplay/objects/skills/ImpersonationSkill.h"
#include "gameplay/objects/creature/Tadpole.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "gameplay/objects/creature/MonsterUtilityBowel.h"
#include "gameplay/objects/player/PlayerImpersonation.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/PixelBatch.h"
#include "graphics/sprites/SpriteCollection.h"

#include <functional>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <span>

using namespace CreatureTesting;
using Framework::Color;
using Objects::CreatureBatches;
using Objects::MonsterUtilityBowel;
using Objects::PlayerImpersonation;
using Objects::Components::Brain;
using Objects::Components::ThreatLevel;
using Engine::HurtType;
using Engine::Interface;
namespace Graphics = Zividuz::Graphics;

namespace {

// Tells by its counters which controller a brain passed its Update and Reset to, which could not
// be seen from the controller pointer alone.
struct CountingController : ScriptedController {
    int updates = 0, resets = 0;
    void Update() override { ++updates; }
    void Reset() override { ++resets; }
};

// Keeps just the type and amount of a hurt; the tests compare the order of types and, in places,
// the amount.
struct Hurt {
    HurtType type;
    float amount;
};

// The two types need each other: the body owns a TestBrain, and the brain's constructor takes the
// body. The declaration lets the body come first.
class TestBrain;

// A possessable body: the seam a human will fill.
class Possessable : public Engine::GameObject {
public:
    // The default has the capabilities of a full victim. Passing HURTABLE alone gives a target
    // without a brain, which the refusal tests need.
    explicit Possessable(uint32_t caps = Interface::HAS_BRAIN | Interface::HURTABLE | Interface::CHARACTER)
        : GameObject(caps)
    {
    }
    // Returning null models a body with no mind of its own, for which a brain has to start without
    // a controller.
    Engine::Controller* get__HasBrain_AI() override { return withAI ? &ai : nullptr; }
    Brain* get__HasBrain_Brain() override;
    // Records the hurt and nothing more. The body does not die of it: `dead` changes only when a
    // test sets it, so death and hurt can be tried apart.
    void _Hurtable_Hurt(HurtType type, GameObject*, float amount, Vector2, Vector2, Physics::Body*) override
    {
        hurts.push_back({type, amount});
    }
    bool get__Hurtable_IsDead() override { return dead; }
    bool get__Character_IsCorpseSpawned() override { return corpse != nullptr; }
    Objects::Corpse* get__Character_Corpse() override { return corpse; }

    CountingController ai;
    bool withAI = true;
    bool dead = false;
    std::vector<Hurt> hurts;
    Engine::Owned<TestBrain> brain;
    // Its remains once it died.
    Objects::Corpse* corpse = nullptr;
};

// A brain whose answers are fields that a test may change in the middle of a possession. The
// methods it leaves alone, such as CanBreakImpersonation and ShowCursor, keep the base class's
// behaviour.
class TestBrain : public Brain {
public:
    explicit TestBrain(Possessable& body, float cameraOffset = 100, Engine::ControlsVariant v = Engine::ControlsVariant::IMPERSONATION)
        : Brain(body, cameraOffset, v)
    {
    }
    bool IsImpersonableByTadpole() override { return tadpoles; }
    bool CanTransformInto() override { return transform; }
    bool Monsterless() override { return monsterless; }
    bool OverrideDistanceConstraint() override { return overrideDistance; }
    float RangeMultiplier() override { return range; }
    int32_t NodesWorth() override { return worth; }
    void CompleteUltimateImpersonation() override { ++completed; }
    // The rope's end, the camera target and the chamber position all read one field, so moving
    // `position` moves the victim in every respect the possession sees.
    Vector2 BowelPosition(float) override { return position; }
    Vector2 _Followable_Position(float) override { return position; }
    Vector2 get__Followable_ChamberPosition() override { return position; }
    Vector2 get__Followable_Velocity() override { return Vector2(1, 2); }
    Engine::AABB get__Followable_AABB() override { return {position.X - 5, position.Y - 5, position.X + 5, position.Y + 5}; }

    Vector2 position;
    // By default a tadpole may take the body, the possession ends without a morph and the range
    // limit holds; the tests switch on what they need.
    bool tadpoles = true, transform = false, monsterless = false, overrideDistance = false;
    float range = 1.0f;
    int32_t worth = 0;
    int completed = 0;
};

// Defined out here because turning a TestBrain pointer into a Brain pointer needs the complete
// type.
Brain* Possessable::get__HasBrain_Brain() { return brain.get(); }

// The body has to exist before its brain, which takes the body as owner; the body then owns the
// brain. Only the brain has a place, since a Possessable has no physics of its own.
Engine::Owned<Possessable> MakeBody(Vector2 at)
{
    auto body = Engine::MakeOwned<Possessable>();
    body->brain = Engine::MakeOwned<TestBrain>(*body);
    body->brain->position = at;
    return body;
}

} // namespace

// Brain base

TEST(BrainBase, AnOwnerWithoutABrainCapabilityIsRefused)
{
    // This body answers get__HasBrain_Brain like any other, but lacks the HAS_BRAIN flag. The
    // constructor has to go by the flag and throw before a usable brain exists.
    Possessable plain(Interface::HURTABLE);
    try {
        TestBrain brain(plain);
        FAIL() << "constructed";
    } catch (const Engine::EngineException& e) {
        EXPECT_STREQ(e.what(), "Brain owner needs to implement HAS_BRAIN");
    }
}

TEST(BrainBase, StartsOnTheOwnersAIWithTheDefaults)
{
    Possessable body;
    TestBrain brain(body, 70, Engine::ControlsVariant::MONSTER);
    EXPECT_EQ(brain.interfaces, Interface::FOLLOWABLE);
    EXPECT_EQ(brain.AI(), &body.ai);
    EXPECT_EQ(brain.Controller(), &body.ai);
    EXPECT_FALSE(brain.IsBeingImpersonated());
    EXPECT_EQ(brain.CameraOffset, 70.0f);
    EXPECT_EQ(brain.controlsVariant, Engine::ControlsVariant::MONSTER);
    // The qualified calls below skip TestBrain's overrides and reach the base defaults. Calls
    // without a qualifier are those that TestBrain does not override.
    Brain& base = brain;
    EXPECT_EQ(base.Brain::RangeMultiplier(), 1.0f);
    EXPECT_FALSE(base.Brain::OverrideDistanceConstraint());
    EXPECT_TRUE(base.CanBreakImpersonation());
    EXPECT_FALSE(base.Brain::Monsterless());
    EXPECT_TRUE(base.ShowCursor());
    EXPECT_EQ(base.HostilityLevel(), 1);
    EXPECT_EQ(base.ThreatLevel(), ThreatLevel::GENERIC_DANGER);
    EXPECT_EQ(base.Brain::NodesWorth(), 0);
    EXPECT_EQ(static_cast<int>(ThreatLevel::ULTIMATE_IMPERSONATION), 6);

    // Here the AI and the controller are both null. A brain without any controller must not count
    // as possessed just because there is no AI on it.
    Possessable mindless;
    mindless.withAI = false;
    TestBrain none(mindless);
    EXPECT_EQ(none.Controller(), nullptr);
    EXPECT_FALSE(none.IsBeingImpersonated());
}

TEST(BrainBase, ControllersAndImpersonation)
{
    Possessable body;
    TestBrain brain(body);
    CountingController player;
    // A pending interaction belongs to whoever was in control. Starting a possession has to drop
    // it, or the player would inherit a prompt the AI had met.
    brain.RecognizeInteraction(Engine::LocToken::CreateLiteral("open"));
    brain.StartImpersonation(&player, nullptr);
    EXPECT_TRUE(brain.IsBeingImpersonated());
    EXPECT_FALSE(brain.CanInteract());
    brain.Update();
    brain.Reset();
    EXPECT_EQ(player.updates, 1);
    EXPECT_EQ(player.resets, 1);
    EXPECT_EQ(body.ai.updates, 0);

    // With no controller at all, Update and Reset must do nothing: they neither reach the former
    // player nor fall back to the AI, and the counters below stay as they were.
    brain.SetController(nullptr);
    EXPECT_FALSE(brain.IsBeingImpersonated());
    brain.Update();
    brain.Reset();
    EXPECT_EQ(player.updates, 1);
    EXPECT_EQ(body.ai.updates, 0);

    brain.SetController(&player);
    brain.SetAI();
    EXPECT_EQ(brain.Controller(), &body.ai);
    EXPECT_FALSE(brain.IsBeingImpersonated());
    // EndImpersonation is called while the AI is already in control. It still has to drop the
    // pending interaction and leave the AI where it is.
    brain.RecognizeInteraction(Engine::LocToken::CreateLiteral("open"));
    brain.EndImpersonation();
    EXPECT_FALSE(brain.CanInteract());
    EXPECT_EQ(brain.Controller(), &body.ai);
}

// Update clears the token as well as running the controller. An interaction noticed before the
// update is therefore gone afterwards, and one noticed after it stands until the next update.
TEST(BrainBase, AnInteractionCountsOnlyAfterTheControllerRanThisStep)
{
    Possessable body;
    TestBrain brain(body);
    brain.RecognizeInteraction(Engine::LocToken::CreateLiteral("open"));
    EXPECT_TRUE(brain.CanInteract());
    EXPECT_EQ(brain.InteractionToken().token, "open");
    brain.Update();
    EXPECT_FALSE(brain.CanInteract());
    EXPECT_EQ(body.ai.updates, 1);
    brain.RecognizeInteraction(Engine::LocToken::CreateLiteral("open"));
    EXPECT_TRUE(brain.CanInteract());
}

// The registered name is fixed text that differs from the C++ namespace used here, so moving or
// renaming the class in code must not change it.
TEST(BrainBase, IsRegisteredUnderItsComponentsName)
{
    const Reflection::Type* type = Reflection::TypeOf<Brain>();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->FullName(), "Zividuz.Gameplay.Objects.Components.Brain");
}

// Utility bowels

namespace {

// Frame f lies at x = 8f and is 8 wide and 4 high. Four frames cover the first 32 pixels of the 64
// by 32 page, which is why frame 3 shows up as texture coordinates 24/64 to 32/64 in the quad
// test.
std::unique_ptr<Graphics::SpriteCollection> Frames(int n, Graphics::FastSpriteBatch::SpriteSheet* sheet)
{
    auto frames = std::make_unique<Graphics::SpriteCollection>();
    for (int f = 0; f < n; ++f)
        frames->AddSprite({static_cast<float>(8 * f), 0, 8, 4}, Zividuz::Scene::MaterialType::CONCRETE,
                          Graphics::SpriteAttachment::Default(), Vector2(0, 0.5f));
    frames->SetSpriteSheet(sheet);
    return frames;
}

struct Quad {
    Vector2 corners[4];
    Vector2 uv[4];
    Color color;
};

// The members are built in the order they stand in: the sheet needs the batch and the page, the
// frames need the sheet, and the rope needs the frames. Moving one above what it refers to would
// use something not yet constructed.
struct Bowels : ::testing::Test {
    CreatureWorld world;
    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Graphics::Testing::FakeTextureAsset page{64, 32};
    Graphics::FastSpriteBatch::SpriteSheet& sheet = fastSprites.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    std::unique_ptr<Graphics::SpriteCollection> frames = Frames(4, &sheet);
    MonsterUtilityBowel bowel{world, *frames};
    CreatureBatches batches;

    void SetUp() override
    {
        layers.BeginLayer(Graphics::BatchLayer::FOREGROUND_0);
        fastSprites.Begin(Framework::Matrix::Identity());
        batches.lerp = 1;
        // Each Draw moves the rope's animation on by this much, so the tests count time in draws:
        // 30 draws are half a second and 60 are a full one.
        batches.deltaSeconds = 1.0 / 60;
    }
    std::vector<Quad> Quads() const
    {
        std::vector<Quad> quads;
        const auto v = sheet.QueuedVertices();
        // Four vertices make one quad. Testing i + 3 keeps an incomplete tail out and also holds
        // for an empty queue, where size() - 3 would wrap around.
        for (size_t i = 0; i + 3 < v.size(); i += 4) {
            Quad q;
            for (size_t k = 0; k < 4; ++k) {
                q.corners[k] = Vector2(v[i + k].Position.X, v[i + k].Position.Y);
                q.uv[k] = Vector2(v[i + k].TextureCoordinate.X, v[i + k].TextureCoordinate.Y);
            }
            q.color = v[i].Color;
            quads.push_back(q);
        }
        return quads;
    }
    // Ending and reopening the batch empties the sheet's queue, so the next Quads() or digest sees
    // one draw alone.
    void ClearQuads()
    {
        fastSprites.End();
        fastSprites.Begin(Framework::Matrix::Identity());
    }
};

} // namespace

TEST_F(Bowels, LaysThirtyTwoPixelSegmentsFromTheOrigin)
{
    bowel.origin = Vector2(0, 0);
    // A length of 100 holds three full segments of 32, ending at 32, 64 and 96. The last 4 pixels
    // get no point but still count in TotalLength.
    bowel.Update(Vector2(0, 0), Vector2(100, 0), true);
    ASSERT_EQ(bowel.points.size(), 3u);
    EXPECT_EQ(bowel.points[0], Vector2(32, 0));
    EXPECT_EQ(bowel.points[2], Vector2(96, 0));
    EXPECT_FLOAT_EQ(bowel.TotalLength(), 100.0f);
    EXPECT_EQ(bowel.CurrentPoint(), Vector2(96, 0));
    EXPECT_EQ(bowel.PreviousPoint(), Vector2(64, 0));
    EXPECT_EQ(bowel.points.capacity(), 512u);

    // Sideways (still ahead of the last segment) keeps every point.
    bowel.Update(Vector2(0, 0), Vector2(100, 30), true);
    EXPECT_EQ(bowel.points.size(), 3u);
    // Straight back: one point a step.
    bowel.Update(Vector2(0, 0), Vector2(60, 0), true);
    EXPECT_EQ(bowel.points.size(), 2u);
    // Shrinking takes one point per update, however far the target jumped back. At 60 both 64 and
    // 96 lay beyond the target, yet only 96 was taken; now 64 goes, and the next call takes 32.
    bowel.Update(Vector2(0, 0), Vector2(20, 0), true);
    EXPECT_EQ(bowel.points.size(), 1u);
    bowel.Update(Vector2(0, 0), Vector2(10, 0), true);
    EXPECT_EQ(bowel.points.size(), 0u);
}

TEST_F(Bowels, ATargetNearTheOriginLaysNothingAndDrawsNothing)
{
    bowel.origin = Vector2(0, 0);
    // The first argument is the rope's current start and not its origin, and the length is
    // measured from there: 15 across and 10 down give the square root of 325, about 18, which is
    // too short for a first point of 32.
    bowel.Update(Vector2(5, 0), Vector2(20, 10), true);
    EXPECT_TRUE(bowel.points.empty());
    EXPECT_FLOAT_EQ(bowel.TotalLength(), std::sqrt(325.0f));
    EXPECT_EQ(bowel.Draw(Vector2(5, 0), Vector2(20, 10), batches, 0), Vector2(20, 10));
    EXPECT_TRUE(Quads().empty());
}

TEST_F(Bowels, ACrossingCutsTheLoopAndKeepsTheLastPoint)
{
    bowel.origin = Vector2(0, 0);
    // The rope runs right, down and back left. From (48, 32) the target is about 52.6 away, so one
    // more point is laid 32 further on, near (43.1, 0.4). The last stretch to the target then
    // crosses the segment from (32, 0) to (64, 0). The four points from (64, 0) to (48, 32) go,
    // and (32, 0) and the new point stay.
    bowel.points = {Vector2(32, 0), Vector2(64, 0), Vector2(96, 0), Vector2(96, 32), Vector2(48, 32)};
    bowel.Update(Vector2(0, 0), Vector2(40, -20), true);
    ASSERT_EQ(bowel.points.size(), 2u);
    EXPECT_EQ(bowel.points[0], Vector2(32, 0));
    // The point laid this step toward the target survives the cut.
    const Vector2 laid = Vector2(48, 32) + Vector2(-8, -52) * (32.0f / Vector2(-8, -52).Length());
    EXPECT_NEAR(bowel.points[1].X, laid.X, 1e-4f);
    EXPECT_NEAR(bowel.points[1].Y, laid.Y, 1e-4f);
    // Four segments cut, eight particles along each.
    EXPECT_EQ(world.bursts.size(), 32u);
    for (const BloodBurstRecord& b : world.bursts) {
        EXPECT_EQ(b.count, 1);
        EXPECT_LE(b.velocity.Length(), 1.2f + 1e-5f);
    }
    EXPECT_EQ(world.bursts[0].position, Vector2(68, 0)) << "the first of segment (64,0)-(96,0) at 1/8";
}

// Random ropes, many folded over themselves, some laid along one line, against the engine's own
// two-sided crossing test run over every segment: the rope is cut at the same point.
TEST_F(Bowels, TheLoopIsCutWhereTheEngineCrossingTestCutsIt)
{
    // A small fixed generator, so the same ropes come back on every run and a failing trial number
    // can be tried again. Dropping the low 8 bits leaves 24, which a float holds exactly, and the
    // division gives a value from 0 up to but not including 1.
    uint32_t state = 12345u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    int cuts = 0;
    int kept = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        // Each fiftieth rope has 512 points, the capacity a rope reserves; the others have 2 to
        // 41.
        const int count = trial % 50 == 0 ? 512 : 2 + static_cast<int>(next() * 40.0f);
        const bool straight = trial % 7 == 0;
        std::vector<Vector2> rope;
        Vector2 at(0, 0);
        float heading = 0.0f;
        for (int i = 0; i < count; ++i) {
            if (!straight)
                heading += (next() - 0.5f) * 2.5f;
            at += Vector2(std::cos(heading), std::sin(heading)) * 32.0f;
            rope.push_back(at);
        }
        // On a straight rope the target lies 20 to 40 back from the end, so the last stretch runs
        // over the rope itself. This is the collinear case, where a crossing test is easily off.
        // Otherwise the target lies near a random earlier point, within 30 on both axes, which
        // makes crossings likely.
        const Vector2 target = straight ? at + Vector2(next() * 20.0f - 40.0f, 0.0f)
                                        : rope[static_cast<size_t>(next() * static_cast<float>(count - 1))] +
                                              Vector2(next() * 60.0f - 30.0f, next() * 60.0f - 30.0f);

        MonsterUtilityBowel laid{world, *frames};
        laid.points = rope;
        // With the last argument false the rope is laid or shortened but no loop is cut. That
        // gives the points the cut starts from, so the expected result needs no copy of the laying
        // rules.
        laid.Update(Vector2(0, 0), target, false);
        const std::vector<Vector2>& open = laid.points;
        const int n = static_cast<int>(open.size());
        int cut = -1;
        if (n >= 2) {
            const Vector2 u = Engine::VorluneVector2Extensions::SafeNormalize(open.back() - target);
            // Both the last stretch and the segments tested against it are lengthened by one unit
            // along the stretch's direction, so near misses at an end count as crossings. The rope
            // has to use the same margin to be cut at the same point.
            const Engine::Segment stretch(target - u, open.back() + u);
            Vector2 hit;
            // Runs from the far end toward the origin without stopping, so the crossing nearest
            // the origin wins and the largest loop is cut. It ends at index 1, which leaves out
            // the segment from the origin to the first point.
            for (int i = n - 2; i >= 1; --i)
                if (Engine::EngineMath::SegmentIntersectionTwoSides(
                        Engine::Segment(open[static_cast<size_t>(i)] - u, open[static_cast<size_t>(i - 1)] + u), stretch,
                        hit))
                    cut = i;
        }
        std::vector<Vector2> expected = open;
        // Removes the points from `cut` up to, but not including, the last one. The last point
        // stays because the stretch to the target hangs on it.
        if (cut >= 0)
            expected.erase(expected.begin() + cut, expected.begin() + (n - 1));
        (cut >= 0 ? cuts : kept) += 1;

        // Bursts from the earlier trials would otherwise be counted with this one. A cut leaves 8
        // per removed segment, so cutting at 1 in a rope of 6 points gives 8 × 4 = 32.
        world.bursts.clear();
        MonsterUtilityBowel looped{world, *frames};
        looped.points = rope;
        looped.Update(Vector2(0, 0), target, true);
        ASSERT_EQ(looped.points, expected) << "trial " << trial;
        EXPECT_EQ(world.bursts.size(), cut >= 0 ? static_cast<size_t>(8 * (n - 1 - cut)) : 0u) << "trial " << trial;
    }
    // Guards the test itself: if a change to the ropes made nearly all of them cross, or hardly
    // any, one side of the comparison would no longer be tried.
    EXPECT_GT(cuts, 300);
    EXPECT_GT(kept, 300);
}

TEST_F(Bowels, LengthAndFollowPoint)
{
    bowel.origin = Vector2(0, 0);
    bowel.points = {Vector2(3, 4)};
    // From (0, 0) to (3, 4) is 5, and on to (3, 10) is 6, which makes 11. The length goes through
    // the points and is not the straight distance.
    bowel.UpdateLength(Vector2(0, 0), Vector2(3, 10));
    EXPECT_FLOAT_EQ(bowel.TotalLength(), 11.0f);

    bowel.points.clear();
    // Retracting an empty rope leaves no point to follow, so the follow point falls back to the
    // origin instead of indexing into nothing.
    bowel.Retract(2.0f);
    EXPECT_EQ(bowel.FollowPoint(), Vector2(0, 0));
    for (int i = 0; i < 10; ++i)
        bowel.points.push_back(Vector2(static_cast<float>(i), 0));
    // Sets the animation's progress by hand. While the rope retracts, the follow point moves along
    // the points with it, here to the one at 5; without an animation it is the last point, at 9.
    bowel.retraction->current = 0.55f;
    EXPECT_EQ(bowel.FollowPoint(), Vector2(5, 0));
    bowel.animation = MonsterUtilityBowel::Animation::NONE;
    EXPECT_EQ(bowel.FollowPoint(), Vector2(9, 0));
}

// With no points left, one Draw stops the animation and returns the start instead of the far end.
// The possession waits for this, which is why other tests empty the rope and then draw or step.
TEST_F(Bowels, AnEmptyRopeEndsItsAnimation)
{
    bowel.Retract(2.0f);
    EXPECT_EQ(bowel.Draw(Vector2(1, 2), Vector2(50, 2), batches, 0), Vector2(1, 2));
    EXPECT_FALSE(bowel.IsAnimating());
}

TEST_F(Bowels, RetractingShortensFromTheFarEndAndEndsAtTheStartAfterHalfASecond)
{
    bowel.origin = Vector2(0, 0);
    bowel.Update(Vector2(0, 0), Vector2(200, 0), true);
    // A speed of 2 per second brings the progress from 1 to 0 in half a second. That is 30 draws:
    // 29 in the loop, where the tip may only come closer, and one after it that ends the animation
    // and empties the rope.
    bowel.Retract(2.0f);
    float lastTip = std::numeric_limits<float>::infinity();
    for (int frame = 1; frame < 30; ++frame) {
        const Vector2 tip = bowel.Draw(Vector2(0, 0), Vector2(200, 0), batches, 0);
        EXPECT_LE(tip.X, lastTip) << frame;
        lastTip = tip.X;
        float farthest = 0;
        for (const Quad& q : Quads())
            for (const Vector2& c : q.corners)
                farthest = std::max(farthest, c.X);
        // No piece may reach past the tip by more than about its own length, so the part already
        // pulled in is really left out of the picture.
        EXPECT_LE(farthest, tip.X + 8.5f) << frame;
        ClearQuads();
    }
    EXPECT_LT(lastTip, 64.0f) << "between the creature's first two points at the end";
    EXPECT_EQ(bowel.Draw(Vector2(0, 0), Vector2(200, 0), batches, 0), Vector2(0, 0));
    EXPECT_TRUE(bowel.points.empty());
    EXPECT_FALSE(bowel.IsAnimating());
}

TEST_F(Bowels, TheBulgeEatsTheRopeBehindItAndArrivesAfterOneSecond)
{
    bowel.origin = Vector2(0, 0);
    bowel.Update(Vector2(0, 0), Vector2(200, 0), true);
    bowel.TransformIntoVictim();
    // 29 draws here and one after the queue is cleared make 30, half of the one second the bulge
    // needs. The cleared queue then holds the thirtieth picture alone.
    for (int frame = 1; frame < 30; ++frame)
        bowel.Draw(Vector2(0, 0), Vector2(200, 0), batches, 0);
    ClearQuads();
    bowel.Draw(Vector2(0, 0), Vector2(200, 0), batches, 0);
    const float bulge = bowel.bulgePosition;
    // The bulge starts 64 before the rope and ends at its length, so it travels 200 + 64 = 264.
    // Halfway it stands at 132 - 64 = 68.
    EXPECT_NEAR(bulge, 264.0f * 0.5f - 64.0f, 0.05f);
    const std::vector<Quad> quads = Quads();
    ASSERT_FALSE(quads.empty());
    // The same rope without an animation, piece for piece.
    MonsterUtilityBowel plain{world, *frames};
    plain.origin = bowel.origin;
    plain.points = bowel.points;
    // The plain rope skips Update, which measures the length as well as laying points. It
    // therefore has to be measured by hand before it is drawn.
    plain.UpdateLength(Vector2(0, 0), Vector2(200, 0));
    ClearQuads();
    plain.Draw(Vector2(0, 0), Vector2(200, 0), batches, 0);
    const std::vector<Quad> whole = Quads();
    ASSERT_GT(whole.size(), quads.size());
    // The bulge leaves out pieces at the start only, so the last pieces of both pictures belong
    // together. Shifting by the difference in number lines them up.
    const size_t skipped = whole.size() - quads.size();
    float widest = 0;
    for (size_t i = 0; i < quads.size(); ++i) {
        EXPECT_GE(quads[i].corners[3].X, bulge - 16.0f) << "nothing drawn behind the bulge";
        EXPECT_EQ(quads[i].corners[3].X, whole[skipped + i].corners[3].X);
        // The rope lies along the x axis, so a corner's distance from y = 0 is half the width
        // there. The ratio shows how much the bulge widens a piece: from not at all up to twice.
        const float ratio = std::abs(quads[i].corners[1].Y) / std::abs(whole[skipped + i].corners[1].Y);
        EXPECT_GE(ratio, 1.0f - 1e-5f);
        EXPECT_LE(ratio, 2.0f + 1e-5f);
        widest = std::max(widest, ratio);
    }
    EXPECT_GT(widest, 1.5f) << "up to twice as thick just past the bulge";
    EXPECT_EQ(quads.front().color, Color::White());
    for (int frame = 31; frame < 60; ++frame)
        bowel.Draw(Vector2(0, 0), Vector2(200, 0), batches, 0);
    EXPECT_FALSE(bowel.points.empty());
    // The end of this animation returns the far end, the victim, whereas a finished retraction
    // returns the start. A caller that follows the tip depends on that difference.
    EXPECT_EQ(bowel.Draw(Vector2(0, 0), Vector2(200, 0), batches, 0), Vector2(200, 0)) << "arrived at the victim";
    EXPECT_TRUE(bowel.points.empty());
    EXPECT_FALSE(bowel.IsAnimating());
}

TEST_F(Bowels, QuadsCornersSpritesAndShortSegments)
{
    bowel.origin = Vector2(0, 0);
    // Gives segments of 5, 35, 32 and 16. The first is too short to draw, but it still moves the
    // start of the next one along to x = 5.
    bowel.points = {Vector2(5, 0), Vector2(40, 0), Vector2(72, 0)};
    bowel.UpdateLength(Vector2(0, 0), Vector2(88, 0));
    EXPECT_EQ(bowel.Draw(Vector2(0, 0), Vector2(88, 0), batches, 0), Vector2(88, 0));
    const std::vector<Quad> quads = Quads();
    // 5 px: nothing; 35 px: 4 pieces; 32 px: 4; 16 px: 2.
    ASSERT_EQ(quads.size(), 10u);
    // The very first piece starts in a point, 5 px along (the short segment still counts).
    EXPECT_EQ(quads[0].corners[0], Vector2(5, 0));
    EXPECT_EQ(quads[0].corners[3], Vector2(5, 0));
    // The 35 long segment has 4 pieces of 8.75, so the first one ends at 5 + 8.75 = 13.75.
    EXPECT_NEAR(quads[0].corners[1].X, 13.75f, 1e-4f);
    EXPECT_GT(quads[0].corners[1].Y, 0.0f) << "from + o, to + o on the normal (-dy, dx) side";
    EXPECT_LT(quads[0].corners[2].Y, 0.0f);
    // Corners take (left, top), (right, top), (right, bottom), (left, bottom); sprite -1 wraps
    // to the last of four.
    EXPECT_EQ(quads[0].uv[0], Vector2(24.0f / 64, 0));
    EXPECT_EQ(quads[0].uv[1], Vector2(32.0f / 64, 0));
    EXPECT_EQ(quads[0].uv[2], Vector2(32.0f / 64, 4.0f / 32));
    EXPECT_EQ(quads[0].uv[3], Vector2(24.0f / 64, 4.0f / 32));
    // The second point's segment keeps sprite -1; from the third on each piece takes the next.
    EXPECT_EQ(quads[3].uv[0].X, 24.0f / 64);
    EXPECT_EQ(quads[4].uv[0].X, 0.0f);
    EXPECT_EQ(quads[5].uv[0].X, 8.0f / 64);
    EXPECT_EQ(quads[8].uv[0].X, 0.0f) << "wrapped after four";
    // With no animation the bulge sits at -64 and f = 1: white.
    EXPECT_FLOAT_EQ(bowel.bulgePosition, -64.0f);
    EXPECT_EQ(quads[3].color, Color::White());
}

// The waves filled ahead, in both forms, are the quick cosine of index × 0.8 + turn, bit for bit:
// at any time, for indices below zero, and for values past 32 and 64 bits.
TEST_F(Bowels, WavesFilledAheadAreTheQuickCosineOfEachIndex)
{
    // QuickCos and both fill functions are compared through the lookup tables, which have to be
    // filled before the first value is read.
    Engine::EngineMath::InitLookupTables();
    // 3.0e9 does not fit a signed 32-bit integer, nor 1.0e20 a 64-bit one, so a conversion that
    // merely narrows the value would show up here. The negative turns and the start index -9 try
    // rounding below zero.
    const double turns[] = {0.0, 4.7, -7.3, 24691.356, 3.0e9, -5.0e8, 1.0e20};
    const int32_t firsts[] = {-9, 0, 1021};
    for (const double turn : turns)
        for (const int32_t first : firsts) {
            std::array<float, 16> wide{}, baseline{};
            MonsterUtilityBowel::FillWaves(turn, first, 16, wide.data());
            MonsterUtilityBowel::FillWavesBaseline(turn, first, 16, baseline.data());
            for (int32_t i = 0; i < 16; ++i) {
                const float expected = Engine::EngineMath::QuickCos(static_cast<double>(first + i) * 0.8 + turn);
                // Compares bits instead of values, because == would take 0 and -0 as equal and a
                // NaN as unequal to itself. The two forms have to be interchangeable without
                // changing a pixel.
                EXPECT_EQ(std::bit_cast<uint32_t>(wide[static_cast<size_t>(i)]), std::bit_cast<uint32_t>(expected))
                    << "turn " << turn << ", index " << first + i;
                EXPECT_EQ(std::bit_cast<uint32_t>(baseline[static_cast<size_t>(i)]), std::bit_cast<uint32_t>(expected))
                    << "turn " << turn << ", index " << first + i << " (baseline)";
            }
        }
}

namespace {

// One step of an FNV-1a hash over raw bytes. The running hash is passed in and returned, so
// several pieces of data can be chained, and their order matters.
uint64_t Fnv(uint64_t hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// Every bit of what a draw queued, and the tip it returned.
uint64_t Digest(std::span<const Graphics::FastSpriteBatch::Vertex> vertices, Vector2 tip)
{
    uint64_t hash = 14695981039346656037ull;
    const size_t count = vertices.size();
    // The number of vertices goes in first, so a picture with a vertex more or less gives another
    // digest from the start.
    hash = Fnv(hash, &count, sizeof count);
    hash = Fnv(hash, &tip.X, sizeof(float));
    hash = Fnv(hash, &tip.Y, sizeof(float));
    for (const auto& v : vertices) {
        // The fields are copied into arrays of a single type, which have no padding. Hashing the
        // vertex struct directly could take in undefined bytes and give a different digest for the
        // same picture.
        const float values[] = {v.Position.X, v.Position.Y, v.Position.Z, v.TextureCoordinate.X, v.TextureCoordinate.Y};
        hash = Fnv(hash, values, sizeof values);
        const uint8_t color[] = {v.Color.R, v.Color.G, v.Color.B, v.Color.A};
        hash = Fnv(hash, color, sizeof color);
    }
    return hash;
}

} // namespace

// A jagged rope of 90 points, drawn whole, behind a bulge at several places, retracting, and with
// an anchor far from where the rope was measured: every vertex is pinned, so a faster draw must
// give the very same picture.
TEST_F(Bowels, EveryVertexOfAJaggedRopeStaysAsDrawnBefore)
{
    using Animation = MonsterUtilityBowel::Animation;
    // `current` is the animation's progress, which counts down from 1: 0.8 has the bulge a fifth
    // of the way along. `start` is the anchor passed to Draw, and `follow` says how far the points
    // move with that anchor.
    struct Case {
        const char* name;
        Animation animation;
        float current;
        float follow;
        Vector2 start;
        int32_t spriteOffset;
        uint64_t digest;
    };
    const Case cases[] = {
        {"whole", Animation::NONE, 1.0f, 0.0f, Vector2(0, 0), 0, 14957210834765908346ull},
        {"bulge a fifth along", Animation::BOWEL_MOVEMENT, 0.8f, 0.0f, Vector2(0, 0), 0, 2588865705911364922ull},
        {"bulge three quarters along", Animation::BOWEL_MOVEMENT, 0.25f, 0.0f, Vector2(0, 0), 0, 8473191194771604816ull},
        {"bulge near the end, points following the anchor", Animation::BOWEL_MOVEMENT, 0.1f, 0.7f, Vector2(-25, 18), 0, 17923097443233153083ull},
        {"anchor moved away: the length runs out before the end", Animation::BOWEL_MOVEMENT, 0.25f, 0.0f, Vector2(-300, 40), 0, 5870517574170684619ull},
        {"anchor so far the length runs out behind the bulge", Animation::BOWEL_MOVEMENT, 0.25f, 0.0f, Vector2(-3000, 0), 0, 15809809562062232730ull},
        {"retracting", Animation::RETRACTING, 0.5f, 0.0f, Vector2(0, 0), 0, 1253548050582429751ull},
        {"sprites offset", Animation::BOWEL_MOVEMENT, 0.3f, 0.0f, Vector2(0, 0), 2, 7686932362035118156ull},
    };
    // Points about 30 apart in x with a height that jumps between -16.5 and 16.5: the first is
    // (20, -16.5), the second (52, 4.5). The bends are uneven, so neighbouring segments do not
    // share an angle or a length by accident.
    std::vector<Vector2> rope;
    for (int i = 0; i < 90; ++i)
        rope.emplace_back(static_cast<float>(30 * i + 2 * (i % 3) + 20), 1.5f * static_cast<float>((i * 37) % 23 - 11));
    const Vector2 end = rope.back() + Vector2(20, 5);
    // The pulsing width comes from the cosine table.
    Engine::EngineMath::InitLookupTables();
    // The width depends on the time, so it is fixed; otherwise the digests would change from run
    // to run.
    batches.time = 2.35;
    for (const Case& c : cases) {
        // A new rope per case, so nothing a former draw kept can affect the pinned picture.
        MonsterUtilityBowel drawn{world, *frames};
        drawn.origin = Vector2(0, 0);
        drawn.points = rope;
        drawn.spriteOffset = c.spriteOffset;
        // Measured from (0, 0) although some cases draw from another start. The stored length is
        // then too short for the path actually drawn, and that is how the cases with a moved
        // anchor make the length run out early.
        drawn.UpdateLength(Vector2(0, 0), end);
        if (c.animation == Animation::BOWEL_MOVEMENT)
            drawn.TransformIntoVictim();
        else if (c.animation == Animation::RETRACTING)
            drawn.Retract(2.0f);
        // Placed after the animation has been started, so the picture shows one chosen moment
        // without drawing up to it. Draw still moves the progress on by one frame.
        drawn.retraction->current = c.current;
        ClearQuads();
        const Vector2 tip = drawn.Draw(c.start, end, batches, c.follow);
        // The digest covers only vertices that are still queued. Had the batch flushed along the
        // way, part of the picture would be missing from it, so a larger rope needs another way to
        // compare.
        ASSERT_LE(sheet.QueuedVertices().size(), 2000u) << c.name << ": the queue must not have been flushed";
        EXPECT_EQ(Digest(sheet.QueuedVertices(), tip), c.digest) << c.name << " (" << sheet.QueuedVertices().size() / 4 << " quads)";
    }
}

// The same jagged rope with what the draw takes by other ways: other times, sprites on two sheets,
// more sprites than a draw keeps at hand, sprite counters that do not advance, and pieces short
// enough that a segment has more than eight. Every vertex is pinned as drawn before.
TEST_F(Bowels, EveryVertexStaysAsDrawnBeforeWithOtherTimesSheetsAndPieces)
{
    using Animation = MonsterUtilityBowel::Animation;
    Graphics::Testing::FakeTextureAsset otherPage{32, 16};
    Graphics::FastSpriteBatch::SpriteSheet& other = fastSprites.GetSpriteSheet(otherPage, Graphics::BatchSpriteUse::DISPLAYED);
    const auto twoSheets = Frames(4, &sheet);
    // Sprites 1 and 2 move to the second sheet while 0 and 3 stay, so successive pieces switch
    // between two queues. A draw that writes a run of pieces into a single sheet would fail here.
    twoSheets->GetUnchecked(1).SetSpriteSheet(&other);
    twoSheets->GetUnchecked(2).SetSpriteSheet(&other);
    const auto many = Frames(20, &sheet);
    struct Case {
        const char* name;
        Graphics::SpriteCollection* sprites;
        Animation animation;
        float current;
        double time;
        int32_t spriteOffset;
        float pieceLength;
        uint64_t digest;
    };
    const Case cases[] = {
        {"late time, bulge a fifth along", frames.get(), Animation::BOWEL_MOVEMENT, 0.8f, 12345.678, 0, 8.0f, 2085585150012161089ull},
        {"time before zero, whole", frames.get(), Animation::NONE, 1.0f, -7.3, 0, 8.0f, 14776157011799877065ull},
        {"two sheets, bulge halfway", twoSheets.get(), Animation::BOWEL_MOVEMENT, 0.5f, 2.35, 0, 8.0f, 13763153401543026527ull},
        {"twenty sprites, whole", many.get(), Animation::NONE, 1.0f, 2.35, 1, 8.0f, 6379323039558288336ull},
        {"counters below zero, bulge halfway", frames.get(), Animation::BOWEL_MOVEMENT, 0.5f, 2.35, -3, 8.0f, 2088602545554207995ull},
        {"short pieces, bulge a third along", frames.get(), Animation::BOWEL_MOVEMENT, 0.67f, 2.35, 0, 3.0f, 16201567915568739146ull},
    };
    std::vector<Vector2> rope;
    for (int i = 0; i < 90; ++i)
        rope.emplace_back(static_cast<float>(30 * i + 2 * (i % 3) + 20), 1.5f * static_cast<float>((i * 37) % 23 - 11));
    const Vector2 end = rope.back() + Vector2(20, 5);
    Engine::EngineMath::InitLookupTables();
    for (const Case& c : cases) {
        MonsterUtilityBowel drawn{world, *c.sprites};
        drawn.origin = Vector2(0, 0);
        drawn.points = rope;
        drawn.spriteOffset = c.spriteOffset;
        // The piece length is set before the draw because it decides how many pieces a segment
        // has: with 3 instead of 8, a segment of about 32 has more than eight.
        drawn.SetSupersampledSegmentLength(c.pieceLength);
        drawn.UpdateLength(Vector2(0, 0), end);
        if (c.animation == Animation::BOWEL_MOVEMENT)
            drawn.TransformIntoVictim();
        drawn.retraction->current = c.current;
        batches.time = c.time;
        ClearQuads();
        const Vector2 tip = drawn.Draw(Vector2(0, 0), end, batches, 0.0f);
        ASSERT_LE(sheet.QueuedVertices().size() + other.QueuedVertices().size(), 2000u) << c.name;
        // The factor makes the two sheets count differently, so a picture whose vertices landed in
        // the wrong sheet's queue does not add up to the same number.
        const uint64_t digest = Digest(sheet.QueuedVertices(), tip) * 31u + Digest(other.QueuedVertices(), tip);
        EXPECT_EQ(digest, c.digest) << c.name << " (" << sheet.QueuedVertices().size() / 4 << " + "
                                    << other.QueuedVertices().size() / 4 << " quads)";
    }
}

// A rope drawn frame after frame keeps the curves it laid and the lengths behind the bulge;
// whatever changes in between (the anchor, the points, the bulge, the time, the piece length, the
// sprites, points following the anchor), each frame must queue exactly what a rope drawn for the
// first time queues.
TEST_F(Bowels, ARopeDrawnAgainQueuesWhatAFreshRopeQueues)
{
    // One rope lives through all the steps and may reuse what it computed before; a second rope is
    // made anew per step and has nothing to reuse. If the kept rope misses a change that makes its
    // stored curves or lengths stale, the two pictures differ.
    Engine::EngineMath::InitLookupTables();
    MonsterUtilityBowel kept{world, *frames};
    kept.origin = Vector2(0, 0);
    for (int i = 0; i < 60; ++i)
        kept.points.emplace_back(static_cast<float>(31 * i + 25), 6.0f * static_cast<float>((i * 11) % 7 - 3));
    struct Step {
        const char* name;
        std::function<void(MonsterUtilityBowel&)> change;
        Vector2 start;
        float follow;
    };
    using Animation = MonsterUtilityBowel::Animation;
    // The steps build on one another, so their order is part of the test. The bulge goes forward
    // from 0.5 to 0.4 and back to 0.45, since lengths kept for the part behind it must hold in
    // both directions. A step without a change differs by its start or follow value, or repeats
    // the former picture.
    const Step steps[] = {
        {"first", [](MonsterUtilityBowel&) {}, Vector2(0, 0), 0.0f},
        {"again", [](MonsterUtilityBowel&) {}, Vector2(0, 0), 0.0f},
        {"anchor moved", [](MonsterUtilityBowel&) {}, Vector2(-6, 4), 0.0f},
        {"a middle point moved", [](MonsterUtilityBowel& b) { b.points[30].Y += 0.5f; }, Vector2(-6, 4), 0.0f},
        {"last point taken back", [](MonsterUtilityBowel& b) { b.points.pop_back(); }, Vector2(-6, 4), 0.0f},
        {"a point laid elsewhere", [](MonsterUtilityBowel& b) { b.points.push_back(b.points.back() + Vector2(20, 24)); },
         Vector2(-6, 4), 0.0f},
        {"bulge halfway", [](MonsterUtilityBowel& b) { b.TransformIntoVictim(); b.retraction->current = 0.5f; },
         Vector2(-6, 4), 0.0f},
        {"bulge on", [](MonsterUtilityBowel& b) { b.retraction->current = 0.4f; }, Vector2(-6, 4), 0.0f},
        {"a point behind the bulge moved", [](MonsterUtilityBowel& b) { b.points[8].Y += 0.25f; }, Vector2(-6, 4), 0.0f},
        {"bulge back", [](MonsterUtilityBowel& b) { b.retraction->current = 0.45f; }, Vector2(-6, 4), 0.0f},
        {"anchor moved under the bulge", [](MonsterUtilityBowel&) {}, Vector2(-4, 3), 0.0f},
        {"sprites offset under the bulge", [](MonsterUtilityBowel& b) { b.spriteOffset = 1; }, Vector2(-4, 3), 0.0f},
        {"points following the anchor under the bulge", [](MonsterUtilityBowel&) {}, Vector2(-7, 2), 0.5f},
        {"anchor moved, the points following it", [](MonsterUtilityBowel&) {}, Vector2(-9, 6), 0.5f},
        {"whole after the bulge",
         [](MonsterUtilityBowel& b) {
             b.animation = Animation::NONE;
             b.retraction->current = 1.0f;
         },
         Vector2(-6, 4), 0.0f},
        {"time on", [this](MonsterUtilityBowel&) { batches.time += 0.3; }, Vector2(-6, 4), 0.0f},
        {"shorter pieces", [](MonsterUtilityBowel& b) { b.SetSupersampledSegmentLength(6.0f); }, Vector2(-6, 4), 0.0f},
        {"points following the anchor", [](MonsterUtilityBowel&) {}, Vector2(-9, 2), 0.5f},
    };
    batches.time = 1.1;
    for (const Step& f : steps) {
        f.change(kept);
        // The length depends on the start and on the points the step may just have changed, so it
        // is measured again before the fresh rope copies it.
        kept.UpdateLength(f.start, kept.points.back() + Vector2(10, 0));
        const Vector2 end = kept.points.back() + Vector2(10, 0);
        // The fresh rope receives the inputs of a draw by hand. A new field that affects the
        // picture has to be copied here too, or the comparison fails for a reason that has nothing
        // to do with reuse.
        MonsterUtilityBowel fresh{world, *frames};
        fresh.origin = kept.origin;
        fresh.points = kept.points;
        fresh.totalLength = kept.totalLength;
        fresh.animation = kept.animation;
        // Copied before either rope is drawn. Draw advances the animation, so a copy taken after
        // the kept rope's draw would be one frame ahead.
        fresh.retraction->current = kept.retraction->current;
        fresh.SetSupersampledSegmentLength(kept.SupersampledSegmentLength());
        fresh.spriteOffset = kept.spriteOffset;
        ClearQuads();
        const Vector2 freshTip = fresh.Draw(f.start, end, batches, f.follow);
        const uint64_t expected = Digest(sheet.QueuedVertices(), freshTip);
        const size_t expectedQuads = sheet.QueuedVertices().size() / 4;
        ClearQuads();
        const Vector2 keptTip = kept.Draw(f.start, end, batches, f.follow);
        EXPECT_EQ(Digest(sheet.QueuedVertices(), keptTip), expected)
            << f.name << " (" << sheet.QueuedVertices().size() / 4 << " quads, " << expectedQuads << " fresh)";
        // Two empty pictures would also have equal digests, so the step counts only when something
        // was drawn.
        ASSERT_GT(expectedQuads, 0u) << f.name;
    }
}

// Possession controller

namespace {

using Mode = PlayerImpersonation::Mode;

// A room with a creature of two nodes at (100, 100) that already is the player. A possession does
// not start without a player creature, so SetPlayer has to come before the first Impersonate.
struct Possession : ::testing::Test {
    CreatureWorld world;
    Creature* creature = nullptr;
    Engine::Controller& controller = world.controller;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        creature = &world.Players().SpawnMonster(2, Vector2(100, 100), false);
        world.Players().SetPlayer(creature);
    }
    PlayerImpersonation& Imp() { return world.Players().Impersonation(); }
    // Reduces the recorded hurts to their types in order, since how a possession ends is told by
    // that sequence.
    std::vector<HurtType> Types(const Possessable& body)
    {
        std::vector<HurtType> types;
        for (const Hurt& h : body.hurts)
            types.push_back(h.type);
        return types;
    }
};

} // namespace

TEST_F(Possession, StartsWithThePlayersControllerOnTheBrain)
{
    auto body = MakeBody(Vector2(150, 100));
    // Of the three flags the first marks the victim as a zombie and the second makes the
    // possession ultimate, as the tests further down show.
    Imp().Impersonate(&controller, body.get(), nullptr, false, false, true);
    EXPECT_EQ(Imp().OccupiedBrain, body->brain.get());
    EXPECT_EQ(body->brain->Controller(), &controller);
    EXPECT_EQ(body->brain->ParentImpersonation(), &Imp());
    EXPECT_TRUE(Imp().IsImpersonating());
    EXPECT_EQ(Imp().ImpersonatedObject(), body.get());
    EXPECT_EQ(Imp().Feedback().level, 1.0f);
    EXPECT_EQ(Imp().Bowel().origin, creature->CurrentPosition());
    EXPECT_TRUE(world.Players().IsImpersonationRunning());
    // The camera follows the body; the default aim adds no offset.
    controller.isDefaultAim = true;
    EXPECT_EQ(world.Players()._Followable_Position(0), Vector2(150, 100));
    controller.isDefaultAim = false;
    controller.aimX = 3;
    controller.aimY = 4;
    const Vector2 followed = world.Players()._Followable_Position(0);
    // The aim (3, 4) has length 5, so its direction is (0.6, 0.8). Times the brain's camera offset
    // of 100 that is (60, 80), added to the body's place (150, 100).
    EXPECT_NEAR(followed.X, 150 + 60, 1e-3f);
    EXPECT_NEAR(followed.Y, 100 + 80, 1e-3f);
    EXPECT_EQ(world.Players().get__Followable_Velocity(), Vector2(1, 2));
}

TEST_F(Possession, TheZeroedAimIsThePossessionsAimFromTheGivenPlaceElseTheControllers)
{
    auto body = MakeBody(Vector2(150, 100));
    CountingController other;
    other.aimX = 3;
    other.aimY = -4;
    // Started without a parent possession, so the brain has only the controller to ask. Its aim
    // comes back unchanged, and the place passed in plays no part.
    body->brain->StartImpersonation(&other, nullptr);
    EXPECT_EQ(body->brain->GetZeroedAim(Vector2(100, 20)), Vector2(3, -4));

    Imp().Impersonate(&controller, body.get(), nullptr, false, false, true);
    // The possession's aim is a point in the world, so the place is subtracted: (300, 50) less
    // (100, 20) gives (200, 30).
    Imp().ControllerAim().worldPosition = Vector2(300, 50);
    EXPECT_EQ(body->brain->GetZeroedAim(Vector2(100, 20)), Vector2(200, 30));
}

// A body that dies while possessed costs the creature a node's hurt, whose handling ends the
// possession; a zombie's death simply ends it.
TEST_F(Possession, ABodyThatDiesHurtsTheCreatureUnlessItWasAZombie)
{
    world.Settle();
    // A squeezed creature might not take the hurt this test waits for. The body is opened here,
    // and IsVulnerable is checked again inside the loop before the victim dies.
    creature->squeezing->Set(0);
    for (const bool zombie : {true, false}) {
        SCOPED_TRACE(zombie);
        auto body = MakeBody(Vector2(150, 100));
        Imp().Impersonate(&controller, body.get(), nullptr, zombie, false, true);
        world.Step();
        world.Settle();
        ASSERT_TRUE(creature->IsVulnerable());
        // The vibration stands for the creature's hurt, so earlier ones are cleared right before
        // the victim dies. For a zombie the list must stay empty.
        world.vibrations.clear();
        body->dead = true;
        world.Step();
        EXPECT_EQ(Imp().OccupiedBrain, nullptr);
        EXPECT_EQ(world.vibrations.empty(), zombie) << "the creature was hurt";
        // A zombie gets one more hurt, IMPERSONATION, ahead of the usual IMPERSONATION_END.
        const std::vector<HurtType> ending = zombie ? std::vector<HurtType>{HurtType::IMPERSONATION, HurtType::IMPERSONATION_END}
                                                   : std::vector<HurtType>{HurtType::IMPERSONATION_END};
        EXPECT_EQ(Types(*body), ending);
        // Nothing draws the rope here, and its retraction finishes in Draw. Emptying it and
        // stepping twice lets this possession finish before the next round starts.
        Imp().Bowel().ClearPoints();
        world.Step(2);
        world.Settle();
    }
}

TEST_F(Possession, ATargetWithoutABrainIsRefusedWithoutReleasingTheRunningOne)
{
    auto body = MakeBody(Vector2(150, 100));
    // Started as ultimate so that the refused calls, which pass false for that flag, would show if
    // they overwrote the running possession's state before checking the target.
    Imp().Impersonate(&controller, body.get(), nullptr, false, true, false);
    Possessable mindless(Interface::HURTABLE);
    Imp().Impersonate(&controller, &mindless, nullptr, false, false, true);
    EXPECT_EQ(Imp().OccupiedBrain, body->brain.get());
    EXPECT_EQ(body->brain->Controller(), &controller);
    EXPECT_TRUE(Imp().IsUltimate());
    Imp().Impersonate(&controller, nullptr, nullptr, false, false, true);
    EXPECT_EQ(Imp().OccupiedBrain, body->brain.get());
}

TEST_F(Possession, AHandOverEndsOnlyTheOldBrainsControlAndKeepsTheRope)
{
    auto first = MakeBody(Vector2(250, 100));
    auto second = MakeBody(Vector2(260, 100));
    Imp().Impersonate(&controller, first.get(), nullptr, false, false, true);
    world.Step();
    // The bodies are 150 or more from the creature, so a single step lays several points of 32.
    // The count is kept to show that the second Impersonate neither clears nor restarts the rope.
    const size_t laid = Imp().Bowel().points.size();
    ASSERT_GT(laid, 2u);
    Imp().Impersonate(&controller, second.get(), nullptr, false, false, true);
    // The old victim gets its AI back but no hurt at all, not even IMPERSONATION_END: a hand-over
    // is not an ending.
    EXPECT_EQ(first->brain->Controller(), &first->ai);
    EXPECT_TRUE(first->hurts.empty());
    EXPECT_EQ(Imp().Bowel().points.size(), laid);
    EXPECT_EQ(Imp().CurrentMode(), Mode::NORMAL);
    EXPECT_EQ(Imp().OccupiedBrain, second->brain.get());
}

TEST_F(Possession, TheButtonEndsAManualPossessionOnlyAfterHalfASecond)
{
    auto body = MakeBody(Vector2(200, 100));
    Imp().Impersonate(&controller, body.get(), nullptr, false, false, true);
    // The button is held down through the first 29 steps without effect. After 2 more steps with
    // it released, 31 have passed, beyond the 30 that make half a second, and the next press ends
    // the possession.
    for (int step = 0; step < 29; ++step) {
        controller.impersonation = true;
        world.Step();
        ASSERT_EQ(Imp().OccupiedBrain, body->brain.get()) << step;
    }
    controller.impersonation = false;
    world.Step(2);
    ASSERT_EQ(Imp().OccupiedBrain, body->brain.get());
    controller.impersonation = true;
    world.Step();
    EXPECT_EQ(Imp().OccupiedBrain, nullptr);
    EXPECT_FALSE(controller.impersonation) << "the press is consumed";
    EXPECT_EQ(Imp().CurrentMode(), Mode::RETRACT_ANIMATION);
    EXPECT_TRUE(Imp().Bowel().IsAnimating());
    EXPECT_EQ(Types(*body), std::vector<HurtType>{HurtType::IMPERSONATION_END});
    EXPECT_EQ(body->brain->Controller(), &body->ai);
    // The victim is free at once, but the possession counts as running until the rope is back.
    // Code that asks IsImpersonating must not take true to mean that a brain is occupied.
    EXPECT_TRUE(Imp().IsImpersonating()) << "until the rope is back";
}

TEST_F(Possession, ARopeBeyondTheRangeTearsUnlessTheBrainOverridesIt)
{
    for (const bool overrides : {false, true}) {
        auto body = MakeBody(Vector2(100 + 470, 100));
        // With the multiplier at 0.5 a victim 470 from the creature is still held and one at 490
        // is lost, so the limit lies between the two. A brain that overrides the distance is kept
        // at 490 as well.
        body->brain->range = 0.5f;
        body->brain->overrideDistance = overrides;
        Imp().Impersonate(&controller, body.get(), nullptr, false, false, true);
        // The possession is updated directly, without a world step, so the creature's body does
        // not move and the distances stay exact.
        Imp().Update();
        EXPECT_EQ(Imp().OccupiedBrain, body->brain.get());
        body->brain->position = Vector2(100 + 490, 100);
        Imp().Update();
        EXPECT_EQ(Imp().OccupiedBrain == nullptr, !overrides) << overrides;
        Imp().EndImpersonation();
    }
}

TEST_F(Possession, EndingHurtsTheVictimPerCase)
{
    struct Case {
        bool zombie, transform;
        std::vector<HurtType> hurts;
        Mode mode;
    };
    // The two flags act independently. A zombie gets IMPERSONATION first in either case; a brain
    // that can be transformed into gets TRANSFORMATION instead of IMPERSONATION_END and leads into
    // the morph rather than the retraction.
    const Case cases[] = {
        {false, false, {HurtType::IMPERSONATION_END}, Mode::RETRACT_ANIMATION},
        {true, false, {HurtType::IMPERSONATION, HurtType::IMPERSONATION_END}, Mode::RETRACT_ANIMATION},
        {true, true, {HurtType::IMPERSONATION, HurtType::TRANSFORMATION}, Mode::MORPH_SQUEEZE},
        {false, true, {HurtType::TRANSFORMATION}, Mode::MORPH_SQUEEZE},
    };
    for (const Case& c : cases) {
        auto body = MakeBody(Vector2(200, 120));
        body->brain->transform = c.transform;
        body->brain->worth = 3;
        Imp().Impersonate(&controller, body.get(), nullptr, c.zombie, false, true);
        Imp().EndImpersonation();
        EXPECT_EQ(Types(*body), c.hurts) << c.zombie << c.transform;
        for (const Hurt& h : body->hurts)
            EXPECT_EQ(h.amount, 1000.0f);
        EXPECT_EQ(Imp().CurrentMode(), c.mode);
        EXPECT_EQ(body->brain->Controller(), &body->ai);
        EXPECT_EQ(Imp().Feedback().level, 0.0f);
        if (c.transform) {
            // The brain's NodesWorth of 3 is carried over as the number of nodes to grow, and the
            // place is the victim's at the moment of ending, since the victim may be gone by the
            // time the morph is over.
            EXPECT_EQ(Imp().morphNodeGrow, 3);
            EXPECT_EQ(Imp().targetMorphPosition, Vector2(200, 120));
            EXPECT_EQ(creature->squeezing->target, 1.0f);
        }
        // The next possession starts in NORMAL whatever this one left.
        creature->squeezing->Set(0);
    }
}

TEST_F(Possession, AMonsterlessMorphingBrainGoesThroughTheMorphAndReformsAtItsPlace)
{
    auto body = MakeBody(Vector2(180, 110));
    // A monsterless brain has no rope, so three steps lay no points. The morph still uses the
    // empty rope's animation as its clock, and for that reason a Draw is needed below.
    body->brain->monsterless = true;
    body->brain->transform = true;
    Imp().Impersonate(&controller, body.get(), nullptr, false, false, false);
    world.Step(3);
    EXPECT_TRUE(Imp().Bowel().points.empty()) << "no rope";
    Imp().EndImpersonation();
    EXPECT_EQ(Imp().CurrentMode(), Mode::MORPH_SQUEEZE);
    // The morph shader's progress per mode.
    EXPECT_EQ(Imp().MorphProgress(0), std::optional<float>(0.0f));
    int steps = 0;
    // The step limit keeps a morph that gets stuck from hanging the test; the assertion after the
    // loop then reports the mode it stuck in.
    while (Imp().CurrentMode() == Mode::MORPH_SQUEEZE && steps++ < 120)
        world.Step();
    ASSERT_EQ(Imp().CurrentMode(), Mode::MORPH_ANIMATION);
    // This part of the morph fills the first fifth of the progress: at 0.75 a quarter of the
    // animation is done, and 0.25 × 0.2 = 0.05.
    Imp().Bowel().retraction->current = 0.75f;
    EXPECT_NEAR(Imp().MorphProgress(0).value_or(-1), 0.25f * 0.2f, 1e-6f);
    world.Step();
    EXPECT_EQ(Imp().CurrentMode(), Mode::MORPH_ANIMATION);
    // The empty rope's next draw stops its animation; the step after ends the morph.
    Imp().Bowel().Draw(creature->CurrentPosition(), Imp().Bowel().CurrentPoint(), CreatureBatches{}, 0);
    world.Step();
    EXPECT_EQ(Imp().CurrentMode(), Mode::MORPH_END);
    EXPECT_EQ(creature->squeezing->target, 0.0f);
    // The squeeze is set by hand for one reading and put back afterwards, so the creature goes on
    // re-forming from where it was.
    const float squeezing = creature->squeezing->current;
    creature->squeezing->current = 0.5f;
    // A place far off, so the check after the next call can only pass if MorphProgress itself
    // writes the creature's interpolated position into the target. That query is not free of side
    // effects.
    Imp().targetMorphPosition = Vector2(-1000, -1000);
    // The progress goes on from the 0.2 at which the former part ends: half squeezed adds 0.25,
    // which makes 0.45.
    EXPECT_NEAR(Imp().MorphProgress(0.5f).value_or(-1), 0.25f + 0.2f, 1e-6f);
    EXPECT_EQ(Imp().targetMorphPosition, creature->Position(0.5f)) << "the picture follows the re-forming creature";
    creature->squeezing->current = squeezing;
    while (Imp().CurrentMode() == Mode::MORPH_END && steps++ < 400)
        world.Step();
    EXPECT_EQ(Imp().CurrentMode(), Mode::NORMAL);
    EXPECT_FALSE(Imp().MorphProgress(0).has_value()) << "nothing morphs";
    EXPECT_TRUE(std::any_of(world.gibs.begin(), world.gibs.end(), [](const BloodParticle& g) { return g.count == 100; }));
    world.Settle();
    EXPECT_LT(Vector2::Distance(creature->CurrentPosition(), Vector2(180, 110)), 24.0f) << "re-formed at the brain";
}

TEST_F(Possession, AMissingCreatureEndsThePossessionWithoutTouchingIt)
{
    auto body = MakeBody(Vector2(200, 100));
    body->brain->transform = true;
    Imp().Impersonate(&controller, body.get(), nullptr, true, false, true);
    Imp().Update();
    // The player's creature disappears in the middle of a possession. Drawing and updating have to
    // cope with the null before the possession is cleared, so both are called while the brain is
    // still occupied.
    world.Players().SetPlayer(nullptr);
    Imp().DrawBackground(CreatureBatches{});
    Imp().Update();
    EXPECT_EQ(Imp().OccupiedBrain, nullptr);
    // The brain allows a transformation, and with a creature this would have gone into the morph.
    // Without one the ending falls back to the plain hurts and empties the rope at once, since
    // nothing is left to pull it back to.
    EXPECT_EQ(Imp().CurrentMode(), Mode::NORMAL) << "no morph without a creature";
    EXPECT_TRUE(Imp().Bowel().points.empty());
    EXPECT_EQ(Types(*body), (std::vector<HurtType>{HurtType::IMPERSONATION, HurtType::IMPERSONATION_END}));
    EXPECT_EQ(body->brain->Controller(), &body->ai);
    EXPECT_FALSE(Imp().IsImpersonating());

    // Nothing starts without a creature.
    Imp().Impersonate(&controller, body.get(), nullptr, false, false, true);
    EXPECT_EQ(Imp().OccupiedBrain, nullptr);

    // A later mode returns to normal with the rope emptied.
    world.Players().SetPlayer(creature);
    Imp().Impersonate(&controller, body.get(), nullptr, false, false, true);
    Imp().EndImpersonation();
    // Now the creature goes missing after the brain was already released, in the middle of the
    // morph. MorphProgress is asked before Update, as a frame might draw first.
    ASSERT_EQ(Imp().CurrentMode(), Mode::MORPH_SQUEEZE);
    world.Players().SetPlayer(nullptr);
    Imp().MorphProgress(0);
    Imp().Update();
    EXPECT_EQ(Imp().CurrentMode(), Mode::NORMAL);
    EXPECT_TRUE(Imp().Bowel().points.empty());
}

TEST_F(Possession, TheUltimateMorphShakesUntilTheCreatureIsSqueezed)
{
    auto body = MakeBody(Vector2(200, 100));
    Imp().Impersonate(&controller, body.get(), nullptr, false, true, false);
    EXPECT_EQ(Imp().Feedback().level, 0.0f);
    // An ultimate possession squeezes the creature right away and gives no feedback, unlike the
    // ordinary one, whose level starts at 1.
    EXPECT_EQ(creature->squeezing->target, 1.0f);
    Imp().UltimateImpersonationMorph(Vector2(210, 90));
    EXPECT_EQ(Imp().CurrentMode(), Mode::ULTIMATE_MORPH_ANIMATION);
    EXPECT_EQ(world.Players()._Followable_Position(0), creature->CurrentPosition());
    creature->squeezing->current = 0.5f;
    Imp().Update();
    ASSERT_EQ(world.shakes.size(), 1u);
    // The shake grows with the squeeze: half squeezed gives 0.5 × 8 + 4 = 8. Update ends the morph
    // once the squeeze reaches 1, and calls the brain's completion once.
    EXPECT_FLOAT_EQ(world.shakes[0].first, 0.5f * 8 + 4);
    EXPECT_EQ(Imp().MorphProgress(0), std::optional<float>(0.5f));
    creature->squeezing->current = 1.0f;
    Imp().Update();
    EXPECT_EQ(Imp().CurrentMode(), Mode::NORMAL);
    EXPECT_EQ(body->brain->completed, 1);
    EXPECT_EQ(world.gibs.back().count, 10);
}

// The impersonation skill and tadpoles

namespace {

// Adds the skill at level 1, where it launches a tadpole, to the possession fixture. The creature
// is opened and its wall contacts are cleared, so a test decides by touchingWalls->Set() which
// nodes allow the skill.
struct Scouting : Possession {
    Objects::ImpersonationSkill& Skill() { return *creature->ClassSkills().GetImpersonationSkill(); }
    void SetUp() override
    {
        Possession::SetUp();
        world.Settle();
        world.light.SetSkillLevel(Objects::SkillUpgradeType::IMPERSONATION, 1);
        creature->squeezing->Set(0);
        for (MonsterNode* n : creature->allNodes)
            n->touchingWalls->Reset();
    }
};

// A possessable body with a physical presence a tadpole can find.
struct FoundBody {
    // The order of the members matters: the physical body holds a pointer to the point and,
    // through userData, to the possessable body. Members are destroyed in reverse, so the physical
    // body goes first.
    Engine::Owned<Possessable> body;
    std::unique_ptr<Physics::PhysicalPoint> point;
    std::unique_ptr<Zividuz::Physics::Bodies::SinglePointBody> physical;
    FoundBody(CreatureWorld& world, Vector2 at) : body(MakeBody(at))
    {
        point = std::make_unique<Physics::PhysicalPoint>(at, Vector2(), 1.0f, 0.9f, 0.0f);
        physical = std::make_unique<Zividuz::Physics::Bodies::SinglePointBody>(&world.physics, point.get(), 8.0f, 1.0f,
                                                                               false, 1.0f);
        // Links the physical body back to the object, so that something touching the one can find
        // the other. It is set, with the collision flags and the bounds, before the body becomes
        // active.
        physical->userData = body.get();
        physical->collisionFlags = Physics::CollisionMask::MELEE_RECEIVER;
        physical->UpdateAABB();
        physical->Activate();
    }
};

} // namespace

TEST_F(Scouting, WithoutWallOrBackgroundThePressFailsAndCrossesEveryNode)
{
    // A node over a background wall would also allow the skill, so the test first makes sure that
    // the room has none under these nodes.
    for (MonsterNode* n : creature->allNodes)
        ASSERT_FALSE(world.IsInsideBackgroundCollision(n->center->Position()));
    Skill().Update(&controller, true, false);
    EXPECT_FALSE(Skill().IsBeingUsed());
    // The running timer is what makes the crosses appear. Success must leave it alone, and so the
    // test lets it run out before the second press.
    EXPECT_FALSE(Skill().feedbackTimer.IsFinished());
    EXPECT_EQ(world.Players().TadpoleCount(), 0);
    EXPECT_FALSE(Imp().IsImpersonating());

    // One node that touched a wall is enough, and success leaves the crosses' timer alone.
    world.Step(40);
    world.Settle();
    ASSERT_TRUE(Skill().feedbackTimer.IsFinished());
    creature->allNodes[1]->touchingWalls->Set();
    Skill().Update(&controller, true, false);
    EXPECT_TRUE(Skill().IsBeingUsed());
    EXPECT_TRUE(Skill().feedbackTimer.IsFinished());
    // The skill remembers per node whether it had a hold. One is enough to start, but node 0 still
    // counts as failing.
    EXPECT_EQ(Skill().backgroundNodes[0], false);
    EXPECT_EQ(Skill().backgroundNodes[1], true);
}

TEST_F(Scouting, LevelOneLaunchesATadpoleThePlayerSteersAtOnce)
{
    creature->allNodes[0]->touchingWalls->Set();
    creature->grabAim->position = Vector2(1, 0);
    Skill().Update(&controller, true, false);
    ASSERT_EQ(world.Players().TadpoleCount(), 1);
    Objects::Tadpole& t = *world.Players().TadpoleAt(0);
    // The tadpole's own brain is occupied like any victim's. The player therefore steers it
    // through the ordinary possession, with half the usual range.
    EXPECT_EQ(Imp().OccupiedBrain, &t.GetBrain());
    EXPECT_EQ(t.GetBrain().Controller(), &controller);
    EXPECT_EQ(t.GetBrain().CameraOffset, 70.0f);
    EXPECT_EQ(t.GetBrain().controlsVariant, Engine::ControlsVariant::MONSTER);
    EXPECT_EQ(t.GetBrain().RangeMultiplier(), 0.5f);
    EXPECT_TRUE(t.GetBrain().CanBreakImpersonation());
    EXPECT_EQ(Skill().impersonationPositions[0], creature->allNodes[0]->center->Position());
    EXPECT_TRUE(world.Players().IsPlayer(&t));

    const Vector2 start = t.Center().Position();
    world.Step(6);
    world.Settle();
    EXPECT_GT(t.Center().Position().X, start.X + 1) << "the launch thrust along the aim";
    // Pressing again does nothing here.
    Skill().Update(&controller, true, false);
    EXPECT_EQ(world.Players().TadpoleCount(), 1);

    // Calling it back returns it to the pool, and the skill stops.
    world.Step(30);
    controller.impersonation = true;
    world.Step();
    world.Settle();
    EXPECT_EQ(world.Players().TadpoleCount(), 0);
    EXPECT_EQ(t.poolIndex, -1);
    EXPECT_EQ(Imp().OccupiedBrain, nullptr);
    world.Step();
    EXPECT_TRUE(Skill().IsBeingUsed()) << "while the rope pulls back";
    // The rope's retraction finishes in the draw.
    Imp().Bowel().ClearPoints();
    world.Step(2);
    EXPECT_FALSE(Imp().IsImpersonating());
    EXPECT_FALSE(Skill().IsBeingUsed());
}

TEST_F(Scouting, ALatchedTadpoleHandsThePossessionToItsVictimAfter110Steps)
{
    FoundBody victim(world, Vector2(140, 100));
    world.Players().SetPlayer(creature);
    creature->allNodes[0]->touchingWalls->Set();
    creature->grabAim->position = Vector2(1, 0);
    Skill().Update(&controller, true, false);
    Objects::Tadpole& t = *world.Players().TadpoleAt(0);
    int steps = 0;
    // Latching needs the tadpole to reach the body by physics, which takes a number of steps not
    // fixed here; the limit of 200 only keeps a miss from looping without end.
    while (!t.objectToPossess.IsValid() && steps++ < 200) {
        world.Step();
        world.Settle();
    }
    ASSERT_TRUE(t.objectToPossess.IsValid()) << "never latched";
    EXPECT_FALSE(t.GetBrain().CanBreakImpersonation()) << "latched on a brainer";
    EXPECT_TRUE(t.GetBrain().OverrideDistanceConstraint());
    const auto catches = [&] {
        return std::count_if(world.played.begin(), world.played.end(),
                             [](const PlayedSound& p) { return p.path == "sounds/monster/impersonation_catch"; });
    };
    EXPECT_EQ(catches(), 1) << "on the first latched step";
    // The step that latched and these 109 make 110 during which the tadpole stays in control. The
    // step after the loop passes the possession on.
    for (int i = 1; i < 110; ++i) {
        world.Step();
        ASSERT_EQ(Imp().OccupiedBrain, &t.GetBrain()) << i;
    }
    EXPECT_EQ(catches(), 1);
    world.Step();
    world.Settle();
    EXPECT_EQ(Imp().OccupiedBrain, victim.body->brain.get());
    EXPECT_EQ(victim.body->brain->Controller(), &controller);
    // The tadpole goes back to the pool once the victim has been taken over, so a pointer to it
    // must not be taken as a live tadpole afterwards.
    EXPECT_EQ(t.poolIndex, -1) << "the hand-over kills the tadpole";
    EXPECT_FALSE(victim.body->hurts.empty());
}

namespace {

// A human's corpse lying as one part; it may be possessed, through a body it raises.
struct LyingCorpse : Objects::Corpse {
    // The initialisers follow the order of the members: the physical body needs the point and the
    // part needs the body. The corpse itself is passed on half built, so the part may keep the
    // reference but has to wait before using it.
    LyingCorpse(CreatureWorld& world, Vector2 at)
        : Corpse(Interface::HURTABLE), point(at, Vector2(), 1.0f, 0.9f, 0.0f),
          body(&world.physics, &point, 8.0f, 1.0f, false, 1.0f), part(*this, &body), raised(MakeBody(at))
    {
        // A hit leads to the part and not to the corpse. What a tadpole latches on is therefore
        // the part, and the corpse is reached through it.
        body.userData = &part;
        body.collisionFlags = Physics::CollisionMask::MELEE_RECEIVER;
        body.UpdateAABB();
        body.Activate();
    }
    bool IsDevourable() override { return true; }
    bool DevourPart(Physics::Body*, bool&, bool&) override { return false; }
    void MakePlatformTransparent(Physics::Body*) override {}
    bool CanBeImpersonated() override { return possessable; }
    // Reports the raised body as a zombie through the reference and hands out a pointer only. The
    // corpse goes on owning that body, so it has to outlive the possession.
    Engine::GameObject* PrepareImpersonation(bool& zombie) override
    {
        zombie = true;
        prepared = true;
        return raised.get();
    }
    Physics::Body* BodyMiddle() override { return &body; }
    void _Hurtable_Hurt(HurtType type, GameObject* by, float amount, Vector2, Vector2, Physics::Body*) override
    {
        hurts.push_back(type);
        lastAmount = amount;
        lastBy = by;
        // Stays true once a hurt has arrived after the body was raised. It lets the test prove the
        // order of the two calls, which the list of hurts alone could not show.
        hurtOncePrepared = hurtOncePrepared || prepared;
    }

    Physics::PhysicalPoint point;
    Zividuz::Physics::Bodies::SinglePointBody body;
    Part part;
    Engine::Owned<Possessable> raised;
    bool possessable = true;
    std::vector<HurtType> hurts;
    float lastAmount = -1;
    GameObject* lastBy = nullptr;
    bool prepared = false, hurtOncePrepared = false;
};

} // namespace

TEST_F(Scouting, APossessableCorpseIsLatchedOnAndRaisesAZombieThePlayerSteers)
{
    // The corpse that may not be possessed comes first. Its round has to end the tadpole's flight
    // and wait for the skill to stop, because the second round needs the same skill to be free
    // again.
    for (const bool possessable : {false, true}) {
        SCOPED_TRACE(possessable);
        LyingCorpse corpse(world, Vector2(140, 100));
        corpse.possessable = possessable;
        corpse.raised->brain->tadpoles = false; // the corpse is latched on for itself
        world.Players().SetPlayer(creature);
        creature->allNodes[0]->touchingWalls->Set();
        creature->grabAim->position = Vector2(1, 0);
        Skill().Update(&controller, true, false);
        ASSERT_EQ(world.Players().TadpoleCount(), 1);
        Objects::Tadpole& t = *world.Players().TadpoleAt(0);
        int steps = 0;
        while (!t.objectToPossess.IsValid() && steps++ < 150) {
            world.Step();
            world.Settle();
        }
        if (!possessable) {
            EXPECT_FALSE(t.objectToPossess.IsValid()) << "a corpse that cannot be possessed is passed over";
            Imp().EndImpersonation();
            // The pulled-back rope's next draw ends its animation.
            world.Step();
            world.Settle();
            Imp().Bowel().ClearPoints();
            Imp().Bowel().Draw(creature->CurrentPosition(), Imp().Bowel().CurrentPoint(), CreatureBatches{}, 0);
            // Gives the skill up to 60 steps to notice that the possession is over; the assertion
            // after it catches a skill that never stops.
            for (int i = 0; i < 60 && Skill().IsBeingUsed(); ++i)
                world.Step();
            ASSERT_FALSE(Skill().IsBeingUsed());
            world.Settle();
            continue;
        }
        ASSERT_TRUE(t.objectToPossess.IsValid()) << "never latched";
        EXPECT_EQ(t.objectToPossess.Value(), &corpse.part);
        EXPECT_EQ(t.corpseToPossess.Value(), &corpse);
        EXPECT_TRUE(t.GetBrain().CanBreakImpersonation()) << "no brainer: the player may still call it back";
        world.Step();
        world.Settle();
        EXPECT_LT(Vector2::Distance(t.Center().Position(), corpse.point.Position()), 4.0f)
            << "it clings to the corpse's middle";
        EXPECT_FALSE(corpse.hurts.empty());
        // A brain that refuses tadpoles still takes the hand-over from a corpse.
        corpse.raised->brain->tadpoles = true;
        // Stops as soon as the tadpole loses control. The check after the loop tells whether the
        // raised body really took over or the time just ran out.
        for (int i = 0; i < 110 && Imp().OccupiedBrain == &t.GetBrain(); ++i)
            world.Step();
        EXPECT_EQ(Imp().OccupiedBrain, corpse.raised->brain.get());
        EXPECT_EQ(t.poolIndex, -1);
        // The last hurt is an IMPERSONATION with amount 0 from the creature. It does no damage and
        // announces the take-over, and it has to arrive before the corpse raises its body.
        EXPECT_EQ(corpse.hurts.back(), HurtType::IMPERSONATION);
        EXPECT_EQ(corpse.lastAmount, 0.0f);
        EXPECT_EQ(corpse.lastBy, creature);
        EXPECT_TRUE(corpse.prepared);
        EXPECT_FALSE(corpse.hurtOncePrepared) << "hurt before it raises its body";
        // Raised as a zombie: the end of the possession kills it.
        corpse.raised->hurts.clear();
        Imp().EndImpersonation();
        // The zombie flag came from PrepareImpersonation and not from the launch, and yet the
        // ending treats the body as a zombie with both hurts.
        EXPECT_EQ(Types(*corpse.raised), (std::vector<HurtType>{HurtType::IMPERSONATION, HurtType::IMPERSONATION_END}));
    }
}

// A victim that dies while held lies on as a corpse: the tadpole holds on to the corpse's middle.
TEST_F(Scouting, AVictimThatDiesWhileHeldIsClungToThroughItsCorpse)
{
    FoundBody victim(world, Vector2(140, 100));
    LyingCorpse remains(world, Vector2(150, 70));
    remains.possessable = false; // passed over by the probe: only the victim's death leads to it
    world.Players().SetPlayer(creature);
    creature->allNodes[0]->touchingWalls->Set();
    creature->grabAim->position = Vector2(1, 0);
    Skill().Update(&controller, true, false);
    Objects::Tadpole& t = *world.Players().TadpoleAt(0);
    for (int steps = 0; !t.objectToPossess.IsValid() && steps < 200; ++steps) {
        world.Step();
        world.Settle();
    }
    ASSERT_EQ(t.objectToPossess.Value(), victim.body.get()) << "never latched";
    // Setting the pointer is enough for the body to report a spawned corpse; `dead` stays false.
    // The hurts are cleared next so that the last check sees just what arrives from here on.
    victim.body->corpse = &remains;
    victim.body->hurts.clear();
    world.Step();
    world.Settle();
    // The remains lie at (150, 70) while the victim's physical body stays at (140, 100), about 32
    // away, so being within 4 of the remains means the tadpole really changed its hold.
    EXPECT_LT(Vector2::Distance(t.Center().Position(), remains.point.Position()), 4.0f);
    ASSERT_FALSE(remains.hurts.empty());
    EXPECT_EQ(remains.hurts.back(), HurtType::IMPERSONATION);
    EXPECT_EQ(remains.lastAmount, 0.0f);
    EXPECT_TRUE(victim.body->hurts.empty()) << "the corpse takes the hurt in its place";
}

TEST_F(Scouting, LevelTwoMorphsIntoAHumanWithoutATadpole)
{
    world.light.SetSkillLevel(Objects::SkillUpgradeType::IMPERSONATION, 2);
    creature->allNodes[0]->touchingWalls->Set();
    Skill().Update(&controller, true, false);
    EXPECT_EQ(world.Players().TadpoleCount(), 0);
    // The ultimate possession calls a human up and squeezes the creature toward it (the test
    // world's humans have no brain to take over).
    EXPECT_EQ(world.humans.size(), 1u);
    // The slow sweep marks the ultimate possession's squeeze. The skill counts as used although no
    // tadpole exists.
    EXPECT_EQ(creature->squeezing->sweepSpeed, 0.2f);
    EXPECT_TRUE(Skill().IsBeingUsed());
}

// While a tadpole is out the body stays where it was: the first 20 nodes are pulled back to
// their saved places unless the body squeezes, and the skill stops once another creature is
// the player.
TEST_F(Scouting, WhileATadpoleIsOutTheFirstTwentyNodesAreHeldInPlace)
{
    // 24 nodes make 20 that are held and 4 that are not, so both sides of the limit are tested in
    // one body. Index 19 is the last with a saved place.
    Creature& big = world.Players().SpawnMonster(24, Vector2(100, 100), false);
    world.Players().SetPlayer(&big);
    world.Settle();
    big.squeezing->Set(0);
    ASSERT_GT(big.NodeCount(), 20);
    Objects::ImpersonationSkill& skill = *big.ClassSkills().GetImpersonationSkill();
    big.allNodes[0]->touchingWalls->Set();
    big.grabAim->position = Vector2(1, 0);
    skill.Update(&controller, true, false);
    ASSERT_TRUE(skill.IsBeingUsed());
    EXPECT_EQ(skill.impersonationPositions[19], big.allNodes[19]->center->Position());

    for (const float squeezing : {0.0f, 0.5f}) {
        SCOPED_TRACE(squeezing);
        big.squeezing->current = squeezing;
        std::vector<Vector2> places, velocities;
        for (MonsterNode* n : big.allNodes) {
            // Nodes are pushed 10 to the right and given the speed (3, -2). For a held node in the
            // first round the pull is -10 × 0.005 = -0.05 and the damping takes a fifth, so the
            // expected speed is (3 - 0.05 - 0.6, -2 + 0.4) = (2.35, -1.6). The 0.5 round leaves
            // the speeds as they were.
            n->center->SetPosition(n->center->Position() + Vector2(10, 0));
            n->center->SetVelocity(Vector2(3, -2));
            places.push_back(n->center->Position());
            velocities.push_back(n->center->Velocity());
        }
        skill.UpdateDuringImpersonation();
        for (size_t i = 0; i < big.allNodes.size(); ++i) {
            const Vector2 v = velocities[i];
            const Vector2 expected = i < 20 && squeezing == 0.0f
                                         ? v + (skill.impersonationPositions[i] - places[i]) * 0.005f - v * 0.2f
                                         : v;
            EXPECT_NEAR(big.allNodes[i]->center->Velocity().X, expected.X, 1e-4f) << i;
            EXPECT_NEAR(big.allNodes[i]->center->Velocity().Y, expected.Y, 1e-4f) << i;
        }
    }
    big.squeezing->current = 0;

    // The skill belongs to the big creature, and the controls have just gone to another one. The
    // next update has to end it without a press.
    world.Players().SetPlayer(creature);
    skill.Update(&controller, false, false);
    EXPECT_FALSE(skill.IsBeingUsed());
}

TEST_F(Scouting, AHurtTadpoleCostsTheCreatureANodesHealthAndGoesBackToThePool)
{
    creature->allNodes[0]->touchingWalls->Set();
    Skill().Update(&controller, true, false);
    Objects::Tadpole& t = *world.Players().TadpoleAt(0);
    world.Step(3);
    world.Settle();
    ASSERT_TRUE(creature->IsVulnerable());
    // A single hurt of 1 kills the tadpole. The steps after it are needed because the creature's
    // own hurt, which ends the possession, is handled later and not inside this call.
    t._Hurtable_Hurt(HurtType::MACHINE_GUN, nullptr, 1, Vector2(), Vector2(), nullptr);
    EXPECT_TRUE(t.isDead);
    world.Step(2);
    world.Settle();
    EXPECT_EQ(Imp().OccupiedBrain, nullptr) << "the creature's hurt handling ended the possession";
    EXPECT_EQ(t.poolIndex, -1);
}

TEST_F(Scouting, ATadpoleWhoseCreatureIsGoneReturnsToThePool)
{
    // Spawned directly, without the skill or a possession, so the return to the pool can only come
    // from the missing parent.
    Objects::Tadpole& t = world.Players().SpawnTadpole(*creature, Vector2(1, 0));
    ASSERT_EQ(world.Players().TadpoleCount(), 1);
    world.Players().KillMonster(*creature);
    world.Step();
    world.Settle();
    EXPECT_EQ(world.Players().TadpoleCount(), 0);
    EXPECT_EQ(t.poolIndex, -1);
    EXPECT_EQ(t.ParentMonster(), nullptr);
}

TEST_F(Scouting, OnlyFailingNodesGetShrinkingCrossesWithAShadow)
{
    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::PixelBatch pixels{renderer, nullptr, layers};
    layers.BeginLayer(Graphics::BatchLayer::FOREGROUND_0);
    pixels.Begin(Framework::Matrix::Identity());
    // Node 1 has a hold and node 0 has none. The skill is possible as a whole, yet the failing
    // node still gets its cross.
    creature->allNodes[1]->touchingWalls->Set();
    Skill().feedbackTimer.Set();
    ASSERT_TRUE(Skill().IsImpersonationPossible());
    for (MonsterNode* n : creature->allNodes)
        n->center->oldDisplayPosition = n->center->displayPosition = n->center->Position();
    Skill().DrawCrosses(pixels, 1.0f, Vector2(10, 20));
    const auto v = pixels.QueuedVertices();
    // The failing node 0 alone: two crosses (shadow, red) of two lines.
    ASSERT_EQ(creature->NodeCount(), 2);
    // Two crosses of two lines with two ends each make 8 vertices. The shadow's four come first so
    // that the red cross is drawn over them.
    ASSERT_EQ(v.size(), 2u * 2 * 2);
    const Vector2 s = creature->allNodes[0]->center->Position() - Vector2(10, 20);
    EXPECT_EQ(v[0].Color, Color::Black());
    // A fresh cross reaches 8 to each side, and the shadow is shifted 1 to the right: its first
    // corner is at x + 1 - 8, the red one's at x - 8.
    EXPECT_NEAR(v[0].Position.X, s.X + 1 - 8, 1e-3f);
    EXPECT_NEAR(v[0].Position.Y, s.Y - 8, 1e-3f);
    EXPECT_EQ(v[4].Color, Color(255, 0, 0, 255));
    EXPECT_NEAR(v[4].Position.X, s.X - 8, 1e-3f);

    world.Step(15);
    world.Settle();
    pixels.End();
    pixels.Begin(Framework::Matrix::Identity());
    Skill().DrawCrosses(pixels, 1.0f, Vector2(10, 20));
    ASSERT_FALSE(pixels.QueuedVertices().empty());
    const Vector2 moved = creature->allNodes[0]->center->displayPosition - Vector2(10, 20);
    // After 15 of the 30 steps the reach has shrunk from 8 to 4. The tolerance is wider because
    // the node has moved by physics in the meantime.
    EXPECT_NEAR(pixels.QueuedVertices()[4].Position.X, moved.X - 4, 0.2f) << "half the size after a quarter second";
    // 31 steps in total are past the half second, so nothing more is queued.
    world.Step(16);
    pixels.End();
    pixels.Begin(Framework::Matrix::Identity());
    Skill().DrawCrosses(pixels, 1.0f, Vector2(10, 20));
    EXPECT_TRUE(pixels.QueuedVertices().empty());
}

// The plus sign marks a nested type in the registered name. Looking it up by that text must give
// the same type object as the C++ type does.
TEST(TadpoleRecord, IsAnEmptySaveRecordUnderItsName)
{
    const Reflection::Type* type = Reflection::TypeOf<Objects::Tadpole::Data>();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->FullName(), "Zividuz.Gameplay.Objects.Tadpole+Data");
    EXPECT_EQ(Reflection::Registry::Instance().FindByFullName("Vorlune", "Zividuz.Gameplay.Objects.Tadpole+Data"),
              type);
}

TEST_F(Possession, AMonsterlessBrainEndedWhileTheCreatureIsDyingWaitsForItsDeath)
{
    Creature& single = world.Players().SpawnMonster(1, Vector2(300, 100), false);
    world.Players().SetPlayer(&single);
    auto body = MakeBody(Vector2(320, 100));
    body->brain->monsterless = true;
    Imp().Impersonate(&controller, body.get(), nullptr, false, false, true);
    // The creature's one node is dying, but isDead is still false. In this state the ending can
    // neither re-form the creature nor pull back a rope, so the possession waits in
    // RETRACT_ANIMATION until isDead is set.
    single.allNodes.front()->Die();
    Imp().EndImpersonation();
    EXPECT_EQ(Imp().CurrentMode(), Mode::RETRACT_ANIMATION);
    EXPECT_FALSE(Imp().Bowel().IsAnimating()) << "no rope to pull back";
    Imp().Update();
    Imp().Update();
    EXPECT_TRUE(Imp().IsImpersonating());
    single.isDead = true;
    Imp().Update();
    EXPECT_EQ(Imp().CurrentMode(), Mode::NORMAL);
    EXPECT_FALSE(Imp().IsImpersonating());
}

TEST_F(Possession, ControlHandsAnObjectWithABrainToThePlayerAndRemembersIt)
{
    auto body = MakeBody(Vector2(200, 100));
    Possessable mindless(Interface::HURTABLE);
    auto gone = MakeBody(Vector2(210, 100));
    const Engine::Handle<> stale(gone.get());
    // The handle remembers the generation it was made for. Raising it makes the handle stale while
    // the object is still alive, so the test needs no freed memory.
    gone->IncrementGeneration();
    Objects::PlayerManager& players = world.Players();

    struct Case {
        const char* what;
        Engine::Handle<> handle;
        bool withController;
    };
    const Case refused[] = {
        {"no brain", Engine::Handle<>(&mindless), true},
        {"a handle that no longer resolves", stale, true},
        {"an empty handle", Engine::Handle<>(), true},
        {"no player controller", Engine::Handle<>(body.get()), false},
    };
    for (const Case& c : refused) {
        // The missing controller is tried with a body that would be accepted otherwise, so the
        // refusal can only come from the controller. A refused call must leave specialPlayer unset
        // as well.
        players.playerController = c.withController ? &controller : nullptr;
        players.Control(c.handle);
        EXPECT_EQ(Imp().OccupiedBrain, nullptr) << c.what;
        EXPECT_FALSE(players.specialPlayer.IsValid()) << c.what;
    }

    players.playerController = &controller;
    players.Control(Engine::Handle<>(body.get()));
    EXPECT_EQ(players.specialPlayer.Value(), body.get());
    EXPECT_EQ(Imp().OccupiedBrain, body->brain.get());
    EXPECT_EQ(body->brain->Controller(), &controller);
    EXPECT_TRUE(Imp().IsUltimate());
    EXPECT_EQ(creature->squeezing->target, 1.0f) << "the creature squeezes away";
    // Not ended by the player: the button does nothing however late it comes.
    world.Step(40);
    controller.impersonation = true;
    world.Step();
    EXPECT_EQ(Imp().OccupiedBrain, body->brain.get());
}

namespace {

// Records the steps of drawing the victim's picture.
struct RecordingStage : PlayerImpersonation::PictureStage {
    // The calls are kept as text in order, so a single comparison checks both the arguments and
    // the sequence. std::to_string prints floating-point numbers with six decimals, which is where
    // 0.000000 comes from.
    std::vector<std::string> steps;
    void CleanUp() override { steps.push_back("clean up"); }
    void UpdateRenderData(Framework::Point camera, float lerp, double time, Framework::TimeSpan frameTime) override
    {
        steps.push_back("render data " + std::to_string(camera.X) + " " + std::to_string(camera.Y) + " " +
                        std::to_string(lerp) + " " + std::to_string(time) + " " + std::to_string(frameTime.Ticks()));
    }
    void SetViewport(const Framework::Rectangle& v) override
    {
        steps.push_back("viewport " + std::to_string(v.X) + " " + std::to_string(v.Y) + " " + std::to_string(v.Width) +
                        " " + std::to_string(v.Height));
    }
    void UpdateRenderTargetMatrix() override { steps.push_back("matrix"); }
    void SetRenderTarget(Framework::RenderTarget2D* target) override
    {
        // Null means the back buffer. The pointer is only tested and never used, so a test may
        // pass one that is no real render target.
        steps.push_back(target ? "target picture" : "target back buffer");
    }
    void Clear(Framework::Color c) override { steps.push_back(c == Color::Transparent() ? "clear transparent" : "clear"); }
    void DrawTransformation(Brain&) override { steps.push_back("brain draws"); }
};

} // namespace

TEST(VictimPicture, IsDrawnByTheBrainIntoItsTargetAroundTheCentreAndTheBackBufferComesBack)
{
    Possessable body;
    TestBrain brain(body);
    RecordingStage stage;
    auto* target = reinterpret_cast<Framework::RenderTarget2D*>(&stage); // only compared with null
    PlayerImpersonation::GenerateVictimPicture(stage, target, brain, Framework::TimeSpan(166'667));
    // The picture is 128 by 128 and the camera stands at (-64, -64), which puts the world's origin
    // in its centre. The target is set before the viewport and the clear, and the back buffer
    // returns last, so later drawing does not land in the picture.
    const std::vector<std::string> expected = {
        "clean up",
        "target picture",
        "render data -64 -64 0.000000 0.000000 166667",
        "viewport 0 0 128 128",
        "matrix",
        "clear transparent",
        "brain draws",
        "target back buffer",
    };
    EXPECT_EQ(stage.steps, expected);
}

TEST(VictimPicture, ItsCornerIsTheTruncatedPositionLessHalfAndTheCameraShakenSideways)
{
    Engine::EngineMath::InitLookupTables();
    struct Case {
        Vector2 target, camera;
        double time;
        Framework::Point corner;
    };
    // Positions are cut toward zero and not rounded down: -10.7 becomes -10 and -0.5 becomes 0,
    // where a floor would give -11 and -1. In the first case 100.7 gives 100 - 64 - 10 = 26 across
    // and 50.9 gives 50 - 64 - 20 = -34 down.
    const Case cases[] = {
        {{100.7f, 50.9f}, {10, 20}, 0.0, {100 - 64 - 10, 50 - 64 - 20}},
        {{-10.7f, -0.5f}, {0, 0}, 0.0, {-10 - 64, -64}},
        // 1.5 × sin(π/2) = 1.5 and 1.5 × sin(3π/2) = −1.5: halves go to the even neighbour.
        {{100, 50}, {0, 0}, 1.0 / 60, {100 - 64 + 2, 50 - 64}},
        {{100, 50}, {0, 0}, 3.0 / 60, {100 - 64 - 2, 50 - 64}},
    };
    // The shake moves only the x value: at 1/60 of a second the corner is 2 to the right, at 3/60
    // it is 2 to the left, and y stays the same.
    for (const Case& c : cases) {
        const Framework::Point corner = PlayerImpersonation::MorphPictureCorner(c.target, c.camera, c.time);
        EXPECT_EQ(corner.X, c.corner.X) << c.time;
        EXPECT_EQ(corner.Y, c.corner.Y) << c.time;
    }
}

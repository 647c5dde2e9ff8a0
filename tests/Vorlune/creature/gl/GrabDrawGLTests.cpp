// The grab's drawing over the headless creature world: the quads it queues in the Monsters
// sheet, read back before the batch ends, and the drawn head, jaws and scales it advances.
#include "../../graphics/gl/BatchGLSupport.h"
#include "../CreatureWorld.h"

#include "Texture2D.h"
#include "engine/objects/Handle.h"
#include "gameplay/objects/humans/Corpse.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "graphics/BatchLayer.h"
#include "graphics/sprites/Spritesheet.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace CreatureTesting;
using Framework::Color;
using Objects::GrabSkill;
namespace Graphics = Zividuz::Graphics;

namespace {

// One queued sprite, rebuilt from four consecutive vertices. Corners keep the queue's order, in
// which 0 to 1 runs along the sprite's width and 1 to 2 along its height; the mouth measurement
// below depends on that.
struct Quad {
    Vector2 corners[4];
    float depth;
    Color color;
};

// Something holdable with a body the grab can hold and follow.
struct Held : Engine::GameObject {
    // The body is built on the address of the point, so the point is declared before it. Both
    // display positions get the same value, so drawing finds the object at one place whatever the
    // interpolation.
    Held(CreatureWorld& w, Vector2 at) : GameObject(0), point(at, Vector2(), 1, 1, 0), body(&w.physics, &point, 6, 1, false, 1)
    {
        // Leads from the physics body back to this object, which has to stay in place while the
        // body is in use.
        body.userData = this;
        body.collisionFlags = Physics::CollisionMask::DYNAMIC_OBSTACLE;
        body.Activate();
        point.displayPosition = point.oldDisplayPosition = at;
    }
    uint32_t get_Affiliation() override { return 0; }
    // Ignores the interpolation argument, so a test can move the object just by writing the
    // display position.
    Vector2 _Followable_Position(float) override { return point.displayPosition; }
    Physics::PhysicalPoint point;
    Physics::Bodies::SinglePointBody body;
};

// Sets up a creature whose grab can be drawn and read back without stepping the world. Member
// order matters: the host, the batches and the page are built from the device that game owns, and
// so are destroyed before it. The raw pointers stay null until SetUp fills them.
struct GrabDrawing : ::testing::Test {
    Graphics::GLTesting::DeviceGame game;
    Graphics::GLTesting::TestBatchHost host{*game.graphics.GraphicsDevice()};
    Graphics::BatchManager batches{host};
    Framework::Texture2D page{*game.graphics.GraphicsDevice(), 64, 64};
    CreatureWorld world;
    Creature* creature = nullptr;
    GrabSkill* grab = nullptr;
    MonsterNode* node = nullptr;
    Graphics::FastSpriteBatch::SpriteSheet* sheet = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        sheet = &batches.FastSprites()->GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
        // Ties the Monsters sheet to the blank page, so the grab's quads collect in one sheet that
        // Draw can read.
        world.sprites.GetSpritesheet("Monsters").SetSpriteSheet(sheet);
        creature = &world.Players().SpawnMonster(MonsterClass::INFILTRATOR, Vector2(200, 100), false);
        // A squeezing creature draws no grab at all, so it starts fully unfolded.
        creature->squeezing->current = creature->squeezing->target = 0;
        grab = creature->ClassSkills().GetGrabSkill();
        ASSERT_NE(grab, nullptr);
        node = creature->allNodes[0];
        // The node is pinned at (200, 100), the origin from which the expected positions in the
        // tests are worked out.
        node->center->displayPosition = node->center->oldDisplayPosition = Vector2(200, 100);
        grab->eatingNode = Engine::Handle<MonsterNode>(node);
        batches.lerp = 1;
        batches.time = 1.25;
        // 166,667 ticks of 100 ns are about 0.0166667 s, one frame at 60 per second; the follow
        // rates checked below use this step.
        batches.deltaTime = Framework::TimeSpan(166'667);
    }

    // The tendril out toward (260, 100), its scales full, nothing held.
    void ShowTendril()
    {
        grab->isTendrilVisible = true;
        // Old and current positions are set alike, so interpolation has nothing to blend and the
        // tip is expected at exactly this point.
        grab->target = grab->oldTarget = Vector2(260, 100);
        grab->aim.worldPosition = grab->aim.oldWorldPosition = Vector2(260, 100);
        for (auto* s : {&grab->tentacleScale, &grab->tentacleScale2, &grab->tentacleScale3})
            s->current = s->target = 1;
        grab->realHeadPosition = grab->targetHeadPosition = Vector2(260, 100);
    }
    // Shows the jaws at full scale, 40 pixels east of the node. Closeness picks the drawing: 0.5
    // gives the six open sprites, 0.95 the single closed mouth.
    void ShowJaws(float closeness)
    {
        grab->jawsScale.current = grab->jawsScale.target = 1;
        grab->eatingJawsScale.current = grab->eatingJawsScale.target = 1;
        grab->closeness.current = grab->closeness.target = closeness;
        grab->realJawsPosition1 = grab->realJawsPosition2 = Vector2(240, 100);
    }
    // Runs the grab's drawing alone, inside a layer opened here, and returns what it queued. It
    // also advances the grab's smoothed values by one frame, so two calls in a row need not see
    // the same state.
    std::vector<Quad> Draw()
    {
        batches.BeginFastSpritePixel();
        batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::MIDGROUND_2));
        grab->Draw(nullptr, batches);
        // Balanced: the one layer opened here closes, and no other.
        batches.EndLayer();
        EXPECT_THROW(batches.EndLayer(), std::exception);
        std::vector<Quad> quads;
        const auto queued = sheet->QueuedVertices();
        // Vertices 0 to 3 make the first quad and 4 to 7 the second; the i + 3 bound keeps the
        // reads inside the queue.
        for (size_t i = 0; i + 3 < queued.size(); i += 4) {
            Quad q;
            for (int k = 0; k < 4; ++k)
                q.corners[k] = Vector2(queued[i + k].Position.X, queued[i + k].Position.Y);
            q.depth = queued[i].Position.Z;
            q.color = queued[i].Color;
            quads.push_back(q);
        }
        batches.EndFastSpritePixel();
        return quads;
    }
    // Quads of the jaws' layer.
    static size_t Jaws(const std::vector<Quad>& quads)
    {
        const float base = static_cast<float>(Graphics::BaseDepth(Graphics::BatchLayer::FOREGROUND_1));
        size_t n = 0;
        // Counts everything from half a unit below the layer's base depth upward, so a quad in a
        // higher layer would count as well.
        for (const Quad& q : quads)
            n += q.depth >= base - 0.5f ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(GrabDrawing, TheTendrilsGreyFadesToDarkAndNeverBelowAlpha180)
{
    EXPECT_EQ(grab->GetColor(255), Color(255, 255, 255, 255));
    EXPECT_EQ(grab->GetColor(211), Color(211, 211, 211, 255));
    creature->invisibility->current = 0.5f;
    // Half invisible, 211 becomes 105.5 and is cut to 105, while alpha stops at its floor of 180
    // instead of falling to half of 255.
    EXPECT_EQ(grab->GetColor(211), Color(105, 105, 105, 180));
    creature->invisibility->current = 1;
    EXPECT_EQ(grab->GetColor(255), Color(0, 0, 0, 180));
}

TEST_F(GrabDrawing, ADeadSqueezingOrNodelessCreatureDrawsNothingAndItsScalesStay)
{
    ShowTendril();
    ShowJaws(0);
    // Gives the scale somewhere to go, so a value still at 1 after drawing proves that it was not
    // advanced, not that it had already settled.
    grab->jawsScale.target = 0;
    grab->unobscuredTarget.target = Vector2(300, 100);
    // Draws once and expects no quads and a frozen jaws scale, yet a moving unobscured target:
    // that one is smoothed even when nothing is shown. It must not reach (300, 100) before the
    // last call, or that call would see no change.
    const auto still = [&](const char* what) {
        const Vector2 before = grab->unobscuredTarget.current;
        EXPECT_TRUE(Draw().empty()) << what;
        EXPECT_EQ(grab->jawsScale.current, 1.0f) << what;
        EXPECT_NE(grab->unobscuredTarget.current, before) << what;
    };
    creature->squeezing->current = 0.5f;
    still("squeezing");
    // Each condition is undone before the next is set, so each one has to stop the drawing by
    // itself.
    creature->squeezing->current = 0;
    grab->eatingNode = Engine::Handle<MonsterNode>();
    still("no eating node");
    grab->eatingNode = Engine::Handle<MonsterNode>(node);
    creature->isDead = true;
    still("dead");
    creature->isDead = false;
    // With all three conditions lifted the same setup draws and the scale moves, which shows that
    // the empty results above came from the conditions.
    EXPECT_FALSE(Draw().empty());
    EXPECT_LT(grab->jawsScale.current, 1.0f);
}

TEST_F(GrabDrawing, OpenJawsAreSixRotatedSpritesAndClosedOnesOneBitingMouthInTheForeground)
{
    ShowTendril();
    ShowJaws(0.5f);
    const std::vector<Quad> open = Draw();
    EXPECT_EQ(Jaws(open), 6u);
    EXPECT_GT(open.size(), 6u);

    ShowJaws(0.95f);
    const std::vector<Quad> closed = Draw();
    ASSERT_EQ(Jaws(closed), 1u);
    // The mouth is queued after the tendril's quads, so it is the last one.
    const Quad& mouth = closed.back();
    EXPECT_EQ(mouth.color, Color::White());
    // 64 × 46 at full scale, each corner moved by at most 4 px across.
    const float length = Vector2::Distance(mouth.corners[0], mouth.corners[1]);
    const float height = Vector2::Distance(mouth.corners[1], mouth.corners[2]);
    EXPECT_NEAR(length, 64.0f, 0.5f);
    // Each end of this side may shift by 4 pixels, so its length can differ from 46 by as much as
    // 8.
    EXPECT_NEAR(height, 46.0f, 8.0f);

    // Hidden jaws whose target is 0 draw none.
    grab->jawsScale.current = 0.05f;
    grab->jawsScale.target = 0;
    EXPECT_EQ(Jaws(Draw()), 0u);
}

TEST_F(GrabDrawing, ARecoilDrawsTheTendrilFromTheHurtingObjectAtFullWidthWithoutJaws)
{
    ShowTendril();
    ShowJaws(0);
    // Starts the widths well below full, so reading 1 afterwards shows that the recoil set them.
    for (auto* s : {&grab->tentacleScale, &grab->tentacleScale2, &grab->tentacleScale3})
        s->current = 0.2f;
    Held hurting(world, Vector2(300, 100));
    grab->hurtingObject = Engine::Handle<>(&hurting);
    grab->hurtFeedback.Set();
    const std::vector<Quad> quads = Draw();
    EXPECT_EQ(Jaws(quads), 0u);
    EXPECT_FALSE(quads.empty());
    EXPECT_EQ(grab->tentacleScale.current, 1.0f);
    EXPECT_EQ(grab->tentacleScale3.current, 1.0f);
    // At progress 0 the head sits on the hurting object.
    EXPECT_EQ(grab->hurtingPosition, Vector2(300, 100));
    EXPECT_EQ(grab->realHeadPosition, Vector2(300, 100));

    // Gone: the last position stays; halfway through, the head is halfway back.
    grab->hurtingObject = Engine::Handle<>();
    // An eighth of a second is half the recoil. The head returns from (300, 100) to the node at
    // (200, 100), so it should now be at X 250.
    world.clock.time += 0.125;
    Draw();
    EXPECT_EQ(grab->hurtingPosition, Vector2(300, 100));
    EXPECT_NEAR(grab->realHeadPosition.X, 250.0f, 0.01f);
}

TEST_F(GrabDrawing, TwoHeldBodiesMakeTwoSetsOfStrandsAndTheJawsTurnToTheirMeanTip)
{
    ShowTendril();
    Held a(world, Vector2(240, 80)), b(world, Vector2(240, 120));
    // The count with nothing held is the yardstick: two bodies must give more than one and a half
    // times as many quads, for example over 30 against 20.
    const size_t single = Draw().size();
    grab->eatenObjects[0]->Set(&a.body);
    grab->eatenObjects[1]->Set(&b.body);
    // The slots are filled by hand here, without a grab, so the count of used slots has to be set
    // to match.
    grab->usedObjectsSlots = 2;
    grab->grabTime.Finish();
    const size_t twice = Draw().size();
    EXPECT_GT(twice, single + single / 2);
    // The tip (the jaws' target) lies between the two bodies.
    grab->realJawsPosition1 = grab->realJawsPosition2 = Vector2(200, 100);
    batches.BeginFastSpritePixel();
    // Called directly for its return value, the tip. The bodies lie at Y 80 and 120, so their mean
    // is 100.
    const Vector2 tip = grab->DrawTentacle(batches);
    batches.EndFastSpritePixel();
    EXPECT_NEAR(tip.Y, 100.0f, 8.0f);
    EXPECT_GT(tip.X, 220.0f);
}

TEST_F(GrabDrawing, WhileBendingThreeTiplessStrandsRunToTheCorner)
{
    ShowTendril();
    const size_t straight = Draw().size();
    grab->isBendingAroundCorner = true;
    // The corner lies 60 pixels straight above the node and the target 40 pixels east of the
    // corner, so the strands have two legs to cover instead of one.
    grab->bendPoint = Vector2(200, 40);
    grab->target = grab->oldTarget = Vector2(240, 40);
    const size_t bent = Draw().size();
    EXPECT_GT(bent, straight);
}

TEST_F(GrabDrawing, TheHeadAndJawsFollowAtTheirRatesAndJumpDuringAHeadShake)
{
    grab->isTendrilVisible = false;
    grab->pukingTimeout.Finish();
    grab->realHeadPosition = grab->realJawsPosition1 = grab->realJawsPosition2 = Vector2(300, 100);
    grab->tentacleScale3.current = grab->tentacleScale3.target = 0;
    Draw();
    // Retracting: the head heads for the node at min(1, 10 dt); the jaws for the old head.
    const float dt = 0.0166667f;
    // One frame covers 10 × 0.0166667, about a sixth, of the 100 pixels to the node, so the head
    // moves from 300 to about 283.3.
    EXPECT_NEAR(grab->realHeadPosition.X, 300 - 100 * 10 * dt, 0.01f);
    // The jaws already sit where the head was before this frame, so they stay; following the moved
    // head would have pulled them west.
    EXPECT_NEAR(grab->realJawsPosition1.X, 300.0f, 0.01f);

    // During a shake the smoothing is skipped: one draw puts the head on the node, though it was
    // still more than 80 pixels away.
    grab->feedingHeadShake = true;
    Draw();
    EXPECT_EQ(grab->realHeadPosition, Vector2(200, 100));
}

TEST_F(GrabDrawing, TheTipLightPulsesWithTheTendrilsScale)
{
    ShowTendril();
    world.clock.time = 0;
    Draw();
    EXPECT_NEAR(grab->baitLightIntensity, 0.7f, 1e-5f);
    EXPECT_NEAR(grab->baitLightPosition.X, 260.0f, 10.0f);
    // The player manager's light, queued in the level's lighting this frame.
    Zividuz::Scene::Lighting::Light* light = world.Players().baitLight.get();
    ASSERT_NE(light, nullptr);
    const auto& queued = world.lighting->QueuedLights();
    // Compares addresses, so it must be the manager's own light that was queued, not another with
    // equal values.
    EXPECT_NE(std::find(queued.begin(), queued.end(), light), queued.end());
    EXPECT_EQ(light->color, grab->baitColor);
    EXPECT_NEAR(light->intensity, 0.7f, 1e-5f);
    world.clock.time = 3.14159265 / 60;
    grab->tentacleScale.current = 0;
    grab->tentacleScale.target = 0;
    grab->tentacleScale3.target = 1;
    Draw();
    EXPECT_NEAR(grab->baitLightIntensity, 0.2f, 1e-4f);
}

namespace {

// The least corpse the grab can eat: it accepts each bite, asks for no bowel to be attached,
// counts toward growth and records how often it was devoured.
struct Carcass : Objects::Corpse {
    Carcass() : Corpse(0) {}
    uint32_t get_Affiliation() override { return 0; }
    bool IsDevourable() override { return true; }
    bool DevourPart(Physics::Body*, bool& attachBowel, bool& countsForGrowth) override
    {
        ++devoured;
        attachBowel = false;
        countsForGrowth = true;
        return true;
    }
    void MakePlatformTransparent(Physics::Body*) override {}
    int devoured = 0;
};

// A corpse's part on the eating node's side, in the grab's first slot.
struct HeldCorpsePart {
    HeldCorpsePart(Physics::PhysicsSystem& physics, Vector2 at)
        : point(at, Vector2(), 1, 1, 0), body(&physics, &point, 4, 1, false, 1), part(corpse, &body)
    {
        // Points to the part, not the corpse, unlike Held, whose body points to the object itself.
        body.userData = &part;
        body.collisionFlags = Physics::CollisionMask::RAGDOLL;
        body.Activate();
    }
    // Declaration order is construction order: the part is built from the corpse and the body, and
    // the body from the point, so the part comes last.
    Carcass corpse;
    Physics::PhysicalPoint point;
    Physics::Bodies::SinglePointBody body;
    Objects::Corpse::Part part;
};

} // namespace

// Stepped and drawn as the game does: the jaws' closing advances in the draw pass.
TEST_F(GrabDrawing, AHeldCorpsePartIsTastedBittenAndDevouredAndVomitFollows)
{
    creature->SetController(&world.controller);
    world.Players().SetPlayer(creature);
    creature->SkillLevels()->skillLevels[static_cast<int>(Objects::SkillUpgradeType::GRAB)] = 1;
    world.controller.interaction = world.controller.interactionTrigger = true;
    // Stepping comes before drawing, and both are needed: the step handles what is held, while the
    // draw closes the jaws that let the shake and the bite follow.
    const auto frame = [&] {
        world.Step(1);
        world.Settle();
        Draw();
    };
    // Landed on the floor, and past the timers that gate the grab's first quarter second.
    for (int i = 0; i < 120; ++i)
        frame();
    ASSERT_TRUE(grab->isTendrilVisible);
    MonsterNode* eating = grab->eatingNode.Value();
    ASSERT_NE(eating, nullptr);
    HeldCorpsePart held(world.physics, eating->center->Position() + Vector2(12, 0));
    Carcass& corpse = held.corpse;
    grab->eatenObjects[0]->Set(&held.body);
    grab->usedObjectsSlots = 1;
    bool shook = false;
    for (int i = 0; i < 120 && corpse.devoured == 0; ++i) {
        frame();
        EXPECT_TRUE(grab->IsBodyEdible || corpse.devoured) << i;
        // Remembers a shake seen on any frame, since it may be over by the time the part is
        // devoured.
        shook = shook || grab->feedingHeadShake;
    }
    EXPECT_TRUE(shook);
    EXPECT_EQ(corpse.devoured, 1);
    EXPECT_TRUE(world.firstHumanEaten);
    EXPECT_FALSE(grab->isTendrilVisible);
    EXPECT_FALSE(grab->pukingTimeout.IsFinished());
    const size_t before = world.rubble.size();
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_GE(world.rubble.size(), before + 4);
    // The held part is a local and dies before the world does, so its body's references are
    // dropped while it still exists.
    held.body.RemoveReferences();
}

TEST_F(GrabDrawing, TheDebugViewOutlinesTheSearchBoxAndItsBucketsClampedToTheGrid)
{
    ShowTendril();
    world.debugTentacleRange = true;
    // Chosen left of the world's edge, so the search box reaches negative X and the bucket column
    // has to be clamped.
    grab->probeTarget = Vector2(-10, 40);
    batches.BeginFastSpritePixel();
    grab->Draw(nullptr, batches);
    // The outlines go to the pixel batch, not the Monsters sheet, so the Draw helper would miss
    // them; they must be read before the batch ends.
    const auto pixels = batches.Pixels().QueuedVertices();
    std::vector<Vector2> corners;
    for (const auto& v : pixels)
        if (v.Color == Color(255, 0, 0))
            corners.emplace_back(v.Position.X, v.Position.Y);
    batches.EndFastSpritePixel();
    ASSERT_FALSE(corners.empty());
    float lo = 1e9f, hi = -1e9f, top = 1e9f, bottom = -1e9f;
    for (Vector2 c : corners) {
        lo = std::min(lo, c.X);
        hi = std::max(hi, c.X);
        top = std::min(top, c.Y);
        bottom = std::max(bottom, c.Y);
    }
    // The box from (-30, 20) to (10, 60); its buckets from column 0 (clamped), rows 0 and 1.
    // The pixel batch's outlines start one pixel in from the left.
    EXPECT_FLOAT_EQ(lo, -29.0f);
    // Buckets are 32 pixels wide. The box's right edge at 10 falls in column 0, which ends at 32;
    // its Y range of 20 to 60 covers rows 0 and 1, hence 0 to 64.
    EXPECT_FLOAT_EQ(hi, 32.0f);
    EXPECT_FLOAT_EQ(top, 0.0f);
    EXPECT_FLOAT_EQ(bottom, 64.0f);
}

namespace {

// Stepped and drawn through the world's own draw pass, every sheet the creature may draw from
// queued on a page of its own.
struct GrabPass : GrabDrawing {
    Framework::Texture2D otherPage{*game.graphics.GraphicsDevice(), 64, 64};

    void SetUp() override
    {
        // Runs first, because the lines below use the batches, the creature and the grab it
        // creates.
        GrabDrawing::SetUp();
        Graphics::FastSpriteBatch::SpriteSheet& other =
            batches.FastSprites()->GetSpriteSheet(otherPage, Graphics::BatchSpriteUse::DISPLAYED);
        for (const char* name : {"Menu", "Particles", "Objects"})
            world.sprites.GetSpritesheet(name).SetSpriteSheet(&other);
        creature->SetController(&world.controller);
        world.Players().SetPlayer(creature);
        creature->SkillLevels()->skillLevels[static_cast<int>(Objects::SkillUpgradeType::GRAB)] = 1;
        // Leaves the aim to the tests, which write its world position themselves.
        grab->aimFromCreature = false;
    }
    // Advances the game without drawing. Calling this or Frame is how the tests below separate
    // what the step changes from what the draw changes.
    void Step()
    {
        world.Step(1);
        world.Settle();
    }
    void Frame()
    {
        Step();
        world.Draw(batches);
    }
    // The tendril control held toward a point of open air; landed and past the first quarter
    // second's timers.
    void HoldTheControlToward(Vector2 offset)
    {
        // Keeps the control pressed for 120 frames and moves the aim along with the eating node,
        // so the offset holds while the creature falls and settles. The creature's own position
        // stands in while there is no eating node.
        world.controller.interaction = world.controller.interactionTrigger = true;
        for (int i = 0; i < 120; ++i) {
            MonsterNode* n = grab->eatingNode.Value();
            const Vector2 at = (n ? n->center->Position() : creature->CurrentPosition()) + offset;
            // The old position must take last frame's aim before the next line overwrites it.
            grab->aim.oldWorldPosition = grab->aim.worldPosition;
            grab->aim.worldPosition = at;
            Frame();
        }
    }
};

} // namespace

TEST_F(GrabPass, TheDrawingFlagIsOnOnlyInsideTheWorldsDrawPassEvenWhenItThrows)
{
    std::vector<bool> seen;
    world.whileDrawing = [&] { seen.push_back(world.IsDrawing()); };
    Step();
    EXPECT_FALSE(world.IsDrawing());
    world.Draw(batches);
    // One entry, and true: the callback ran exactly once, inside the draw, and not during the step
    // before it.
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(world.IsDrawing());
    world.whileDrawing = [] { throw std::runtime_error("drawing failed"); };
    // The exception must reach the caller and still leave the flag off; a flag left on would make
    // later steps look like drawing.
    EXPECT_THROW(world.Draw(batches), std::runtime_error);
    EXPECT_FALSE(world.IsDrawing());
}

// The step teleports the tendril's body to the head as last drawn, so weapons hit what is seen;
// only drawing moves the head.
TEST_F(GrabPass, TheTendrilsBodyFollowsTheDrawnHeadAndStepsAloneLeaveItAtTheNode)
{
    HoldTheControlToward(Vector2(0, -60));
    ASSERT_TRUE(grab->IsTendrilVisible());
    ASSERT_EQ(grab->GrabbingTentaclesInUse(), 0);
    ASSERT_TRUE(grab->tentacleBody->IsActive());
    const Vector2 node = grab->eatingNode.Value()->center->Position();
    // Y grows downward, so this asks for a head more than 40 of the 60 pixels above the node.
    EXPECT_LT(grab->realHeadPosition.Y, node.Y - 40) << "drawn out toward the aim";
    for (int i = 0; i < 5; ++i) {
        // Saved before the step, because the body should match the head of the previous draw; the
        // draw at the end of the loop then moves the head for the next round.
        const Vector2 drawn = grab->realHeadPosition;
        Step();
        EXPECT_LT(Vector2::Distance(grab->tentacleBody->center->Position(), drawn), 0.5f) << i;
        world.Draw(batches);
    }

    // Shown again with steps alone: the head stays where the show put it, at the node.
    world.controller.interaction = world.controller.interactionTrigger = false;
    for (int i = 0; i < 20; ++i)
        Frame();
    ASSERT_FALSE(grab->IsTendrilVisible());
    world.controller.interaction = world.controller.interactionTrigger = true;
    // Repeats the aiming by hand, because HoldTheControlToward draws on each frame and would move
    // the head.
    for (int i = 0; i < 30; ++i) {
        grab->aim.oldWorldPosition = grab->aim.worldPosition;
        grab->aim.worldPosition = grab->eatingNode.Value()->center->Position() + Vector2(0, -60);
        Step();
    }
    ASSERT_TRUE(grab->IsTendrilVisible());
    const Vector2 shownAt = grab->realHeadPosition;
    EXPECT_LT(Vector2::Distance(shownAt, grab->eatingNode.Value()->center->Position()), 8.0f);
    EXPECT_LT(Vector2::Distance(grab->tentacleBody->center->Position(), shownAt), 0.5f);
    world.Draw(batches);
    EXPECT_LT(grab->realHeadPosition.Y, shownAt.Y - 1) << "one drawn frame moves it";
}

// The jaws close (and the head shake starts) only as the draw pass advances their closeness.
TEST_F(GrabPass, AHeldCorpsePartIsShakenOnlyOnceTheDrawPassHasClosedTheJaws)
{
    HoldTheControlToward(Vector2(60, 0));
    ASSERT_TRUE(grab->IsTendrilVisible());
    MonsterNode* eating = grab->eatingNode.Value();
    ASSERT_NE(eating, nullptr);
    HeldCorpsePart held(world.physics, eating->center->Position() + Vector2(12, 0));
    grab->eatenObjects[0]->Set(&held.body);
    grab->usedObjectsSlots = 1;
    // Ninety steps, a second and a half, without one draw: time alone must not start the shake.
    for (int i = 0; i < 90; ++i) {
        Step();
        ASSERT_FALSE(grab->IsShaking()) << i;
    }
    EXPECT_TRUE(grab->IsBodyEdible);
    // Closeness already reads 1 although no shake has started, so that value is not enough by
    // itself; canCloseJaws is still off until drawing takes place.
    EXPECT_EQ(grab->closeness.current, 1.0f);
    EXPECT_FALSE(grab->canCloseJaws);
    bool shook = false;
    for (int i = 0; i < 90 && !shook; ++i) {
        Frame();
        shook = grab->IsShaking();
    }
    EXPECT_TRUE(shook);
    EXPECT_GT(grab->closeness.current, 0.9f);
    // Lets go of the body before its references are dropped and the local part is destroyed.
    grab->ReleaseAllObjects();
    held.body.RemoveReferences();
}

TEST_F(GrabPass, AShakenBodyHiddenInsideTheDrawPassIsNotFlungButOneHiddenByTheStepIs)
{
    Held thing(world, Vector2(200, 140));
    thing.body.SetIsDynamic(true);
    // Puts the grab in mid-shake with the body held. The force is cleared last, so whatever is
    // read afterwards comes from hiding the tendril.
    const auto shake = [&] {
        grab->isTendrilVisible = true;
        grab->aim.worldPosition = Vector2(200, 40);
        grab->GrabNew(Vector2(0, -1), thing.body);
        grab->feedingHeadShake = true;
        thing.point.SetForce(Vector2());
    };
    shake();
    // Hides the tendril from within the draw pass, where the world reports that it is drawing. The
    // body is released and the timeout starts as usual, but no force may be applied.
    world.whileDrawing = [&] { grab->HideTentacles(); };
    world.Draw(batches);
    world.whileDrawing = nullptr;
    EXPECT_EQ(thing.point.Force(), Vector2());
    EXPECT_EQ(grab->GrabbingTentaclesInUse(), 0);
    EXPECT_FALSE(grab->IsShaking());
    EXPECT_FALSE(grab->pukingTimeout.IsFinished());

    // The hide above released the body, so it has to be grabbed and shaken again for the second
    // case.
    shake();
    grab->HideTentacles();
    // Outside the draw pass the same call flings the body with a force of 15 straight up, toward
    // the aim at (200, 40) above the node.
    EXPECT_EQ(thing.point.Force(), Vector2(0, -15));
    thing.body.RemoveReferences();
}

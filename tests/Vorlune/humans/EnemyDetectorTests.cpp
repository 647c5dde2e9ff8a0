/*
 * Checks an enemy detector inside a loaded room: the area it sees, how long a sighting lasts and
 * which candidate it picks. A candidate is a game object paired with a physics body that points
 * back at it, and the detector meets it through the world's physics. A pass sets the clock,
 * updates the sight and then runs the detection, in that order, since detection works on the sight
 * last set. Each test has a fresh world and steers it through the clock, the view, the duty slots
 * and the targets' fields, then reads the detector's answers.
 */
#include <gtest/gtest.h>

#include "HumanWorld.h"

#include "engine/objects/Interface.h"
#include "gameplay/Affiliations.h"
#include "gameplay/ai/EnemyDetector.h"
#include "physics/CollisionMask.h"
#include "physics/IPhysicsDebugDraw.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace HumanTesting;
using Physics::CollisionMask;
using Zividuz::Engine::Interface;
using Zividuz::Gameplay::AffiliationType;
using Zividuz::Gameplay::AI::EnemyDetector;

namespace {

// Something that can be seen: its side, whether it is alive and whether it hides.
struct Target : Engine::GameObject {
    explicit Target(uint32_t caps = Interface::HURTABLE, AffiliationType side = AffiliationType::MONSTERS)
        : GameObject(caps), side(side)
    {
    }
    uint32_t get_Affiliation() override { return static_cast<uint32_t>(side); }
    bool get__Hurtable_IsDead() override { return dead; }
    bool get__Camouflage_IsInvisible() override { return invisible; }
    // Only counts the calls, so a test can tell how often a pass stripped the camouflage.
    void _Camouflage_BypassInvisibility(bool) override { ++revealed; }
    // A target with no whole set answers with itself, so single-piece targets need no extra setup.
    Engine::GameObject* get__BombTarget_TargetObject() override { return whole ? whole : this; }
    Engine::GameObject* _BombTarget_GetNewPart(Engine::GameObject*, Vector2 near) override
    {
        // Keeps the position handed in, which lets a test check both how often and for which place
        // a new part was requested.
        asked.push_back(near);
        return replacement;
    }
    Physics::Body* get__HasBody_OwnBody() override { return ownBody; }
    AffiliationType side;
    bool dead = false, invisible = false;
    int revealed = 0;
    Engine::GameObject* whole = nullptr;
    Engine::GameObject* replacement = nullptr;
    Physics::Body* ownBody = nullptr;
    std::vector<Vector2> asked;
};

// A one-point body placed in the world's physics for a target. It is not meant to be copied or
// moved, because the body keeps the address of the point beside it.
struct Piece {
    Piece(HumanWorld& w, Engine::GameObject* owner, Vector2 at)
        : point(at, Vector2(), 1, 1, 0), body(&w.physics, &point, 6, 1, false, 1)
    {
        // This link leads from a body found in the physics back to its game object; clearing or
        // redirecting it changes who is seen.
        body.userData = owner;
        body.collisionFlags = CollisionMask::LIGHT_BIOMASS;
        body.Activate();
        // No test here steps the physics, so the box is brought up to date by hand after placing
        // the body.
        body.UpdateAABB();
    }
    // Must stay declared before the body: members are built in this order and destroyed in
    // reverse, so the point exists whenever the body uses it.
    Physics::PhysicalPoint point;
    Physics::Bodies::SinglePointBody body;
};

// Records what the detector draws instead of drawing it, in call order, so a test can pick out a
// line by its index.
struct Lines : Physics::IPhysicsDebugDraw {
    struct Line {
        Vector2 a, b;
        Framework::Color color;
    };
    void PutLine(Vector2 a, Vector2 b, Framework::Color color, Framework::Color) override { lines.push_back({a, b, color}); }
    // Turns a corner and a size into two opposite corners, so rectangles fit the same record as
    // lines.
    void PutRect(float x, float y, float w, float h, Framework::Color color) override
    {
        rects.push_back({Vector2(x, y), Vector2(x + w, y + h), color});
    }
    std::vector<Line> lines, rects;
};

// The fixture room: 512 × 256, a floor at y 240 and a thin platform at y 128 .. 144, x 288 .. 400.
struct Detector : ::testing::Test {
    // Declared first and therefore destroyed last, because the pieces and the detector are built
    // on this world.
    HumanWorld world;
    Target owner{Interface::HURTABLE, AffiliationType::HUMANS};
    // Held by pointer so that the references returned by Add stay valid when the vector grows.
    std::vector<std::unique_ptr<Target>> targets;
    std::vector<std::unique_ptr<Piece>> pieces;
    std::unique_ptr<EnemyDetector> detector;
    // Centred on (200, 100), the point from which Pass looks.
    Engine::AABB ownerBox{190, 80, 210, 120};

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        // Lets the detector work on every pass; the test of the duty slots switches this off.
        world.allDuties = true;
        world.clock.time = 3.0;
        detector = MakeDetector(0.0f, 2.0f);
    }
    // Lag is the time from a first sighting until the enemy counts as detected. Persistence is how
    // long that holds on after the lag, so a sighting at time t keeps the window open until t +
    // lag + persistence.
    std::unique_ptr<EnemyDetector> MakeDetector(float lag, float persistence)
    {
        // The 320 serves twice: as the side of the box without the cone, reaching 160 each way,
        // and as the radius with it. The last argument is the cone's half angle in radians, 40
        // degrees.
        return std::make_unique<EnemyDetector>(world, Vector2(320, 320), lag, persistence,
                                               CollisionMask::LEVEL_SOLID | CollisionMask::AI_OBSCURER,
                                               CollisionMask::BIOMASS, 0.6981317f);
    }
    Target& Add(Vector2 at, uint32_t caps = Interface::HURTABLE, AffiliationType side = AffiliationType::MONSTERS)
    {
        targets.push_back(std::make_unique<Target>(caps, side));
        pieces.push_back(std::make_unique<Piece>(world, targets.back().get(), at));
        targets.back()->ownBody = &pieces.back()->body;
        return *targets.back();
    }
    // One pass at the given time, seeing from (200, 100) along +x, or all around without the cone.
    void Pass(double t, bool cone = true)
    {
        world.clock.time = t;
        if (cone)
            detector->UpdateSightWithFOV(Vector2(200, 100), Vector2(1, 0));
        else
            detector->UpdateSightNoFOV(Vector2(200, 100), Vector2());
        detector->DetectEnemies(&owner, ownerBox);
    }
};

TEST_F(Detector, TheSightIsABoxOrTheConeOfFortyDegreesEachSide)
{
    EXPECT_FLOAT_EQ(detector->Fov().X, std::cos(0.6981317f));
    EXPECT_FLOAT_EQ(detector->Fov().Y, std::sin(0.6981317f));
    // The second argument is an offset in fractions of the sight's size: 0.45 × 320 = 144, so the
    // box is centred at x 244 and starts at 244 − 160 = 84.
    detector->UpdateSightNoFOV(Vector2(100, 100), Vector2(0.45f, 0));
    EXPECT_EQ(detector->CenterPosition(), Vector2(100 + 320 * 0.45f, 100));
    EXPECT_FLOAT_EQ(detector->Sight().minX, 100 + 144 - 160);
    EXPECT_FLOAT_EQ(detector->Sight().maxY, 260);
    EXPECT_FALSE(detector->UsesFOV());

    detector->UpdateSightWithFOV(Vector2(100, 100), Vector2(1, 0));
    EXPECT_TRUE(detector->UsesFOV());
    EXPECT_EQ(detector->CenterPosition(), Vector2(100, 100));
    const float c = std::cos(0.6981317f), s = std::sin(0.6981317f);
    EXPECT_NEAR(detector->LiveFovB().X, c, 1e-6f);
    EXPECT_NEAR(detector->LiveFovB().Y, s, 1e-6f) << "+angle turns toward +y";
    EXPECT_NEAR(detector->LiveFovA().Y, -s, 1e-6f);
    // The sector's box: from the eyes to the arc's far point, between the two edges.
    EXPECT_FLOAT_EQ(detector->Sight().minX, 100);
    // The edges alone reach only 100 + 320 × cos 40° ≈ 345. The arc's point straight ahead reaches
    // 420, so it has to widen the box.
    EXPECT_NEAR(detector->Sight().maxX, 420, 1e-3f);
    EXPECT_NEAR(detector->Sight().minY, 100 - 320 * s, 1e-3f);
    EXPECT_NEAR(detector->Sight().maxY, 100 + 320 * s, 1e-3f);
}

TEST_F(Detector, NothingIsDetectedInTheFirstTwoSecondsNorOnStepsOffDuty)
{
    Add(Vector2(260, 100));
    Pass(1.99);
    EXPECT_FALSE(detector->IsEnemyInSightArea());
    EXPECT_FALSE(detector->IsEnemyDetected()) << "the window starts far in the past";
    EXPECT_FALSE(detector->HasEnemyEverBeenSeen());
    EXPECT_LT(detector->DetectEndTime(), 0.0);
    world.allDuties = false;
    // Four slots: the first caller works on every fourth step only.
    world.host.frame = 1;
    // Resetting before the pass makes the detector the first caller again, so its slot is known:
    // frame 1 is not its turn, frame 4 is.
    world.enemyDetectorDuty.Reset();
    Pass(2.5);
    EXPECT_FALSE(detector->IsEnemyInSightArea()) << "step 1 is not this caller's";
    world.host.frame = 4;
    world.enemyDetectorDuty.Reset();
    Pass(2.6);
    EXPECT_TRUE(detector->IsEnemyInSightArea());
    EXPECT_TRUE(detector->IsEnemyDetected());
}

TEST_F(Detector, OneSightingWithoutLagKeepsTheEnemyDetectedForTwoSeconds)
{
    Target& enemy = Add(Vector2(260, 100));
    Pass(3.0);
    ASSERT_TRUE(detector->IsEnemyBeingDetected());
    EXPECT_EQ(detector->DetectedEnemyPart(), &enemy);
    EXPECT_EQ(detector->EnemyPosition(), Vector2(260, 100));
    EXPECT_EQ(detector->LastEnemyPosition(), Vector2(260, 100));
    // A sighting sets this counter to 4 and each pass without one takes 1 off, so it reads 3 after
    // the next pass.
    EXPECT_EQ(detector->MonsterDetectCooloff(), 4);
    // Dying is the simplest way to make a target unseen without moving its body.
    enemy.dead = true;
    Pass(3.5);
    EXPECT_FALSE(detector->IsEnemyBeingDetected());
    EXPECT_FALSE(detector->IsEnemyInSightArea());
    EXPECT_TRUE(detector->IsEnemyDetected());
    EXPECT_EQ(detector->MonsterDetectCooloff(), 3);
    // The window from the sighting at 3.0 ends at 3.0 + 0 + 2.0 = 5.0.
    Pass(5.0);
    EXPECT_TRUE(detector->IsEnemyDetected()) << "the window's end is inclusive";
    Pass(5.01);
    EXPECT_FALSE(detector->IsEnemyDetected());
    EXPECT_TRUE(detector->HasEnemyEverBeenSeen());
}

TEST_F(Detector, ALagDelaysDetectionAndANewLagOnlyAfterFourPassesUnseen)
{
    detector = MakeDetector(0.5f, 1.0f);
    Target& enemy = Add(Vector2(260, 100));
    Pass(3.0);
    EXPECT_TRUE(detector->IsEnemyBeingDetected());
    EXPECT_FALSE(detector->IsEnemyDetected()) << "seen, not yet detected";
    // The lag counted from 3.0 ends at 3.5, and the start is inclusive. This second sighting moves
    // only the end of the window, not its start.
    Pass(3.5);
    EXPECT_TRUE(detector->IsEnemyDetected());
    EXPECT_DOUBLE_EQ(detector->DetectEndTime(), 3.5 + 0.5 + 1.0);
    // Three passes unseen, then seen again: the old start stands.
    enemy.dead = true;
    // The counter falls from 4 to 1, so the sighting at 3.9 still belongs to the old one and fills
    // the counter up again.
    for (double t : {3.6, 3.7, 3.8})
        Pass(t);
    enemy.dead = false;
    Pass(3.9);
    EXPECT_DOUBLE_EQ(detector->DetectStartTime(), 3.5);
    EXPECT_TRUE(detector->IsEnemyDetected());
    // Four passes unseen: a new sighting starts a new lag.
    enemy.dead = true;
    for (double t : {4.0, 4.1, 4.2, 4.3})
        Pass(t);
    EXPECT_EQ(detector->MonsterDetectCooloff(), 0);
    enemy.dead = false;
    Pass(4.4);
    // With the counter at 0 the sighting at 4.4 starts afresh at 4.4 + 0.5 = 4.9. The old window
    // would have lasted until 3.9 + 1.5 = 5.4, yet the enemy is undetected until the new lag has
    // passed.
    EXPECT_DOUBLE_EQ(detector->DetectStartTime(), 4.9);
    EXPECT_FALSE(detector->IsEnemyDetected());
}

TEST_F(Detector, CandidatesAreFilteredInTurn)
{
    struct Case {
        const char* name;
        Vector2 at;
        uint32_t caps;
        AffiliationType side;
        bool dead, invisible;
        bool seen;
    };
    const uint32_t hurtable = Interface::HURTABLE;
    // Each rejected row is meant to fail one filter. The sight box ends at x 420, so 600 lies
    // beyond it. The candidate at (200, 125) is at a right angle to the view, but its body reaches
    // up to the owner's box, which ends at y 120, and that contact is enough.
    const Case cases[] = {
        {"in the cone", Vector2(300, 110), hurtable, AffiliationType::MONSTERS, false, false, true},
        {"not hostile", Vector2(300, 110), hurtable, AffiliationType::HUMANS, false, false, false},
        {"beyond the sight box", Vector2(600, 100), hurtable, AffiliationType::MONSTERS, false, false, false},
        {"behind the back", Vector2(150, 100), hurtable, AffiliationType::MONSTERS, false, false, false},
        {"outside the cone, touching the owner", Vector2(200, 125), hurtable, AffiliationType::MONSTERS, false, false,
         true},
        {"behind the platform", Vector2(340, 200), hurtable, AffiliationType::MONSTERS, false, false, false},
        {"cannot be hurt", Vector2(300, 110), 0, AffiliationType::MONSTERS, false, false, false},
        {"dead", Vector2(300, 110), hurtable, AffiliationType::MONSTERS, true, false, false},
        {"invisible", Vector2(300, 110), hurtable | Interface::CAMOUFLAGE, AffiliationType::MONSTERS, false, true,
         false},
        {"camouflaged but visible", Vector2(300, 110), hurtable | Interface::CAMOUFLAGE, AffiliationType::MONSTERS,
         false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new detector for each case keeps the target, window and counter of the case before
        // from leaking in.
        detector = MakeDetector(0.0f, 2.0f);
        targets.clear();
        pieces.clear();
        Target& t = Add(c.at, c.caps, c.side);
        t.dead = c.dead;
        t.invisible = c.invisible;
        // The platform lies between (340, 100)'s eyes and the candidate below it.
        if (std::string(c.name) == "behind the platform") {
            world.clock.time = 3.0;
            // From the usual eyes at (200, 100) the ray to (340, 200) is already at y 163 where
            // the platform begins at x 288, so it would pass beneath it. Looking straight down
            // from (340, 100) puts the platform in the way.
            detector->UpdateSightNoFOV(Vector2(340, 100), Vector2());
            detector->DetectEnemies(&owner, ownerBox);
        } else {
            Pass(3.0);
        }
        EXPECT_EQ(detector->IsEnemyBeingDetected(), c.seen);
        EXPECT_EQ(t.revealed, 0);
    }
}

TEST_F(Detector, TheOwnerAndTheCustomTestAreSkipped)
{
    Add(Vector2(300, 110));
    targets.back()->side = AffiliationType::MONSTERS;
    Physics::Body& body = pieces.back()->body;
    int asked = 0;
    // Returning false rejects the candidate even though it would otherwise be seen.
    detector->CustomTest = [&](Physics::Body& b, Vector2 centre, Physics::RaycastResult&) {
        ++asked;
        EXPECT_EQ(&b, &body);
        EXPECT_EQ(centre, Vector2(200, 100));
        return false;
    };
    Pass(3.0);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(detector->IsEnemyBeingDetected());
    detector->CustomTest = nullptr;
    // Now the only body in sight belongs to the owner itself.
    body.userData = &owner;
    owner.side = AffiliationType::MONSTERS;
    Pass(3.1);
    EXPECT_FALSE(detector->IsEnemyBeingDetected()) << "the owner never sees itself";
}

TEST_F(Detector, AnInvisibleEnemyIsRevealedOnlyByADetectorThatSeesInvisible)
{
    Target& t = Add(Vector2(300, 110), Interface::HURTABLE | Interface::CAMOUFLAGE);
    t.invisible = true;
    detector->detectInvisible = true;
    Pass(3.0);
    EXPECT_TRUE(detector->IsEnemyBeingDetected());
    EXPECT_TRUE(detector->DetectedInvisible());
    EXPECT_EQ(t.revealed, 1);
    t.dead = true;
    Pass(3.1);
    // The flag describes the latest pass, so it falls as soon as the invisible enemy is no longer
    // seen.
    EXPECT_FALSE(detector->DetectedInvisible());
}

TEST_F(Detector, TheNearestWinsAndOfTwoAsNearTheFirstInTheList)
{
    // The farther one is added first, so that being first in the list cannot explain the nearer
    // one's win.
    Target& far = Add(Vector2(320, 100));
    Target& near = Add(Vector2(260, 100));
    Pass(3.0);
    EXPECT_EQ(detector->DetectedEnemyPart(), &near);
    near.dead = true;
    Pass(3.1);
    EXPECT_EQ(detector->DetectedEnemyPart(), &far);

    // Two at the same distance, one above and one below the line of sight, given in both orders
    // by the event (the bucket query finds neither).
    for (bool upperFirst : {true, false}) {
        targets.clear();
        pieces.clear();
        detector = MakeDetector(0.0f, 2.0f);
        // Both lie 80 ahead and 10 to the side, so their distances are equal and only the order in
        // the list can decide.
        Target& upper = Add(Vector2(280, 90));
        Target& lower = Add(Vector2(280, 110));
        for (auto& piece : pieces)
            piece->body.collisionFlags = CollisionMask::NONE;
        Physics::Body* a = &pieces[upperFirst ? 0 : 1]->body;
        Physics::Body* b = &pieces[upperFirst ? 1 : 0]->body;
        // The handler refers to this round's local variables, so the detector must make no pass
        // after the round ends; the next round replaces it.
        detector->OnBeforeDetectEnemies.Subscribe([&](std::vector<Physics::Body*>& bodies) {
            EXPECT_TRUE(bodies.empty());
            bodies.push_back(a);
            bodies.push_back(b);
        });
        Pass(3.2);
        EXPECT_EQ(detector->DetectedEnemyPart(), upperFirst ? &upper : &lower);
    }
}

TEST_F(Detector, OutsideTheVisibleChamberTheTargetIsDroppedButTheWindowHolds)
{
    Add(Vector2(260, 100));
    Pass(3.0);
    ASSERT_TRUE(detector->IsEnemyDetected());
    // The target at x 260 is now left of the view. The window opened at 3.0 runs to 5.0, so it
    // holds at 3.5 and is over at 5.5.
    world.view = Engine::AABB(400, 0, 512, 256);
    Pass(3.5);
    EXPECT_EQ(detector->DetectedEnemyPart(), nullptr);
    EXPECT_FALSE(detector->IsEnemyBeingDetected());
    EXPECT_TRUE(detector->IsEnemyDetected());
    Pass(5.5);
    EXPECT_FALSE(detector->IsEnemyDetected());

    // A sweep that disables the AI does the same, unless the detector keeps watching.
    world.view = Engine::AABB(0, 0, 512, 256);
    world.aiDisabledSweep = true;
    Pass(6.0);
    EXPECT_FALSE(detector->IsEnemyBeingDetected());
    detector->detectDuringCameraSweep = true;
    Pass(6.1);
    EXPECT_TRUE(detector->IsEnemyBeingDetected());
    world.hasCamera = false;
    Pass(6.2);
    EXPECT_FALSE(detector->IsEnemyBeingDetected()) << "without a camera nothing is in view";
}

TEST_F(Detector, ALostPartOfAWholeIsReplacedByItsPartNearestTheLastSighting)
{
    // The whole has no body in the physics, so it can't be sighted itself and only answers
    // questions about its parts.
    Target whole(Interface::HURTABLE | Interface::BOMB_TARGET);
    Target& part = Add(Vector2(260, 100), Interface::HURTABLE | Interface::BOMB_TARGET);
    part.whole = &whole;
    // At x 600 this part is outside the sight, so it can become the target only through the
    // whole's answer.
    Target& other = Add(Vector2(600, 100), Interface::HURTABLE | Interface::HAS_BODY);
    whole.replacement = &other;
    Pass(3.0);
    ASSERT_EQ(detector->DetectedEnemyPart(), &part);
    // The part goes (its slot is recycled); the whole answers with its other part, which is out
    // of sight this pass, so it is then dropped.
    pieces.front()->body.userData = nullptr;
    // Makes references taken to the old part stale, as if its slot had been given to another
    // object.
    part.IncrementGeneration();
    Pass(3.1);
    ASSERT_EQ(whole.asked.size(), 1u);
    EXPECT_EQ(whole.asked[0], Vector2(260, 100));
    EXPECT_EQ(detector->DetectedEnemyPart(), nullptr) << "the replacement is out of sight";
    // Neither resolving: nothing is followed.
    Pass(3.2);
    // The target was dropped in the pass before, so the whole is not asked again.
    EXPECT_EQ(whole.asked.size(), 1u);
}

TEST_F(Detector, ImaginingAndForgetting)
{
    detector->ImagineEnemy(Vector2(42, 7));
    EXPECT_TRUE(detector->HasEnemyEverBeenSeen());
    EXPECT_EQ(detector->LastEnemyPosition(), Vector2(42, 7));
    EXPECT_EQ(detector->EnemyVelocity(), Vector2());
    EXPECT_FALSE(detector->IsEnemyDetected()) << "imagining is no sighting";
    Add(Vector2(260, 100));
    // A real sighting opens a window until 5.0, which gives Forget a target and a window to clear.
    Pass(3.0);
    detector->Forget();
    EXPECT_FALSE(detector->HasEnemyEverBeenSeen());
    EXPECT_FALSE(detector->IsEnemyDetected());
    EXPECT_LT(detector->DetectEndTime(), 0.0);
    EXPECT_EQ(detector->DetectedEnemyPart(), nullptr);
}

TEST_F(Detector, TheDebugDrawingShowsTheSightTheRayAndTheLastPosition)
{
    Lines quiet;
    Pass(3.0);
    detector->DrawDebug(quiet);
    ASSERT_EQ(quiet.rects.size(), 1u);
    EXPECT_EQ(quiet.rects[0].color, Framework::Color::Red());
    Add(Vector2(260, 100));
    Pass(3.1);
    Lines seen;
    detector->DrawDebug(seen);
    EXPECT_EQ(seen.rects[0].color, Framework::Color::Lime());
    // Two cone edges, the ray, the line to the enemy and the two strokes of the cross.
    ASSERT_EQ(seen.lines.size(), 6u);
    EXPECT_EQ(seen.lines[2].b, Vector2(260, 100));
    EXPECT_EQ(seen.lines[2].color, Framework::Color::Red());
    EXPECT_EQ(seen.lines[3].b, Vector2(260, 100));
    // The cross spans 8 to each side of the last position (260, 100), from (252, 92) to (268,
    // 108).
    EXPECT_EQ(seen.lines[4].a, Vector2(252, 92));
    EXPECT_EQ(seen.lines[4].b, Vector2(268, 108));
}

} // namespace

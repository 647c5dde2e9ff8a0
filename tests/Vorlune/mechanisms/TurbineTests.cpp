// Turbines over the headless creature room: the rotor's geometry by width, the killing segments
// of the running rotor and the blocking ones of the stopped one, what a contact does to a prop,
// a hurtable body and a corpse, the sound, one blade's quads, and the record.
#include "PowerWorld.h"

#include "../saves/SaveRoundTrip.h"
#include "engine/objects/HurtType.h"
#include "engine/objects/Interface.h"
#include "gameplay/IParticleSetWorld.h"
#include "gameplay/objects/humans/Corpse.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "physics/PhysicalPoint.h"
#include "physics/collision/BodyCollision.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"
#include "sound/SoundSource.h"

#include <gtest/gtest.h>

#include <memory>

using namespace MechanismTesting;
using Zividuz::Engine::Interface;
namespace Saves = Zividuz::Saves;
using Zividuz::Physics::Body;
using Zividuz::Physics::BodyCollision;
using Zividuz::Physics::PhysicalPoint;
using Zividuz::Physics::Bodies::SinglePointBody;

namespace {

// A corpse of the landed seam that counts its cuts.
struct HalvableCorpse : Objects::Corpse, Zividuz::Gameplay::ISplittableCorpse {
    // Has no bodies, so each body part it is asked for is null. Only the cut in half does
    // anything.
    HalvableCorpse() : Corpse(Interface::CORPSE_PART) {}
    bool IsDevourable() override { return true; }
    bool DevourPart(Body*, bool&, bool&) override { return false; }
    void MakePlatformTransparent(Body*) override {}
    bool IsHeadSevered() override { return false; }
    bool IsCutInHalf() override { return halved; }
    Body* SeveredHead() override { return nullptr; }
    Body* UpperBody() override { return nullptr; }
    Body* MiddleBody() override { return nullptr; }
    Body* LowerBody() override { return nullptr; }
    void SevereAndDestroyHead(Vector2) override {}
    void CutInHalf() override
    {
        halved = true;
        // Counts each call, even on a corpse already halved, so a turbine that did not ask
        // `IsCutInHalf` first would show up as a second cut.
        ++cuts;
    }
    void AddForce(Vector2) override {}
    bool halved = false;
    int cuts = 0;
};

// Something the blade touches: a prop (no capability) or a hurtable character with a corpse.
struct Toucher : Engine::GameObject {
    // The capability bits decide how a contact treats it: with 0 it is a prop and gets pushed,
    // with HURTABLE it gets hurt.
    explicit Toucher(uint32_t capabilities) : GameObject(capabilities) {}
    void _Hurtable_Hurt(Engine::HurtType type, GameObject* aggressor, float amount, Vector2 force, Vector2 at,
                        Body* part) override
    {
        // Only recorded; neither the force nor the amount acts on anything, so the body's own
        // force stays what the turbine made it.
        hurts.push_back({type, aggressor, amount, force, at, part});
    }
    Objects::Corpse* get__Character_Corpse() override { return corpse; }
    struct Hurt {
        Engine::HurtType type;
        GameObject* aggressor;
        float amount;
        Vector2 force, at;
        Body* part;
    };
    std::vector<Hurt> hurts;
    Objects::Corpse* corpse = nullptr;
};

struct Turbines : PowerRoom {
    // A body of the given owner at a point, touching the blade.
    struct Touch {
        // The body keeps a raw pointer to the point. Declared in this order the body is destroyed
        // first, and since both live on the heap, a returned `Touch` can be moved without breaking
        // that pointer.
        std::unique_ptr<PhysicalPoint> point;
        std::unique_ptr<SinglePointBody> body;
    };
    Touch Near(Engine::GameObject& owner, Vector2 at)
    {
        Touch t;
        t.point = std::make_unique<PhysicalPoint>(at, Vector2(), 1.0f, 1.0f, 0.0f);
        t.body = std::make_unique<SinglePointBody>(&world.physics, t.point.get(), 4.0f, 1.0f, true, 1.0f);
        // The turbine finds the object behind a body through `userData`, so the owner has to
        // outlive the contact.
        t.body->userData = &owner;
        return t;
    }
    // Calls the handler directly instead of letting the physics find the overlap. A test so gets
    // exactly one contact per call, whatever the distance between point and blade.
    static void Contact(Turbine& turbine, Zividuz::Physics::Bodies::SegmentBody& blade, Touch& touch)
    {
        const Vector2 difference = touch.point->Position() - blade.center->Position();
        turbine.OnKillerBladeCollision(BodyCollision(&blade, touch.body.get(), Vector2(), difference));
    }
};

} // namespace

// Hub widths follow a quarter of the width: 114 gives 28.5 and the table has the even 28. The
// blade fills half of what the hub leaves: at 113 that is (113 - 28) / 2 = 42.5, in the table as
// 42, and at 114 it is 86 / 2 = 43. The blade count goes from 6 to 8 just above a width of 112.
TEST_F(Turbines, TheWidthSetsTheBladesTheHubAndTheBladeSizeRoundedHalfToEven)
{
    const struct {
        float width;
        int32_t blades;
        float hub, blade;
    } cases[] = {{112, 6, 28, 42}, {113, 8, 28, 42}, {114, 8, 28, 43}, {128, 8, 32, 48}, {64, 6, 16, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Turbine& t = MakeTurbine(c.width);
        EXPECT_EQ(t.BladeCount(), c.blades);
        EXPECT_EQ(t.RotorHubSize(), Vector2(c.hub, 32));
        EXPECT_EQ(t.BladeSize(), c.blade);
        // One blocking segment for two blades: 3 for a rotor of six, 4 for one of eight.
        EXPECT_EQ(t.ActiveBlades().size(), static_cast<size_t>(c.blades / 2));
    }
}

TEST_F(Turbines, RunningItSpinsUpAndPutsTheKillingSegmentsOnBothFaces)
{
    Turbine& t = MakeTurbine(112, false, Vector2(300, 120));
    EXPECT_EQ(t.Speed().current, 0.0f);
    t.StateNode()->SetState(1);
    Step();
    EXPECT_EQ(t.Speed().target, 12.0f);
    // The rotor gains 10 a second, so one step of 1/60 s adds 0.1667 and the target of 12 is
    // reached after 72 steps.
    EXPECT_NEAR(t.Speed().current, 10.0f / 60.0f, 1e-5f);
    EXPECT_TRUE(t.KillerBladeA().IsActive());
    EXPECT_TRUE(t.KillerBladeB().IsActive());
    // Half the hub's height of 32 above and below the centre: 120 - 16 and 120 + 16.
    EXPECT_EQ(t.KillerBladeA().center->Position(), Vector2(300, 104));
    EXPECT_EQ(t.KillerBladeB().center->Position(), Vector2(300, 136));
    // Each normal points into the rotor, towards the other face. A thing outside is pushed the
    // opposite way, as the contact test shows.
    EXPECT_EQ(t.KillerBladeA().normal, Vector2(0, 1));
    EXPECT_EQ(t.KillerBladeB().normal, Vector2(0, -1));
    // The extent is a half length: 56 to each side make 112.
    EXPECT_EQ(t.KillerBladeA().extent, 56.0f) << "spanning the width";
    for (const auto& blade : t.ActiveBlades())
        EXPECT_FALSE(blade->IsActive());
    // With the first step this makes 72, just enough: 72 x 10 / 60 = 12.
    Step(71);
    EXPECT_NEAR(t.Speed().current, 12.0f, 1e-4f);
}

TEST_F(Turbines, SwitchedOffTheKillingSegmentsGoAtOnceWhileTheRotorRunsOnForOnePointTwoSeconds)
{
    Turbine& t = MakeTurbine(128);
    // The turbine is made at full speed, but its killing segments become active only in a step.
    Step();
    ASSERT_TRUE(t.KillerBladeA().IsActive());
    t.StateNode()->SetState(0);
    Step();
    EXPECT_FALSE(t.KillerBladeA().IsActive());
    EXPECT_FALSE(t.KillerBladeB().IsActive());
    // One step takes off 10 / 60, which leaves about 11.83.
    EXPECT_GT(t.Speed().current, 11.0f);
    Step(70);
    EXPECT_GT(t.Speed().current, 0.0f);
    // After 71 steps 12 - 71 / 6 = 0.17 is left. The 72nd uses that up, and the 73rd shows that
    // the speed stops at 0 and does not turn negative.
    Step(2);
    EXPECT_EQ(t.Speed().current, 0.0f) << "12 at 10 a second";
}

TEST_F(Turbines, TheBlockingSegmentsArePlacedAtTheBladesAngleAndThenStay)
{
    Turbine& t = MakeTurbine(128, false);
    t.progress = 0.5;
    Step();
    // theta starts at (0.5 - 1) pi / 8 and moves on by 8 / 4 + 1 steps of pi / 8.
    const double spacing = 3.14159265358979 / 8;
    // For progress 0.5 the first blade stands at 2.5 x 22.5 = 56.25 degrees, and x = 64 cos = 35.6
    // is below the limit of 40. The next ones follow at 12.5, -12.5 and -35.6, so all four
    // segments find a place.
    double theta = -0.5 * spacing + 3 * spacing;
    // Half the hub's width of 32 plus the blade's 48, which reaches to the edge of the turbine.
    const float r = 16 + 48;
    int placed = 0;
    for (const auto& blade : t.ActiveBlades()) {
        const float x = r * static_cast<float>(std::cos(theta));
        // Placing ends at the first blade beyond the limit, so the loop ends there as well; the
        // segments after it are not looked at.
        if (!(std::fabs(x) < 64 - 24))
            break;
        SCOPED_TRACE(placed);
        EXPECT_TRUE(blade->IsActive());
        EXPECT_NEAR(blade->center->Position().X, 300 + x, 1e-3f);
        EXPECT_EQ(blade->extent, 16.0f);
        EXPECT_EQ(blade->normal, Vector2::Normalize(Vector2(1, -0.3f)));
        theta += spacing;
        ++placed;
    }
    EXPECT_GT(placed, 0);
    const Vector2 first = t.ActiveBlades()[0]->center->Position();
    // Stands for the phase moving on. Once placed, the segments no longer follow it, so whatever
    // rests on them is not shifted.
    t.progress = 0.9;
    Step();
    EXPECT_EQ(t.ActiveBlades()[0]->center->Position(), first) << "they stay";
}

TEST_F(Turbines, ARotorAtRestWithItsFirstBladeBeyondTheLimitBlocksNothingAndTriesAgain)
{
    // For this width the radius is 14 + 42 = 56 and the limit 56 - 24 = 32.
    Turbine& t = MakeTurbine(112, false);
    // 6 blades: theta = (0.5 - 1) pi / 6 + (1 + 1) pi / 6 = pi / 4; |56 cos| = 39.6 is not below 32.
    t.progress = 0.5;
    Step();
    for (const auto& blade : t.ActiveBlades())
        EXPECT_FALSE(blade->IsActive());
    // At 0.1 the first blade lies at 2.1 pi / 6: |56 cos| = 26.6 fits.
    t.progress = 0.1;
    // A failed try does not count as placed: the next step works from the new phase, unlike after
    // a successful placing.
    Step();
    EXPECT_TRUE(t.ActiveBlades()[0]->IsActive()) << "placed anew each step until it fits";
}

TEST_F(Turbines, AContactPushesAPropHurtsAHurtableAndCutsItsCorpseOnce)
{
    Turbine& t = MakeTurbine(112);
    Step();
    Toucher prop(0);
    Touch a = Near(prop, Vector2(320, 100));
    Contact(t, t.KillerBladeA(), a);
    // The point lies above the upper segment and is pushed up, against that segment's normal of
    // (0, 1). The 12 equals the full speed.
    EXPECT_EQ(a.point->Force(), Vector2(0, -12)) << "along the normal, away from the blade";
    EXPECT_TRUE(prop.hurts.empty());

    HalvableCorpse corpse;
    Toucher human(Interface::HURTABLE | Interface::CHARACTER);
    // Set before the contact, because the handler hurts the character and asks for its corpse in
    // the same call.
    human.corpse = &corpse;
    Touch b = Near(human, Vector2(280, 140));
    Contact(t, t.KillerBladeB(), b);
    ASSERT_EQ(human.hurts.size(), 1u);
    EXPECT_EQ(human.hurts[0].type, Engine::HurtType::COLLISION);
    EXPECT_EQ(human.hurts[0].amount, 100.0f);
    EXPECT_EQ(human.hurts[0].force, Vector2(0, 12));
    EXPECT_EQ(human.hurts[0].at, Vector2(280, 140));
    EXPECT_EQ(human.hurts[0].aggressor, &t);
    EXPECT_EQ(human.hurts[0].part, b.body.get());
    EXPECT_EQ(b.point->Force(), Vector2()) << "hurt, not pushed";
    EXPECT_EQ(corpse.cuts, 1);
    // The same body again: this time only the number of cuts is checked, not whether it is hurt
    // once more.
    Contact(t, t.KillerBladeB(), b);
    EXPECT_EQ(corpse.cuts, 1) << "an already halved corpse";
}

TEST_F(Turbines, TheSoundRunsOnlyInAnActiveChamberAndStopsWhenTheRotorRests)
{
    Turbine& t = MakeTurbine(112);
    Objects::TurbineSystem system;
    // The system passes the chamber's activation on to the turbines it holds, so the turbine has
    // to be added before that call.
    system.Add(static_cast<Engine::GameObject&>(t));
    Step();
    ASSERT_NE(t.Sound(), nullptr);
    // The source exists after the first step, but an inactive chamber keeps it silent even with
    // the rotor at full speed.
    EXPECT_FALSE(t.Sound()->IsPlaying());
    system.OnChamberActivate();
    Step();
    EXPECT_TRUE(t.Sound()->IsPlaying());
    EXPECT_NEAR(t.Sound()->GetParameter(Turbine::speedParam), 1.0f, 1e-4f);
    t.StateNode()->SetState(0);
    Step(36);
    // The parameter is the speed as a share of 12: 36 steps take off 6, which leaves 6 / 12. The
    // tolerance is a little more than the 0.014 that one step changes.
    EXPECT_NEAR(t.Sound()->GetParameter(Turbine::speedParam), 0.5f, 0.02f);
    system.OnChamberDeactivate();
    EXPECT_FALSE(t.IsChamberActivated());
}

TEST_F(Turbines, ABladeIsThreeQuadsTintedByItsAngleAndLeaningAsItTurns)
{
    Turbine& t = MakeTurbine(112, true, Vector2(300, 120));
    // The distance from the turbine's centre to the middle of the blade: 14 + 21 = 35, hence the
    // 335 below.
    const Vector2 base((28 * 0.5f + 42 * 0.5f), 0);
    std::vector<Turbine::Quad> quads;
    // Lying in the picture (cos 1): darkest, no lean, a tip without width.
    t.DrawBlade(base, Vector2(1, 0), Vector2(1, 0), &quads);
    ASSERT_EQ(quads.size(), 3u) << "blade, tip and the blur while turning";
    // A fifth of full brightness, 0.2 x 255 = 51; at sin 1 the tint reaches white.
    EXPECT_EQ(quads[0].color, Framework::Color(51, 51, 51, 255));
    // With cos 1 the blade shows its full length of 42, 21 to each side of its middle, at a height
    // of 28.
    EXPECT_EQ(quads[0].corners[0], Vector2(335 - 21, 120 - 14));
    EXPECT_EQ(quads[0].corners[2], Vector2(335 + 21, 120 + 14));
    EXPECT_EQ(quads[1].corners[0], quads[1].corners[1]);
    // Pointing at the viewer (sin 1): white, leaning 5 px, a tip 2 px each way.
    quads.clear();
    // DrawBlade appends to the list, so it was emptied first. It returns the direction turned on
    // by the angle between blades, ready for the next one: a quarter turn from (0, 1) gives (-1,
    // 0).
    const Vector2 next = t.DrawBlade(base, Vector2(0, 1), Vector2(0, 1), &quads);
    EXPECT_NEAR(next.X, -1.0f, 1e-6f);
    EXPECT_EQ(quads[0].color, Framework::Color::White());
    // Seen end on, the blade has no length of its own in the picture. The width comes from the
    // lean alone: the upper edge goes 5 to the left, the lower one 5 to the right.
    EXPECT_EQ(quads[0].corners[0], Vector2(300 - 5, 120 - 14));
    EXPECT_EQ(quads[0].corners[3], Vector2(300 + 5, 120 + 14));
    EXPECT_EQ(quads[1].corners[0], quads[0].corners[1] - Vector2(2, 0));
    EXPECT_EQ(quads[1].corners[1], quads[0].corners[1] + Vector2(2, 0));
    EXPECT_EQ(quads[2].corners[1], quads[0].corners[1] + 12.0f * Vector2(2, 0)) << "the blur reaches speed x tip";
}

TEST_F(Turbines, TheRotorsPhaseAdvancesWithTheFrameTimeAndTheSpeedAndKeepsItsFraction)
{
    Turbine& t = MakeTurbine(112);
    // Draw moves the phase on, not the step: 12 x 1/60 = 0.2 of the way to the next blade for each
    // frame.
    t.Draw();
    EXPECT_NEAR(t.progress, 12.0 / 60.0, 1e-5);
    for (int i = 0; i < 5; ++i)
        t.Draw();
    EXPECT_NEAR(t.progress, 0.2, 1e-5) << "1.2 keeps 0.2";
    Turbine& still = MakeTurbine(112, false);
    still.Draw();
    EXPECT_EQ(still.progress, 0.0);
}

TEST_F(Turbines, ATurbineComesBackAtItsPhaseAndSpeed)
{
    Saves::DataModelCache cache;
    Objects::RegisterMechanismSavedTypes();
    Logic::RegisterSavedTypes();
    cache.Initialize(Saves::SavedTypes::Types());
    Turbine& t = MakeTurbine(128, true, Vector2(300, 120));
    t.StateNode()->SetState(0);
    // Saved in the middle of slowing down, at 12 - 20 / 6 = 8.67, so neither a rotor at rest nor
    // one at full speed could pass for it. The Draw after it gives the phase a value other than 0.
    Step(20);
    t.Draw();
    Objects::TurbineSystem system;
    system.Add(static_cast<Engine::GameObject&>(t));
    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&system), 1);
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    // The table does not hold the world, so it must be provided before loading.
    read.Provide<Objects::IMechanismWorld>(&mech);
    read.InitializeRead(nullptr);
    auto* back = read.Load<Objects::TurbineSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 1u);
    const Turbine& b = *back->entities[0];
    EXPECT_EQ(b.position, t.position);
    EXPECT_EQ(b.size, t.size);
    EXPECT_EQ(b.orientation, t.orientation);
    // Compared exactly: phase and speed have to come back without loss from rounding.
    EXPECT_EQ(b.progress, t.progress);
    EXPECT_EQ(b.Speed().current, t.Speed().current);
    EXPECT_EQ(b.Speed().target, 0.0f);
    EXPECT_FALSE(b.StateNode()->IsOn());
    EXPECT_EQ(b.BladeCount(), 8);
}

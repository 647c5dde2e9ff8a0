// Portals over the headless creature room: where the creature squeezes in and out, the links
// and their refusals, manual and automatic entry, the drawing, and the grab's portal kind.
#include "PortalLaserWorld.h"

#include "../saves/SaveRoundTrip.h"

#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "gameplay/objects/mechanisms/Portal.h"
#include "gameplay/world/GameKinds.h"
#include "physics/CollisionMask.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace MechanismTesting;
using Objects::Portal;
using Zividuz::Physics::CollisionMask;

namespace {

// Keeps each console text as its own string, so a test can count the lines and search them. The
// string_view is copied because the caller's text need not outlive the call.
struct Lines : Engine::IConsoleDisplay {
    std::vector<std::string> lines;
    void Parse(std::string_view text, bool) override { lines.emplace_back(text); }
};

// Portals live here while the world finds them by name through raw pointers in devices.named. As a
// member of the derived fixture, the portals vector is destroyed before the devices and world it
// inherits, so the portals go while their world still exists.
struct Portals : PortalLaserRoom {
    // The vector holds owners rather than the portals themselves, so references handed out by Make
    // stay valid when a later Make grows it. Clearing it leaves the old pointers in devices.named
    // until the same names are made again.
    std::vector<Engine::Owned<Portal>> portals;
    float doorHeight = 0;

    void SetUp() override
    {
        PortalLaserRoom::SetUp();
        // The sprites need a sheet before anything is drawn, because the drawing test reads the
        // queued vertices back from that sheet.
        for (const char* name : {"Objects/portal", "Objects/portal_closed", "Objects/portal_side_bg", "Objects/portal_side",
                                 "Objects/portal_side_illumination"})
            world.Sprites(name).SetSpriteSheet(&sheet);
        doorHeight = world.Sprites("Objects/portal").LastSprite()->Height();
    }
    // Registers the portal under the name that ConnectTo looks up through FindObject. Using a name
    // again replaces its entry. The default zero direction goes with a manual door.
    Portal& Make(Vector2 at, const std::string& name, bool automatic = false, Vector2 direction = Vector2())
    {
        portals.push_back(Engine::MakeOwned<Portal>());
        Portal& p = portals.back()->Initialize(devices, at, direction, automatic, Framework::Color(0, 200, 255, 255));
        devices.named[name] = &p;
        return p;
    }
    // A door whose squeeze point is where the creature stands.
    Vector2 AtCreature() const { return creature->CurrentPosition() + Vector2(0, 0.4f * doorHeight); }
};

} // namespace

TEST_F(Portals, TheSqueezePointLiesAboveTheDoorOrBesideASideOpeningWhileTheSensorStays)
{
    ASSERT_GT(doorHeight, 0.0f);
    // A manual door only lifts its squeeze point: x stays 300 and y drops by 0.4 of the door
    // sprite's height.
    const Portal& manual = Make(Vector2(300, 240), "a");
    EXPECT_EQ(manual.CenterPosition(), Vector2(300, 240 - 0.4f * doorHeight));
    // The direction (-3, 0) has length 3 and is cut to (-1, 0). The squeeze point then lies 32 px
    // along it, at x = 268, while the body stays at x = 300. get_PortalDirection gives the
    // opposite vector, (1, 0).
    const Portal& side = Make(Vector2(300, 240), "b", true, Vector2(-3, 0));
    const float sideHeight = world.Sprites("Objects/portal_side_bg").LastSprite()->Height();
    EXPECT_EQ(side.AutomaticDirection(), Vector2(-1, 0)) << "clamped to length 1";
    EXPECT_EQ(side.CenterPosition(), Vector2(300 - 32, 240 - 0.4f * sideHeight));
    EXPECT_EQ(side.Body()->center->Position(), Vector2(300, 240 - 0.4f * sideHeight));
    EXPECT_EQ(side.get_PortalDirection(), Vector2(1, 0));
    EXPECT_TRUE(side.get_DisplayHint());
    EXPECT_FALSE(manual.get_DisplayHint());
    for (const Portal* p : {&manual, &side}) {
        EXPECT_EQ(p->Body()->radius, 16.0f);
        EXPECT_EQ(p->Body()->collisionFlags, CollisionMask::INTERACTIVE);
        EXPECT_EQ(p->Body()->collideWith, CollisionMask::BIOMASS);
        EXPECT_EQ(p->Body()->userData, p);
    }
    // This direction has length 0.5. It must come back unchanged, which rules out plain
    // normalising to (0.6, 0.8).
    const Portal& slanted = Make(Vector2(100, 100), "c", true, Vector2(0.3f, 0.4f));
    EXPECT_EQ(slanted.AutomaticDirection(), Vector2(0.3f, 0.4f)) << "shorter directions stay";
}

TEST_F(Portals, LinksAreOneWayAndABadTargetUnlinksWithAnErrorLine)
{
    Portal& a = Make(Vector2(100, 240), "a");
    Portal& b = Make(Vector2(400, 240), "b");
    a.ConnectTo("b");
    EXPECT_EQ(a.Target(), &b);
    EXPECT_EQ(b.Target(), nullptr) << "B needs its own target";
    a.ConnectTo("");
    EXPECT_EQ(a.Target(), &b) << "an empty name keeps the link";

    // An object that exists but is not a portal, so the lookup succeeds and the refusal has to
    // come from the type.
    Engine::GameObject stranger(0);
    devices.named["sign"] = &stranger;
    Lines lines;
    // The sink is a local, so it is detached before the checks: a failing ASSERT returns early and
    // would otherwise leave the console holding a dead pointer.
    Engine::Out::AttachConsoleDisplay(&lines);
    a.ConnectTo("nowhere");
    // Saved now because a gets another ConnectTo below, after which its state right after the
    // missing name could no longer be seen.
    const Portal* afterMissing = a.Target();
    // A valid link in between the two refusals. It must print nothing, which is why exactly two
    // lines are expected.
    b.ConnectTo("a");
    a.ConnectTo("sign");
    Engine::Out::DetachConsoleDisplay(&lines);
    EXPECT_EQ(afterMissing, nullptr);
    EXPECT_EQ(a.Target(), nullptr);
    EXPECT_EQ(b.Target(), &a);
    ASSERT_EQ(lines.lines.size(), 2u);
    EXPECT_NE(lines.lines[0].find("ERROR: The target nowhere is null or not a portal."), std::string::npos);
    EXPECT_NE(lines.lines[1].find("ERROR: The target sign is null or not a portal."), std::string::npos);
}

TEST_F(Portals, AManualPortalTakesTheCreatureOnThePromptAndReleasesItAtTheTargetThirtyStepsAfterTheSqueeze)
{
    Portal& a = Make(AtCreature(), "a");
    Portal& b = Make(Vector2(400, 240), "b");
    StepWith(3, a, b);
    EXPECT_FALSE(creature->IsSqueezing()) << "nothing without the button";
    a.ConnectTo("b");
    // Press holds the button for one world step and does not update the portals, so the squeeze
    // checked next was started inside that step.
    Press();
    // A squeezing target of 1 means the creature is going in. The countdown of 30 is already set
    // here but must not run out until the creature is completely squeezed, as the loop below
    // measures.
    ASSERT_EQ(creature->squeezing->target, 1.0f);
    EXPECT_EQ(creature->squeezingTargetPosition, a.CenterPosition());
    EXPECT_EQ(creature->autoUnsqueezePosition, b.CenterPosition());
    EXPECT_EQ(creature->autoUnsqueeze, 30);
    // -1 means not seen yet. Both are loop indices, so their difference is a number of steps, and
    // the limit of 400 ends the loop if the release never comes.
    int squeezedAt = -1, releasedAt = -1;
    for (int step = 0; step < 400 && releasedAt < 0; ++step) {
        StepWith(1, a, b);
        if (squeezedAt < 0 && creature->IsCompletelySqueezed())
            squeezedAt = step;
        // A target back at 0 is the release. It counts only after the full squeeze was seen, so
        // the unsqueezed start cannot be taken for it.
        if (squeezedAt >= 0 && creature->squeezing->target == 0.0f)
            releasedAt = step;
    }
    ASSERT_GE(squeezedAt, 0);
    ASSERT_GE(releasedAt, 0);
    EXPECT_NEAR(releasedAt - squeezedAt, 30, 1);
    StepWith(60, a, b);
    EXPECT_LT(Vector2::Distance(creature->CurrentPosition(), b.CenterPosition()), 40.0f)
        << creature->CurrentPosition().X << "," << creature->CurrentPosition().Y;
}

TEST_F(Portals, AManualPortalWithoutATargetIgnoresTheButton)
{
    // Same place as the linked portal above but without ConnectTo, so the missing target is what
    // refuses the prompt.
    Portal& a = Make(AtCreature(), "a");
    StepWith(2, a);
    Press();
    EXPECT_EQ(creature->squeezing->target, 0.0f);
}

TEST_F(Portals, AnAutomaticPortalSwallowsACreaturePushingAgainstItsDirectionHalfSqueezedAndReleasesItAfterTenSteps)
{
    struct Case {
        Vector2 push;
        float squeeze;
        bool enters;
    };
    // The opening faces (1, 0), and a push counts by how squarely it opposes that. (-1, 0) has a
    // dot product of -1 and enters; (0, -1) gives 0 and (-0.5, -0.866) gives -0.5, and both are
    // refused. The last case pushes straight in but is already squeezed by 0.2, which also
    // refuses.
    for (const Case& c : {Case{Vector2(-1, 0), 0.0f, true}, Case{Vector2(0, -1), 0.0f, false},
                          Case{Vector2(-0.5f, -0.866f), 0.0f, false}, Case{Vector2(-1, 0), 0.2f, false}}) {
        SCOPED_TRACE(testing::Message() << "push " << c.push.X << "," << c.push.Y << " squeeze " << c.squeeze);
        // Destroys the last case's portals before the creature is reset and stepped, so they
        // cannot take it again.
        portals.clear();
        creature->squeezing->current = creature->squeezing->target = 0.0f;
        // Must be cleared, since a 10 left over from an entry would make a refused case look
        // accepted.
        creature->autoUnsqueeze = 0;
        Step(10);
        // Facing right: the sensor sits on the creature, the squeeze point 32 px to its right.
        Portal& side = Make(AtCreature(), "side", true, Vector2(1, 0));
        Portal& far = Make(Vector2(400, 240), "far");
        side.ConnectTo("far");
        // Set after the ten settling steps, which could otherwise change it. Current and target
        // are equal, so the squeeze has nowhere to move by itself.
        creature->squeezing->current = c.squeeze;
        creature->squeezing->target = c.squeeze;
        world.controller.isMoving = true;
        world.controller.x = c.push.X;
        world.controller.y = c.push.Y;
        world.Step();
        world.Settle();
        // The push lasts one step. Left on, it would carry the creature through the next case's
        // settling steps.
        world.controller.isMoving = false;
        world.controller.x = world.controller.y = 0;
        if (!c.enters) {
            // 10 is the countdown an automatic entry sets, so any other value shows that the
            // portal did not take the creature.
            EXPECT_NE(creature->autoUnsqueeze, 10);
            continue;
        }
        EXPECT_EQ(creature->squeezingTargetPosition, side.CenterPosition());
        EXPECT_EQ(creature->autoUnsqueezePosition, far.CenterPosition());
        EXPECT_EQ(creature->autoUnsqueeze, 10);
        EXPECT_GE(creature->squeezing->current, 0.5f) << "half done from the start";
        creature->squeezing->current = creature->squeezing->target = 0.0f;
        creature->autoUnsqueeze = 0;
    }
}

TEST_F(Portals, ASideOpeningIsMirroredByItsDirectionAndAShutDoorShowsItsBars)
{
    // Restarting the batch before each pass leaves only that pass in the sheet's queue. The
    // vertices are returned as a copy because the next call restarts the batch again, and the left
    // and right results are compared side by side.
    const auto drawn = [&](Portal& p, int pass) {
        fastSprites.End();
        fastSprites.Begin(Framework::Matrix::Identity());
        pass == 0 ? p.Draw() : pass == 1 ? p.DrawForeground() : p.DrawAdditive();
        return std::vector<Zividuz::Graphics::FastSpriteBatch::Vertex>(sheet.QueuedVertices().begin(),
                                                                        sheet.QueuedVertices().end());
    };
    Portal& left = Make(Vector2(300, 240), "left", true, Vector2(-1, 0));
    Portal& right = Make(Vector2(300, 240), "right", true, Vector2(1, 0));
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        const auto l = drawn(left, pass), r = drawn(right, pass);
        ASSERT_EQ(l.size(), 4u);
        ASSERT_EQ(r.size(), 4u);
        // A first corner at x = 284 on the left would need one at 316 on the right: 284 - 300 =
        // -16 = 300 - 316. Equal texture coordinates on that corner mean the image is flipped with
        // it.
        EXPECT_EQ(l[0].Position.X - 300, 300 - r[0].Position.X) << "mirrored about the door's position";
        EXPECT_EQ(l[0].TextureCoordinate, r[0].TextureCoordinate);
    }
    EXPECT_EQ(drawn(left, 0)[0].Color, Framework::Color(0, 200, 255, 255)) << "tinted by the light colour";

    Portal& shut = Make(Vector2(100, 240), "shut");
    Portal& open = Make(Vector2(200, 240), "open");
    // Only open gets a target. Links are one-way, so shut stays without one and draws a second
    // quad for its bars: 8 vertices against 4.
    open.ConnectTo("shut");
    EXPECT_EQ(drawn(shut, 0).size(), 8u) << "the door and its bars";
    EXPECT_EQ(drawn(open, 0).size(), 4u);
    EXPECT_TRUE(drawn(open, 1).empty() && drawn(open, 2).empty()) << "a manual door has no lip or glow";
}

TEST_F(Portals, TheGameTellsTheGrabAnExactPortalAndItsDirection)
{
    // The grab gets the automatic direction as it is, not the reversed one that
    // get_PortalDirection gives.
    const Portal& side = Make(Vector2(300, 240), "side", true, Vector2(0, 1));
    Zividuz::Gameplay::GameGrabbedKinds kinds;
    bool automatic = false;
    Vector2 direction;
    EXPECT_TRUE(kinds.IsPortal(side, automatic, direction));
    EXPECT_TRUE(automatic);
    EXPECT_EQ(direction, Vector2(0, 1));
    Engine::GameObject other(0);
    EXPECT_FALSE(kinds.IsPortal(other, automatic, direction));
}

TEST_F(Portals, PortalsComeBackWithTheirLinksAndSidesAndTheSpotWithItsStates)
{
    namespace Saves = Zividuz::Saves;
    Saves::DataModelCache cache;
    // Both registrations come before cache.Initialize, which is handed the list of registered
    // types.
    Objects::RegisterMechanismSavedTypes();
    Logic::RegisterSavedTypes();
    cache.Initialize(Saves::SavedTypes::Types());
    Portal& a = Make(Vector2(100, 240), "a");
    Portal& side = Make(Vector2(300, 240), "side", true, Vector2(-1, 0));
    a.ConnectTo("side");
    Objects::PortalSystem system;
    system.Add(static_cast<Engine::GameObject&>(a));
    system.Add(static_cast<Engine::GameObject&>(side));
    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&system), 1);
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    // The world is provided before anything is loaded, so restored portals can be attached to it.
    read.Provide<Objects::IMechanismWorld>(&devices);
    read.InitializeRead(nullptr);
    auto* back = read.Load<Objects::PortalSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 2u);
    const Portal& ba = *back->entities[0];
    const Portal& bs = *back->entities[1];
    // Compared with the address of the second restored entity: a link still pointing at the
    // original side would fail.
    EXPECT_EQ(ba.Target(), &bs) << "the link points at the restored portal";
    EXPECT_EQ(bs.Target(), nullptr);
    EXPECT_TRUE(bs.IsAutomatic());
    EXPECT_EQ(bs.AutomaticDirection(), Vector2(-1, 0));
    EXPECT_EQ(bs.CenterPosition(), side.CenterPosition());
    EXPECT_EQ(bs.LightColor(), side.LightColor());
    EXPECT_EQ(ba.Position(), a.Position());
}

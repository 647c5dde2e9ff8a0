// The lamps room through the real game: the lamps light the room where their nodes are on, a
// lamp torn off its hook falls, breaks and goes dark, and a bulb torn from the strip falls alone.
#include "PictureRegion.h"
#include "PlayRun.h"

#include "engine/services/GameSystem.h"
#include "gameplay/objects/scenery/Lamp.h"
#include "gameplay/objects/scenery/VerletLampStrip.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using TestSupport::Region;

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
using Zividuz::Gameplay::Objects::Lamp;
using Zividuz::Gameplay::Objects::VerletLampStrip;

// The picture is at full strength from about step 219; the lamp and one bulb are yanked at 232.
constexpr uint64_t beforeTear = 228, tearStep = 232, lastStep = 300;
// An index into the strip's bulbs, so the strip needs at least ten of them; both callbacks check
// this before using it.
constexpr size_t tornBulb = 9;

// Gives null for a missing level or name and also for an object of another type, so a wrong type
// in the map shows up as not found.
template <class T>
T* Find(EngineSystem& host, const char* name)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    return level ? dynamic_cast<T*>(level->FindObject(name)) : nullptr;
}

// The map's places (the room fills the 640 x 360 picture): the lit fixed lamp under the ceiling,
// the dark hanging lamp, and the torn lamp where it hangs.
constexpr Region fullLamp{544, 36, 32, 40};
// The same 32 × 40 size as the lit lamp's region, because the two sums are compared directly and
// are not averaged.
constexpr Region darkLamp{48, 84, 32, 40};
// Compared only with itself in a later frame, so its size need not match the others.
constexpr Region tornLamp{356, 96, 40, 40};

int Brightness(const TestSupport::Image& image, Region r)
{
    // An int is enough: the largest region has 1600 pixels of at most 765 each, about 1.2 million.
    int sum = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const Framework::Color c = image.At(x, y);
            sum += c.R + c.G + c.B;
        }
    return sum;
}

// What one inspected step saw. The other fields keep their defaults unless found is true, so found
// has to be checked before they are trusted.
struct Seen {
    bool found = false;
    bool tornCut = false, tornBroken = false;
    Vector2 tornAt;
    bool bulbCut = false;
    // Y grows downwards, so the lowest bulb is the one with the largest Y.
    float bulbY = 0, otherBulbsLowest = 0;
    int bulbsShining = 0;
};

struct Played {
    TestSupport::PlayResult result;
    std::map<uint64_t, Seen> seen;
};

Played Play()
{
    Played p;
    TestSupport::PlayRun run;
    run.arguments = {"-level", "lamps"};
    run.worldModes = true;
    run.capture = {beforeTear, lastStep};
    run.eachStep = [](EngineSystem& host, uint64_t step) {
        // The pull is given in one step only; everything after it is left to the simulation.
        if (step != tearStep)
            return;
        Lamp* lamp = Find<Lamp>(host, "hang_torn");
        VerletLampStrip* strip = Find<VerletLampStrip>(host, "strip");
        if (!lamp || !strip || strip->Bulbs().size() <= tornBulb)
            return;
        // A strong pull: the point below each hook jerked faster than 8 px a step.
        host.CurrentSystem()->Physics()->SynchronizeWithMainThread();
        // Written only after the synchronizing call has returned, so that it does not meet a
        // physics pass still in progress. The pull of 14 points down and is well over the limit of
        // 8.
        lamp->Cord()->Item(1)->SetVelocity(Vector2(0, 14));
        strip->Bulbs()[tornBulb]->Cord()->Item(1)->SetVelocity(Vector2(0, 14));
    };
    run.inspect = [&p](EngineSystem& host, uint64_t step) {
        // Makes the entry even when objects are missing, so the test fails on found and not on a
        // missing key.
        Seen& s = p.seen[step];
        Lamp* torn = Find<Lamp>(host, "hang_torn");
        VerletLampStrip* strip = Find<VerletLampStrip>(host, "strip");
        // The dark and the fixed lamp are only looked up here, but the brightness checks sample
        // their places and would mean nothing without them.
        s.found = torn && strip && Find<Lamp>(host, "hang_dark") && Find<Lamp>(host, "fixed_full") &&
                  strip->Bulbs().size() > tornBulb;
        if (!s.found)
            return;
        // As with the pull, the cords and positions are read only once the physics is
        // synchronized.
        host.CurrentSystem()->Physics()->SynchronizeWithMainThread();
        s.tornCut = torn->get_IsCordCutOff();
        s.tornBroken = torn->IsDestroyed();
        s.tornAt = torn->LampPoint().Position();
        const Lamp& bulb = *strip->Bulbs()[tornBulb];
        s.bulbCut = bulb.get_IsCordCutOff();
        s.bulbY = bulb.LampPoint().Position().Y;
        for (size_t i = 0; i < strip->Bulbs().size(); ++i) {
            // The torn bulb is left out, or its fall would set the lowest position and hide
            // whether the others still hang.
            if (i == tornBulb)
                continue;
            const Lamp& other = *strip->Bulbs()[i];
            s.otherBulbsLowest = std::max(s.otherBulbsLowest, other.LampPoint().Position().Y);
            // Counts a bulb only if it is unbroken and its halo is above half intensity.
            s.bulbsShining += !other.IsDestroyed() && other.Halo()->Intensity() > 0.5f ? 1 : 0;
        }
    };
    p.result = run.Play(lastStep);
    return p;
}

} // namespace

TEST(PlayLamps, LampsLightTheRoomAndATornLampFallsBreaksAndGoesDark)
{
    const Played p = Play();
    TestSupport::WriteFrames(p.result, TestSupport::TestOutputDir(), "PlayLamps");
    EXPECT_EQ(p.result.log.find("ERROR"), std::string::npos) << p.result.log;
    const Seen& before = p.seen.at(beforeTear);
    ASSERT_TRUE(before.found) << "the lamps and the strip are in the level";
    EXPECT_FALSE(before.tornCut);
    // Shows that the lamp starts high up, so that its later position beyond 280 can only come from
    // a fall.
    EXPECT_LT(before.tornAt.Y, 140.0f) << "the lamp hangs from its hook";

    const auto& a = p.result.Frame(beforeTear).lowRes;
    const auto& b = p.result.Frame(lastStep).lowRes;
    ASSERT_GE(a.width, 640);
    ASSERT_GE(a.height, 360);
    // Both regions are from the same frame, taken before the tear, so the difference comes from
    // the lamps and not from time.
    EXPECT_GT(Brightness(a, fullLamp), Brightness(a, darkLamp) * 2) << "a lit lamp brightens the room";

    const Seen& after = p.seen.at(lastStep);
    EXPECT_TRUE(after.tornCut) << "the jerk tore the cord";
    EXPECT_TRUE(after.tornBroken) << "the lamp broke on the floor, at " << after.tornAt.X << ", " << after.tornAt.Y;
    EXPECT_GT(after.tornAt.Y, 280.0f) << "and lies there";
    // The lamp has left this region and gone out, so the light it gave there before is missing in
    // the last frame.
    EXPECT_LT(Brightness(b, tornLamp), Brightness(a, tornLamp)) << "its place is darker than before the tear";

    EXPECT_TRUE(after.bulbCut);
    EXPECT_GT(after.bulbY, 300.0f) << "the torn bulb fell to the floor";
    // With the torn bulb at 310, for example, every other bulb must be above 290.
    EXPECT_LT(after.otherBulbsLowest, after.bulbY - 20.0f) << "the others still hang";
    // At least eleven bulbs besides the torn one must shine. This also keeps the check above from
    // passing on a strip with no other bulbs, where the lowest position would stay 0.
    EXPECT_GT(after.bulbsShining, 10) << "and shine";
}

TEST(PlayLamps, TheSameRunTwiceEndsInTheSameState)
{
    // Both runs include the pull at the same step, so the tearing, the fall and the breaking have
    // to repeat exactly as well.
    const Played a = Play(), b = Play();
    ASSERT_TRUE(a.result.stateHash.has_value());
    EXPECT_EQ(a.result.stateHash, b.result.stateHash);
}

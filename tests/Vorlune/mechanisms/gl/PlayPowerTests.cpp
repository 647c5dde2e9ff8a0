// The power room played through the real game: the reinforced node exposed and its plug
// grabbed by the player creature (its charge refilled, the output drained over a second,
// paused 2 s and ramped back to exactly 1, the node's look changing on screen), the toggle
// lever pulled across, and the running turbines turning while the stopped one stands still.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/math/EngineMath.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/mechanisms/PowerNode.h"
#include "gameplay/objects/mechanisms/PowerSwitch.h"
#include "gameplay/objects/mechanisms/Turbine.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/props/Obstacle.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/world/CreaturePlayers.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;
using Framework::Vector2;

// The cover is torn off first, then the plug is grabbed ten steps later, so that the node is
// already exposed when the interaction starts.
constexpr uint64_t exposeStep = 10, grabStep = 20;
// Counted from the grab at sixty steps a second: the drain takes 60 steps and the pause 120, so
// the output is falling at step 50, flat from 80 to 200 and rising after that. The samples at 81
// and 190 lie inside the pause, 220 is 20 steps into the recharge, and 295 leaves the ramp 95
// steps to finish.
constexpr uint64_t midDrain = grabStep + 30, drained = grabStep + 61, paused = grabStep + 170,
                   recharging = grabStep + 200, full = 295;
constexpr uint64_t pullStep = 100, pulledStep = 140;
// Neighbouring steps, so the rotor checks ask for a visible change within a single step.
constexpr uint64_t turnA = 120, turnB = 121;

// Gives null when there is no game or level, when no object has the name, or when the object is of
// another type, so callers need one check for all of these.
template <class T>
T* Named(EngineSystem& host, const char* name)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    return level ? dynamic_cast<T*>(level->FindObject(name)) : nullptr;
}

Objects::Zividuz* Player(EngineSystem& host)
{
    Zividuz::Scene::Level* level = host.CurrentSystem() ? host.CurrentSystem()->Level() : nullptr;
    auto* players = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
    return players ? players->Manager().Player() : nullptr;
}

// What the hook records at one step. The defaults are values the checks reject: creatureCharge and
// maxCharge start unequal, so a step that was never recorded cannot pass the "refilled"
// comparison.
struct Seen {
    bool found = false;
    float output = -1, charge = -1, door = -1;
    // exposedBefore is read ahead of the step's own action and exposed after it, so one record
    // holds both sides of the tearing off.
    bool exposedBefore = false, exposed = false, draining = false;
    int32_t creatureCharge = -1, maxCharge = -2;
    bool leverOn = false;
    double small = -1, large = -1, stopped = -1;
    Vector2 screen;
};

// The low-resolution pixels of a world rectangle.
std::vector<Framework::Color> Pixels(const TestSupport::PlayResult& result, uint64_t step, Vector2 origin, int x0,
                                     int y0, int w, int h)
{
    // The step must have been captured, since the picture comes from the frame kept for it.
    const TestSupport::Image& image = result.Frame(step).lowRes;
    std::vector<Framework::Color> pixels;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            // World to screen: the camera's position, cut to a whole pixel, is taken away. With an
            // origin of (100.5, 60), world x 236 reads column 136.
            const int sx = x - static_cast<int>(origin.X), sy = y - static_cast<int>(origin.Y);
            // Pixels outside the picture are left out, not padded, so a rectangle partly out of
            // view gives a shorter list whose entries no longer line up with those of a full one.
            if (sx >= 0 && sy >= 0 && sx < image.width && sy < image.height)
                pixels.push_back(image.At(sx, sy));
        }
    return pixels;
}

// Pixels that changed by more than the picture's dither (a level or two on a channel).
size_t Changed(const std::vector<Framework::Color>& a, const std::vector<Framework::Color>& b)
{
    // A difference of exactly 8 still counts as dither: 100 against 108 is unchanged, 100 against
    // 109 is changed.
    const auto far = [](uint8_t x, uint8_t y) { return std::abs(static_cast<int>(x) - static_cast<int>(y)) > 8; };
    size_t n = 0;
    // Pixels are paired by index up to the end of the shorter list, so both lists should come from
    // the same rectangle. A pixel adds one however many of its channels differ.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += far(a[i].R, b[i].R) || far(a[i].G, b[i].G) || far(a[i].B, b[i].B);
    return n;
}

} // namespace

// One run of 300 steps covers the node, the lever and the turbines. The hook acts on the objects
// and stores their state by step; the checks come after the run and combine those records with the
// captured pictures.
TEST(PlayPower, TheCreatureDrainsTheExposedNodeAndTheLeverAndTurbinesMoveOnScreen)
{
    // As the program does at start-up: the rotor's blades turn by the table sine and cosine.
    Zividuz::Engine::EngineMath::InitLookupTables();
    TestSupport::PlayRun run;
    run.arguments = {"-level", "power"};
    run.worldModes = true;
    // Lists each step that the hook acts on or that a check below reads. A new check at another
    // step needs its step added here.
    run.capture = {exposeStep, grabStep, midDrain, drained, paused, recharging, full, pullStep, pulledStep, turnA, turnB};
    std::map<uint64_t, Seen> seen;
    run.inspect = [&seen](EngineSystem& host, uint64_t step) {
        // The entry is created before the lookups, so when an object isn't there the record stays
        // with found false and its default values.
        Seen& s = seen[step];
        auto* node = Named<Objects::PowerNode>(host, "reinforced_node");
        auto* lever = Named<Objects::PowerSwitch>(host, "toggle_lever");
        Objects::Zividuz* player = Player(host);
        if (!node || !lever || !player)
            return;
        s.exposedBefore = node->isExposed;
        // The cover goes at this step, and isExposed is read further down in the same call, so the
        // check on exposeStep also requires the exposure to take effect at once.
        if (step == exposeStep)
            node->Cover()->TearOff(node->position, true);
        if (step == grabStep) {
            // Emptied first, so that a full charge read a few lines later can only come from the
            // grab.
            player->SkillLevels()->charge = 0;
            // As the grab calls it when a tentacle takes the plug.
            node->_Interactive_OnStartInteraction(player->tmpRoot, &node->PlugBody());
        }
        // One tug of ten units to the left stands in for the drag of a tentacle. The call needs a
        // release variable to write to, but the test doesn't read it.
        if (step == pullStep) {
            bool release = false;
            lever->_Interactive_OnContinueInteraction(player->tmpRoot, &lever->GripBody(), Vector2(-10, 0), release);
        }
        s.found = true;
        s.output = node->Battery()->Output();
        s.charge = node->batteryCharge;
        s.door = node->DoorAnimation().current;
        s.exposed = node->isExposed;
        s.draining = node->isDraining;
        s.creatureCharge = player->SkillLevels()->charge;
        s.maxCharge = player->SkillLevels()->MaxCharge();
        s.leverOn = lever->StateNode()->IsOn();
        // Kept for each step because the camera may stand elsewhere in another frame; Pixels needs
        // the position that belongs to the frame it reads.
        s.screen = host.CurrentSystem()->Camera()->DisplayPositionFloat();
        // Pairs each turbine's name with the field for its phase. A turbine that isn't found
        // leaves -1, which makes the two "not equal" checks on the running ones fail.
        for (const auto& [name, phase] : {std::pair{"small_turbine", &s.small}, std::pair{"large_turbine", &s.large},
                                          std::pair{"stopped_turbine", &s.stopped}})
            if (auto* turbine = Named<Objects::Turbine>(host, name))
                *phase = turbine->progress;
    };
    const TestSupport::PlayResult result = run.Play(300);
    // Stops here if the objects were not found, since the later checks would only report default
    // values. The log is printed to show why.
    ASSERT_TRUE(seen[exposeStep].found) << result.log;
    EXPECT_FALSE(seen[exposeStep].exposedBefore) << "the reinforced cover held until torn off";
    EXPECT_TRUE(seen[exposeStep].exposed);
    EXPECT_TRUE(seen[grabStep].exposed);
    EXPECT_EQ(seen[grabStep].creatureCharge, seen[grabStep].maxCharge) << "refilled at once";
    // Thirty of the drain's 60 steps have passed, so 1 - 30/60 = 0.5. The tolerance of 0.03 is a
    // little under two steps of 1/60.
    EXPECT_NEAR(seen[midDrain].output, 0.5f, 0.03f);
    EXPECT_LT(seen[drained].output, 0.02f) << "drained in a second";
    EXPECT_TRUE(seen[paused].draining) << "the pause";
    // Compared exactly: the output must not move at all between steps 81 and 190.
    EXPECT_EQ(seen[paused].output, seen[drained].output);
    EXPECT_FALSE(seen[recharging].draining);
    EXPECT_GT(seen[recharging].door, 0.0f) << "the shutter closes";
    EXPECT_EQ(seen[full].charge, 1.0f);
    EXPECT_EQ(seen[full].output, 1.0f) << "exactly 1 again";

    // The node's doors and lamps (world 236..284 x 232..280) between full and recharging.
    const auto before = Pixels(result, grabStep, seen[grabStep].screen, 236, 232, 48, 48);
    const auto during = Pixels(result, recharging, seen[recharging].screen, 236, 232, 48, 48);
    // A full list has 2304 pixels. A shorter one would mean that part of the node was off screen
    // and that the comparison covered less than intended.
    ASSERT_EQ(before.size(), 48u * 48u) << "the node is in view";
    EXPECT_GT(Changed(before, during), 40u);

    EXPECT_FALSE(seen[grabStep].leverOn);
    EXPECT_TRUE(seen[pulledStep].leverOn) << "pulled across";
    const auto leverBefore = Pixels(result, grabStep, seen[grabStep].screen, 356, 248, 48, 48);
    const auto leverAfter = Pixels(result, pulledStep, seen[pulledStep].screen, 356, 248, 48, 48);
    // One changed pixel is enough here, as the lever's state is already checked above; this only
    // asks that the pull can be seen.
    EXPECT_GT(Changed(leverBefore, leverAfter), 0u) << "the grip moved";

    // The rotors: small (424..536 x 48..80) and large (456..584 x 112..144) turn, the stopped
    // one (424..536 x 176..208) does not.
    EXPECT_NE(seen[turnA].small, seen[turnB].small);
    EXPECT_NE(seen[turnA].large, seen[turnB].large);
    EXPECT_EQ(seen[turnA].stopped, seen[turnB].stopped);
    // Both frames are read at the same world rectangle, each with its own camera position, so a
    // camera move of whole pixels between them doesn't count as turning. The height is fixed at
    // 32.
    const auto Rotor = [&](uint64_t step, int x, int y, int w) { return Pixels(result, step, seen[step].screen, x, y, w, 32); };
    EXPECT_GT(Changed(Rotor(turnA, 424, 48, 112), Rotor(turnB, 424, 48, 112)), 20u);
    EXPECT_GT(Changed(Rotor(turnA, 456, 112, 128), Rotor(turnB, 456, 112, 128)), 20u);
    // No pixel may pass the threshold in Changed; smaller differences from dither are still
    // allowed.
    EXPECT_EQ(Changed(Rotor(turnA, 424, 176, 112), Rotor(turnB, 424, 176, 112)), 0u);
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}

namespace {

// By its cover: a level restored from a save has no table of named objects.
Objects::PowerNode* ReinforcedNode(EngineSystem& host)
{
    Zividuz::Scene::Level* level = host.CurrentSystem() ? host.CurrentSystem()->Level() : nullptr;
    Zividuz::Scene::GlobalObjectSystems* systems = level ? level->GlobalSystems() : nullptr;
    if (!systems)
        return nullptr;
    // Looks through the level's systems for the one holding power nodes and returns the first node
    // whose cover has strength 2. Nodes without a cover are passed over, so the search relies on
    // the reinforced node keeping its cover object after it is torn off.
    for (const auto& system : systems->AllSystems())
        if (auto* nodes = dynamic_cast<Objects::PowerNodeSystem*>(system.get()))
            for (Objects::PowerNode* node : nodes->entities)
                if (node->Cover() && node->Cover()->strength == 2)
                    return node;
    return nullptr;
}

} // namespace

// Exposes and grabs the node, saves during the drain, loads 40 steps later and checks that the
// node in the loaded level carries on from the saved state.
TEST(PlayPower, AQuickSaveMidDrainLoadsTheNodeBackDrainingWithItsCoverGone)
{
    Zividuz::Engine::EngineMath::InitLookupTables();
    TestSupport::PlayRun run;
    run.arguments = {"-level", "power"};
    run.worldModes = true;
    run.configure = [](Zividuz::Engine::ConfigurationFile& file) { file.debugHotkeysEnabled.SetValue(true); };
    // Save at step 40, load at 80, check at 90. The save falls 20 steps into the 60-step drain,
    // and the last check leaves the load ten steps to finish.
    const uint64_t saveStep = grabStep + 20, loadStep = saveStep + 40, after = loadStep + 10;
    // F5 goes down at step 40 and up at 42. The 2 steps it was held are taken off the next wait,
    // 80 - 40 - 2 = 38, so that F9 goes down at step 80.
    run.script = "wait " + std::to_string(saveStep) + "\nkey down F5\nwait 2\nkey up F5\nwait " +
                 std::to_string(loadStep - saveStep - 2) + "\nkey down F9\nwait 2\nkey up F9\n";
    run.capture = {exposeStep, grabStep, saveStep, after};
    // The node is kept as a bare address for comparison only, since the object behind it may be
    // gone once the level has been loaded again.
    struct Look {
        const void* node = nullptr;
        float output = -1;
        bool exposed = false, draining = false, plug = false, torn = false;
    };
    std::map<uint64_t, Look> seen;
    run.inspect = [&seen](EngineSystem& host, uint64_t step) {
        // Looked up anew at each call, because loading replaces the level and its nodes.
        Objects::PowerNode* node = ReinforcedNode(host);
        Objects::Zividuz* player = Player(host);
        if (!node || !player)
            return;
        // Both actions happen before the save and are not repeated after the load, so an exposed,
        // draining node at the last step must owe that to the save.
        if (step == exposeStep)
            node->Cover()->TearOff(node->position, true);
        if (step == grabStep)
            node->_Interactive_OnStartInteraction(player->tmpRoot, &node->PlugBody());
        // The values follow the order of Look's fields; adding or moving a field there means
        // changing this list too.
        seen[step] = {node, node->Battery()->Output(), node->isExposed, node->isDraining, node->PlugBody().IsActive(),
                      node->Cover()->IsTornOff()};
    };
    const TestSupport::PlayResult result = run.Play(after);
    ASSERT_NE(seen[saveStep].node, nullptr) << result.log;
    EXPECT_TRUE(seen[saveStep].draining);
    const Look& back = seen[after];
    ASSERT_NE(back.node, nullptr) << result.log;
    // Another address shows that this is a new object; without this check a load that did nothing
    // could pass the ones below.
    EXPECT_NE(back.node, seen[saveStep].node) << "the level came from the save";
    EXPECT_TRUE(back.exposed);
    EXPECT_TRUE(back.plug) << "the plug is active without the cover's destruction played again";
    EXPECT_TRUE(back.torn);
    EXPECT_TRUE(back.draining) << "saved mid-drain, in its pause after the drain";
    // At the save the output was near 1 - 20/60 = 0.67. A node that came back at full output would
    // fail here.
    EXPECT_LT(back.output, seen[saveStep].output);
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}

// Palm readers and scanners over the headless creature room: the reader's verdicts on the
// creature's tentacle and on humans (a double answers "human, possessed"), the 3 s hold, the
// blinking, and the scanner's processing, rejection, acceptance for good and disabling.
#include "PortalLaserWorld.h"

#include "../saves/SaveRoundTrip.h"

#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "gameplay/objects/mechanisms/PalmReader.h"
#include "gameplay/objects/mechanisms/PalmScanner.h"
#include "physics/CollisionMask.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace MechanismTesting;
using Objects::PalmReader;
using Objects::PalmScanner;
using Objects::PalmScannerResult;
using Zividuz::Physics::CollisionMask;
namespace Saves = Zividuz::Saves;

namespace {

// Fixture for readers and scanners. The vectors own the devices through pointers, so a reference
// returned by Reader or Scanner stays valid when another device is added, and lasts for the whole
// test.
struct PalmLock : PortalLaserRoom {
    std::vector<Engine::Owned<PalmReader>> readers;
    std::vector<Engine::Owned<PalmScanner>> scanners;

    void SetUp() override
    {
        // The base room is set up first, then the sheets are assigned, so they are in place before
        // a test creates its first device.
        PortalLaserRoom::SetUp();
        for (const char* name : {"Objects/palm_scanner_reader", "Objects/palm_scanner_results", "Objects/palm_scanner_idle",
                                 "Objects/palm_scanner_processing", "Objects/palm_scanner"})
            world.Sprites(name).SetSpriteSheet(&sheet);
    }
    PalmReader& Reader(bool on = true)
    {
        readers.push_back(Engine::MakeOwned<PalmReader>());
        // The device is stored before Initialize runs, so the reference handed back is to an
        // object the fixture already owns.
        return readers.back()->Initialize(devices, Vector2(300, 200), on);
    }
    PalmScanner& Scanner(bool on = true)
    {
        scanners.push_back(Engine::MakeOwned<PalmScanner>());
        return scanners.back()->Initialize(devices, Vector2(360, 200), on);
    }
    int Played(const std::string& path) const
    {
        // Counts exact path matches among the plain one-shots. Sounds sent through the AI recorder
        // are not included.
        return static_cast<int>(std::count_if(devices.plain.begin(), devices.plain.end(),
                                              [&](const AIShot& s) { return s.path == path; }));
    }
    static bool Touchable(const PalmReader& r)
    {
        // Compared with the whole mask rather than with zero, so the check holds even if
        // INTERACTIVE has more than one bit.
        return (r.Body()->collisionFlags & CollisionMask::INTERACTIVE) == CollisionMask::INTERACTIVE;
    }
};

constexpr const char* negative = "sounds/palm_scanner/negative";
constexpr const char* positive = "sounds/palm_scanner/positive";
constexpr const char* processing = "sounds/palm_scanner/processing";

} // namespace

TEST_F(PalmLock, TheReaderTellsTheTentacleAPossessedHumanAndAGenuineOneApart)
{
    PalmReader& reader = Reader();
    Engine::GameObject possessed(0), genuine(0), prop(0);
    // The pair reads "human, possessed". The prop gets no entry, which makes it a hand the double
    // does not know as human.
    devices.hands[&possessed] = {true, true};
    devices.hands[&genuine] = {true, false};
    struct Case {
        Engine::GameObject* hand;
        int32_t impersonation;
        PalmScannerResult verdict;
    };
    // The level matters just for a possessed human: 0 and 1 give IMPERSONATION, 2 raises it to
    // ULTIMATE_IMPERSONATION. The prop stays ALIEN even at level 3, and the genuine hand needs no
    // level at all.
    for (const Case& c : {Case{creature->tmpRoot, 0, PalmScannerResult::ALIEN}, Case{&prop, 3, PalmScannerResult::ALIEN},
                          Case{&possessed, 0, PalmScannerResult::IMPERSONATION},
                          Case{&possessed, 1, PalmScannerResult::IMPERSONATION},
                          Case{&possessed, 2, PalmScannerResult::ULTIMATE_IMPERSONATION},
                          Case{&genuine, 0, PalmScannerResult::ULTIMATE_IMPERSONATION}}) {
        devices.impersonationLevel = c.impersonation;
        EXPECT_EQ(reader.Read(c.hand), c.verdict) << c.impersonation;
    }
}

TEST_F(PalmLock, ATentacleTouchGivesAlienHeldForThreeSecondsUntouchableAndWithoutTheLight)
{
    PalmReader& reader = Reader();
    StepWith(1, reader);
    ASSERT_TRUE(reader.get__Interactive_CanInteract());
    EXPECT_TRUE(Touchable(reader));
    reader._Interactive_OnStartInteraction(creature->tmpRoot, reader.Body());
    // The verdict leaves the reader as a number on its filter's output, and 1 stands for alien.
    // The output is set by the touch itself, before any step.
    EXPECT_EQ(reader.Filter()->Output(), 1.0f);
    EXPECT_FALSE(reader.get__Interactive_CanInteract());
    EXPECT_FALSE(reader.get__ImpersonationInteractive_CanDisplayPrompt());
    // Starts as true so that the check below proves the call wrote false, instead of passing on an
    // untouched variable.
    bool forced = true;
    EXPECT_EQ(reader._Interactive_OnContinueInteraction(creature->tmpRoot, reader.Body(), Vector2(), forced), reader.Body());
    EXPECT_FALSE(forced);
    // The two questions above turn false at once, but the body's touch flag is looked at only
    // after a step, since stepping is what refreshes it.
    StepWith(1, reader);
    EXPECT_FALSE(Touchable(reader));
    reader.Draw();
    EXPECT_EQ(reader.ShownFrame(), 2);
    // A second hand meanwhile changes nothing.
    Engine::GameObject genuine(0);
    devices.hands[&genuine] = {true, false};
    // A genuine hand would give a different verdict from the tentacle, so an output still at 1
    // shows that the hold cannot be overwritten.
    reader._ImpersonationInteractive_OnImpersonationInteraction(&genuine, Vector2());
    EXPECT_EQ(reader.Filter()->Output(), 1.0f);
    // One step has passed since the touch, so this makes 171, or 2.85 s at 60 steps a second, and
    // the verdict must still stand. Ten more make 181, just past the 180 steps of 3 s.
    StepWith(170, reader);
    EXPECT_EQ(reader.Filter()->Output(), 1.0f);
    StepWith(10, reader);
    EXPECT_EQ(reader.Filter()->Output(), 0.0f) << "3 s later";
    EXPECT_TRUE(Touchable(reader));
    EXPECT_EQ(reader.get__ImpersonationInteractive_Animation(), Zividuz::Gameplay::InteractionAnimationType::OPEN);
    EXPECT_EQ(reader.get__ImpersonationInteractive_InteractionToken().token, "interaction_unspecified");
}

TEST_F(PalmLock, ASignalOnTheReadersNodeOrDisablingItKeepsItUntouchable)
{
    PalmReader& reader = Reader();
    StepWith(1, reader);
    reader.Filter()->SetInput(1);
    // More than twice the length of a hold, which shows that a lasting input blocks the reader for
    // as long as it is there and not for a single hold.
    StepWith(400, reader);
    EXPECT_FALSE(Touchable(reader));
    EXPECT_FALSE(reader.get__Interactive_CanInteract());
    reader.Filter()->SetInput(0);
    // Dropping the input does not free the reader in this test until a full hold and one step more
    // have gone by.
    StepWith(181, reader);
    EXPECT_TRUE(Touchable(reader));
    reader.get_EnabledState()->SetState(0);
    StepWith(1, reader);
    EXPECT_FALSE(Touchable(reader));
    reader.Draw();
    // Frame 2 is shown both here, for a disabled reader, and while a verdict is held; frames 0 and
    // 1 belong to waiting.
    EXPECT_EQ(reader.ShownFrame(), 2);
}

TEST_F(PalmLock, TheWaitingFramesAlternateEveryEightPhysicsFramesWithTheLimeLight)
{
    PalmReader& reader = Reader();
    StepWith(1, reader);
    std::vector<int> frames;
    for (int i = 0; i < 32; ++i) {
        // The frame counter is written by hand and no step is run, so the picture can depend on
        // nothing but this number.
        world.host.frame = static_cast<uint64_t>(i);
        reader.Draw();
        frames.push_back(reader.ShownFrame());
    }
    // Shifting by 3 divides by 8 and the lowest bit alternates: frames 0 to 7 show 0, 8 to 15 show
    // 1, 16 to 23 show 0 again and 24 to 31 show 1.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(frames[static_cast<size_t>(i)], (i >> 3) & 1) << i;
    // Lighting may be absent in a headless run, so the light is checked only where there is some.
    // Drawing is what queues it.
    if (world.Lighting()) {
        const auto& queued = world.lighting->QueuedLights();
        EXPECT_NE(std::find(queued.begin(), queued.end(), reader.Light()), queued.end());
        EXPECT_EQ(reader.Light()->intensity, 0.2f);
    }
}

TEST_F(PalmLock, TheScannerRejectsTheTentacleAfterThreeSecondsWithTheNegativeSound)
{
    PalmReader& reader = Reader();
    PalmScanner& scanner = Scanner();
    // From here the scanner's input is the reader's output, so a touch on the reader is all that
    // is needed to start a scan.
    reader.Filter()->ConnectTo(scanner.Filter());
    EXPECT_EQ(scanner.Result(), 1) << "alien from creation";
    StepWith(1, reader, scanner);
    EXPECT_EQ(scanner.Result(), 0) << "the input replaces it at the first enabled step";
    EXPECT_FALSE(scanner.IsProcessing());
    reader._Interactive_OnStartInteraction(creature->tmpRoot, reader.Body());
    StepWith(1, reader, scanner);
    EXPECT_TRUE(scanner.IsProcessing());
    EXPECT_EQ(scanner.get_ProcessingState()->Value(), 1.0f);
    EXPECT_EQ(Played(processing), 1);
    // With the step above this makes 179, one short of 3 s, so the sound must not have played yet.
    // The next three steps reach 182 and cross the limit.
    StepWith(178, reader, scanner);
    EXPECT_EQ(Played(negative), 0);
    StepWith(3, reader, scanner);
    EXPECT_EQ(Played(negative), 1);
    EXPECT_FALSE(scanner.IsProcessing());
    // A rejection leaves the output at 0, the same as an idle scanner. The sound is what tells the
    // two apart here.
    EXPECT_EQ(scanner.Filter()->Output(), 0.0f);
    scanner.Draw();
    if (scanner.Light()) {
        EXPECT_EQ(scanner.Light()->color, Framework::Color(0, 255, 0, 255)) << "idle again: the reader let go";
    }
    // IsProcessing is already false, yet the node is read only after one more step, which gives it
    // time to pass the change on.
    StepWith(1, reader, scanner);
    EXPECT_EQ(scanner.get_ProcessingState()->Value(), 0.0f);
}

TEST_F(PalmLock, AGenuineHandIsAcceptedForGoodEvenWhileDisabled)
{
    PalmScanner& scanner = Scanner();
    StepWith(1, scanner);
    // The fraction is dropped, not rounded: 3.7 must count as 3, the accepted result, and not as
    // 4.
    scanner.Filter()->SetInput(3.7f);
    StepWith(1, scanner);
    EXPECT_EQ(scanner.Result(), 3) << "truncated";
    StepWith(178, scanner);
    EXPECT_EQ(scanner.Filter()->Output(), 0.0f);
    StepWith(3, scanner);
    EXPECT_EQ(scanner.Filter()->Output(), 1.0f);
    EXPECT_EQ(Played(positive), 1);
    // The input goes first and the enabling node later, each followed by 60 steps, so that neither
    // loss alone nor both together may take the acceptance back.
    scanner.Filter()->SetInput(0);
    StepWith(60, scanner);
    scanner.get_EnabledState()->SetState(0);
    StepWith(60, scanner);
    EXPECT_EQ(scanner.Filter()->Output(), 1.0f) << "stays 1";
    EXPECT_EQ(Played(positive), 1) << "once";
    EXPECT_EQ(Played(negative), 0);
    scanner.get_EnabledState()->SetState(1);
    scanner.Draw();
    if (scanner.Light()) {
        EXPECT_EQ(scanner.Light()->color, Framework::Color(0, 255, 0, 255));
    }
}

TEST_F(PalmLock, AnAcceptedScanDisabledBeforeItsEndReportsOneAtTheFirstEnabledStep)
{
    PalmScanner& scanner = Scanner();
    StepWith(1, scanner);
    scanner.Filter()->SetInput(3);
    // Thirty steps are half a second, far from the end of the processing, so the scan is cut off
    // while it is clearly unfinished.
    StepWith(30, scanner);
    scanner.get_EnabledState()->SetState(0);
    // Set while the scanner is disabled. If it still listened, the stored 3 would turn into 2 and
    // the acceptance would be lost.
    scanner.Filter()->SetInput(2);
    StepWith(5, scanner);
    EXPECT_EQ(scanner.Filter()->Output(), 0.0f);
    EXPECT_EQ(scanner.Result(), 3) << "a disabled scanner ignores its input";
    scanner.get_EnabledState()->SetState(1);
    // Only 36 steps have passed since the input came, out of 180. The accepted result is therefore
    // reported at once on enabling, without waiting for the rest of the time.
    StepWith(1, scanner);
    EXPECT_EQ(scanner.Filter()->Output(), 1.0f);
    EXPECT_EQ(Played(positive), 1);
}

TEST_F(PalmLock, ResultsLightAndFrameTheScreenAndProcessingStateIsSentEveryStep)
{
    PalmScanner& scanner = Scanner();
    Logic::Nodes::State watcher;
    scanner.get_ProcessingState()->ConnectTo(&watcher);
    StepWith(1, scanner);
    // Spoils the watcher's value while the scanner's own stays 0. A node that was sent only on a
    // change would leave the 0.5 standing.
    watcher.SetState(0.5f);
    StepWith(1, scanner);
    EXPECT_EQ(watcher.Value(), 0.0f) << "sent though unchanged";
    // Without a light the rest of this test is skipped, including the negative result at its end.
    if (!scanner.Light())
        GTEST_SKIP() << "no lighting";
    const std::vector<std::pair<float, Framework::Color>> table{
        {1, Framework::Color(255, 0, 0, 255)}, {2, Framework::Color(255, 120, 0, 255)}};
    for (const auto& [input, colour] : table) {
        // Each input runs its full 3 s, falls to 0 for one step and is raised again. The colour is
        // thus read after a second complete run, with the input still present.
        scanner.Filter()->SetInput(input);
        StepWith(183, scanner);
        scanner.Filter()->SetInput(0);
        StepWith(1, scanner);
        scanner.Filter()->SetInput(input);
        StepWith(183, scanner);
        scanner.Draw();
        EXPECT_EQ(scanner.Light()->color, colour) << input;
    }
    // No frame belongs to -5, so this checks that Draw copes with a result below the range.
    scanner.Filter()->SetInput(-5);
    StepWith(181, scanner);
    EXPECT_NO_FATAL_FAILURE(scanner.Draw()) << "any result names a frame";
}

TEST_F(PalmLock, AScannerComesBackMidProcessingWithItsTimerAndAReaderWithItsHold)
{
    Saves::DataModelCache cache;
    // Both registrations come before Initialize, because the cache is given the list of types as
    // it stands at that call.
    Objects::RegisterMechanismSavedTypes();
    Logic::RegisterSavedTypes();
    cache.Initialize(Saves::SavedTypes::Types());
    PalmReader& reader = Reader();
    PalmScanner& scanner = Scanner();
    StepWith(1, reader, scanner);
    reader._Interactive_OnStartInteraction(creature->tmpRoot, reader.Body());
    // The scanner is fed directly and not wired to the reader, so each device has its own running
    // timer when it is saved.
    scanner.Filter()->SetInput(1);
    // A third of the 180 steps, so progress should be near 0.33. The check against 0.2 makes sure
    // that a timer restored at zero could not pass.
    StepWith(60, reader, scanner);
    const float progress = scanner.ProcessingTimer().Progress();
    ASSERT_GT(progress, 0.2f);
    Objects::PalmScannerSystem scanners;
    scanners.Add(static_cast<Engine::GameObject&>(scanner));
    Objects::PalmReaderSystem readerSystem;
    readerSystem.Add(static_cast<Engine::GameObject&>(reader));
    Saves::DataInstances table(&cache);
    // The first object saved gets index 1, which is the number used to load it back below.
    ASSERT_EQ(table.Save(&scanners), 1);
    const int32_t readerIndex = table.Save(&readerSystem);
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    // The world is supplied by the test and not read from the saved table. It has to be there
    // before InitializeRead runs.
    read.Provide<Objects::IMechanismWorld>(&devices);
    read.InitializeRead(nullptr);
    auto* back = read.Load<Objects::PalmScannerSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 1u);
    PalmScanner& b = *back->entities[0];
    EXPECT_TRUE(b.IsProcessing());
    EXPECT_EQ(b.Result(), 1);
    EXPECT_NEAR(b.ProcessingTimer().Progress(), progress, 1e-4f);
    EXPECT_EQ(b.Position(), scanner.Position());
    auto* readersBack = read.Load<Objects::PalmReaderSystem>(readerIndex);
    ASSERT_NE(readersBack, nullptr);
    ASSERT_EQ(readersBack->entities.size(), 1u);
    const PalmReader& r = *readersBack->entities[0];
    EXPECT_EQ(r.Filter()->Output(), 1.0f);
    // Sixty of the 180 steps had gone by at the save, so a restored hold must still be running.
    EXPECT_FALSE(r.ResetTimer().IsFinished()) << "still holding the verdict";
}

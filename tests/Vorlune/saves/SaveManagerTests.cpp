/*
 * Drives a SaveManager from request to finished save or load with some services replaced: jobs go
 * into a queue, the clock is a plain counter and the local time is fixed. An asynchronous request
 * queues a job and raises the start event; the test then runs the job, and the next Update raises
 * the failure and finish events, which the fixture logs as strings. Storage is real, in a
 * temporary folder, so the tests can compare the files or damage them between steps. The last test
 * runs a complete save and load in a process of its own.
 */
#include "saves/SaveExceptions.h"
#include "saves/SaveManager.h"
#include "gameplay/logic/Circuit.h"

#include "play/TestSaveRoot.h"

#include "graphics/IBatches.h"
#include "engine/output/IConsoleDisplay.h"
#include "graphics/sprites/SpriteCollection.h"

#include "SpriteFont.h"
#include "engine/output/Out.h"

#include "DataReader.h"
#include "DataWriter.h"
#include "PlatformExceptions.h"
#include "StorageContext.h"
#include "TestSupport.h"
#include "desktop/PlatformDesktop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <thread>
#include <filesystem>
#include <fstream>
#include <new>

using namespace Zividuz;
using namespace Zividuz::Saves;
using PlatformAPI::StorageCategory;
using SaveTesting::TestSaveRoot;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Collects console output for as long as the object lives, so it has to be made before the call
// whose messages are checked. Each text gets a newline, which lets a test look for the end of a
// line, as with the milliseconds message.
class ConsoleLines : public Engine::IConsoleDisplay {
public:
    ConsoleLines() { Engine::Out::AttachConsoleDisplay(this); }
    ~ConsoleLines() override { Engine::Out::DetachConsoleDisplay(this); }
    void Parse(std::string_view text, bool) override { all += std::string(text) + "\n"; }
    bool Has(std::string_view part) const { return all.find(part) != std::string::npos; }
    std::string all;
};

// Plays the running game: level marks which save a file came from, and fail makes the record
// impossible to build, which happens before a job exists.
class World : public ISaveRootSource {
public:
    int32_t level = 1;
    bool fail = false;
    std::unique_ptr<Zividuz::Saves::SaveRoot> BuildSaveData() override
    {
        if (fail)
            throw Engine::EngineException("a record could not be bound");
        return TestSaveRoot::Make(level);
    }
};

// The services and event handlers point back into the fixture. manager is declared after platform,
// jobs, ticks and events, so it is destroyed before the things it uses.
struct Manager : ::testing::Test {
    Manager()
    {
        PlatformAPI::DesktopOptions options;
        options.dataRoot = temp.Path();
        options.storefronts.emplace();
        platform = std::make_unique<PlatformAPI::PlatformDesktop>(std::move(options));
        SaveManagerServices services;
        services.storage = &platform->Storage();
        services.runAsync = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        services.localTime = [] { return PlatformAPI::DateTime{2026, 3, 1, 10, 30, 0, 0}; };
        services.runningTicks = [this] { return ticks; };
        manager = std::make_unique<SaveManager>(std::move(services));
        manager->OnStartSaving.Subscribe([this] { events.push_back("start saving"); });
        manager->OnStartLoading.Subscribe([this] { events.push_back("start loading"); });
        manager->OnFinishSaving.Subscribe([this] { events.push_back("finish saving"); });
        manager->OnFinishLoading.Subscribe([this](SaveManager::Root root) {
            const auto* test = dynamic_cast<const TestSaveRoot*>(root.get());
            events.push_back(test ? "loaded " + std::to_string(test->levelNumber) : std::string("loaded nothing"));
        });
        manager->OnException.Subscribe([this](const std::string& message, const std::string& stackTrace) {
            events.push_back("failed: " + message);
            lastStackTrace = stackTrace;
        });
    }
    // failOnSave is shared by all roots, so it is cleared here even when a failed ASSERT leaves a
    // test before its own reset.
    ~Manager() override { TestSaveRoot::failOnSave = false; }

    // Runs the queued job, then the next step's Update.
    void Finish()
    {
        while (!jobs.empty()) {
            // The job leaves the queue before it runs, so one that queued another job would not
            // disturb it; the loop goes on until none is left.
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
        manager->Update();
    }
    Bytes Load(const std::string& name)
    {
        auto context = platform->Storage().CreateReadContext(StorageCategory::SAVEGAME, {name});
        std::int32_t size = 0;
        const auto raw = context->GetStorageReader(0, size).ReadBytes(size);
        context->Dispose();
        Bytes bytes(raw.size());
        std::memcpy(bytes.data(), raw.data(), raw.size());
        return bytes;
    }
    void Store(const std::string& name, const Bytes& bytes)
    {
        auto context = platform->Storage().CreateWriteContext(StorageCategory::SAVEGAME, {name});
        context->GetStorageWriter(0).WriteBytes(std::as_bytes(std::span(bytes)));
        context->Commit();
        context->Dispose();
    }
    // Looks for names with "_tmp" in all subfolders, to show that a failed commit leaves no
    // half-written file behind.
    bool AnyTemporaryFile() const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.Path()))
            if (entry.path().filename().string().find("_tmp") != std::string::npos)
                return true;
        return false;
    }
    // Empties the log as it returns it, so each check sees only what was raised since the one
    // before.
    std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }

    bool registered = (TestSaveRoot::Register(), true); // before the manager's serializers
    TestSupport::TempDir temp;
    std::unique_ptr<PlatformAPI::PlatformDesktop> platform;
    std::deque<std::function<void()>> jobs;
    std::int64_t ticks = 0;
    std::vector<std::string> events;
    std::string lastStackTrace;
    std::unique_ptr<SaveManager> manager;
    World world;
};

using Strings = std::vector<std::string>;

TEST(SaveNames, PrefixAndSlot)
{
    EXPECT_EQ(SaveManager::GetSaveFileName(SaveStateType::CHECKPOINT, 0), "checkpoint_0");
    EXPECT_EQ(SaveManager::GetSaveFileName(SaveStateType::SAVE, 3), "save_3");
    EXPECT_EQ(SaveManager::GetSaveFileName(SaveStateType::QUICK_SAVE, 0), "quick_save_0");
    EXPECT_EQ(SaveManager::GetSaveFileName(SaveStateType::BACKUP, 0), "backup_0");
}

TEST_F(Manager, ACheckpointWithBackupWritesTwoEqualFilesAndBecomesTheLastCheckpoint)
{
    ConsoleLines lines;
    world.level = 7;
    ASSERT_TRUE(manager->SaveCheckpoint(&world, true));
    EXPECT_EQ(TakeEvents(), Strings{"start saving"});
    EXPECT_TRUE(manager->CanProcessGame()); // a save lets the game step run
    EXPECT_FALSE(manager->IsMainThreadWaitingForLoad());
    // A second request while the first is pending is refused; the game goes on.
    EXPECT_FALSE(manager->SaveCheckpoint(&world, false));
    // The load is refused as well: the queue still holds one job, and no "start loading" appears
    // in the events below.
    manager->LoadFromFileAsync(SaveStateType::SAVE, 0);
    EXPECT_EQ(jobs.size(), 1u);
    Finish();
    EXPECT_EQ(TakeEvents(), Strings{"finish saving"});
    EXPECT_EQ(Load("checkpoint_0"), Load("backup_0"));
    ASSERT_TRUE(manager->LastCheckpoint());
    const Bytes file = Load("checkpoint_0");
    EXPECT_EQ(Bytes(file.begin() + 40, file.end()), manager->LastCheckpoint()->SavedData());
    EXPECT_TRUE(lines.Has("Save size: ")) << lines.all;
    EXPECT_TRUE(lines.Has("Game saved in ")) << lines.all;
    EXPECT_TRUE(lines.Has(" ms\n")) << lines.all;

    // A quick save forgets it; loading save_2 makes that save the last checkpoint.
    manager->DebugQuickSave(); // no running world: nothing
    EXPECT_TRUE(jobs.empty());
    manager->SetRootSource(&world);
    manager->DebugQuickSave();
    Finish();
    EXPECT_FALSE(manager->LastCheckpoint());
    EXPECT_TRUE(manager->SaveExists(SaveStateType::QUICK_SAVE, 0));
    TakeEvents();
    // The copy holds level 7 from the first checkpoint, so "loaded 7" shows that the slot was
    // read.
    Store("save_2", Load("checkpoint_0"));
    manager->LoadFromFileAsync(SaveStateType::SAVE, 2);
    // Unlike a save, a pending load holds the game step back until its result is there.
    EXPECT_FALSE(manager->CanProcessGame());
    EXPECT_TRUE(manager->IsMainThreadWaitingForLoad());
    Finish();
    EXPECT_EQ(TakeEvents(), (Strings{"start loading", "loaded 7"}));
    ASSERT_TRUE(manager->LastCheckpoint());
    manager->ClearCheckpoint();
    EXPECT_FALSE(manager->LastCheckpoint());
}

TEST_F(Manager, AFailedSaveKeepsThePreviousFilesAndReportsOnTheMainThread)
{
    world.level = 1;
    ASSERT_TRUE(manager->SaveCheckpoint(&world, true));
    Finish();
    const Bytes checkpoint = Load("checkpoint_0"), backup = Load("backup_0");
    TakeEvents();
    // Each case breaks a later stage: writing the record, compressing it, and putting the new file
    // in place of the old. Level 2 never reaches the two files, so all three cases compare against
    // the same level 1 bytes.
    const struct {
        const char* what;
        std::function<void()> arm;
        std::string message;
    } cases[] = {
        {"serialisation", [] { TestSaveRoot::failOnSave = true; }, "the test root refuses to be saved"},
        {"compression",
         [this] {
             manager->SetSaveCompressed(true);
             manager->SetEncoder([](const char*, char*, int, int) -> int { throw std::bad_alloc(); });
         },
         std::bad_alloc().what()},
        {"commit",
         [this] {
             platform->DesktopStorage().SetCommitHook([](PlatformAPI::CommitStep step, const std::filesystem::path&) {
                 if (step == PlatformAPI::CommitStep::ReplaceItem)
                     throw PlatformAPI::PlatformIOException("disk full");
             });
         },
         "disk full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arm();
        world.level = 2;
        ASSERT_TRUE(manager->SaveCheckpoint(&world, true));
        // A real worker thread shows which events come from the job and which from Update. join
        // comes before the log is read, so the two threads never touch it together. The job has to
        // catch its own errors, since an exception that leaves a thread function ends the program.
        std::thread([this] {
            while (!jobs.empty()) {
                jobs.front()();
                jobs.pop_front();
            }
        }).join();
        EXPECT_TRUE(TakeEvents() == Strings{"start saving"}); // nothing raised on the worker
        manager->Update();
        const Strings seen = TakeEvents();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_NE(seen[0].find(c.message), std::string::npos) << seen[0];
        // The job's stack, not that of the step that reports it.
        EXPECT_FALSE(lastStackTrace.empty());
        EXPECT_EQ(lastStackTrace.find("SaveManager::Update"), std::string::npos) << lastStackTrace;
        EXPECT_EQ(seen[1], "finish saving");
        EXPECT_EQ(Load("checkpoint_0"), checkpoint);
        EXPECT_EQ(Load("backup_0"), backup);
        EXPECT_FALSE(AnyTemporaryFile());
        // Back to a working set-up, so that the next case fails for its own reason only.
        TestSaveRoot::failOnSave = false;
        manager->SetSaveCompressed(false);
        manager->SetEncoder({});
        platform->DesktopStorage().SetCommitHook({});
    }
}

TEST_F(Manager, AWorldThatCannotBuildItsRecordStartsNoJob)
{
    ConsoleLines lines;
    world.fail = true;
    // The build error is caught and written to the console, so the caller gets false and not an
    // exception. No event is raised, and the manager stays free for the next save.
    EXPECT_FALSE(manager->SaveCheckpoint(&world, false));
    manager->DebugQuickSave(&world);
    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(manager->CanSaveGame());
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_TRUE(lines.Has("ERROR: Save error: a record could not be bound")) << lines.all;
    EXPECT_FALSE(manager->SaveCheckpoint(nullptr, false));
}

TEST_F(Manager, TheLastCheckpointCopiesItsStoredBytesToASlot)
{
    manager->SetSaveInBinary(false);
    ASSERT_TRUE(manager->SaveCheckpoint(&world, false));
    Finish();
    // The settings change between the checkpoint and the copy. The equal files below show that the
    // stored bytes are copied and not encoded again with the new settings.
    manager->SetSaveInBinary(true);
    manager->SetSaveCompressed(true);
    // The checkpoint cannot be copied onto itself: that is a caller's error and throws, while a
    // disabled or busy manager just returns false.
    EXPECT_THROW(manager->SaveLastCheckpointAsync(SaveStateType::CHECKPOINT, 0), Engine::EngineException);
    manager->SetSavingEnabled(false);
    EXPECT_FALSE(manager->SaveLastCheckpointAsync(SaveStateType::SAVE, 1));
    manager->SetSavingEnabled(true);
    ASSERT_TRUE(manager->SaveLastCheckpointAsync(SaveStateType::SAVE, 1));
    EXPECT_FALSE(manager->SaveLastCheckpointAsync(SaveStateType::SAVE, 2)); // a job is pending
    Finish();
    EXPECT_EQ(Load("save_1"), Load("checkpoint_0"));
    // Byte 3 of the header is the mode; 0 is uncompressed text.
    EXPECT_EQ(Load("save_1")[3], 0); // still text
}

TEST_F(Manager, LoadingTheCheckpoint)
{
    // Without any checkpoint: the failure, then the finish with no record.
    ASSERT_TRUE(manager->LoadCheckpointIfExists());
    // The first call returned true because a job was started, not because a checkpoint was found;
    // the missing file comes out later as an event. This second call is refused because the first
    // is pending.
    EXPECT_FALSE(manager->LoadCheckpointIfExists());
    Finish();
    EXPECT_EQ(TakeEvents(), (Strings{"start loading", "failed: Save file not found: checkpoint_0", "loaded nothing"}));

    world.level = 5;
    manager->SaveCheckpoint(&world, false);
    Finish();
    // The in-memory snapshot is decoded, not the damaged file.
    Store("checkpoint_0", Bytes{'V', 'L', 'N'});
    TakeEvents();
    ASSERT_TRUE(manager->LoadCheckpointIfExists());
    Finish();
    EXPECT_EQ(TakeEvents(), (Strings{"start loading", "loaded 5"}));

    // The synchronous load fails on the damaged file and keeps the snapshot.
    ConsoleLines lines;
    const auto kept = manager->LastCheckpoint();
    EXPECT_FALSE(manager->LoadCheckpointIfExistsSync());
    EXPECT_EQ(manager->LastCheckpoint(), kept);
    EXPECT_TRUE(lines.Has("ERROR: Checkpoint load failed: IO error or the save file is corrupted. "
                          "File header couldn't be read."))
        << lines.all;
    world.level = 6;
    manager->SaveCheckpoint(&world, false);
    Finish();
    // With the snapshot gone, level 6 must come from the file. The synchronous load raises the
    // event itself, without an Update.
    manager->ClearCheckpoint();
    TakeEvents();
    EXPECT_TRUE(manager->LoadCheckpointIfExistsSync());
    EXPECT_EQ(TakeEvents(), Strings{"loaded 6"});
    EXPECT_TRUE(manager->LastCheckpoint());
}

TEST_F(Manager, ASyncCheckpointLoadWhosePayloadCannotBeDecodedKeepsTheSnapshot)
{
    world.level = 4;
    manager->SaveCheckpoint(&world, false);
    Finish();
    TakeEvents();
    const auto kept = manager->LastCheckpoint();
    ASSERT_TRUE(kept);
    // The header and the checksum hold; only the decoding can fail.
    const Bytes junk{'n', 'o', 'p', 'e'};
    // Mode 3 with four bytes: the checksum is computed from them, so reading succeeds, but a
    // compressed payload starts with 8 bytes of lengths and unwrapping fails.
    const SavedGame unreadable(SaveFileMode::BINARY | SaveFileMode::COMPRESSED, SaveDate{}, junk,
                               SavedGame::Sha1(junk));
    auto context = platform->Storage().CreateWriteContext(StorageCategory::SAVEGAME, {"checkpoint_0"});
    unreadable.WriteToStorage(*context, 0);
    context->Commit();
    context->Dispose();

    ConsoleLines lines;
    EXPECT_FALSE(manager->LoadCheckpointIfExistsSync());
    // The file was read without an error, so the snapshot may be replaced only after decoding has
    // worked too.
    EXPECT_EQ(manager->LastCheckpoint(), kept);
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_TRUE(lines.Has("ERROR: Checkpoint load failed: ")) << lines.all;
    // A later reload, as after a death, still gets the good snapshot.
    ASSERT_TRUE(manager->LoadCheckpointIfExists());
    Finish();
    EXPECT_EQ(TakeEvents(), (Strings{"start loading", "loaded 4"}));
}

TEST_F(Manager, AFailingFinishHandlerIsReported)
{
    ConsoleLines lines;
    // Subscribed after the fixture's own handler, so "finish saving" is logged before this one
    // throws. The error becomes a failure event, and the manager accepts saves again.
    manager->OnFinishSaving.Subscribe([] { throw Engine::EngineException("handler broke"); });
    manager->SaveCheckpoint(&world, false);
    Finish();
    EXPECT_EQ(TakeEvents(), (Strings{"start saving", "finish saving", "failed: handler broke"}));
    EXPECT_TRUE(lines.Has("Save file couldn't be loaded: handler broke")) << lines.all;
    EXPECT_TRUE(manager->CanSaveGame());
}

TEST_F(Manager, TheSaveListReportsUnreadableSlotsAsEmpty)
{
    manager->SaveCheckpoint(&world, false);
    Finish();
    const Bytes good = Load("checkpoint_0");
    Store("save_0", good);
    Bytes damaged = good;
    // Byte 5 is the second byte of the little-endian version: 81 + 99 × 256 = 25425, which is not
    // supported.
    damaged[5] = 99; // version
    Store("save_2", damaged);
    std::array<SaveFileInfo, 4> infos;
    // Slot 0 is good, slot 2 is damaged and slots 1 and 3 do not exist; damaged and missing both
    // count as empty. The last argument is a slot to leave untouched, and -1 leaves out none.
    manager->GetSaveFileList(SaveStateType::SAVE, infos, -1);
    const bool empty[] = {false, true, true, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(infos[i].isEmpty, empty[i]) << i;
        EXPECT_EQ(infos[i].number, i);
        EXPECT_EQ(infos[i].type, SaveStateType::SAVE);
    }
    EXPECT_EQ(infos[0].header.version, 81u);
    EXPECT_EQ(infos[0].header.date.ticks, (PlatformAPI::DateTime{2026, 3, 1, 10, 30, 0, 0}.Ticks()));
    std::array<SaveFileInfo, 2> two;
    // A marker the list would not write itself: it survives because slot 1 is the one left out.
    two[1].number = 42;
    manager->GetSaveFileList(SaveStateType::SAVE, two, 1);
    EXPECT_EQ(two[1].number, 42);
    Store("save_0", Bytes{1}); // every read context was closed
}

TEST_F(Manager, TheIndicatorShowsWhileAJobRunsAndAQuarterSecondAfter)
{
    EXPECT_FALSE(manager->IsIndicatorShown()); // hidden at start-up
    manager->SaveCheckpoint(&world, false);
    ticks = 1'000'000;
    manager->Update(); // still running
    EXPECT_TRUE(manager->IsIndicatorShown());
    ticks = 2'000'000;
    Finish();
    // The delay counts from the Update inside Finish, at 2,000,000. The indicator is still shown
    // one tick before the delay is over and hidden when exactly the full delay has passed. It is
    // asked without another Update, so it reads the clock itself.
    ticks = 2'000'000 + SaveManager::animationDelayTicks - 1;
    EXPECT_TRUE(manager->IsIndicatorShown());
    ticks += 1;
    EXPECT_FALSE(manager->IsIndicatorShown());
}

// Writes down the text and sprite calls in order, positions cut to whole numbers, so a drawing can
// be compared as a list of strings. The other overrides do nothing.
class RecordingBatches : public Engine::IBatches {
public:
    std::vector<std::string> calls;
    const Graphics::Sprite* sprite = nullptr;
    void CleanUp() override {}
    void UpdateRenderData(Framework::Point, float, double, Framework::TimeSpan) override {}
    void SetViewport(const Framework::Rectangle&) override {}
    void UpdateRenderTargetMatrix() override {}
    void BeginLayer(int) override {}
    void EndLayer() override {}
    void BeginText() override { calls.push_back("BeginText"); }
    void EndText() override { calls.push_back("EndText"); }
    void BeginSprites() override { calls.push_back("BeginSprites"); }
    void EndSprites() override { calls.push_back("EndSprites"); }
    void DrawSprite(const Graphics::Sprite& drawn, Framework::Vector2 at, Framework::Color colour) override
    {
        sprite = &drawn;
        calls.push_back("Sprite " + Point(at) + Colour(colour));
    }
    void ValidateFrameEnd() override {}
    void BeginPixel() override {}
    void PutLine(Framework::Vector2, Framework::Vector2, Framework::Color) override {}
    void EndPixel() override {}
    void DrawText(const Framework::SpriteFont&, std::string_view text, Framework::Vector2 at, Framework::Color colour) override
    {
        calls.push_back("Text " + std::string(text) + " " + Point(at) + Colour(colour));
    }
    static std::string Point(Framework::Vector2 at)
    {
        return std::to_string(static_cast<int>(at.X)) + "," + std::to_string(static_cast<int>(at.Y));
    }
    static std::string Colour(Framework::Color c) { return c == Framework::Color(255, 255, 255, 255) ? " white" : " other"; }
};

Graphics::SpriteCollection Icon(float width)
{
    Graphics::SpriteCollection icon;
    for (int i = 0; i < 4; ++i)
        icon.AddSprite(Engine::FloatRect(float(i) * width, 0, width, 12), Scene::MaterialType{},
                       Graphics::SpriteAttachment::Default(), std::nullopt);
    return icon;
}

TEST_F(Manager, TheIndicatorIsCentredNearTheTopWithItsAnimatedIcon)
{
    std::vector<Framework::Glyph> glyphs;
    // Space to '~', each 5 wide with no extra spacing, so a text is 5 times its length.
    for (char32_t c = U' '; c < U'\x7F'; ++c) {
        Framework::Glyph glyph{};
        glyph.Character = c;
        glyph.Width = 5;
        glyphs.push_back(glyph);
    }
    const Framework::SpriteFont font(nullptr, glyphs, 9, 0, std::nullopt);
    const Graphics::SpriteCollection saveIcon = Icon(11), loadIcon = Icon(13);
    int cleared = 0;
    std::int64_t step = 0;
    SaveIndicatorArt art;
    // The art refers to locals of this test, so Draw must not be called once the test body has
    // ended.
    art.font = &font;
    art.saveIcon = &saveIcon;
    art.loadIcon = &loadIcon;
    art.screenWidth = [] { return 481; };
    art.clearScreen = [&] { ++cleared; };
    art.stepCounter = [&] { return step; };
    manager->SetIndicatorArt(std::move(art));

    RecordingBatches batches;
    manager->Draw(batches);
    EXPECT_TRUE(batches.calls.empty()); // hidden at start-up

    // "saving" (the token's own text: no table is loaded): 30 × 9, the block 30 + 11 + 4 wide
    // centred on (240, 48).
    manager->SaveCheckpoint(&world, false);
    manager->Update(); // the job runs
    // Each frame lasts 4 steps: 9 / 4 gives frame 2.
    step = 9;
    manager->Draw(batches);
    // The block of 45 starts at 240 - 22 = 218, and the icon follows at 218 + 30 + 4 = 252. The
    // text is 9 high, so it starts at 48 - 4 = 44.
    EXPECT_EQ(batches.calls, (Strings{"BeginText", "Text saving 218,44 white", "EndText", "BeginSprites",
                                      "Sprite 252,48 white", "EndSprites"}));
    EXPECT_EQ(batches.sprite, &saveIcon[2]);
    EXPECT_EQ(cleared, 0);
    Finish();

    batches.calls.clear();
    manager->LoadCheckpointIfExists();
    manager->Update();
    step = 17; // frame 4 wraps to 0
    manager->Draw(batches);
    EXPECT_EQ(cleared, 1);
    // "loading" is 35 wide and its icon 13, so the block is 52: the text starts at 240 - 26 = 214
    // and the icon at 214 + 35 + 4 = 253.
    EXPECT_EQ(batches.calls[1], "Text loading 214,44 white");
    EXPECT_EQ(batches.calls[4], "Sprite 253,48 white");
    EXPECT_EQ(batches.sprite, &loadIcon[0]);
    Finish();
}

} // namespace

namespace {

// Saves a root holding a circuit's record through a new manager and loads it back: 0 when the
// root comes back.
int FirstManagerRoundTrip()
{
    TestSaveRoot::Register();
    TestSupport::TempDir temp;
    PlatformAPI::DesktopOptions options;
    options.dataRoot = temp.Path();
    options.storefronts.emplace();
    PlatformAPI::PlatformDesktop platform(std::move(options));
    SaveManagerServices services;
    services.storage = &platform.Storage();
    // Runs each job inside the request, so the save job is over before SaveCheckpoint returns;
    // Update still has to finish it.
    services.runAsync = [](std::function<void()> job) { job(); };
    services.localTime = [] { return PlatformAPI::DateTime{2026, 3, 1, 10, 30, 0, 0}; };
    SaveManager manager(std::move(services));
    struct CircuitWorld : ISaveRootSource {
        Gameplay::Logic::Circuit circuit;
        std::unique_ptr<Zividuz::Saves::SaveRoot> BuildSaveData() override
        {
            auto root = TestSaveRoot::Make(4);
            static_cast<TestSaveRoot&>(*root).instances.Save(&circuit);
            return root;
        }
    } world;
    bool loaded = false;
    manager.OnFinishLoading.Subscribe([&](SaveManager::Root root) { loaded = root != nullptr; });
    const bool saved = manager.SaveCheckpoint(&world, false);
    manager.Update();
    // The conditions run left to right: the load is tried only after a save, and loaded is set by
    // the event raised during it.
    return saved && manager.LoadCheckpointIfExistsSync() && loaded ? 0 : 1;
}

} // namespace

// The first manager of a program builds the record cache; its own serializers, made with it,
// must already allow those records (a fresh process: no other test built the cache before).
TEST(ManagerFirstUse, TheFirstManagersSerializersLoadARootThatHoldsRecords)
{
    // The threadsafe style starts the test program afresh for the child. The fast style forks the
    // current process, which may already hold a cache built by another test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(FirstManagerRoundTrip()), ::testing::ExitedWithCode(0), "");
}

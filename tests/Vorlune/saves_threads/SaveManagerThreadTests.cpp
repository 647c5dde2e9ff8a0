/*
 * Drives a SaveManager through one failed load and three save-and-load rounds while its jobs run
 * on a four-worker pool. Jobs leave through the runAsync service, and the test pumps Update until
 * the manager is ready again. The handlers compare their thread with the test's thread and count
 * any mismatch, so the final checks cover both the results and where they were delivered.
 */
#include "saves/SaveManager.h"

#include "play/TestSaveRoot.h"

#include "engine/threads/EngineThreadPool.h"

#include "TestSupport.h"
#include "desktop/PlatformDesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Zividuz;
using namespace Zividuz::Saves;
using SaveTesting::TestSaveRoot;

namespace {

// Builds a fresh root from the current level, so a test sets level before it asks for a save.
struct World : ISaveRootSource {
    int32_t level = 0;
    std::unique_ptr<Zividuz::Saves::SaveRoot> BuildSaveData() override { return TestSaveRoot::Make(level); }
};

// Jobs on the engine's worker pool; every event but the start ones on the main thread.
TEST(SaveManagerThreads, JobsRunOnTheWorkerAndFinishOnTheMainThread)
{
    TestSaveRoot::Register();
    TestSupport::TempDir temp;
    PlatformAPI::DesktopOptions options;
    options.dataRoot = temp.Path();
    options.storefronts.emplace();
    PlatformAPI::PlatformDesktop platform(std::move(options));
    Engine::EngineThreadPool pool(4);
    pool.Start();
    SaveManagerServices services;
    services.storage = &platform.Storage();
    services.runAsync = [&](std::function<void()> job) {
        pool.AsyncDo([job = std::move(job)](const std::any&) { job(); }, {});
    };
    services.localTime = [] { return PlatformAPI::DateTime{2026, 1, 1, 0, 0, 0, 0}; };
    services.runningTicks = [] { return std::int64_t{0}; };
    // Declared after the platform and the pool and so destroyed before them: its services refer to
    // both.
    SaveManager manager(std::move(services));
    const auto main = std::this_thread::get_id();
    // Plain integers are enough here because the handlers are expected on this thread; one that
    // runs elsewhere raises offMain.
    int offMain = 0, finished = 0, failures = 0;
    std::vector<int32_t> loaded;
    manager.OnFinishSaving.Subscribe([&] { offMain += std::this_thread::get_id() != main; ++finished; });
    manager.OnFinishLoading.Subscribe([&](SaveManager::Root root) {
        offMain += std::this_thread::get_id() != main;
        const auto* test = dynamic_cast<const TestSaveRoot*>(root.get());
        loaded.push_back(test ? test->levelNumber : -1);
    });
    manager.OnException.Subscribe([&](const std::string&, const std::string&) {
        offMain += std::this_thread::get_id() != main;
        ++failures;
    });
    // Bounded to 5000 rounds of 200 microseconds, about a second of sleep at least, so a lost job
    // fails the assertion instead of hanging the test.
    const auto finish = [&] {
        for (int i = 0; i < 5000 && !manager.CanLoadGame(); ++i) {
            manager.Update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(manager.CanLoadGame());
    };

    World world;
    manager.LoadCheckpointIfExists(); // fails: no checkpoint yet
    finish();
    for (int32_t level = 1; level <= 3; ++level) {
        world.level = level;
        ASSERT_TRUE(manager.SaveCheckpoint(&world, level == 2));
        // No Update has run since the first request, so that save still counts as running and the
        // second is refused.
        EXPECT_FALSE(manager.SaveCheckpoint(&world, false));
        finish();
        // Clearing leaves the stored save in place: the load after it still yields this round's
        // level.
        manager.ClearCheckpoint();
        manager.LoadCheckpointIfExists();
        finish();
    }
    pool.WaitForAll();
    EXPECT_EQ(offMain, 0);
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(failures, 1);
    // The failed load raises both events: OnException once, and OnFinishLoading with no
    // TestSaveRoot, which is noted as -1.
    EXPECT_EQ(loaded, (std::vector<int32_t>{-1, 1, 2, 3}));
}

} // namespace

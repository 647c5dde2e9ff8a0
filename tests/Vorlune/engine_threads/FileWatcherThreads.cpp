/*
 * Tests FileWatcher: its name pattern, its reports of writes below a folder, and its failure on a
 * folder that doesn't exist. The watcher calls its handler on another thread, so the handler
 * stores each report in Heard under a lock and the test polls there until enough have come. The
 * files are written one after another, which fixes the order the reports are compared in.
 */
#include "engine/content/FileWatcher.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Zividuz::Engine::FileWatcher;

// Collects reports from the watcher's thread for the test's thread; the mutex guards the list on
// both sides.
struct Heard {
    std::mutex mutex;
    std::vector<std::string> changes;
    void Add(const std::string& file, const std::string& change)
    {
        std::lock_guard lock(mutex);
        changes.push_back(file + " " + change);
    }
    // Polls up to 200 times with 10 ms between, about two seconds. On a timeout it returns what
    // has come so far, so the caller's comparison shows what is lacking.
    std::vector<std::string> Wait(size_t count)
    {
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard lock(mutex);
                if (changes.size() >= count)
                    return changes;
            }
            // Sleeps with the lock released, or Add could not get in.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard lock(mutex);
        return changes;
    }
};

void Write(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST(FileWatcherPattern, MatchesLiteralTextWithStarAndQuestionMark)
{
    EXPECT_TRUE(FileWatcher::Matches("demo.*", "demo.json"));
    // A star also matches no characters at all.
    EXPECT_TRUE(FileWatcher::Matches("demo.*", "demo."));
    // The dot is literal text, so the 2 before it breaks the match.
    EXPECT_FALSE(FileWatcher::Matches("demo.*", "demo2.json"));
    EXPECT_FALSE(FileWatcher::Matches("demo.*", "xdemo.json"));
    EXPECT_TRUE(FileWatcher::Matches("d?mo.*", "demo.lua"));
    EXPECT_TRUE(FileWatcher::Matches("*.json", "a.b.json"));
    EXPECT_FALSE(FileWatcher::Matches("demo", "demo.json"));
}

TEST(FileWatcherThreads, ReportsWritesOfMatchingFilesInSubfoldersOnItsThread)
{
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Levels" / "old");
    // Declared before the watcher, so it outlives the handler that writes to it.
    Heard heard;
    std::thread::id handlerThread;
    {
        FileWatcher watcher(dir.Path() / "Levels", "demo.*", [&](const std::string& file, const std::string& change) {
            handlerThread = std::this_thread::get_id();
            heard.Add(file, change);
        });
        // Written first and not matching: if the pattern were ignored, this file would lead the
        // list.
        Write(dir.Path() / "Levels" / "other.json", "{}");
        Write(dir.Path() / "Levels" / "demo.json", "{}");
        Write(dir.Path() / "Levels" / "old" / "demo.lua", "--");
        auto changes = heard.Wait(2);
        std::filesystem::create_directories(dir.Path() / "Levels" / "new");
        // Gives the watcher time to take up the new folder before a file is written in it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Write(dir.Path() / "Levels" / "new" / "demo.tmx", "x");
        changes = heard.Wait(3);
        // Names are relative to the watched folder, with forward slashes. The exact comparison
        // would also catch a file reported twice among these.
        EXPECT_EQ(changes, (std::vector<std::string>{"demo.json Changed", "old/demo.lua Changed", "new/demo.tmx Changed"}));
    }
    // The list above isn't empty only if the handler ran, so the id compared here is one it
    // stored.
    EXPECT_NE(handlerThread, std::this_thread::get_id());
}

TEST(FileWatcherThreads, AMissingFolderFailsNamingIt)
{
    TestSupport::TempDir dir;
    try {
        FileWatcher watcher(dir.Path() / "Scripts", "demo.*", [](const std::string&, const std::string&) {});
        FAIL() << "no failure";
    } catch (const std::exception& failure) {
        EXPECT_NE(std::string(failure.what()).find("Scripts"), std::string::npos) << failure.what();
    }
}

} // namespace

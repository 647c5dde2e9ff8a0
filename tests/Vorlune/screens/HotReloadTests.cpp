/*
 * Exercises asset loading with cached and fresh instances, using small text files in a temporary
 * directory as assets. ReloadableContentManager loads through a cache and can be pointed at
 * another content manager, while Reload reads the file again. HotReloadManager wraps a loaded
 * asset in an object that can be given a new instance and can tell its subscribers. Replacing the
 * asset and raising the event are separate steps, and the caller does them in that order.
 */
#include "engine/content/HotReloadManager.h"
#include "engine/content/ReloadableContentManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Zividuz::Engine;

namespace {

struct Note {
    std::string text;
};

// Each test starts with one asset, Effects/Glow, below the root "game"; a test that needs a second
// root writes it itself.
struct ReloadableContent : ::testing::Test {
    TestSupport::TempDir dir;
    Framework::ContentReaderRegistry readers;

    ReloadableContent()
    {
        // Registered for the extension "txt"; the asset is whatever bytes the file holds, so a
        // test can tell by the text which file was read.
        readers.Register<Note>("txt", [](Framework::ContentReader& input) {
            const auto bytes = input.ReadBytes(input.Remaining());
            return std::make_unique<Note>(Note{std::string(bytes.begin(), bytes.end())});
        });
        Write("game/Effects/Glow.txt", "game glow");
    }
    void Write(const std::string& relative, const std::string& text)
    {
        const auto path = dir.Path() / relative;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the next load. Writing to an existing path replaces its contents.
        std::ofstream(path) << text;
    }
    std::string Root(const char* name) const { return (dir.Path() / name).string(); }
};

} // namespace

TEST(HotReloadManager, AssetNamesUseForwardSlashesOnly)
{
    EXPECT_EQ(HotReloadManager::SanitizeAssetName("Effects\\Postprocessing\\Hurt"), "Effects/Postprocessing/Hurt");
    EXPECT_EQ(HotReloadManager::EnsureUnifiedSeparator("a/b\\c"), "a/b/c");
}

TEST_F(ReloadableContent, WatchedLoadsOfOnePathShareTheCachedAsset)
{
    ReloadableContentManager content(Root("game"), nullptr, &readers);
    HotReloadManager manager(content);
    auto first = manager.LoadWatched<Note>("Effects\\Glow");
    auto second = manager.LoadWatched<Note>("Effects/Glow");
    // Two wrappers, one asset: both spellings of the path must lead to the same cache entry. The
    // wrapper still reports the path as the caller wrote it, and only the built file name is
    // unified.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(&first->Asset(), &second->Asset());
    EXPECT_EQ(first->Asset().text, "game glow");
    EXPECT_EQ(first->AssetPath(), "Effects\\Glow");
    EXPECT_EQ(first->BuiltAssetFileName().find('\\'), std::string::npos);
    EXPECT_TRUE(first->BuiltAssetFileName().ends_with("Effects/Glow.txt"));
    // The wrapper's disposal leaves the asset to the content manager.
    first->Dispose();
    EXPECT_EQ(second->Asset().text, "game glow");
}

TEST_F(ReloadableContent, ReloadReadsTheFileAnewWhileTheCacheKeepsTheOldInstance)
{
    ReloadableContentManager content(Root("game"), nullptr, &readers);
    Note& old = content.Load<Note>("Effects/Glow");
    Write("game/Effects/Glow.txt", "edited glow");
    Note& fresh = content.Reload<Note>("Effects/Glow");
    EXPECT_NE(&fresh, &old);
    EXPECT_EQ(fresh.text, "edited glow");
    // Reload does not store its result in the cache, and the old instance stays valid, so
    // references handed out earlier keep their old text.
    EXPECT_EQ(&content.Load<Note>("Effects/Glow"), &old);
    EXPECT_EQ(old.text, "game glow");
}

TEST_F(ReloadableContent, LoadsGoToTheManagerInForce)
{
    Write("mod/Effects/Glow.txt", "mod glow");
    Framework::ContentManager game(Root("game"), nullptr, &readers);
    ReloadableContentManager content(game);
    EXPECT_EQ(content.RootDirectory(), Root("game"));
    // Equal addresses mean that the load went through the cache of the wrapped manager and did not
    // create a second copy.
    EXPECT_EQ(&content.Load<Note>("Effects/Glow"), &game.Load<Note>("Effects/Glow"));

    Framework::ContentManager mod(Root("mod"), nullptr, &readers);
    content.OverrideContentManager(mod);
    HotReloadManager manager(content);
    EXPECT_EQ(manager.LoadWatched<Note>("Effects/Glow")->Asset().text, "mod glow");
    // A reload reads through the reloadable manager's own root, not the mod's.
    EXPECT_EQ(content.Reload<Note>("Effects/Glow").text, "game glow");
}

TEST_F(ReloadableContent, HotReloadSubscribersHearEachReplacementUntilTheyLeave)
{
    ReloadableContentManager content(Root("game"), nullptr, &readers);
    HotReloadManager manager(content);
    auto asset = manager.LoadWatched<Note>("Effects/Glow");
    std::vector<std::string> heard;
    const auto a = asset->SubscribeOnHotReload([&](HotReloadMonoAsset<Note>& w) { heard.push_back("a:" + w.Asset().text); });
    asset->SubscribeOnHotReload([&](HotReloadMonoAsset<Note>& w) { heard.push_back("b:" + w.Asset().text); });
    Write("game/Effects/Glow.txt", "new");
    // SetAsset alone notifies nobody: the expected list has entries for the two raises only.
    // Callbacks read the asset through the wrapper, so they see "new" because the replacement
    // comes before the raise.
    asset->SetAsset(content.Reload<Note>("Effects/Glow"));
    asset->RaiseHotReload();
    asset->UnsubscribeOnHotReload(a);
    asset->RaiseHotReload();
    EXPECT_EQ(heard, (std::vector<std::string>{"a:new", "b:new", "b:new"}));
}

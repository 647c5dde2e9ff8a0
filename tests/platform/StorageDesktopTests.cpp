/*
 * Runs the desktop storage against real files and checks both what its contexts return and what
 * lies on disk afterwards. Save performs a full write cycle and Load a full read. ReadFile and
 * WriteFile go round the storage, to inspect its files or plant some. A write collects in a file
 * ending in _tmp until Commit puts it under the item's name and keeps the previous content as
 * .backup. Several tests need Linux or POSIX features: /proc/self/fd, resource limits and
 * descriptor flags.
 */
#include "DataReader.h"
#include "DataWriter.h"
#include "PlatformExceptions.h"
#include "PlatformTestSupport.h"
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace PlatformAPI;
using PlatformTests::ReadFile;
using PlatformTests::WriteFile;
namespace fs = std::filesystem;

namespace {

class StorageDesktopTest : public ::testing::Test {
protected:
    PlatformTests::NoStorePlatform fixture;
    // Bound through fixture, so it has to stay declared after it: members are initialised in
    // declaration order.
    StorageDesktop& storage = fixture.platform->DesktopStorage();

    fs::path Root() const { return fixture.Root(); }

    // Writes one item through the whole cycle. The id list has one entry, hence writer index 0.
    // Without the Commit, Dispose would discard the text and the item would keep its old content.
    void Save(StorageCategory category, const std::string& id, const std::string& content)
    {
        auto context = storage.CreateWriteContext(category, {id});
        context->GetStorageWriter(0).WriteChars(content);
        context->Commit();
        context->Dispose();
    }

    // GetStorageReader sets size to the item's length, which then tells ReadChars to take the
    // whole item. The text is read out before the context, which the reader came from, goes out of
    // scope.
    std::string Load(StorageCategory category, const std::string& id)
    {
        auto context = storage.CreateReadContext(category, {id});
        std::int32_t size = 0;
        DataReader& reader = context->GetStorageReader(0, size);
        return reader.ReadChars(size);
    }
};

// The descriptors of this process that are open on path.
std::vector<int> DescriptorsOn(const fs::path& path)
{
    std::vector<int> found;
    // Linux shows each open descriptor here as a symbolic link named by its number and pointing to
    // the file. The comparison is by path text, so path must be absolute and free of links.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The error_code overload keeps a link that can't be read from throwing; such an entry is
        // skipped.
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (!error && target == path) {
            found.push_back(std::stoi(entry.path().filename().string()));
        }
    }
    return found;
}

} // namespace

// Pins the layout: CONFIG ids become <id>.json in the player's folder, SAVEGAME ids become
// saves/<id>.vln below it.
TEST_F(StorageDesktopTest, ItemsLieInThePlayersFolderByCategory)
{
    Save(StorageCategory::CONFIG, "settings", "{}");
    Save(StorageCategory::SAVEGAME, "checkpoint_1", "save");
    EXPECT_EQ(ReadFile(Root() / "settings.json"), "{}");
    EXPECT_EQ(ReadFile(Root() / "saves" / "checkpoint_1.vln"), "save");

    // A storefront player keeps everything in a folder of its own.
    fixture.platform->CurrentUser().SetName("_steam_76561");
    Save(StorageCategory::CONFIG, "settings", "mine");
    Save(StorageCategory::SAVEGAME, "slot", "s");
    EXPECT_EQ(ReadFile(Root() / "_steam_76561" / "settings.json"), "mine");
    EXPECT_TRUE(fs::exists(Root() / "_steam_76561" / "saves" / "slot.vln"));
    // The same id was saved under both users, so this shows that the second save did not touch the
    // first file.
    EXPECT_EQ(ReadFile(Root() / "settings.json"), "{}");
}

// The mod name becomes one more folder below saves, while CONFIG items stay where they are without
// a mod.
TEST_F(StorageDesktopTest, ModModeMovesOnlySaves)
{
    storage.SetModMode("abc");
    Save(StorageCategory::SAVEGAME, "slot", "mod save");
    Save(StorageCategory::CONFIG, "settings", "cfg");
    EXPECT_EQ(ReadFile(Root() / "saves" / "abc" / "slot.vln"), "mod save");
    EXPECT_EQ(ReadFile(Root() / "settings.json"), "cfg");
    EXPECT_FALSE(fs::exists(Root() / "saves" / "slot.vln"));
}

TEST_F(StorageDesktopTest, ModSaveFolderNamesAreLettersDigitsAndUnderscoreOnly)
{
    // 255 characters is the longest name accepted; the list below holds 256 as the first length
    // refused.
    EXPECT_NO_THROW(storage.SetModMode(std::string(255, 'x')));
    EXPECT_NO_THROW(storage.SetModMode("My_Mod_2"));
    // "\xC3\xA9" is an accented letter in UTF-8, so only ASCII letters count. The last entry
    // passes its length because a plain literal would end at the zero byte and arrive as the valid
    // name "a".
    for (const std::string& bad : std::vector<std::string>{"", "..", "../x", "a/b", "/abs", "a b", "a.b", "\xC3\xA9", std::string(256, 'x'),
                                  std::string("a\0b", 3)}) {
        EXPECT_THROW(storage.SetModMode(bad), PlatformException) << bad;
    }
    // A refused name leaves the folder as it was.
    Save(StorageCategory::SAVEGAME, "slot", "x");
    EXPECT_TRUE(fs::exists(Root() / "saves" / "My_Mod_2" / "slot.vln"));
}

// Ids turn into file names, so separators, dot names, the empty id and an embedded zero byte, at
// which C path functions would stop, are refused.
TEST_F(StorageDesktopTest, ItemNamesCannotLeaveTheirFolder)
{
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "../settings", "a/b", std::string("a\0b", 3)}) {
        EXPECT_THROW(storage.StorageItemExists(StorageCategory::SAVEGAME, bad), PlatformException) << bad;
        // The valid id comes first on purpose: the check after the loop then shows that a bad
        // later id leaves no temporary file of an earlier one.
        EXPECT_THROW(storage.CreateWriteContext(StorageCategory::SAVEGAME, {"ok", bad}), PlatformException) << bad;
    }
    EXPECT_FALSE(fs::exists(Root() / "saves" / "ok.vln_tmp"));
}

// Asking whether an item exists has a side effect: the player's folder and its saves folder are
// there afterwards, even when the answer is no.
TEST_F(StorageDesktopTest, ExistsCreatesThePlayersFoldersAndCountsOnlyTheItem)
{
    fixture.platform->CurrentUser().SetName("_gog_42");
    EXPECT_FALSE(storage.StorageItemExists(StorageCategory::SAVEGAME, "slot"));
    EXPECT_TRUE(fs::is_directory(Root() / "_gog_42" / "saves"));
    EXPECT_FALSE(storage.StorageItemExists(StorageCategory::CONFIG, "settings"));

    // A temporary file and a backup without the item itself, as planted here, must not make the
    // item look present.
    WriteFile(Root() / "_gog_42" / "saves" / "slot.vln_tmp", "t");
    WriteFile(Root() / "_gog_42" / "saves" / "slot.vln.backup", "b");
    EXPECT_FALSE(storage.StorageItemExists(StorageCategory::SAVEGAME, "slot"));
    WriteFile(Root() / "_gog_42" / "saves" / "slot.vln", "i");
    EXPECT_TRUE(storage.StorageItemExists(StorageCategory::SAVEGAME, "slot"));
}

TEST_F(StorageDesktopTest, AnInvalidUserCreatesNothing)
{
    fixture.platform->CurrentUser().SetIsValid(false);
    // Compares the message as well as the type, because PlatformException is also what a bad item
    // name raises. ADD_FAILURE only records the failure, so the remaining calls are still tried.
    auto expectInvalid = [](const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const PlatformException& e) {
            EXPECT_STREQ(e.what(), "StorageContext: invalid user.");
        }
    };
    expectInvalid([&] { storage.StorageItemExists(StorageCategory::SAVEGAME, "slot"); });
    expectInvalid([&] { storage.CreateReadContext(StorageCategory::CONFIG, {"settings"}); });
    expectInvalid([&] { storage.CreateWriteContext(StorageCategory::CONFIG, {"settings"}); });
    // Not even the root folder appears, so the user has to be checked before any folder is
    // created.
    EXPECT_FALSE(fs::exists(Root()));
}

// A context has one mode, fixed by the call that created it, and refuses the operations of the
// other mode.
TEST_F(StorageDesktopTest, ContextsRefuseMisuse)
{
    Save(StorageCategory::SAVEGAME, "a", "1");
    Save(StorageCategory::SAVEGAME, "b", "22");

    auto reading = storage.CreateReadContext(StorageCategory::SAVEGAME, {"a", "b"});
    EXPECT_EQ(reading->ItemsCount(), 2);
    std::int32_t size = 0;
    EXPECT_EQ(reading->GetStorageReader(1, size).ReadChars(size), "22");
    EXPECT_EQ(size, 2);
    // Valid indexes run from 0 to ItemsCount() - 1, so with two items both 2 and -1 are refused.
    EXPECT_THROW(reading->GetStorageReader(2, size), StorageContextInvalidSaveItemException);
    EXPECT_THROW(reading->GetStorageReader(-1, size), StorageContextInvalidSaveItemException);
    EXPECT_THROW(reading->GetStorageWriter(0), StorageContextInReadModeException);
    EXPECT_THROW(reading->Commit(), StorageContextInReadModeException);
    // A context from CreateReadContext has already been started, so starting it again in either
    // mode is an error.
    EXPECT_THROW(reading->StartRead(), StorageContextAlreadyInUseException);
    EXPECT_THROW(reading->StartWrite(), StorageContextAlreadyInUseException);
    reading->Dispose();

    auto writing = storage.CreateWriteContext(StorageCategory::SAVEGAME, {"a"});
    EXPECT_EQ(writing->ItemsCount(), 1);
    EXPECT_THROW(writing->GetStorageReader(0, size), StorageContextInWriteModeException);
    EXPECT_THROW(writing->GetStorageWriter(1), StorageContextInvalidSaveItemException);
    EXPECT_THROW(writing->StartWrite(), StorageContextAlreadyInUseException);
    writing->Commit();
    // The first Commit passes although nothing was written; a context can be committed just once.
    EXPECT_THROW(writing->Commit(), PlatformException);
}

TEST_F(StorageDesktopTest, ReadingAMissingItemRaisesFileNotFound)
{
    EXPECT_THROW(storage.CreateReadContext(StorageCategory::SAVEGAME, {"missing"}), FileNotFoundException);
    // A later item missing: the earlier one is released again, so it can be opened at once.
    Save(StorageCategory::SAVEGAME, "there", "x");
    EXPECT_THROW(storage.CreateReadContext(StorageCategory::SAVEGAME, {"there", "missing"}), FileNotFoundException);
    // An item that is still held can't be opened again, so a descriptor left over from the failed
    // call would make this Load throw.
    EXPECT_EQ(Load(StorageCategory::SAVEGAME, "there"), "x");
}

// One older generation is kept: after the third save the item holds "third", the backup "second",
// and "first" is gone.
TEST_F(StorageDesktopTest, SecondWriteKeepsTheFirstAsBackup)
{
    const fs::path item = Root() / "settings.json";
    Save(StorageCategory::CONFIG, "settings", "first");
    EXPECT_EQ(ReadFile(item), "first");
    EXPECT_FALSE(fs::exists(item.string() + ".backup"));
    EXPECT_FALSE(fs::exists(item.string() + "_tmp"));

    Save(StorageCategory::CONFIG, "settings", "second");
    EXPECT_EQ(ReadFile(item), "second");
    EXPECT_EQ(ReadFile(item.string() + ".backup"), "first");

    Save(StorageCategory::CONFIG, "settings", "third");
    EXPECT_EQ(ReadFile(item), "third");
    EXPECT_EQ(ReadFile(item.string() + ".backup"), "second");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Root())) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so the names are sorted before the exact comparison, which
    // also catches stray files.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"settings.json", "settings.json.backup"}));
}

TEST_F(StorageDesktopTest, AWriteThatIsNotCommittedChangesNothing)
{
    const fs::path item = Root() / "saves" / "slot.vln";
    // Two saves give item and backup different contents, so the checks at the end can show that a
    // dropped write alters neither.
    Save(StorageCategory::SAVEGAME, "slot", "old");
    Save(StorageCategory::SAVEGAME, "slot", "good");

    // Disposed without Commit.
    {
        auto context = storage.CreateWriteContext(StorageCategory::SAVEGAME, {"slot"});
        context->GetStorageWriter(0).WriteChars("half");
        context->Dispose();
    }
    // An error while serialising unwinds through the context.
    try {
        auto context = storage.CreateWriteContext(StorageCategory::SAVEGAME, {"slot"});
        context->GetStorageWriter(0).WriteChars("trunc");
        // Leaves the block without a Dispose, so destroying the context has to remove the
        // temporary file.
        throw std::runtime_error("serialiser failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadFile(item), "good");
    EXPECT_EQ(ReadFile(item.string() + ".backup"), "old");
    EXPECT_FALSE(fs::exists(item.string() + "_tmp"));
}

// Fails the commit once at each step and checks what is left. The hook runs before its step takes
// effect: at ReplaceItem the item still reads "old", and from the next step on it reads "new
// content".
TEST_F(StorageDesktopTest, CommitIsSafeAgainstAFaultAtEveryStep)
{
    // Listed in the order in which the commit runs them; the enum must keep that order too, since
    // committed is worked out with a comparison.
    const std::vector<CommitStep> steps = {CommitStep::SyncTemporary, CommitStep::LinkBackup, CommitStep::ReplaceItem,
                                           CommitStep::RenameBackup, CommitStep::SyncFolder};
    const fs::path item = Root() / "saves" / "slot.vln";
    const std::string backup = item.string() + ".backup";
    for (std::size_t failAt = 0; failAt < steps.size(); ++failAt) {
        SCOPED_TRACE(failAt);
        // Each round starts from the same state, item "old" and backup "older", whatever the
        // previous fault left behind.
        fs::remove_all(Root() / "saves");
        Save(StorageCategory::SAVEGAME, "slot", "older");
        Save(StorageCategory::SAVEGAME, "slot", "old");

        bool replaced = false;
        storage.SetCommitHook([&](CommitStep step, const fs::path& at) {
            EXPECT_EQ(at, item);
            // Whatever the moment, a whole item is there to load.
            EXPECT_EQ(ReadFile(item), replaced ? "new content" : "old");
            if (step == steps[failAt]) {
                throw PlatformIOException("injected");
            }
            if (step == CommitStep::ReplaceItem) {
                replaced = true;
            }
        });
        auto context = storage.CreateWriteContext(StorageCategory::SAVEGAME, {"slot"});
        context->GetStorageWriter(0).WriteChars("new content");
        // Commit throws even when the fault comes after ReplaceItem, so an error from it does not
        // prove that the old item is still in place.
        EXPECT_THROW(context->Commit(), PlatformIOException);
        context->Dispose();
        // The hook refers to locals of this round and would also fire during the next round's Save
        // calls, so it is removed here.
        storage.SetCommitHook({});

        // For failAt 0 to 2 the item stays "old" and the backup "older". A fault at RenameBackup,
        // index 3, leaves "new content" with "older"; one at SyncFolder, index 4, leaves "new
        // content" with "old".
        const bool committed = steps[failAt] > CommitStep::ReplaceItem;
        EXPECT_EQ(ReadFile(item), committed ? "new content" : "old");
        // The backup moves on only together with the item.
        EXPECT_EQ(ReadFile(backup), committed && steps[failAt] == CommitStep::SyncFolder ? "old" : "older");
        EXPECT_FALSE(fs::exists(item.string() + "_tmp"));
        EXPECT_FALSE(fs::exists(backup + "_tmp"));
    }
}

TEST_F(StorageDesktopTest, LeftoversOfACrashDoNotStopTheNextWrite)
{
    const fs::path item = Root() / "saves" / "slot.vln";
    Save(StorageCategory::SAVEGAME, "slot", "good");
    // Longer than the new content "next", so opening the leftover without cutting it to zero
    // length would leave a visible tail.
    WriteFile(item.string() + "_tmp", "stale temporary content that is longer");
    WriteFile(item.string() + ".backup_tmp", "stale");
    Save(StorageCategory::SAVEGAME, "slot", "next");
    EXPECT_EQ(ReadFile(item), "next");
    EXPECT_EQ(ReadFile(item.string() + ".backup"), "good");
    EXPECT_FALSE(fs::exists(item.string() + "_tmp"));
    EXPECT_FALSE(fs::exists(item.string() + ".backup_tmp"));
}

TEST_F(StorageDesktopTest, AFailedWriteIsNeverCommitted)
{
    const fs::path item = Root() / "saves" / "slot.vln";
    Save(StorageCategory::SAVEGAME, "slot", "good");

    // The file-size limit makes the write itself fail, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops. An unprivileged process may raise that again up to the hard
    // limit, which the restore below depends on.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto context = storage.CreateWriteContext(StorageCategory::SAVEGAME, {"slot"});
    bool writeFailed = false;
    try {
        // 12288 bytes against a limit of 4096, so the failure already shows in WriteChars and not
        // first at Commit.
        context->GetStorageWriter(0).WriteChars(std::string(3 * 4096, 'x'));
    } catch (const PlatformIOException&) {
        writeFailed = true;
    }
    // Limit and signal handler belong to the whole process, so both are restored before any check
    // that could end the test early.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    // The limit is lifted by now, so the Commit below can refuse only because the earlier failure
    // is remembered.
    EXPECT_TRUE(writeFailed);
    // Even a caller that goes on to commit gets an error, not a truncated item.
    EXPECT_THROW(context->Commit(), PlatformIOException);
    context->Dispose();
    EXPECT_EQ(ReadFile(item), "good");
    EXPECT_FALSE(fs::exists(item.string() + "_tmp"));
}

TEST_F(StorageDesktopTest, ASecondOpenOfAnItemFailsInsteadOfInterleaving)
{
    const fs::path item = Root() / "saves" / "slot.vln";
    Save(StorageCategory::SAVEGAME, "slot", "good");

    auto first = storage.CreateWriteContext(StorageCategory::SAVEGAME, {"slot"});
    first->GetStorageWriter(0).WriteChars("first writer");
    // Pushes the text out to the temporary file, so that ReadFile can see it before the commit.
    first->GetStorageWriter(0).Flush();
    EXPECT_THROW(storage.CreateWriteContext(StorageCategory::SAVEGAME, {"slot"}), FileSharingException);
    // The refused writer neither cut nor removed the first one's temporary file.
    EXPECT_EQ(ReadFile(item.string() + "_tmp"), "first writer");
    first->Commit();
    first->Dispose();
    EXPECT_EQ(ReadFile(item), "first writer");

    auto reader = storage.CreateReadContext(StorageCategory::SAVEGAME, {"slot"});
    // Reading is exclusive too: a second reader is refused until the first is disposed, after
    // which Load succeeds.
    EXPECT_THROW(storage.CreateReadContext(StorageCategory::SAVEGAME, {"slot"}), FileSharingException);
    reader->Dispose();
    EXPECT_EQ(Load(StorageCategory::SAVEGAME, "slot"), "first writer");
}

TEST_F(StorageDesktopTest, FilesAreClosedOnExec)
{
    Save(StorageCategory::SAVEGAME, "slot", "good");
    auto reader = storage.CreateReadContext(StorageCategory::SAVEGAME, {"slot"});
    auto writer = storage.CreateWriteContext(StorageCategory::SAVEGAME, {"other"});
    const auto readFds = DescriptorsOn(Root() / "saves" / "slot.vln");
    // An uncommitted writer has its temporary file open, not the item, hence the _tmp name.
    const auto writeFds = DescriptorsOn(Root() / "saves" / "other.vln_tmp");
    // ASSERT rather than EXPECT, because the lines below index element 0.
    ASSERT_EQ(readFds.size(), 1u);
    ASSERT_EQ(writeFds.size(), 1u);
    // Without this flag a program started through exec would inherit the descriptor and keep the
    // file open.
    EXPECT_TRUE(fcntl(readFds[0], F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(fcntl(writeFds[0], F_GETFD) & FD_CLOEXEC);
    reader->Dispose();
    writer->Dispose();
    // The reader object still exists here, so it is Dispose that closes the file, not the
    // destructor.
    EXPECT_TRUE(DescriptorsOn(Root() / "saves" / "slot.vln").empty());
}

TEST_F(StorageDesktopTest, AContextOfSeveralItemsCommitsEachOfThem)
{
    auto context = storage.CreateWriteContext(StorageCategory::SAVEGAME, {"a", "b"});
    context->GetStorageWriter(0).WriteString("alpha");
    context->GetStorageWriter(1).WriteInt32(5);
    context->Commit();
    context->Dispose();
    auto reading = storage.CreateReadContext(StorageCategory::SAVEGAME, {"a", "b"});
    std::int32_t size = 0;
    EXPECT_EQ(reading->GetStorageReader(0, size).ReadString(), "alpha");
    // "alpha" takes five bytes plus one for its length, while the Int32 in the other item takes
    // four.
    EXPECT_EQ(size, 6);
    EXPECT_EQ(reading->GetStorageReader(1, size).ReadInt32(), 5);
    EXPECT_EQ(size, 4);
}

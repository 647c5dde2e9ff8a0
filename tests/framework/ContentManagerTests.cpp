/*
 * Drives a ContentManager over a temporary directory, using a reader registered by the fixture
 * that turns small `.note` files into Note objects. The tests write bytes to disk, load them by
 * asset name, and then compare object addresses, the count of reader calls and the log that notes
 * write to as they die. Load failures are judged by the text of the ContentLoadException. A type
 * needs a registered reader before it can be loaded, so SetUp registers the one for Note.
 */
#include "ContentManager.h"

#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using namespace Framework;
using testing::HasSubstr;

namespace {

// A test asset: one string payload. Records its destruction order.
struct Note {
    std::string text;
    // Null until the reader has got the text, so a note whose string fails to read dies without an
    // entry in the log.
    std::vector<std::string>* destroyed = nullptr;
    Note* attached = nullptr; // loaded through the same manager
    ~Note()
    {
        if (destroyed)
            destroyed->push_back(text);
    }
};

class ContentManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        readers.Register<Note>("note", [this](ContentReader& input) {
            // Counted before any byte is read, so a read that fails counts too.
            ++reads;
            auto note = std::make_unique<Note>();
            note->text = input.ReadString();
            note->destroyed = &destroyed;
            // A file that ends after its text has no dependency, which is what WriteNote produces.
            // Otherwise a boolean follows, and if it is true, the name of another note. That
            // nested Load enters the manager again while the outer load is still running.
            if (input.Remaining() > 0 && input.ReadBoolean())
                note->attached = &input.Content().Load<Note>(input.ReadString());
            return note;
        });
    }

    // The name may contain slashes: "Texts/A" creates the directory Texts and the file A.note in
    // it. The stream is a temporary, so the file is flushed and closed before the function returns
    // and a Load can follow at once.
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const auto path = dir.Path() / (name + ".note");
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    // Writes the form ReadString expects, a length and then the characters: "ok" becomes 2, 'o',
    // 'k'. The single length byte holds for texts up to 127 bytes, since a set high bit would
    // announce another length byte.
    void WriteNote(const std::string& name, const std::string& text)
    {
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(text.size())};
        bytes.insert(bytes.end(), text.begin(), text.end());
        Write(name, bytes);
    }

    // Other exception types pass through and fail the test. If the load succeeds, the failure is
    // recorded and the empty result makes the caller's substring check fail as well.
    std::string FailureOf(const std::string& name)
    {
        try {
            content.Load<Note>(name);
        } catch (const ContentLoadException& e) {
            return e.what();
        }
        ADD_FAILURE() << "no ContentLoadException for " << name;
        return {};
    }

    int reads = 0;
    std::vector<std::string> destroyed; // outlives the manager, whose assets write to it
    TestSupport::TempDir dir;
    ContentReaderRegistry readers;
    // Declared last so that it is built after the directory and registry it is given, and
    // destroyed before them and the log.
    ContentManager content{dir.Path().string(), nullptr, &readers};
};

} // namespace

TEST_F(ContentManagerTest, SameNameGivesTheSameObjectUntilUnload)
{
    WriteNote("Texts/A", "alpha");
    WriteNote("Texts/B", "beta");
    Note& a = content.Load<Note>("Texts/A");
    EXPECT_EQ(a.text, "alpha");
    EXPECT_EQ(&content.Load<Note>("Texts/A"), &a);
    EXPECT_EQ(&content.Load<Note>("Texts\\A"), &a); // Windows-style separators name the same asset
    EXPECT_NE(&content.Load<Note>("Texts/B"), &a);
    // Four loads so far but two reads, one for each distinct asset.
    EXPECT_EQ(reads, 2);

    content.Unload();
    // Neither note depends on the other, so no order is expected between them.
    EXPECT_THAT(destroyed, testing::UnorderedElementsAre("alpha", "beta"));
    EXPECT_EQ(content.LoadedAssetCount(), 0u);
    // Unload destroyed the object behind `a`, so the reference must not be used from here on; a
    // new Load reads the file a third time.
    EXPECT_EQ(content.Load<Note>("Texts/A").text, "alpha");
    EXPECT_EQ(reads, 3);
}

TEST_F(ContentManagerTest, ReloadReadsTheFileAgainAndKeepsTheCachedInstance)
{
    WriteNote("A", "old");
    Note& first = content.Load<Note>("A");
    WriteNote("A", "new");
    Note& fresh = content.Reload<Note>("A");
    EXPECT_EQ(fresh.text, "new");
    EXPECT_NE(&fresh, &first);
    // Reload does not replace the cached object, so references handed out earlier stay valid and
    // keep their old contents.
    EXPECT_EQ(&content.Load<Note>("A"), &first);
    EXPECT_EQ(first.text, "old");
    EXPECT_EQ(content.LoadedAssetCount(), 2u); // the manager owns the reloaded one too
}

TEST_F(ContentManagerTest, DependentAssetsLoadThroughTheManagerAndDieFirst)
{
    WriteNote("Page", "page");
    // Length 4 and "font", then the flag 1, then length 4 and "Page", the name of the note to
    // attach.
    Write("Font", {4, 'f', 'o', 'n', 't', 1, 4, 'P', 'a', 'g', 'e'});
    Note& font = content.Load<Note>("Font");
    ASSERT_NE(font.attached, nullptr);
    EXPECT_EQ(font.attached, &content.Load<Note>("Page"));
    content.Unload();
    // The order matters here because the font holds a plain pointer to the page. Page finishes
    // loading inside Font's reader, so destroying in reverse order of completion takes the font
    // first.
    EXPECT_THAT(destroyed, testing::ElementsAre("font", "page"));
}

TEST_F(ContentManagerTest, MissingFileNamesTheAssetAndTheFile)
{
    EXPECT_THAT(FailureOf("Fonts/Nowhere"),
                testing::AllOf(HasSubstr("\"Fonts/Nowhere\""), HasSubstr("not found"), HasSubstr("Fonts/Nowhere.note")));
}

TEST_F(ContentManagerTest, TruncatedPayloadNamesTheAsset)
{
    Write("Short", {10, 'a', 'b'}); // length 10, two bytes present
    EXPECT_THAT(FailureOf("Short"), testing::AllOf(HasSubstr("\"Short\""), HasSubstr("string length 10")));
    // A failed load leaves nothing behind and can be retried once the file is mended.
    EXPECT_EQ(content.LoadedAssetCount(), 0u);
    WriteNote("Short", "ok");
    EXPECT_EQ(content.Load<Note>("Short").text, "ok");
}

TEST_F(ContentManagerTest, NamesLeavingTheRootAreRefused)
{
    // "Texts/../../outside" goes one level down and two up, so a check of the first part alone
    // would miss it. The backslash case needs separators to be unified before the check. The
    // message also differs from the "not found" one, so the refusal is not just a missing file.
    for (const char* name : {"", "/etc/passwd", "../outside", "Texts/../../outside", "C:/x", "a\\..\\..\\b", ".."})
        EXPECT_THAT(FailureOf(name), HasSubstr("Invalid content asset name")) << name;
}

TEST_F(ContentManagerTest, TypesWithoutAReaderAndFailingReadersAreReported)
{
    WriteNote("A", "a");
    try {
        // A.note exists, so what fails here is the lack of a reader for int and not the lack of a
        // file.
        content.Load<int>("A");
        FAIL() << "no error";
    } catch (const ContentLoadException& e) {
        EXPECT_THAT(e.what(), testing::AllOf(HasSubstr("\"A\""), HasSubstr("no content reader")));
    }

    // Uses the extension of the existing file so that the lookup succeeds and the reader itself
    // runs. Its runtime_error must come out as a ContentLoadException that names the asset and
    // keeps the original text.
    readers.Register<std::string>("note", [](ContentReader&) -> std::unique_ptr<std::string> {
        throw std::runtime_error("bad magic");
    });
    try {
        content.Load<std::string>("A");
        FAIL() << "no error";
    } catch (const ContentLoadException& e) {
        EXPECT_THAT(e.what(), testing::AllOf(HasSubstr("\"A\""), HasSubstr("bad magic")));
    }
}

TEST_F(ContentManagerTest, EachTypeHasItsOwnFileAndCache)
{
    readers.Register<std::string>("txt", [](ContentReader& input) {
        // Takes the whole rest of the file, as plain text has no length in front.
        auto bytes = input.ReadBytes(input.Remaining());
        return std::make_unique<std::string>(bytes.begin(), bytes.end());
    });
    WriteNote("Same", "note");
    std::ofstream(dir.Path() / "Same.txt") << "plain";
    // The type picks the extension, so the one name "Same" leads to Same.txt for a string and
    // Same.note for a Note, each cached apart from the other.
    EXPECT_EQ(content.AssetFile<std::string>("Same"), dir.Path() / "Same.txt");
    EXPECT_EQ(content.Load<std::string>("Same"), "plain");
    EXPECT_EQ(content.Load<Note>("Same").text, "note");
    EXPECT_THROW(readers.Register<std::string>(".txt", nullptr), std::invalid_argument);
}

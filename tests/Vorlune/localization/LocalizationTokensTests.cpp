/*
 * Checks that a token table read from a binary file gives names their indexes, that bad files are
 * refused whole, and how two tokens compare. Good tables go through LocaleContent::UseTokens,
 * while damaged ones are put together as bytes and passed to Load directly. The table is reached
 * through static calls, so a lookup sees the last successful load. For that reason the tests that
 * load one begin by making a LocaleContent.
 */
#include "ContentLoadException.h"
#include "ContentWriter.h"
#include "engine/localization/LocToken.h"
#include "LocalizationTestSupport.h"
#include "engine/localization/LocalizationTokens.h"

#include <gtest/gtest.h>

using namespace Zividuz::Engine;
using TestSupport::LocaleContent;

namespace {

// The layout is three int32 values (first font, number of fonts, record count), then a name and an
// int32 index for each record. The count is a separate argument, not records.size(), so a test can
// announce 3 records and write one.
std::vector<uint8_t> TokenFileBytes(int32_t firstFont, int32_t fonts, int32_t count,
                                    const std::vector<std::pair<std::string, int32_t>>& records)
{
    Framework::ContentWriter out;
    out.WriteInt32(firstFont);
    out.WriteInt32(fonts);
    out.WriteInt32(count);
    for (const auto& [name, index] : records) {
        out.WriteString(name);
        out.WriteInt32(index);
    }
    return out.TakeData();
}

} // namespace

TEST(LocalizationTokens, SavedNamesGetTheirListPositionsAndTheFontBlock)
{
    LocaleContent locale;
    locale.UseTokens({"menu_exit", "font_default", "font_small"}, 1, 2);

    EXPECT_TRUE(LocalizationTokens::IsLoaded());
    EXPECT_EQ(LocalizationTokens::TokenToIndex("menu_exit"), 0);
    EXPECT_EQ(LocalizationTokens::TokenToIndex("font_default"), 1);
    EXPECT_EQ(LocalizationTokens::TokenToIndex("font_small"), 2);
    EXPECT_EQ(LocalizationTokens::TokenToIndex("Menu_Exit"), -1); // names are case-sensitive
    EXPECT_EQ(LocalizationTokens::TokenToIndex("not_there"), -1);
    EXPECT_EQ(LocalizationTokens::TotalTokens(), 3);
    EXPECT_EQ(LocalizationTokens::FirstFontIndex(), 1);
    EXPECT_EQ(LocalizationTokens::FontsCount(), 2);

    // Create looks the name up at once and keeps both the index and the text; an unknown name
    // still gives a token, with index -1.
    const LocToken token = LocToken::Create("font_small");
    EXPECT_EQ(token.index, 2);
    EXPECT_EQ(token.token, "font_small");
    EXPECT_EQ(LocToken::Create("missing").index, -1);
}

TEST(LocalizationTokens, SavingOverALongerFileLeavesItsTailUnread)
{
    LocaleContent locale;
    locale.UseTokens({"a", "b", "c", "d", "e", "f"}, 0, 0);
    const auto file = locale.Root() / LocalizationTokens::tokenFile;
    const auto longSize = std::filesystem::file_size(file);

    // The shorter table overwrites only the start of the file, so old bytes follow it. The reader
    // has to stop at the header's count, here 1, and not at the end of the file.
    locale.UseTokens({"x"}, 0, 0);
    EXPECT_EQ(std::filesystem::file_size(file), longSize);
    EXPECT_EQ(LocalizationTokens::TotalTokens(), 1);
    EXPECT_EQ(LocalizationTokens::TokenToIndex("x"), 0);
    EXPECT_EQ(LocalizationTokens::TokenToIndex("b"), -1);
}

TEST(LocalizationTokens, DamagedFilesFailWithoutTouchingTheTable)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<uint8_t> cut = TokenFileBytes(0, 0, 2, {{"p", 0}, {"q", 1}});
    // The last four bytes are the index of q. Dropping two leaves the record of p whole and that
    // of q half there, so the load fails after it has read something.
    cut.resize(cut.size() - 2);
    const std::vector<Case> cases = {
        {"empty", {}, ""},
        {"short header", {1, 0, 0, 0, 1}, ""},
        {"negative count", TokenFileBytes(0, 0, -1, {}), ""},
        {"more records than bytes", TokenFileBytes(0, 0, 3, {{"p", 0}}), ""},
        {"cut inside a record", cut, ""},
        {"repeated name", TokenFileBytes(0, 0, 2, {{"p", 0}, {"p", 1}}), "repeated token name \"p\""},
    };
    LocaleContent locale;
    locale.UseTokens({"kept"}, 0, 0);
    const auto bad = locale.Root() / "bad.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::WriteFile(bad, c.bytes);
        try {
            LocalizationTokens::Load(bad);
            ADD_FAILURE() << "loaded";
        } catch (const Framework::ContentLoadException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(LocalizationTokens::TokenToIndex("kept"), 0);
        // Several of these files hold a complete record for p before the fault, so finding p here
        // would mean that a failed load had published part of its work.
        EXPECT_EQ(LocalizationTokens::TokenToIndex("p"), -1);
    }
    EXPECT_THROW(LocalizationTokens::Load(locale.Root() / "absent.bin"), Framework::ContentLoadException);
}

TEST(LocalizationTokens, AFailedLoadLeavesNoRecordsBehindSoTheRetrySucceeds)
{
    LocaleContent locale;
    const auto file = locale.Root() / "retry.bin";
    std::vector<uint8_t> full = TokenFileBytes(0, 0, 2, {{"p", 0}, {"q", 1}});
    std::vector<uint8_t> cut(full.begin(), full.end() - 3);
    TestSupport::WriteFile(file, cut);
    EXPECT_THROW(LocalizationTokens::Load(file), Framework::ContentLoadException);

    // The first attempt could read p before it ran out of bytes. Had p been kept, this load would
    // meet it again and fail as a repeated name.
    TestSupport::WriteFile(file, full);
    LocalizationTokens::Load(file);
    EXPECT_EQ(LocalizationTokens::TokenToIndex("p"), 0);
    EXPECT_EQ(LocalizationTokens::TokenToIndex("q"), 1);
    EXPECT_EQ(LocalizationTokens::TotalTokens(), 2);
}

TEST(LocToken, EqualityFollowsIndexThenText)
{
    struct Case {
        LocToken a, b;
        bool equal;
    };
    // Equal indexes decide for {5, "one"} and {5, "two"}, whatever the text. Text decides between
    // literals, with case respected, but -2 and -1 stay different even with the same text.
    const std::vector<Case> cases = {
        {{5, "one"}, {5, "two"}, true},
        {{5, "one"}, {6, "one"}, false},
        {LocToken::CreateLiteral("Hi"), LocToken::CreateLiteral("Hi"), true},
        {LocToken::CreateLiteral("Hi"), LocToken::CreateLiteral("hi"), false},
        {{-2, "x"}, {-1, "x"}, false},
        {{0, "x"}, LocToken::CreateLiteral("x"), false},
        {LocToken::EMPTY, LocToken::CreateLiteral(""), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.token + " / " + c.b.token);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b.Equals(c.a), c.equal);
    }
}

/*
 * Checks how texts are stored, filled with parameters, selected by language and saved, using small
 * locales built from source lists. A token's index leads to a list of text pieces with numbered
 * gaps between them, and formatting writes pieces and parameters in turn into a buffer or a
 * TranslationContext. Selecting a locale also loads its fonts, so the fixture first writes a token
 * table and font files to a temporary folder. The token table and the parameter slots are shared
 * state outside any one Localization object, which is why the fixture loads the table anew for
 * each test.
 */
#include "engine/errors/ArgumentException.h"
#include "ContentLoadException.h"
#include "ContentWriter.h"
#include "engine/errors/EngineException.h"
#include "engine/localization/FontLocalization.h"
#include "LocalizationTestSupport.h"
#include "engine/localization/Localization.h"

#include <gtest/gtest.h>

using namespace Zividuz::Engine;
using TestSupport::LocaleContent;
using TestSupport::Sources;

namespace {

// The values are indices into tokenNames and into the rows of SourcesFor, so the three must keep
// the same order. The font tokens stand side by side because the table describes them as a first
// index and a count.
enum Token : int32_t { THREE, FONT_DEFAULT, FONT_SMALL, ALWAYS, NESTED, EMPTY_TEXT, PLAIN, TOKEN_COUNT };

const std::vector<std::string> tokenNames = {"three", "font_default", "font_small", "always", "nested", "empty",
                                             "plain"};

// Within a row, texts and gap markers alternate. The fourth row has five gaps, one more than there
// are parameter slots. The prefix makes the font names and the plain text differ between
// languages.
Sources SourcesFor(const std::string& prefix)
{
    return {
        {"P1", "0", "P2", "1", "P3"},
        {"Fonts/" + prefix + "Default"},
        {"Fonts/" + prefix + "Small"},
        {"{", "0", "|", "1", "|", "2", "|", "3", "|", "4", "}"},
        {"[", "0", "]"},
        {},
        {prefix + " text"},
    };
}

// Takes index and name directly, without a lookup in the loaded table.
LocToken T(Token t) { return LocToken(t, tokenNames[static_cast<size_t>(t)]); }

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The font block starts at index 1 and holds 2 tokens. The tokens must be loaded before a
        // locale is selected, since selection needs to know which texts name fonts.
        locale.UseTokens(tokenNames, FONT_DEFAULT, 2);
        // Only EN and FR get font files, so selecting a locale made with another code would fail
        // to load its fonts.
        for (const char* font : {"Fonts/ENDefault", "Fonts/ENSmall", "Fonts/FRDefault", "Fonts/FRSmall"})
            locale.AddFont(font);
    }

    // The result has no active locale until SelectLocale is called.
    std::unique_ptr<Localization> Make(std::vector<std::string> codes)
    {
        std::vector<LocaleEntry> entries;
        for (const std::string& code : codes)
            entries.emplace_back(code, SourcesFor(code));
        return std::make_unique<Localization>(std::move(entries));
    }

    std::unique_ptr<Localization> MakeEnglish()
    {
        auto loc = Make({"EN"});
        loc->SelectLocale(locale.Content(), "EN");
        return loc;
    }

    LocaleContent locale;
    // Formatting appends to it, so tests clear it before they reuse it.
    GarbageFreeString text{64};
};

// Logs the calls in order, so that a test can compare pieces, gaps and the enclosing begin and end
// at once.
struct RecordingContext : TranslationContext {
    std::vector<std::string> calls;
    void BeginTranslation() override { calls.push_back("Begin"); }
    void AppendString(std::string_view s) override { calls.push_back("text " + std::string(s)); }
    void AppendParameter(int32_t index) override { calls.push_back("param " + std::to_string(index)); }
    void FinalizeTranslation() override { calls.push_back("Finalize"); }
};

} // namespace

TEST(LocaleEntry, MarkersGiveParameterIndicesAndStringsShowQuestionMarks)
{
    struct Case {
        std::string marker;
        uint8_t index;
    };
    // The first character alone decides: "31" gives 3. Digits above 4 and letters end at 4, while
    // characters before '0', such as '/' and the space, end at 0.
    for (const Case& c : std::vector<Case>{{"0", 0}, {"3", 3}, {"31", 3}, {"4", 4}, {"9", 4}, {"x", 4}, {"/", 0},
                                           {" ", 0}}) {
        SCOPED_TRACE(c.marker);
        const LocaleEntry entry("EN", Sources{{"a", c.marker, "b"}});
        const std::vector<std::string>* pieces = nullptr;
        const std::vector<uint8_t>* gaps = nullptr;
        entry.GetParts(0, pieces, gaps);
        EXPECT_EQ(*pieces, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(*gaps, std::vector<uint8_t>{c.index});
        EXPECT_EQ(entry.GetString(0), "a??b");
    }
    // An empty marker has no first character to take an index from.
    EXPECT_THROW(LocaleEntry("EN", Sources{{"a", "", "b"}}), ArgumentException);

    // A trailing marker without a piece after it opens no gap.
    const LocaleEntry trailing("EN", Sources{{"a", "0"}, {}});
    EXPECT_EQ(trailing.GetString(0), "a");
    EXPECT_EQ(trailing.GetString(1), "");
    // The entry has two tokens, so index 2 is the first one out of range.
    EXPECT_THROW(trailing.GetString(2), ArgumentOutOfRangeException);
}

TEST_F(LocalizationTest, FormatFillsGapsFromTheParametersGiven)
{
    auto loc = MakeEnglish();
    const auto format = [&](auto... params) {
        text.Clear();
        loc->TranslateFormat(text, T(THREE), params...);
        return text.ToString();
    };
    EXPECT_EQ(format("X", "Y"), "P1XP2YP3");
    EXPECT_EQ(format("X"), "P1XP2??P3");
    EXPECT_EQ(loc->Translate(T(THREE)), "P1??P2??P3");

    text.Clear();
    // Fills the four slots with a to d; the fifth gap has none. The calls below depend on these
    // values staying there.
    loc->TranslateFormat(text, T(ALWAYS), "a", "b", "c", "d");
    EXPECT_EQ(text.ToString(), "{a|b|c|d|??}");

    // Format reuses what is already in the slots.
    text.Clear();
    loc->Format(text, T(THREE), 2);
    EXPECT_EQ(text.ToString(), "P1aP2bP3");

    text.Clear();
    // Sets the first slot alone, to the same "a", so b, c and d from the earlier call are still in
    // place for the next check.
    loc->TranslateFormat(text, T(EMPTY_TEXT), "a");
    EXPECT_EQ(text.ToString(), "");

    // A count beyond the four slots reads only the four; the fifth gap stays unfilled.
    text.Clear();
    loc->Format(text, T(ALWAYS), 255);
    EXPECT_EQ(text.ToString(), "{a|b|c|d|??}");
    Localization::tmpParamEvaluators[0] = [](GarbageFreeString& target, int32_t) { target.Append("E"); };
    text.Clear();
    loc->FormatEvaluators(text, T(ALWAYS), 9);
    EXPECT_EQ(text.ToString(), "{E|??|??|??|??}");
}

TEST_F(LocalizationTest, LiteralsAndUnknownNamesShowTheirOwnText)
{
    auto loc = MakeEnglish();
    // Braces in a literal are plain characters, and parameters given with it are ignored.
    const LocToken literal = LocToken::CreateLiteral("Just {0} this");
    EXPECT_EQ(loc->Translate(literal), "Just {0} this");
    text.Clear();
    loc->TranslateFormat(text, literal, "x");
    EXPECT_EQ(text.ToString(), "Just {0} this");

    const LocToken unknown = LocToken::Create("no_such_token");
    // An unknown name still makes a usable token: index -1, with the name kept for display.
    EXPECT_EQ(unknown.index, -1);
    EXPECT_EQ(loc->Translate(unknown), "no_such_token");

    // Without an active locale every token shows its name.
    Localization none(std::vector<LocaleEntry>{});
    EXPECT_EQ(none.Translate(T(PLAIN)), "plain");
    EXPECT_EQ(none.GetFont(T(FONT_DEFAULT)), nullptr);
}

TEST_F(LocalizationTest, TokenParametersShowTheirOwnTranslation)
{
    auto loc = MakeEnglish();
    const std::vector<LocToken> params = {T(THREE)};
    loc->TranslateFormat(text, T(NESTED), params);
    EXPECT_EQ(text.ToString(), "[P1??P2??P3]");
}

TEST_F(LocalizationTest, EvaluatorsWriteTheirParameterAndAreClearedAfterwards)
{
    auto loc = MakeEnglish();
    std::vector<int32_t> seen;
    // An evaluator appends its value straight to the target and is told which parameter it stands
    // for.
    const std::vector<Localization::ParamEvaluator> evaluators = {
        [&](GarbageFreeString& target, int32_t p) {
            seen.push_back(p);
            target.Append("X");
        },
        [&](GarbageFreeString& target, int32_t p) {
            seen.push_back(p);
            target.Append(static_cast<int64_t>(42));
        },
    };
    loc->TranslateFormat(text, T(ALWAYS), evaluators);
    EXPECT_EQ(text.ToString(), "{X|42|??|??|??}");
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1}));
    // These evaluators hold references to locals of this test, so leaving them in the shared slots
    // would let a later call reach dead variables.
    for (const auto& slot : Localization::tmpParamEvaluators)
        EXPECT_FALSE(slot);

    // A slot left empty shows "??".
    Localization::tmpParamEvaluators[1] = evaluators[1];
    text.Clear();
    loc->FormatEvaluators(text, T(THREE), 2);
    EXPECT_EQ(text.ToString(), "P1??P242P3");
}

TEST_F(LocalizationTest, ContextReceivesPiecesAndParametersInOrder)
{
    auto loc = MakeEnglish();
    RecordingContext context;
    loc->FeedTranslationToContext(T(THREE), context);
    EXPECT_EQ(context.calls, (std::vector<std::string>{"Begin", "text P1", "param 0", "text P2", "param 1",
                                                       "text P3", "Finalize"}));

    RecordingContext literal;
    loc->FeedTranslationToContext(LocToken::CreateLiteral("lit"), literal);
    EXPECT_EQ(literal.calls, (std::vector<std::string>{"Begin", "text lit", "Finalize"}));

    RecordingContext empty;
    // An empty text still sends the begin and the end, so a context can reset itself and finish.
    loc->FeedTranslationToContext(T(EMPTY_TEXT), empty);
    EXPECT_EQ(empty.calls, (std::vector<std::string>{"Begin", "Finalize"}));
}

TEST_F(LocalizationTest, SelectLocaleFallsBackToEnglish)
{
    auto loc = Make({"EN", "FR"});
    int changes = 0;
    // Counts notifications, which tell a real change from a repeated selection.
    loc->AddOnLocaleChange([&] { ++changes; });

    EXPECT_TRUE(loc->SelectLocale(locale.Content(), "FR"));
    EXPECT_EQ(loc->CurrentLocale()->Name(), "FR");
    EXPECT_EQ(loc->Translate(T(PLAIN)), "FR text");
    EXPECT_EQ(changes, 1);

    // Re-selecting the active locale neither reloads fonts nor notifies.
    const auto assets = locale.Content().LoadedAssetCount();
    EXPECT_TRUE(loc->SelectLocale(locale.Content(), "FR"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(locale.Content().LoadedAssetCount(), assets);

    // False means that the language asked for is not there; English becomes active all the same,
    // and that change notifies.
    EXPECT_FALSE(loc->SelectLocale(locale.Content(), "GER"));
    EXPECT_EQ(loc->CurrentLocale()->Name(), "EN");
    EXPECT_EQ(changes, 2);

    // The fallback is already active, so a second request for the missing language changes nothing
    // and stays silent.
    EXPECT_FALSE(loc->SelectLocale(locale.Content(), "GER"));
    EXPECT_EQ(loc->CurrentLocale()->Name(), "EN");
    EXPECT_EQ(changes, 2);

    EXPECT_EQ(loc->LanguageCodes(), (std::vector<std::string>{"EN", "FR"}));
}

TEST_F(LocalizationTest, FirstSelectionOfAMissingLanguageMakesEnglishActive)
{
    auto loc = Make({"EN"});
    EXPECT_FALSE(loc->SelectLocale(locale.Content(), "JP"));
    ASSERT_NE(loc->CurrentLocale(), nullptr);
    EXPECT_EQ(loc->CurrentLocale()->Name(), "EN");
    EXPECT_NE(loc->DefaultFont(), nullptr);

    auto french = Make({"FR"});
    // With no English entry there is nothing to fall back to, and the failure leaves no locale
    // active.
    EXPECT_THROW(french->SelectLocale(locale.Content(), "JP"), EngineException);
    EXPECT_EQ(french->CurrentLocale(), nullptr);
}

TEST_F(LocalizationTest, GetFontFollowsTheActiveLanguage)
{
    auto loc = Make({"EN", "FR"});
    auto& content = locale.Content();
    loc->SelectLocale(content, "EN");
    // Loading a name again gives the same object, so comparing addresses proves which asset was
    // chosen.
    const auto* enDefault = &content.Load<Framework::SpriteFont>("Fonts/ENDefault");
    const auto* enSmall = &content.Load<Framework::SpriteFont>("Fonts/ENSmall");
    EXPECT_EQ(loc->DefaultFont(), enDefault);
    EXPECT_EQ(loc->GetFont(T(FONT_DEFAULT)), enDefault);
    EXPECT_EQ(loc->GetFont(T(FONT_SMALL)), enSmall);
    EXPECT_EQ(loc->GetFont(LocToken::CreateLiteral("x")), enDefault);
    // Index 0 lies before the block of indices 1 and 2 and gets the default font; ALWAYS, at 3,
    // lies past it and throws.
    EXPECT_EQ(loc->GetFont(T(THREE)), enDefault); // before the font block
    EXPECT_THROW(loc->GetFont(T(ALWAYS)), ArgumentOutOfRangeException);

    loc->SelectLocale(content, "FR");
    EXPECT_EQ(loc->GetFont(T(FONT_SMALL)), &content.Load<Framework::SpriteFont>("Fonts/FRSmall"));
    EXPECT_EQ(loc->DefaultFont(), &content.Load<Framework::SpriteFont>("Fonts/FRDefault"));
}

TEST(LocalizationFonts, TwoNameTableWithOneFont)
{
    LocaleContent locale;
    // Replaces the shared table with one that has a single font token. The locale below must
    // follow it: index 1 holds the font's name.
    locale.UseTokens({"title", "font_default"}, 1, 1);
    locale.AddFont("Fonts/Only");
    EXPECT_EQ(LocalizationTokens::TokenToIndex("font_default"), 1);
    EXPECT_EQ(LocalizationTokens::TokenToIndex("font_menu_large"), -1);

    Localization loc(std::vector<LocaleEntry>{LocaleEntry("EN", Sources{{"Title"}, {"Fonts/Only"}})});
    loc.SelectLocale(locale.Content(), "EN");
    EXPECT_EQ(loc.GetFont(LocToken::CreateLiteral("x")), &locale.Content().Load<Framework::SpriteFont>("Fonts/Only"));
}

TEST_F(LocalizationTest, AMissingFontLeavesTheActiveLocaleAsItWas)
{
    auto loc = Make({"EN", "FR"});
    loc->SelectLocale(locale.Content(), "EN");
    // One of the two French fonts is gone. The switch must take effect after both have loaded, or
    // the active locale would be left with fonts of two languages.
    std::filesystem::remove(locale.Root() / "Fonts/FRSmall.font");
    EXPECT_THROW(loc->SelectLocale(locale.Content(), "FR"), Framework::ContentLoadException);
    EXPECT_EQ(loc->CurrentLocale()->Name(), "EN");
    EXPECT_EQ(loc->GetFont(T(FONT_SMALL)), &locale.Content().Load<Framework::SpriteFont>("Fonts/ENSmall"));
}

TEST(Localization, PlatformLanguageCodes)
{
    using L = PlatformAPI::PlatformLanguage;
    const std::vector<std::pair<L, std::string_view>> table = {
        {L::English, "EN"},   {L::Polish, "PL"},
        {L::German, "GER"},   {L::Spanish, "SP"},
        {L::French, "FR"},    {L::BrazilianPortuguese, "PTBR"},
        {L::Russian, "RU"},   {L::Japanese, "JP"},
        {L::Korean, "KO"},    {L::TraditionalChinese, "TCH"},
        {L::SimplifiedChinese, "SCH"}, {static_cast<L>(11), "EN"},
        {static_cast<L>(-1), "EN"},
    };
    // Values outside the named languages, here 11 and -1, give "EN" instead of failing.
    for (const auto& [language, code] : table)
        EXPECT_EQ(Localization::PlatformLanguageToString(language), code) << static_cast<int>(language);
}

TEST_F(LocalizationTest, LocaleDataRoundTripsThroughTheContentManager)
{
    // The content manager holds a pointer to this registry, so a reader added after its creation
    // is still found.
    Localization::Register(locale.readers);
    auto original = Make({"EN", "FR"});
    Framework::ContentWriter out;
    original->ToBinary(out);
    TestSupport::WriteFile(locale.Root() / "General/Localization.loc", out.Data());

    auto& loaded = locale.Content().Load<Localization>(Localization::assetName);
    EXPECT_EQ(loaded.LanguageCodes(), (std::vector<std::string>{"EN", "FR"}));
    EXPECT_TRUE(loaded.SelectLocale(locale.Content(), "FR"));
    EXPECT_EQ(loaded.Translate(T(THREE)), "P1??P2??P3");
    EXPECT_EQ(loaded.Translate(T(PLAIN)), "FR text");
    loaded.TranslateFormat(text, T(ALWAYS), "a", "b", "c", "d");
    EXPECT_EQ(text.ToString(), "{a|b|c|d|??}");

    Framework::ContentWriter again;
    loaded.ToBinary(again);
    // Saving what was loaded must give the same bytes, which also covers data that the
    // translations above do not show.
    EXPECT_EQ(again.Data(), out.Data());
}

TEST_F(LocalizationTest, DamagedLocaleDataFailsTheLoad)
{
    // Writes one locale by hand: the code, then a piece count and pieces for each token, then a
    // gap count and gap bytes for each token. Just token 0 has two pieces, so it needs exactly one
    // gap and the others none.
    const auto entryBytes = [](const std::string& code, std::vector<uint8_t> gapsOfFirst) {
        Framework::ContentWriter out;
        out.WriteString(code);
        for (int t = 0; t < TOKEN_COUNT; ++t) {
            out.WriteInt32(t == 0 ? 2 : 1);
            out.WriteString("a");
            if (t == 0)
                out.WriteString("b");
        }
        for (int t = 0; t < TOKEN_COUNT; ++t) {
            const std::vector<uint8_t> gaps = t == 0 ? gapsOfFirst : std::vector<uint8_t>{};
            out.WriteByte(static_cast<uint8_t>(gaps.size()));
            out.WriteBytes(gaps);
        }
        return out.TakeData();
    };
    const auto data = [&](std::vector<std::vector<uint8_t>> entries) {
        Framework::ContentWriter out;
        out.WriteInt32(static_cast<int32_t>(entries.size()));
        for (const auto& e : entries)
            out.WriteBytes(e);
        return out.TakeData();
    };
    // Drops the last byte, which is the gap count of the last token.
    std::vector<uint8_t> cut = data({entryBytes("EN", {0})});
    cut.pop_back();
    // Four bytes of count with no entries behind them; the changed byte makes it claim entries
    // that do not exist.
    std::vector<uint8_t> hugeCount = data({});
    hugeCount[3] = 0x7F;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Null marks data that must load. An empty string is found in any message, so those cases
        // ask just for the exception.
        const char* message;
    };
    const std::vector<Case> cases = {
        {"well formed", data({entryBytes("EN", {0}), entryBytes("FR", {3})}), nullptr},
        {"repeated code", data({entryBytes("EN", {0}), entryBytes("EN", {0})}), "repeated language code \"EN\""},
        {"too many gaps", data({entryBytes("EN", {0, 1})}), "token 0"},
        {"too few gaps", data({entryBytes("EN", {})}), "token 0"},
        {"cut short", cut, ""},
        {"count past the end", hugeCount, ""},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, ""},
    };
    Localization::Register(locale.readers);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own asset name, so the manager cannot answer with an asset it has
        // already loaded.
        const std::string name = std::string("General/") + c.what;
        TestSupport::WriteFile(locale.Root() / (name + ".loc"), c.bytes);
        if (!c.message) {
            EXPECT_EQ(locale.Content().Load<Localization>(name).LanguageCodes().size(), 2u);
            continue;
        }
        // Only ContentLoadException counts as a proper refusal; another exception type would
        // escape and fail the test.
        try {
            locale.Content().Load<Localization>(name);
            ADD_FAILURE() << "loaded";
        } catch (const Framework::ContentLoadException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

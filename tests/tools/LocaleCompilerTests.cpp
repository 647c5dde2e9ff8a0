/*
 * Compiles language text files into a token file and a localization file and checks the way from
 * source text to what the game reads back. ParseLanguage handles one language's text, Compile
 * merges the languages with EN as the reference, and Write stores the output. The tests compare
 * the game's own texts with the stored content, follow small inputs through each stage, and check
 * that faulty input is refused with a message that names the fault.
 */
#include "ContentReader.h"
#include "FontBaker.h"
#include "LocaleCompiler.h"
#include "TestSupport.h"
#include "engine/localization/LocalizationTokens.h"
#include "engine/localization/Localization.h"

#include <gtest/gtest.h>

using namespace LocaleCompiler;

namespace {

// The four font tokens as one unbroken block, which Compile demands. Tests put other lines before
// or after it, so each line has to end in a newline.
const std::string fontLines = "font_default = Fonts/DefaultFont\nfont_menu_large = Fonts/DefaultFont\n"
                              "font_menu_small = Fonts/DefaultFont\nfont_small = Fonts/Small\n";

std::filesystem::path GameContent() { return TestSupport::SourceDir() / "Content"; }

// Returns the message of a refused compile, or "compiled" if it went through, so an unexpected
// success fails the caller's search and is printed. Other exception types are not caught.
std::string CompileFailure(const std::vector<LanguageFile>& languages)
{
    try {
        Compile(languages, GameContent());
    } catch (const CompileError& e) {
        return e.what();
    }
    return "compiled";
}

} // namespace

TEST(LocaleCompiler, GameTextsMatchTheCheckedInContentAndRecompileIdentically)
{
    const auto texts = TestSupport::SourceDir() / "tools" / "localec" / "texts";
    TestSupport::TempDir out;
    Write(Compile(ReadLanguages(texts), GameContent()), out.Path());
    // Writing over existing files must replace them fully; appended or leftover bytes would show
    // in the comparison below.
    Write(Compile(ReadLanguages(texts), GameContent()), out.Path()); // over the first run's files
    for (const char* file : {"General/LocalizationTokens.bin", "General/Localization.loc"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(FontBaker::ReadFile(out.Path() / file), FontBaker::ReadFile(GameContent() / file));
    }
}

TEST(LocaleCompiler, TextsBecomePiecesAndParameters)
{
    struct Case {
        const char* text;
        std::vector<std::string> source;
    };
    // Text and parameter numbers alternate, starting and ending with text, so the list has an odd
    // length and empty strings fill the gaps: {1}{0} gives "", "1", "", "0", "". In the escaped
    // case the compiler sees \{0}, which stays literal, and then \\{2}, which is one backslash
    // followed by parameter 2.
    const std::vector<Case> cases = {
        {"Plain", {"Plain"}},
        {"", {""}},
        {"Loading audio {0}%", {"Loading audio ", "0", "%"}},
        {"{1}{0}", {"", "1", "", "0", ""}},
        {"a \\{0} b \\\\{2}", {"a {0} b \\", "2", ""}},
        {"two\\nlines", {"two\nlines"}},
        {"always {7}", {"always ", "7", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitParameters(c.text, "test"), c.source);
    }
    // In turn: not a digit, more than one digit, two unclosed braces, a backslash with nothing
    // after it, and an unknown escape.
    for (const char* bad : {"{x}", "{10}", "open {", "{0", "end \\", "\\t"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SplitParameters(bad, "test"), CompileError);
    }
}

TEST(LocaleCompiler, LanguagesFollowEnglishOrderAndFillGapsWithEnglish)
{
    // The comment and the blank line take no token index, and the carriage return must not end up
    // in the text. That makes hello 0, the fonts 1 to 4 and bye 5.
    const auto en = ParseLanguage("EN", "# comment\n\nhello = Hello {0}\r\n" + fontLines + "bye = Bye\n", "EN.txt");
    const auto fr = ParseLanguage("FR", "bye = Salut\n", "FR.txt");
    // French is passed first, yet the languages come out with EN ahead.
    const Output output = Compile({fr, en}, GameContent());
    EXPECT_EQ(output.tokenNames, (std::vector<std::string>{"hello", "font_default", "font_menu_large",
                                                           "font_menu_small", "font_small", "bye"}));
    EXPECT_EQ(output.firstFontIndex, 1);
    EXPECT_EQ(output.fontsCount, 4);

    TestSupport::TempDir dir;
    Write(output, dir.Path());
    Zividuz::Engine::LocalizationTokens::Load(dir.Path() / Zividuz::Engine::LocalizationTokens::tokenFile);
    Framework::ContentReader input(output.localization, "General/Localization");
    const auto loc = Zividuz::Engine::Localization::FromBinary(input);
    EXPECT_EQ(loc->LanguageCodes(), (std::vector<std::string>{"EN", "FR"}));
    EXPECT_EQ(loc->Locales()[1].GetString(0), "Hello ??");
    EXPECT_EQ(loc->Locales()[1].GetString(5), "Salut");
    EXPECT_EQ(loc->Locales()[0].GetString(5), "Bye");
}

TEST(LocaleCompiler, RefusesBrokenTexts)
{
    const auto en = [](const std::string& text) { return ParseLanguage("EN", text, "EN.txt"); };
    struct Case {
        const char* what;
        std::vector<LanguageFile> languages;
        const char* message;
    };
    // Each case has one fault and expects only a part of the message. The one for fonts outside
    // Content cuts the first line off fontLines and puts its own font_default there, since keeping
    // both would be a repeated token.
    const std::vector<Case> cases = {
        {"no English", {ParseLanguage("FR", fontLines, "FR.txt")}, "no EN"},
        {"unknown code", {en(fontLines), ParseLanguage("XX", "", "XX.txt")}, "unknown language code \"XX\""},
        {"repeated code", {en(fontLines), en(fontLines)}, "repeated language code \"EN\""},
        {"no fonts", {en("a = b\n")}, "no \"font_default\""},
        {"fonts apart",
         {en("font_default = Fonts/Small\nx = y\nfont_menu_large = Fonts/Small\nfont_menu_small = "
             "Fonts/Small\nfont_small = Fonts/Small\n")},
         "must follow one another"},
        {"missing font", {en(fontLines + "font_x = y\n"), ParseLanguage("FR", "font_small = Fonts/None\n", "FR.txt")},
         "FR font_small: no font \"Fonts/None\""},
        {"font outside Content", {en("font_default = ../x\n" + fontLines.substr(fontLines.find('\n') + 1))},
         "EN font_default"},
        {"token not in English", {en(fontLines), ParseLanguage("FR", "extra = x\n", "FR.txt")},
         "FR: token \"extra\" is not in EN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(CompileFailure(c.languages).find(c.message), std::string::npos) << CompileFailure(c.languages);
    }

    // These are refused while a single language is parsed, before Compile sees it: a missing
    // equals sign, a malformed name, a repeated token and a bad parameter.
    for (const char* text : {"no equals sign\n", "Bad-Name = x\n", "a = 1\na = 2\n", "a = {z}\n"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ParseLanguage("EN", text, "EN.txt"), CompileError);
    }
    try {
        ParseLanguage("EN", "a = 1\n\nb = {q}\n", "EN.txt");
    } catch (const CompileError& e) {
        EXPECT_NE(std::string(e.what()).find("EN.txt:3"), std::string::npos) << e.what();
    }
}

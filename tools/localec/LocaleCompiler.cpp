/*
 * Turns readable language texts into a token name table and binary locale data. ReadLanguages
 * loads the .txt files of a folder through ParseLanguage, which checks the syntax but keeps each
 * text as written. Compile takes the token order from EN, lays every language out in that order
 * and cuts the texts up with SplitParameters. Write then puts the result on disk. Compile writes
 * no file itself, so input it rejects leaves the earlier outputs in place.
 */
#include "LocaleCompiler.h"

#include "ContentManager.h"
#include "ContentWriter.h"
#include "engine/localization/LocaleEntry.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizationTokens.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace LocaleCompiler {

namespace {

using Zividuz::Engine::LocaleEntry;
using Zividuz::Engine::Localization;
using Zividuz::Engine::LocalizationTokens;

// Used only as a membership list in Compile; the order here has no effect on the output. The
// comparison is case-sensitive, so a file named "en.txt" is refused.
const std::vector<std::string> knownCodes = {"EN", "PL", "GER", "SP", "FR", "PTBR", "RU", "JP", "KO", "TCH", "SCH"};

// Works on a view and copies nothing, so the result is valid only as long as the text behind it.
// '\r' is dropped at the end only, which is where a CRLF file leaves it after the split at '\n'.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Uppercase letters, spaces and an empty name are refused.
bool IsTokenName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

} // namespace

LanguageFile ParseLanguage(std::string code, std::string_view text, const std::string& file)
{
    LanguageFile language{std::move(code), {}};
    std::set<std::string> seen;
    int line = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so error messages give the real line
        // of the file.
        ++line;
        const size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // A last line without '\n' leaves an empty view, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::string_view content = Trim(raw);
        if (content.empty() || content.front() == '#')
            continue;
        const std::string where = file + ":" + std::to_string(line);
        // The first '=' divides the line, so the text itself may contain more: "a = b=c" gives the
        // name "a" and the text "b=c".
        const size_t equals = content.find('=');
        if (equals == std::string_view::npos)
            throw CompileError(where + ": expected \"token_name = text\"");
        const std::string name(Trim(content.substr(0, equals)));
        if (!IsTokenName(name))
            throw CompileError(where + ": \"" + name + "\" is not a token name (a-z, 0-9 and _)");
        if (!seen.insert(name).second)
            throw CompileError(where + ": repeated token name \"" + name + "\"");
        // Spaces around the text are lost, and a text may be empty.
        std::string value(Trim(content.substr(equals + 1)));
        // The pieces are thrown away here; the raw text is stored and Compile splits it again,
        // when the line number is no longer known.
        SplitParameters(value, where); // reports a bad escape or parameter with its line
        language.entries.emplace_back(name, std::move(value));
    }
    return language;
}

// Pieces and parameter digits alternate, so the result always has an odd length and starts and
// ends with a piece, even an empty one. "Hi {0}!" gives "Hi ", "0", "!"; "{0}" gives "", "0", "";
// an empty text gives one empty piece.
std::vector<std::string> SplitParameters(std::string_view text, const std::string& where)
{
    std::vector<std::string> source(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            // Steps onto the escaped character, so an escaped brace never reaches the parameter
            // branch.
            if (++i == text.size())
                throw CompileError(where + ": a backslash ends the text");
            switch (text[i]) {
            case 'n': source.back() += '\n'; break;
            case '\\': source.back() += '\\'; break;
            case '{': source.back() += '{'; break;
            default: throw CompileError(where + ": unknown escape \\" + std::string(1, text[i]));
            }
        } else if (c == '{') {
            if (i + 2 >= text.size() || text[i + 1] < '0' || text[i + 1] > '9' || text[i + 2] != '}')
                throw CompileError(where + ": a parameter is written {0} .. {9}; write \\{ for a brace");
            // The marker is the bare digit, and a fresh piece is opened after it for the text that
            // follows.
            source.emplace_back(1, text[i + 1]);
            source.emplace_back();
            // Skips the digit and the closing brace; the loop's own step passes the opening one.
            i += 2;
        } else {
            source.back() += c;
        }
    }
    return source;
}

Output Compile(const std::vector<LanguageFile>& languages, const std::filesystem::path& contentRoot)
{
    const auto english = std::find_if(languages.begin(), languages.end(),
                                      [](const LanguageFile& l) { return l.code == "EN"; });
    if (english == languages.end())
        throw CompileError("there is no EN language file");
    std::set<std::string> codes;
    for (const LanguageFile& language : languages) {
        if (std::find(knownCodes.begin(), knownCodes.end(), language.code) == knownCodes.end())
            throw CompileError("unknown language code \"" + language.code + "\"");
        if (!codes.insert(language.code).second)
            throw CompileError("repeated language code \"" + language.code + "\"");
    }

    Output output;
    std::map<std::string, size_t> indexOf;
    for (const auto& [name, text] : english->entries) {
        // The position in EN becomes the token index. Names and EN entries are added one for one,
        // so index t means the same token in both lists below.
        indexOf.emplace(name, output.tokenNames.size());
        output.tokenNames.push_back(name);
    }
    const auto firstFont = std::find(output.tokenNames.begin(), output.tokenNames.end(), fontTokens.front());
    if (firstFont == output.tokenNames.end())
        throw CompileError("EN has no \"" + fontTokens.front() + "\"");
    output.firstFontIndex = static_cast<int32_t>(firstFont - output.tokenNames.begin());
    output.fontsCount = static_cast<int32_t>(fontTokens.size());
    // The outputs store only the first index and the count, so the block has to be contiguous:
    // with font_default at 12, the others must be at 13, 14 and 15.
    for (size_t i = 0; i < fontTokens.size(); ++i) {
        const size_t at = static_cast<size_t>(output.firstFontIndex) + i;
        if (at >= output.tokenNames.size() || output.tokenNames[at] != fontTokens[i])
            throw CompileError("the font tokens must follow one another in EN, in the order font_default, "
                               "font_menu_large, font_menu_small, font_small");
    }

    // EN first, then the others by code: the same sources always give the same bytes.
    std::vector<const LanguageFile*> order;
    for (const LanguageFile& language : languages)
        order.push_back(&language);
    std::stable_sort(order.begin(), order.end(), [](const LanguageFile* a, const LanguageFile* b) {
        if ((a->code == "EN") != (b->code == "EN"))
            return a->code == "EN";
        return a->code < b->code;
    });

    std::vector<LocaleEntry> entries;
    for (const LanguageFile* language : order) {
        std::vector<std::string> texts(output.tokenNames.size());
        // Tells an entry with an empty text, which is kept empty, from a missing one, which falls
        // back to English.
        std::vector<bool> given(output.tokenNames.size(), false);
        for (const auto& [name, text] : language->entries) {
            const auto it = indexOf.find(name);
            // Only EN can introduce tokens; a misspelt name in another language stops the compile
            // instead of being dropped.
            if (it == indexOf.end())
                throw CompileError(language->code + ": token \"" + name + "\" is not in EN");
            texts[it->second] = text;
            given[it->second] = true;
        }
        std::vector<std::vector<std::string>> sources;
        for (size_t t = 0; t < texts.size(); ++t) {
            const std::string& text = given[t] ? texts[t] : english->entries[t].second;
            sources.push_back(SplitParameters(text, language->code + " " + output.tokenNames[t]));
        }
        for (size_t i = 0; i < fontTokens.size(); ++i) {
            // Only the first piece is taken as the font name. A language without its own font
            // entry has the English one here, so that is checked too.
            const std::string& font = sources[static_cast<size_t>(output.firstFontIndex) + i].front();
            std::string normalized;
            try {
                // The name is checked in its normalized form; a failure to normalize is reported
                // again with the language and token that caused it.
                normalized = Framework::ContentManager::NormalizeAssetName(font);
            } catch (const std::exception& e) {
                throw CompileError(language->code + " " + fontTokens[i] + ": " + e.what());
            }
            if (!std::filesystem::is_regular_file(contentRoot / (normalized + ".font")))
                throw CompileError(language->code + " " + fontTokens[i] + ": no font \"" + font + "\" in " +
                                   contentRoot.generic_string());
        }
        entries.emplace_back(language->code, sources);
    }

    Framework::ContentWriter writer;
    Localization(std::move(entries)).ToBinary(writer);
    output.localization = writer.TakeData();
    return output;
}

std::vector<LanguageFile> ReadLanguages(const std::filesystem::path& textsFolder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::directory_iterator(textsFolder))
        if (item.is_regular_file() && item.path().extension() == ".txt")
            files.push_back(item.path());
    // Directory order is unspecified, so sorting keeps the language order, and with it the first
    // error reported, the same between runs.
    std::sort(files.begin(), files.end());
    std::vector<LanguageFile> languages;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened has failbit without eofbit and stops here instead of
        // passing as an empty language.
        if (!in.good() && !in.eof())
            throw CompileError("cannot read " + file.string());
        // The file name without ".txt" becomes the language code; Compile decides whether it is a
        // known one.
        languages.push_back(ParseLanguage(file.stem().string(), text, file.filename().string()));
    }
    return languages;
}

void Write(const Output& output, const std::filesystem::path& outputContent)
{
    // The token writer keeps bytes past its end, so the file is made anew.
    std::filesystem::remove(outputContent / LocalizationTokens::tokenFile);
    LocalizationTokens::SaveTokens(outputContent, output.tokenNames, output.firstFontIndex, output.fontsCount);

    const auto file = outputContent / (std::string(Localization::assetName) + "." + Localization::extension);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(output.localization.data()),
              static_cast<std::streamsize>(output.localization.size()));
    // Closed before the test so that a failed flush is reported as well.
    out.close();
    if (!out)
        throw CompileError("cannot write " + file.string());
}

} // namespace LocaleCompiler

#pragma once
// Compiles the readable language files (tools/localec/texts/<CODE>.txt) into the token file
// "General/LocalizationTokens.bin" and the locale data "General/Localization.loc".
//
// A language file is UTF-8 text, one entry per line:  token_name = text
// Blank lines and lines starting with '#' are skipped. In the text, {0} .. {3} stand for the
// parameters ({4} .. {9} show "??" whatever is given), "\n" is a line feed, "\\" a
// backslash and "\{" a brace. "EN" is the reference: its order fixes the token indices, and
// a token another language leaves out takes the English text.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace LocaleCompiler {

class CompileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The font tokens, in the order their block must have.
inline const std::vector<std::string> fontTokens = {"font_default", "font_menu_large", "font_menu_small",
                                                    "font_small"};

struct LanguageFile {
    std::string code;
    std::vector<std::pair<std::string, std::string>> entries; // name, text as written
};

// `file` names the source in error messages.
LanguageFile ParseLanguage(std::string code, std::string_view text, const std::string& file);
// A text as a source: piece, parameter marker, piece, ..., piece.
std::vector<std::string> SplitParameters(std::string_view text, const std::string& where);

struct Output {
    std::vector<std::string> tokenNames;
    int32_t firstFontIndex = 0;
    int32_t fontsCount = 0;
    std::vector<uint8_t> localization; // the locale data payload
};

// Checks the languages (EN present, known codes, no repeated names, the font block, font texts
// naming fonts under `contentRoot`) and builds the outputs.
Output Compile(const std::vector<LanguageFile>& languages, const std::filesystem::path& contentRoot);
// Reads every "<CODE>.txt" of the folder.
std::vector<LanguageFile> ReadLanguages(const std::filesystem::path& textsFolder);
// Writes both files under `outputContent`, replacing what was there.
void Write(const Output& output, const std::filesystem::path& outputContent);

} // namespace LocaleCompiler

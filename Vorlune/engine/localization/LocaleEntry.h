#pragma once
// One language: for every token index, its text split into the pieces between parameters
// and the parameter index of each gap; `strings` holds the pieces joined with "??".
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Framework {
class ContentManager;
class ContentReader;
class ContentWriter;
class SpriteFont;
} // namespace Framework

namespace Zividuz::Engine {

class LocaleEntry {
public:
    // One source per token: piece, parameter marker, piece, ..., piece. A marker's first
    // character gives the gap's parameter: above '3' gives 4 (always "??"), below '0' gives 0.
    LocaleEntry(std::string name, const std::vector<std::vector<std::string>>& sources);
    // As read from the locale data. Each token has one gap fewer than pieces (none without
    // pieces); anything else is refused.
    LocaleEntry(std::string name, std::vector<std::vector<std::string>> parts,
                std::vector<std::vector<uint8_t>> indices);

    const std::string& Name() const { return name; }
    int32_t Count() const { return static_cast<int32_t>(strings.size()); }
    // Fail with ArgumentOutOfRangeException for an index outside the entry.
    const std::string& GetString(int32_t index) const;
    void GetParts(int32_t index, const std::vector<std::string>*& pieces, const std::vector<uint8_t>*& gaps) const;

    // Loads the fonts named by the texts at start .. start + count - 1 into fonts[0 .. count).
    void LoadFonts(Framework::ContentManager& content, std::span<const Framework::SpriteFont*> fonts, int32_t start,
                   int32_t count) const;

    static LocaleEntry FromBinary(int32_t tokenCount, Framework::ContentReader& input);
    void ToBinary(Framework::ContentWriter& output) const;

private:
    void CheckIndex(int32_t index) const;
    void BuildStrings();

    std::string name;
    std::vector<std::string> strings;
    std::vector<std::vector<std::string>> parts;
    std::vector<std::vector<uint8_t>> indices;
};

} // namespace Zividuz::Engine

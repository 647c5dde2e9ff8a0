#pragma once
// The token table: every token name's fixed index, and the block of indices that name the
// fonts. Read once from "Content/General/LocalizationTokens.bin" (relative to the working
// directory) on first use, and kept for the program's life.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Zividuz::Engine {

class LocalizationTokens {
public:
    static constexpr const char* tokenFile = "General/LocalizationTokens.bin";

    // Loads the token file once. A failure leaves the table as it was (empty on a first
    // load) and not loaded, so the next use reads the file again.
    static void EnsureLoaded();
    // Reads the given file into a fresh table and puts it in place only when the whole file
    // was read; fails on a short file and on a repeated name.
    static void Load(const std::filesystem::path& file);
    // Parses a token file's bytes into a table (what Load puts in place).
    struct Table {
        std::unordered_map<std::string, int32_t> tokens;
        int32_t firstFontIndex = 0;
        int32_t fontsCount = 0;
    };
    static Table Parse(std::span<const uint8_t> bytes, const std::string& name);

    // The index of a name, or -1 when the table lacks it.
    static int32_t TokenToIndex(std::string_view name);
    static int32_t TotalTokens();
    static int32_t FirstFontIndex();
    static int32_t FontsCount();
    static bool IsLoaded() { return isLoaded; }

    // Writes the token file under `contentFolder`: the three numbers, then every name with
    // its position in the list. Writes from the start of the file without truncating it.
    static void SaveTokens(const std::filesystem::path& contentFolder, std::span<const std::string> names,
                           int32_t firstFontIndex, int32_t fontsCount);

private:
    static inline std::unordered_map<std::string, int32_t> tokens;
    static inline int32_t totalTokens = 0;
    static inline int32_t firstFontIndex = 0;
    static inline int32_t fontsCount = 0;
    static inline bool isLoaded = false;
};

} // namespace Zividuz::Engine

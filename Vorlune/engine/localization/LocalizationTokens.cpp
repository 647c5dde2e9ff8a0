/*
 * Loads, looks up and saves the table that gives each token name its index. The state is static:
 * the getters call EnsureLoaded first, which reads the file on first use. Load parses into a
 * separate table and only then replaces the shared one. SaveTokens writes the layout Parse reads:
 * first font index, font count, name count, then a name and an index per record.
 */
#include "engine/localization/LocalizationTokens.h"

#include "ContentLoadException.h"
#include "TextExcerpt.h"
#include "ContentReader.h"
#include "ContentWriter.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <iterator>
#include <vector>

namespace Zividuz::Engine {

namespace {

// A record is at least a one-byte name length and a four-byte index.
constexpr size_t minRecordSize = 5;

} // namespace

void LocalizationTokens::EnsureLoaded()
{
    if (isLoaded)
        return;
    Load(std::filesystem::path("Content") / tokenFile);
}

void LocalizationTokens::Load(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw Framework::ContentLoadException("Localization token file \"" + file.generic_string() + "\" not found.");
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Framework::ContentLoadException("Localization token file \"" + file.generic_string() +
                                              "\" could not be read.");
    // Parse throws on bad data, so the static members below change only after the whole file has
    // been accepted.
    Table table = Parse(bytes, file.generic_string());
    tokens = std::move(table.tokens);
    // Repeated names are refused, so the map's size equals the record count. Localization uses it
    // as the number of texts in each locale.
    totalTokens = static_cast<int32_t>(tokens.size());
    firstFontIndex = table.firstFontIndex;
    fontsCount = table.fontsCount;
    isLoaded = true;
}

LocalizationTokens::Table LocalizationTokens::Parse(std::span<const uint8_t> bytes, const std::string& name)
{
    Framework::ContentReader input(bytes, name);
    Table table;
    table.firstFontIndex = input.ReadInt32();
    table.fontsCount = input.ReadInt32();
    const size_t count = input.ReadCount(minRecordSize);
    table.tokens.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::string token = input.ReadString();
        const int32_t index = input.ReadInt32();
        // The name is copied into the map rather than moved, so it is still intact for the failure
        // message.
        if (!table.tokens.emplace(token, index).second)
            input.Fail("repeated token name \"" + Framework::TextExcerpt(token) + "\"");
    }
    return table;
}

int32_t LocalizationTokens::TokenToIndex(std::string_view name)
{
    EnsureLoaded();
    // Transparent lookup would need a custom hash; token names are resolved once, at start-up.
    const auto it = tokens.find(std::string(name));
    // A negative index is what Localization treats as a literal, so a token carrying this -1 shows
    // its own text.
    return it == tokens.end() ? -1 : it->second;
}

int32_t LocalizationTokens::TotalTokens()
{
    EnsureLoaded();
    return totalTokens;
}

int32_t LocalizationTokens::FirstFontIndex()
{
    EnsureLoaded();
    return firstFontIndex;
}

int32_t LocalizationTokens::FontsCount()
{
    EnsureLoaded();
    return fontsCount;
}

// A name's position becomes its index: "A", "B" are stored as 0 and 1. Names must be distinct, or
// Parse refuses the file. The whole content is built in memory before the file is opened.
void LocalizationTokens::SaveTokens(const std::filesystem::path& contentFolder, std::span<const std::string> names,
                                    int32_t firstFont, int32_t fonts)
{
    Framework::ContentWriter output;
    output.WriteInt32(firstFont);
    output.WriteInt32(fonts);
    if (names.size() > static_cast<size_t>(INT32_MAX))
        throw std::length_error("too many localization tokens");
    output.WriteInt32(static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        output.WriteString(names[i]);
        output.WriteInt32(static_cast<int32_t>(i));
    }
    const std::filesystem::path file = contentFolder / tokenFile;
    std::filesystem::create_directories(file.parent_path());
    // Opened for update: an existing file is overwritten from its start and keeps any bytes
    // past the new end, which the reader never reaches.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    // Opening for both reading and writing does not create a missing file, so a second attempt
    // opens for output only, which does. Success there clears the failure left by the first
    // attempt.
    if (!out.is_open())
        out.open(file, std::ios::binary | std::ios::out);
    const auto& data = output.Data();
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer, so the stream is tested afterwards to catch late write errors as
    // well.
    out.close();
    if (!out)
        throw Framework::ContentLoadException("Localization token file \"" + file.generic_string() +
                                              "\" could not be written.");
}

} // namespace Zividuz::Engine

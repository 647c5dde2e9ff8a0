/*
 * Builds, checks, reads and writes one language's texts. Both constructors fill parts and indices
 * and then derive strings from them, so the three lists hold one element per token and the lookups
 * share a single index check. A token with pieces has one gap fewer than pieces, which formatting
 * relies on when it alternates pieces and parameters. FromBinary and ToBinary must agree on the
 * layout: the name, all piece lists, then all gap lists.
 */
#include "engine/localization/LocaleEntry.h"

#include "engine/errors/ArgumentException.h"
#include "ContentManager.h"
#include "ContentReader.h"
#include "ContentWriter.h"
#include "SpriteFont.h"

namespace Zividuz::Engine {

namespace {

constexpr const char* missingParameter = "??";

uint8_t MarkerToParameter(const std::string& marker)
{
    if (marker.empty())
        throw ArgumentException("sources", "A parameter marker is empty.");
    const char c = marker.front();
    if (c > '3')
        return 4;
    return c < '0' ? 0 : static_cast<uint8_t>(c - '0');
}

} // namespace

LocaleEntry::LocaleEntry(std::string name, const std::vector<std::vector<std::string>>& sources)
    : name(std::move(name))
{
    parts.reserve(sources.size());
    indices.reserve(sources.size());
    for (const std::vector<std::string>& source : sources) {
        std::vector<std::string> pieces;
        std::vector<uint8_t> gaps;
        for (size_t i = 0; i < source.size(); i += 2)
            pieces.push_back(source[i]);
        // Markers sit at the odd positions. Five elements give pieces 0, 2 and 4 and (5 - 1) / 2 =
        // 2 gaps; four elements give two pieces and one gap, and the trailing marker is dropped.
        // The empty case is split off because size() - 1 would wrap around.
        const size_t gapCount = source.empty() ? 0 : (source.size() - 1) / 2;
        for (size_t g = 0; g < gapCount; ++g)
            gaps.push_back(MarkerToParameter(source[2 * g + 1]));
        parts.push_back(std::move(pieces));
        indices.push_back(std::move(gaps));
    }
    BuildStrings();
}

LocaleEntry::LocaleEntry(std::string name, std::vector<std::vector<std::string>> parts,
                         std::vector<std::vector<uint8_t>> indices)
    : name(std::move(name)), parts(std::move(parts)), indices(std::move(indices))
{
    // The parameters share the members' names and have been moved from by now, so the checks must
    // read the members through this->.
    if (this->parts.size() != this->indices.size())
        throw ArgumentException("indices", "Locale " + this->name + " has " + std::to_string(this->parts.size()) +
                                               " texts but " + std::to_string(this->indices.size()) +
                                               " parameter lists.");
    for (size_t i = 0; i < this->parts.size(); ++i) {
        const size_t pieces = this->parts[i].size();
        const size_t expected = pieces == 0 ? 0 : pieces - 1;
        if (this->indices[i].size() != expected)
            throw ArgumentException("indices", "Locale " + this->name + ", token " + std::to_string(i) + ": " +
                                                   std::to_string(pieces) + " pieces need " +
                                                   std::to_string(expected) + " parameters, not " +
                                                   std::to_string(this->indices[i].size()) + ".");
    }
    BuildStrings();
}

void LocaleEntry::BuildStrings()
{
    strings.clear();
    strings.reserve(parts.size());
    for (const std::vector<std::string>& pieces : parts) {
        std::string text;
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                text += missingParameter;
            text += pieces[i];
        }
        strings.push_back(std::move(text));
    }
}

void LocaleEntry::CheckIndex(int32_t index) const
{
    if (index < 0 || index >= Count())
        throw ArgumentOutOfRangeException("index", "Token index " + std::to_string(index) + " is outside locale " +
                                                       name + " (" + std::to_string(Count()) + " texts).");
}

const std::string& LocaleEntry::GetString(int32_t index) const
{
    CheckIndex(index);
    return strings[static_cast<size_t>(index)];
}

// The pointers lead into this entry, so they hold only while it lives and is neither moved nor
// assigned to.
void LocaleEntry::GetParts(int32_t index, const std::vector<std::string>*& pieces,
                           const std::vector<uint8_t>*& gaps) const
{
    CheckIndex(index);
    pieces = &parts[static_cast<size_t>(index)];
    gaps = &indices[static_cast<size_t>(index)];
}

void LocaleEntry::LoadFonts(Framework::ContentManager& content, std::span<const Framework::SpriteFont*> fonts,
                            int32_t start, int32_t count) const
{
    if (count < 0 || static_cast<size_t>(count) > fonts.size())
        throw ArgumentOutOfRangeException("count", "Font count " + std::to_string(count) + " does not fit " +
                                                       std::to_string(fonts.size()) + " fonts.");
    // GetString checks each start + i, so a block running past the texts throws, with the earlier
    // fonts already written.
    for (int32_t i = 0; i < count; ++i)
        fonts[static_cast<size_t>(i)] = &content.Load<Framework::SpriteFont>(GetString(start + i));
}

LocaleEntry LocaleEntry::FromBinary(int32_t tokenCount, Framework::ContentReader& input)
{
    std::string name = input.ReadString();
    const size_t count = tokenCount < 0 ? 0 : static_cast<size_t>(tokenCount);
    // Each token takes at least four bytes of piece count and one byte of parameter count.
    input.RequireBytes(count, 5, "locale " + name);
    std::vector<std::vector<std::string>> parts(count);
    for (size_t t = 0; t < count; ++t) {
        const size_t pieces = input.ReadCount(1);
        parts[t].reserve(pieces);
        for (size_t p = 0; p < pieces; ++p)
            parts[t].push_back(input.ReadString());
    }
    std::vector<std::vector<uint8_t>> indices(count);
    for (size_t t = 0; t < count; ++t) {
        const uint8_t length = input.ReadByte();
        const auto bytes = input.ReadBytes(length);
        indices[t].assign(bytes.begin(), bytes.end());
    }
    // Piece and gap lists that do not fit each other are reported as a failure of the input being
    // read.
    try {
        return LocaleEntry(std::move(name), std::move(parts), std::move(indices));
    } catch (const ArgumentException& e) {
        input.Fail(e.what());
    }
}

void LocaleEntry::ToBinary(Framework::ContentWriter& output) const
{
    output.WriteString(name);
    for (const std::vector<std::string>& pieces : parts) {
        output.WriteInt32(static_cast<int32_t>(pieces.size()));
        for (const std::string& piece : pieces)
            output.WriteString(piece);
    }
    for (const std::vector<uint8_t>& gaps : indices) {
        // The length is stored in one byte, where 256 would become 0. The name and the pieces are
        // already in the output when this throws.
        if (gaps.size() > 255)
            throw ArgumentException("indices", "Locale " + name + " has a text with more than 255 parameters.");
        output.WriteByte(static_cast<uint8_t>(gaps.size()));
        output.WriteBytes(gaps);
    }
}

} // namespace Zividuz::Engine

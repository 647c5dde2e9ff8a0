/*
 * Reads a whole file into memory and converts it to UTF-8 according to its byte-order mark.
 * ReadText picks the decoder, and the UTF-16 and UTF-32 decoders assemble their code units through
 * Unit.
 */
#include "engine/content/JsonUtils.h"

#include "Utf8.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Zividuz::Engine {

namespace {

// Callers must ensure that at + width stays within bytes. The bytes 41 00 give 0x0041 in
// little-endian order and 0x4100 in big-endian order.
uint32_t Unit(const std::string& bytes, std::size_t at, std::size_t width, bool bigEndian)
{
    uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const auto byte = static_cast<uint8_t>(bytes[at + (bigEndian ? i : width - 1 - i)]);
        value = (value << 8) | byte;
    }
    return value;
}

std::string FromUtf16(const std::string& bytes, std::size_t start, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    // An odd last byte is dropped.
    for (std::size_t at = start; at + 1 < bytes.size(); at += 2) {
        char32_t c = Unit(bytes, at, 2, bigEndian);
        // A high surrogate joins the low one after it: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. Without a partner it is passed on unchanged.
        if (c >= 0xD800 && c <= 0xDBFF && at + 3 < bytes.size()) {
            const char32_t low = Unit(bytes, at + 2, 2, bigEndian);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        Framework::AppendUtf8(out, c);
    }
    return out;
}

std::string FromUtf32(const std::string& bytes, std::size_t start, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size() / 2);
    // One to three bytes left at the end are dropped.
    for (std::size_t at = start; at + 3 < bytes.size(); at += 4)
        Framework::AppendUtf8(out, Unit(bytes, at, 4, bigEndian));
    return out;
}

bool StartsWith(const std::string& bytes, std::string_view mark)
{
    // A text shorter than the mark compares unequal, so empty files need no special case.
    return bytes.compare(0, mark.size(), mark) == 0;
}

} // namespace

std::string JsonUtils::ReadText(const std::filesystem::path& path)
{
    std::string bytes;
    {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            // errno may be 0 after a failed open, so EACCES stands in for a file that exists.
            const std::error_code code = std::filesystem::exists(path)
                                             ? std::error_code(errno ? errno : EACCES, std::generic_category())
                                             : std::make_error_code(std::errc::no_such_file_or_directory);
            throw std::filesystem::filesystem_error("Could not open file", path, code);
        }
        // A folder opens like a file and fails only when read, with a stream error.
        try {
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        } catch (const std::ios_base::failure&) {
            const std::error_code code = std::filesystem::is_directory(path)
                                             ? std::make_error_code(std::errc::is_a_directory)
                                             : std::error_code(errno ? errno : EIO, std::generic_category());
            throw std::filesystem::filesystem_error("Could not read file", path, code);
        }
    } // closed here, also when reading throws
    using namespace std::string_view_literals;
    if (StartsWith(bytes, "\xEF\xBB\xBF"sv))
        return bytes.substr(3);
    // Tested before UTF-16, whose little-endian mark FF FE also begins this one. The sv suffix
    // keeps the zero bytes, which a plain C string would end at.
    if (StartsWith(bytes, "\xFF\xFE\0\0"sv))
        return FromUtf32(bytes, 4, false);
    if (StartsWith(bytes, "\0\0\xFE\xFF"sv))
        return FromUtf32(bytes, 4, true);
    if (StartsWith(bytes, "\xFF\xFE"sv))
        return FromUtf16(bytes, 2, false);
    if (StartsWith(bytes, "\xFE\xFF"sv))
        return FromUtf16(bytes, 2, true);
    return bytes;
}

} // namespace Zividuz::Engine

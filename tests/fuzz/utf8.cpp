// UTF-8 decoding on arbitrary bytes, by the text code (NextCodePoint) and by the storage
// reader (DataReader::ReadChars): both must give valid UTF-8, both must agree on which input
// is already valid (and then give it back unchanged), and decoding their output again must
// change nothing.
#include "DataReader.h"
#include "Stream.h"
#include "Utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace {

class BytesStream final : public PlatformAPI::Stream {
public:
    explicit BytesStream(std::string_view bytes) : bytes(bytes) {}
    std::size_t Read(std::span<std::byte> buffer) override
    {
        const std::size_t n = std::min(buffer.size(), bytes.size() - at);
        if (n > 0)
            std::memcpy(buffer.data(), bytes.data() + at, n);
        at += n;
        return n;
    }
    void Write(std::span<const std::byte>) override {}
    void Flush() override {}
    std::int64_t Length() override { return static_cast<std::int64_t>(bytes.size()); }
    void Close() override {}

private:
    std::string_view bytes;
    std::size_t at = 0;
};

// Every code point decoded; false when one is malformed (U+FFFD standing for bad bytes).
bool Decode(std::string_view text, std::string& out)
{
    bool valid = true;
    std::size_t i = 0;
    char32_t c = 0;
    while (true) {
        const std::size_t before = i;
        if (!Framework::NextCodePoint(text, i, c))
            break;
        if (i <= before || i - before > 4 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            __builtin_trap();
        if (c == U'\uFFFD' && text.substr(before, i - before) != "\xEF\xBF\xBD")
            valid = false;
        Framework::AppendUtf8(out, c);
    }
    return valid;
}

std::string ReadChars(std::string_view bytes)
{
    BytesStream stream(bytes);
    PlatformAPI::DataReader reader(stream);
    return reader.ReadChars(static_cast<std::int32_t>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string text;
    const bool valid = Decode(input, text);
    if (valid != (text == input))
        __builtin_trap();
    std::string twice;
    if (!Decode(text, twice) || twice != text)
        __builtin_trap();

    const std::string read = ReadChars(input);
    if ((read == input) != valid)
        __builtin_trap();
    std::string readDecoded;
    if (!Decode(read, readDecoded) || readDecoded != read || ReadChars(read) != read)
        __builtin_trap();
    return 0;
}

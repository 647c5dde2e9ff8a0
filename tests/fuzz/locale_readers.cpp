// The token-file and locale-data readers on arbitrary bytes: they must fail cleanly, never
// read out of bounds, and locale data they accept must write back to the bytes it came from.
// The first byte picks the reader; for locale data the second gives the token count (0..7).
#include "ContentLoadException.h"
#include "ContentReader.h"
#include "ContentWriter.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizationTokens.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Zividuz::Engine;
    if (size < 2)
        return 0;
    const std::span<const std::uint8_t> payload(data + 2, size - 2);
    try {
        if ((data[0] & 1) == 0) {
            const auto table = LocalizationTokens::Parse(payload, "General/LocalizationTokens.bin");
            (void)table;
            return 0;
        }
        Framework::ContentReader input(payload, "General/Localization");
        const auto loc = Localization::FromBinary(input, data[1] % 8);
        for (const LocaleEntry& entry : loc->Locales())
            for (int32_t t = 0; t < entry.Count(); ++t)
                (void)entry.GetString(t);
        Framework::ContentWriter again;
        loc->ToBinary(again);
        if (again.Data().size() != input.Position() ||
            !std::equal(again.Data().begin(), again.Data().end(), payload.begin()))
            __builtin_trap();
    } catch (const Framework::ContentLoadException&) {
    }
    return 0;
}

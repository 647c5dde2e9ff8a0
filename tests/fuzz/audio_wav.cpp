// The WAV reader on arbitrary bytes: it must refuse with a message or give consistent data.
#include "Wav.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const bool toFloat : {false, true}) {
        Audio::SampleData out;
        const std::string error = Audio::ReadWav({data, size}, toFloat, out);
        if (!error.empty())
            continue;
        const std::size_t count = static_cast<std::size_t>(out.frames) * static_cast<std::size_t>(out.channels);
        if ((out.channels != 1 && out.channels != 2) || out.frames <= 0 ||
            (out.pcm16.size() != count && out.pcmFloat.size() != count) || count * 2 > size)
            __builtin_trap();
    }
    return 0;
}

/*
 * Turns WAV bytes into interleaved samples and back, keeping no state between calls. ReadWav walks
 * the RIFF chunks once, notes the fmt fields and where the data lies, and judges and copies them
 * only after the walk, so no sample is touched before the format is known. WriteWav16 lays down a
 * fixed 44-byte header and the samples after it. Integers pass through the byte helpers, which are
 * little-endian on every host; float samples are copied as they lie in the file.
 */
#include "Wav.h"

#include <cstring>

namespace Audio {

namespace {

// The top byte is widened to unsigned first: as a promoted int, a byte of 0x80 or more shifted by
// 24 would reach the sign bit. The caller makes sure that four bytes are there.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutTag(std::vector<uint8_t>& b, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(tag[i]));
}
void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

} // namespace

std::string ReadWav(std::span<const uint8_t> bytes, bool toFloat, SampleData& out)
{
    // Cleared first and filled only after the last check, so a failed read leaves out empty.
    out = SampleData{};
    if (bytes.size() > maxAudioFileBytes)
        return "the file is larger than " + std::to_string(maxAudioFileBytes) + " bytes";
    // The length test comes first, so neither comparison reads past a short input.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return "not a RIFF WAVE file";
    std::size_t at = 12;
    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = U32(chunk + 4);
        // Subtracting cannot wrap here, because the loop condition has already found room for the
        // 8-byte chunk header.
        if (size > bytes.size() - at - 8)
            return "chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) + "\" of " + std::to_string(size) +
                   " bytes runs past the end of the file";
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16)
                return "the fmt chunk is shorter than 16 bytes";
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = U32(chunk + 12);
            bits = U16(chunk + 22);
            if (format == 0xFFFE && size >= 40) // extensible: the sub-format's first two bytes
                format = U16(chunk + 32);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = size;
            break;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1u);
    }
    if (!haveFormat)
        return "no fmt chunk before the data";
    if (!data)
        return "no data chunk";
    const bool isPcm16 = format == 1 && bits == 16;
    const bool isFloat = format == 3 && bits == 32;
    if (!isPcm16 && !isFloat)
        return "sample format " + std::to_string(format) + " with " + std::to_string(bits) +
               " bits (only 16-bit PCM and 32-bit float)";
    if (channels != 1 && channels != 2)
        return std::to_string(channels) + " channels (only mono and stereo)";
    if (rate < static_cast<uint32_t>(minSampleRate) || rate > static_cast<uint32_t>(maxSampleRate))
        return "sample rate " + std::to_string(rate) + " outside " + std::to_string(minSampleRate) + " to " +
               std::to_string(maxSampleRate);
    // Never zero, since channels is 1 or 2 and bits 16 or 32 by now. A partial last frame is
    // dropped: 10 bytes of 16-bit stereo give 2 frames.
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8u);
    const std::size_t frames = dataSize / frameBytes;
    if (frames == 0)
        return "no sample frames";
    out.channels = channels;
    out.sampleRate = static_cast<int>(rate);
    out.frames = static_cast<int64_t>(frames);
    const std::size_t count = frames * channels;
    // Float data stays float whatever toFloat says.
    if (isFloat) {
        out.pcmFloat.resize(count);
        std::memcpy(out.pcmFloat.data(), data, count * 4);
        for (float& f : out.pcmFloat)
            if (!(f == f) || f > 16.0f || f < -16.0f)
                f = 0.0f; // not-a-number and absurd values would poison the mix
    } else if (toFloat) {
        out.pcmFloat.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            out.pcmFloat[i] = static_cast<int16_t>(U16(data + 2 * i)) * (1.0f / 32768.0f);
    } else {
        out.pcm16.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            out.pcm16[i] = static_cast<int16_t>(U16(data + 2 * i));
    }
    return {};
}

std::vector<uint8_t> WriteWav16(int channels, int sampleRate, std::span<const int16_t> samples)
{
    std::vector<uint8_t> b;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    b.reserve(44 + dataBytes);
    PutTag(b, "RIFF");
    // The RIFF size leaves out its own 8 bytes: 44 - 8 = 36, plus the samples.
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, static_cast<uint16_t>(channels));
    Put32(b, static_cast<uint32_t>(sampleRate));
    Put32(b, static_cast<uint32_t>(sampleRate * channels * 2));
    Put16(b, static_cast<uint16_t>(channels * 2));
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (int16_t s : samples)
        Put16(b, static_cast<uint16_t>(s));
    return b;
}

} // namespace Audio

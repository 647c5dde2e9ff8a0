#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Audio {

// The largest manifest or sample file the layer reads.
inline constexpr std::size_t maxAudioFileBytes = 256u * 1024u * 1024u;
inline constexpr int minSampleRate = 8000;
inline constexpr int maxSampleRate = 192000;

// A decoded sample: interleaved frames, kept as 16-bit or as float.
struct SampleData {
    int channels = 0;
    int sampleRate = 0;
    int64_t frames = 0;
    std::vector<int16_t> pcm16;
    std::vector<float> pcmFloat;
    bool IsFloat() const { return !pcmFloat.empty() || pcm16.empty(); }
};

// Reads a 16-bit PCM or 32-bit float WAV file, mono or stereo. Returns an empty text on
// success, else what is wrong; every size is checked against the bytes present first.
// toFloat converts 16-bit data to float.
std::string ReadWav(std::span<const uint8_t> bytes, bool toFloat, SampleData& out);

// Writes a 16-bit PCM WAV file of interleaved samples.
std::vector<uint8_t> WriteWav16(int channels, int sampleRate, std::span<const int16_t> samples);

} // namespace Audio

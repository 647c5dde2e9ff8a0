/*
 * Builds the sounds, files and audio system that the audio tests share. Generated 16-bit samples
 * are written as WAV files into a temporary folder, a manifest string naming them is loaded as a
 * bank, and its events are started through instance handles. In pull mode a test fetches the mix
 * itself with Render, so the frames it asks for are what moves playback on. Samples therefore have
 * to be written before the bank that names them is loaded.
 */
#pragma once
#include "System.h"
#include "Wav.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace AudioTesting {

inline std::vector<int16_t> Sine(double hz, double seconds, int rate = 48000, double amplitude = 0.5)
{
    // The product is truncated, so a fraction of a sample is dropped; 0.05 s at 48000 gives 2400
    // samples.
    std::vector<int16_t> s(static_cast<std::size_t>(seconds * rate));
    // With the default amplitude the crest is lround(0.5 * 32767) = 16384, which reads as 0.5
    // after division by 32768. Keep amplitude within 0 to 1 so that the value fits int16_t.
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(6.283185307179586 * hz * i / rate)));
    return s;
}

inline std::vector<int16_t> Constant(double seconds, int16_t value, int rate = 48000)
{
    return std::vector<int16_t>(static_cast<std::size_t>(seconds * rate), value);
}

// A folder with Samples/ beside the banks, removed afterwards.
class AudioFolder {
public:
    AudioFolder()
    {
        // The process id keeps test programs running side by side apart, and the counter separates
        // folders made within one process.
        static int counter = 0;
        root = std::filesystem::temp_directory_path() /
               ("vorlune_audio_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(root / "Samples");
    }
    ~AudioFolder() { std::filesystem::remove_all(root); }
    void Wav(const std::string& name, const std::vector<int16_t>& samples, int channels = 1, int rate = 48000) const
    {
        Bytes(name, Audio::WriteWav16(channels, rate, samples));
    }
    void Bytes(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when the method returns.
        std::ofstream(root / "Samples" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string Path() const { return root.string(); }
    std::filesystem::path root;
};

inline std::string BankText(const std::string& body)
{
    // The header ends in a comma, so body must hold at least one JSON member, without the
    // enclosing braces.
    return R"({"format": "VorluneBank", "version": 1, )" + body + "}";
}

// A studio system in pull mode.
class StudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Audio::System::Create(&system), Audio::Result::OK);
        // The mode is chosen before Initialize.
        system->SetOutputMode(Audio::OutputMode::Pull);
        ASSERT_EQ(system->Initialize(1024, Audio::StudioInitFlags::NORMAL, Audio::InitFlags::NORMAL, nullptr),
                  Audio::Result::OK);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, when system may still be
        // null.
        if (system)
            system->Release();
    }
    Audio::Result Load(const std::string& manifest, Audio::Bank* bank = nullptr, bool decompress = false)
    {
        Audio::Bank local;
        Audio::Bank* target = bank ? bank : &local;
        const Audio::Result r = system->LoadBankMemory(
            manifest, "Audio/Test.bank", folder.Path(),
            decompress ? Audio::LoadBankFlags::DECOMPRESS_SAMPLES : Audio::LoadBankFlags::NORMAL, target);
        if (r == Audio::Result::OK) {
            // The result returned below covers only the manifest; a sample that fails to decode
            // shows up later in the bank's loading state.
            EXPECT_EQ(target->LoadSampleData(), Audio::Result::OK);
            system->WaitForSampleLoading();
        }
        return r;
    }
    Audio::EventInstance Play(const std::string& path)
    {
        Audio::EventDescription d;
        EXPECT_EQ(system->GetEvent(path, &d), Audio::Result::OK) << path;
        Audio::EventInstance i;
        EXPECT_EQ(d.CreateInstance(&i), Audio::Result::OK);
        EXPECT_EQ(i.Start(), Audio::Result::OK);
        return i;
    }
    // Renders frames and gives the peak of each channel.
    std::pair<float, float> Peak(int frames)
    {
        // Two interleaved floats per frame, left then right. Rendering also advances playback: 480
        // frames are 10 ms.
        std::vector<float> out(static_cast<std::size_t>(2 * frames));
        EXPECT_EQ(system->Render(out.data(), frames), Audio::Result::OK);
        float l = 0, r = 0;
        for (int f = 0; f < frames; ++f) {
            l = std::max(l, std::abs(out[2 * f]));
            r = std::max(r, std::abs(out[2 * f + 1]));
        }
        return {l, r};
    }
    std::vector<float> RenderFrames(int frames)
    {
        std::vector<float> out(static_cast<std::size_t>(2 * frames));
        EXPECT_EQ(system->Render(out.data(), frames), Audio::Result::OK);
        return out;
    }
    // TearDown releases the system before this member's destructor deletes the sample files.
    AudioFolder folder;
    Audio::System* system = nullptr;
};

} // namespace AudioTesting

/*
 * Builds a throwaway content folder with three small banks and generated samples, and runs a sound
 * system over it whose audio the test pulls instead of a device playing it. The constructor writes
 * the files, Start creates the system and takes it through bank loading and bus set-up, and Render
 * then moves the sound layer on by the frames asked for, so a test decides when a sound ends. Bank
 * texts, sample lengths and sample levels belong together: the numbers the tests expect are worked
 * out from them. A separate console listener collects log lines for as long as it lives.
 */
#pragma once
#include "engine/output/ConColor.h"
#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"
#include "sound/SoundSystem.h"
#include "Wav.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace SoundTesting {

// The console's lines without their colour codes.
struct Lines : Zividuz::Engine::IConsoleDisplay {
    std::vector<std::string> lines;
    // The console is given a pointer to this object, so the destructor has to detach it. Only text
    // printed between the two is collected, which is why tests create it just before the step they
    // watch.
    Lines() { Zividuz::Engine::Out::AttachConsoleDisplay(this); }
    ~Lines() override { Zividuz::Engine::Out::DetachConsoleDisplay(this); }
    void Parse(std::string_view text, bool) override
    {
        std::string plain;
        // The loop header has no step because the two branches advance differently: three
        // characters for a colour code, one for plain text.
        for (std::size_t i = 0; i < text.size();) {
            if (Zividuz::Engine::ConColor::CodeAt(text, i)) {
                i += 3;
                continue;
            }
            plain += text[i++];
        }
        lines.push_back(plain);
    }
    // Counts lines, not occurrences: a line that holds the part twice still counts once.
    int Count(const std::string& part) const
    {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    std::string All() const
    {
        std::string all;
        for (const auto& l : lines)
            all += l + "\n";
        return all;
    }
};

// Mono samples at 48000 Hz, so 0.5 seconds give 24000 values. The amplitude is a share of full
// scale and must stay within 1, or the value no longer fits 16 bits.
inline std::vector<int16_t> Sine(double hz, double seconds, double amplitude = 0.5)
{
    std::vector<int16_t> s(static_cast<std::size_t>(seconds * 48000));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(6.283185307179586 * hz * i / 48000)));
    return s;
}

// The snapshot has no fade-in, so its effect can be measured right after it starts. Its low-pass
// at 800 lies far below the 6000 Hz of bright.wav.
inline const char* masterBank = R"({"format": "VorluneBank", "version": 1,
  "buses": [{"path": "bus:/sounds"}, {"path": "bus:/sounds/game_sounds"}, {"path": "bus:/music"}],
  "snapshots": [{"path": "snapshot:/Underwater", "fadeIn": 0, "fadeOut": 0.1,
                 "overrides": [{"bus": "bus:/sounds/game_sounds", "volume": 0.5, "lowpass": 800}]}]})";

inline const char* stringsBank = R"({"format": "VorluneBank", "version": 1,
  "strings": ["bus:/sounds", "bus:/sounds/game_sounds", "bus:/music", "snapshot:/Underwater"]})";

// Tests rely on these details: "speed" is the second parameter and so has index 1, full occlusion
// brings the gain down to 0.25, and "long" fades for 0.1 seconds, which is 4800 frames.
inline const char* soundsBank = R"({"format": "VorluneBank", "version": 1, "events": [
  {"path": "event:/sounds/water/underwater", "bus": "bus:/sounds", "loop": true, "fadeOut": 0.1,
   "tracks": [{"sample": "hum.wav", "loop": true, "gain": 0.1}]},
  {"path": "event:/game/bright", "bus": "bus:/sounds/game_sounds", "tracks": [{"sample": "bright.wav"}]},
  {"path": "event:/game/occluded", "bus": "bus:/sounds/game_sounds",
   "parameters": [{"name": "occlusion", "minimum": 0, "maximum": 1, "default": 0}, {"name": "speed"}],
   "tracks": [{"sample": "dc.wav", "loop": true}],
   "automation": [{"parameter": "occlusion", "target": "gain", "track": 0,
                   "points": [{"value": 0, "level": 1}, {"value": 1, "level": 0.25}]}]},
  {"path": "event:/game/plain", "bus": "bus:/sounds/game_sounds", "tracks": [{"sample": "short.wav"}]},
  {"path": "event:/game/long", "bus": "bus:/sounds/game_sounds", "fadeOut": 0.1, "tracks": [{"sample": "long.wav"}]}
]})";

// An existing file is overwritten, which lets a test swap a bank before it calls Start.
inline void WriteFile(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns.
    std::ofstream(file, std::ios::binary) << text;
}

inline void WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& samples)
{
    std::filesystem::create_directories(file.parent_path());
    const auto bytes = Audio::WriteWav16(1, 48000, samples);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A content folder with the three banks and a sound system over it in pull mode.
class SoundSystemTest : public ::testing::Test {
protected:
    SoundSystemTest()
    {
        // The process id keeps test processes running side by side apart, and the counter does the
        // same for the fixtures of one process.
        static int counter = 0;
        root = std::filesystem::temp_directory_path() /
               ("vorlune_sound_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        const auto audio = root / "Content" / "Audio";
        WriteFile(audio / "MasterBank.bank", masterBank);
        WriteFile(audio / "MasterBank.strings.bank", stringsBank);
        WriteFile(audio / "Sounds.bank", soundsBank);
        WriteWav(audio / "Samples" / "hum.wav", Sine(110, 0.5));
        WriteWav(audio / "Samples" / "bright.wav", Sine(6000, 1.0));
        // 16384 is half of full scale, and a constant level makes peaks easy to predict. Of the
        // next two, short.wav lasts 480 frames (10 ms) and long.wav 120000 frames (2.5 seconds).
        WriteWav(audio / "Samples" / "dc.wav", std::vector<int16_t>(4800, 16384));
        WriteWav(audio / "Samples" / "short.wav", std::vector<int16_t>(480, 8000));
        WriteWav(audio / "Samples" / "long.wav", std::vector<int16_t>(120000, 8000));
    }
    ~SoundSystemTest() override
    {
        // The system goes before its folder, since samples may still be loading from there.
        sound.reset();
        std::filesystem::remove_all(root);
    }
    Zividuz::Sounds::SoundSystem::Options Options() const
    {
        Zividuz::Sounds::SoundSystem::Options o;
        o.contentFolder = (root / "Content").string();
        o.output = Audio::OutputMode::Pull;
        return o;
    }
    // The start-up steps of the loading sequence.
    void Start(Zividuz::Sounds::SoundSystem::Options o)
    {
        sound = std::make_unique<Zividuz::Sounds::SoundSystem>(std::move(o));
        // The master bank comes first because events in the sounds bank name its buses, and an
        // unknown bus makes a bank fail to load.
        sound->LoadBank("Audio/MasterBank", false);
        sound->LoadBank("Audio/MasterBank.strings", false);
        sound->LoadBank("Audio/Sounds", false);
        sound->InitializeUnderwaterEffect();
        sound->InitializeSoundBuses({"sounds"});
        sound->InitializeGameSoundBuses({"sounds/game_sounds"});
        sound->InitializeMusicBuses({"music"});
        // Samples load in the background. Without this wait, what the first Render hears would
        // depend on timing.
        sound->Studio()->WaitForSampleLoading();
    }
    void Start() { Start(Options()); }
    std::vector<float> Render(int frames)
    {
        // Two floats for each frame, left and right in turn: 480 frames fill 960 values.
        std::vector<float> out(static_cast<std::size_t>(2 * frames));
        EXPECT_EQ(sound->Studio()->Render(out.data(), frames), Audio::Result::OK);
        return out;
    }
    // Measuring renders, so each call also moves time on by that many frames.
    float Peak(int frames)
    {
        float peak = 0;
        for (float v : Render(frames))
            peak = std::max(peak, std::abs(v));
        return peak;
    }
    float BusVolume(const char* path)
    {
        Audio::Bus bus;
        EXPECT_EQ(sound->Studio()->GetBus(path, &bus), Audio::Result::OK);
        // No volume expected by a test is negative, so a failed query shows up as a mismatch.
        float v = -1;
        bus.GetVolume(&v);
        return v;
    }
    std::filesystem::path root;
    std::unique_ptr<Zividuz::Sounds::SoundSystem> sound;
};

} // namespace SoundTesting

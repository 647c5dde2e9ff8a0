// Mixing one second of 48-kHz stereo in 1,024-frame blocks with 64 playing voices (16-bit mono
// samples, 3-D attenuation and pan, a bus chain with one low-pass), beside the bound: a plain
// loop adding the same 64 streams, already float, with constant gains.
#include "System.h"
#include "Wav.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int voices = 64;
// Also the length of each tone in frames, so a sample lasts exactly one second.
constexpr int rate = 48000;
constexpr int block = 1024;

// Voice v is a sine of 110 + 17 * v Hz, up to 1,181 Hz for voice 63. Whole numbers of hertz fit
// whole cycles into the second, so the looped sample joins its own start without a jump. The peak
// of 8000 stays well inside 16 bits.
std::vector<int16_t> Tone(int voice)
{
    std::vector<int16_t> s(rate);
    for (int i = 0; i < rate; ++i)
        s[static_cast<std::size_t>(i)] =
            static_cast<int16_t>(8000.0 * std::sin(6.283185307179586 * (110.0 + 17.0 * voice) * i / rate));
    return s;
}

struct Scene {
    std::filesystem::path folder;
    Audio::System* system = nullptr;
    Scene()
    {
        // The process id keeps runs going on at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("vorlune_bench_audio_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "Samples");
        std::string events;
        for (int v = 0; v < voices; ++v) {
            const auto bytes = Audio::WriteWav16(1, rate, Tone(v));
            // The stream is a temporary, so the file is closed at the end of this statement,
            // before the bank asks for it.
            std::ofstream(folder / "Samples" / ("t" + std::to_string(v) + ".wav"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            events += std::string(v ? "," : "") + R"({"path": "event:/v)" + std::to_string(v) +
                      R"(", "bus": "bus:/sounds/game", "is3D": true, "minDistance": 1, "maxDistance": 100,
                          "tracks": [{"sample": "t)" + std::to_string(v) + R"(.wav", "loop": true}]})";
        }
        // Every event plays into bus:/sounds/game, the bus the snapshot overrides, so the low-pass
        // works on the sum of all voices.
        const std::string manifest = R"({"format": "VorluneBank", "version": 1,
            "buses": [{"path": "bus:/sounds"}, {"path": "bus:/sounds/game"}],
            "snapshots": [{"path": "snapshot:/muffle", "overrides": [{"bus": "bus:/sounds/game", "volume": 0.8, "lowpass": 900}]}],
            "events": [)" + events + "]}";
        Audio::System::Create(&system);
        // Nothing is mixed by a device callback in this mode, so the timed Render calls do all the
        // mixing.
        system->SetOutputMode(Audio::OutputMode::Pull);
        system->Initialize(1024, Audio::StudioInitFlags::NORMAL, Audio::InitFlags::NORMAL, nullptr);
        Audio::Bank bank;
        if (system->LoadBankMemory(manifest, "Bench.bank", folder.string(), Audio::LoadBankFlags::NORMAL, &bank) !=
            Audio::Result::OK)
            throw std::runtime_error(system->GetLastError());
        // Loading runs in the background; waiting for it here keeps it out of the measurement and
        // has the samples ready before the voices start.
        bank.LoadSampleData();
        system->WaitForSampleLoading();
        Audio::Attributes3D listener;
        listener.position = {0, 0, 5};
        system->SetListenerAttributes(0, listener);
        for (int v = 0; v < voices; ++v) {
            Audio::EventDescription d;
            system->GetEvent("event:/v" + std::to_string(v), &d);
            Audio::EventInstance i;
            d.CreateInstance(&i);
            Audio::Attributes3D at;
            // A grid of 16 columns and 4 rows: voice 37 sits at (-3, 2, 0). With the listener at z
            // = 5 the distances run from 5 to about 10, between the events' minimum of 1 and
            // maximum of 100.
            at.position = {static_cast<float>(v % 16) - 8.0f, static_cast<float>(v / 16), 0};
            i.Set3DAttributes(at);
            i.Start();
        }
        Audio::EventDescription snapshot;
        system->GetEvent("snapshot:/muffle", &snapshot);
        Audio::EventInstance s;
        snapshot.CreateInstance(&s);
        s.Start();
    }
    // The system goes first, as it was given this folder for its samples; Release also frees it,
    // so the pointer must not be used again.
    ~Scene()
    {
        system->Release();
        std::filesystem::remove_all(folder);
    }
};

void BM_MixOneSecond64Voices(benchmark::State& state)
{
    Scene scene;
    std::vector<float> out(2 * block);
    for (auto _ : state) {
        // 48,000 is no multiple of 1,024: 46 full blocks are followed by one of 896 frames.
        for (int done = 0; done < rate; done += block)
            scene.system->Render(out.data(), std::min(block, rate - done));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("one second of audio per iteration");
}
BENCHMARK(BM_MixOneSecond64Voices)->Unit(benchmark::kMillisecond);

void BM_BoundAddSameStreamsAsFloat(benchmark::State& state)
{
    std::vector<std::vector<float>> streams;
    std::vector<float> gainL(voices), gainR(voices);
    for (int v = 0; v < voices; ++v) {
        const auto tone = Tone(v);
        // Converted before timing starts, so the bound pays for neither the 16-bit conversion nor
        // any looping.
        streams.emplace_back(tone.begin(), tone.end());
        for (float& f : streams.back())
            f *= 1.0f / 32768.0f;
        // The two gains add up to 1 and stay positive: voice 63 has 0.93 left and 0.07 right.
        gainL[static_cast<std::size_t>(v)] = 0.3f + 0.01f * v;
        gainR[static_cast<std::size_t>(v)] = 0.7f - 0.01f * v;
    }
    std::vector<float> out(2 * block);
    for (auto _ : state) {
        for (int done = 0; done < rate; done += block) {
            const int n = std::min(block, rate - done);
            // The voices are added into out, so the previous block must be cleared first.
            std::fill(out.begin(), out.end(), 0.0f);
            for (int v = 0; v < voices; ++v) {
                // Each stream holds rate frames and done + n never exceeds rate, so no wrap is
                // needed.
                const float* s = streams[static_cast<std::size_t>(v)].data() + done;
                const float l = gainL[static_cast<std::size_t>(v)], r = gainR[static_cast<std::size_t>(v)];
                for (int f = 0; f < n; ++f) {
                    out[static_cast<std::size_t>(2 * f)] += s[f] * l;
                    out[static_cast<std::size_t>(2 * f + 1)] += s[f] * r;
                }
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetLabel("one second of audio per iteration");
}
BENCHMARK(BM_BoundAddSameStreamsAsFloat)->Unit(benchmark::kMillisecond);

} // namespace

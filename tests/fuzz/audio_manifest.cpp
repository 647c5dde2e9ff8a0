// A bank manifest on arbitrary text, with one good sample beside it: the bank is refused with
// a message naming it, or loads, and its events play through the mixer.
#include "System.h"
#include "Wav.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built once per process and reused for each input; the process id keeps parallel runs out of
    // each other's folder.
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("vorlune_audio_manifest_" + std::to_string(getpid()));
        std::filesystem::create_directories(path / "Samples");
        const std::vector<int16_t> samples(480, 1000);
        const auto bytes = Audio::WriteWav16(1, 48000, samples);
        // The temporary stream closes at the end of this statement, so the sample is fully written
        // before a bank can ask for it.
        std::ofstream(path / "Samples" / "a.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }();
    Audio::System* system = nullptr;
    Audio::System::Create(&system);
    // Pull mode is chosen before Initialize, and the mixer then runs through the Render call
    // below.
    system->SetOutputMode(Audio::OutputMode::Pull);
    system->Initialize(32, Audio::StudioInitFlags::NORMAL, Audio::InitFlags::NORMAL, nullptr);
    Audio::Bank bank;
    const Audio::Result result = system->LoadBankMemory({reinterpret_cast<const char*>(data), size}, "Fuzz.bank",
                                                        folder.string(), Audio::LoadBankFlags::NORMAL, &bank);
    if (result != Audio::Result::OK) {
        // rfind from position 0 can match only at the start, so the message has to begin with the
        // bank's name.
        if (system->GetLastError().rfind("Bank \"Fuzz.bank\": ", 0) != 0)
            __builtin_trap();
    } else {
        bank.LoadSampleData();
        // Waiting here has sample loading finished before events start.
        system->WaitForSampleLoading();
        for (const char* path : {"event:/a", "event:/b", "snapshot:/s"}) {
            Audio::EventDescription description;
            Audio::EventInstance instance;
            if (system->GetEvent(path, &description) == Audio::Result::OK &&
                description.CreateInstance(&instance) == Audio::Result::OK) {
                // The result is ignored, as an event the manifest defines need not have a
                // parameter.
                instance.SetParameterValueByIndex(0, 0.5f);
                instance.Start();
            }
        }
        // Two floats for each of 256 frames, 512 in all.
        std::vector<float> out(2 * 256);
        system->Render(out.data(), 256);
    }
    system->Release();
    return 0;
}

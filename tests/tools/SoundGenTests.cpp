/*
 * Renders the sound recipes and compares them with the samples kept under Content/Audio, then
 * loads the sound banks from that folder and looks up events, buses and a parameter by path. The
 * first test works on bytes and decoded samples and needs no audio system. The second creates one
 * and must follow its order: set up, load the banks, wait for their samples, and then query.
 */
#include "SoundGen.h"
#include "System.h"
#include "TestSupport.h"
#include "Wav.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// A file that cannot be opened gives an empty vector instead of an error, so a missing sample
// shows up as a failed comparison. Binary mode keeps line-end translation from altering the bytes
// on Windows.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(SoundGen, SamplesMatchTheCheckedInContentAndRenderIdentically)
{
    const auto folder = TestSupport::SourceDir() / "Content" / "Audio" / "Samples";
    std::set<std::string> rendered;
    // Each recipe is rendered twice, since the comparison with the kept file means something only
    // if rendering is repeatable.
    for (const SoundGen::Recipe& recipe : SoundGen::GameRecipes()) {
        const auto bytes = SoundGen::RenderWav(recipe);
        EXPECT_EQ(bytes, SoundGen::RenderWav(recipe)) << recipe.file;
        EXPECT_EQ(bytes, ReadBytes(folder / recipe.file)) << recipe.file << " differs: run scripts/make-sounds";
        Audio::SampleData data;
        EXPECT_EQ(Audio::ReadWav(bytes, false, data), "") << recipe.file;
        int16_t peak = 0;
        for (int16_t s : data.pcm16)
            peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
        // Both limits are exclusive, so a peak from 1001 to 32766 passes. Touching 32767, the
        // largest 16-bit sample, counts as clipping.
        EXPECT_GT(peak, 1000) << recipe.file << " is silent";
        EXPECT_LT(peak, 32767) << recipe.file << " clips";
        rendered.insert(recipe.file);
    }
    // The loop above finds recipes without a matching file; this one finds the reverse, a file
    // left behind after its recipe was renamed or removed. Anything else put in the folder fails
    // too.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_TRUE(rendered.contains(entry.path().filename().string())) << entry.path() << " has no recipe";
}

TEST(SoundGen, TheGamesBanksLoadAndNameEveryEvent)
{
    Audio::System* system = nullptr;
    ASSERT_EQ(Audio::System::Create(&system), Audio::Result::OK);
    // The output mode is chosen before Initialize, which starts the system with it.
    system->SetOutputMode(Audio::OutputMode::Pull);
    ASSERT_EQ(system->Initialize(64, Audio::StudioInitFlags::NORMAL, Audio::InitFlags::NORMAL, nullptr), Audio::Result::OK);
    const auto audio = TestSupport::SourceDir() / "Content" / "Audio";
    std::vector<Audio::Bank> banks;
    for (const char* name : {"MasterBank", "MasterBank.strings", "Sounds"}) {
        const std::string text = ReadText(audio / (std::string(name) + ".bank"));
        Audio::Bank bank;
        ASSERT_EQ(system->LoadBankMemory(text, name, audio.string(), Audio::LoadBankFlags::NORMAL, &bank), Audio::Result::OK)
            << system->GetLastError();
        bank.LoadSampleData();
        banks.push_back(bank);
    }
    // The banks were asked for their sample data one after another, and this waits until that work
    // is finished. Asking for the loading state earlier could catch a bank halfway.
    system->WaitForSampleLoading();
    for (const Audio::Bank& bank : banks) {
        Audio::LoadingState state;
        EXPECT_EQ(bank.GetSampleLoadingState(&state), Audio::Result::OK) << bank.GetLoadingError();
    }
    for (const char* path :
         {"event:/interface_sounds/menu_activate_item", "event:/interface_sounds/menu_select_item",
          "event:/interface_sounds/menu_settings_up", "event:/interface_sounds/menu_settings_down",
          "event:/interface_sounds/level_stinger", "event:/sounds/sequence_entrance/fading",
          "event:/sounds/water/underwater", "snapshot:/Underwater", "event:/ambient_sounds/machine_hum",
          "event:/sounds/weapons/single_flame", "event:/sounds/water/fire_water_contact",
          "event:/sounds/particles/brass_case", "event:/sounds/particles/12gauge",
          "event:/interface_sounds/menu_jaws", "event:/interface_sounds/menu_tongue", "event:/music/levels/xmas_menu"}) {
        Audio::EventDescription d;
        EXPECT_EQ(system->GetEvent(path, &d), Audio::Result::OK) << path;
    }
    Audio::EventDescription fading;
    system->GetEvent("event:/sounds/sequence_entrance/fading", &fading);
    int ms = 0;
    fading.GetLength(&ms);
    // The length is in milliseconds and may be up to 10 off, so 1090 to 1110 passes.
    EXPECT_NEAR(ms, 1100, 10);
    Audio::EventDescription ambient;
    system->GetEvent("event:/ambient_sounds/machine_hum", &ambient);
    Audio::ParameterDescription occlusion;
    EXPECT_EQ(ambient.GetParameterDescriptionByName("occlusion", &occlusion), Audio::Result::OK);
    for (const char* bus : {"bus:/sounds", "bus:/sounds/game_sounds", "bus:/music"}) {
        Audio::Bus b;
        EXPECT_EQ(system->GetBus(bus, &b), Audio::Result::OK) << bus;
    }
    // The banks, events and buses above all came from this system, so it is released after the
    // last query.
    system->Release();
}

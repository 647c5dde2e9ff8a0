#include "AudioFixture.h"

#include <chrono>
#include <thread>

using namespace Audio;
using namespace AudioTesting;

namespace {

using Clock = std::chrono::steady_clock;

const std::string toneBank = BankText(R"(
  "buses": [{"path": "bus:/sounds"}],
  "events": [{"path": "event:/tone", "bus": "bus:/sounds", "loop": true, "tracks": [{"sample": "tone.wav", "loop": true}]}])");

// Waits (up to ten seconds) until the device has completed `more` callbacks after `from`.
uint64_t AwaitCallbacks(const System& system, uint64_t from, uint64_t more)
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    uint64_t now = system.GetCallbackCounts().completed;
    while (now < from + more && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        now = system.GetCallbackCounts().completed;
    }
    return now;
}

} // namespace

// The device's thread under the dummy driver: while a main-thread call holds the system's
// lock, the mixer keeps completing callbacks on its own state, and catches up afterwards.
TEST(StudioCallback, CompletesWhileAMainThreadCallHoldsTheLock)
{
    System* system = nullptr;
    ASSERT_EQ(System::Create(&system), Result::OK);
    ASSERT_EQ(system->Initialize(256, StudioInitFlags::NORMAL, InitFlags::NORMAL, nullptr), Result::OK);
    ASSERT_TRUE(system->HasDevice()) << system->GetDeviceError();
    AudioFolder folder;
    folder.Wav("tone.wav", Sine(440, 0.5));
    Bank bank;
    ASSERT_EQ(system->LoadBankMemory(toneBank, "tone", folder.Path(), LoadBankFlags::NORMAL, &bank), Result::OK)
        << system->GetLastError();
    bank.LoadSampleData();
    system->WaitForSampleLoading();
    EventDescription d;
    ASSERT_EQ(system->GetEvent("event:/tone", &d), Result::OK);
    EventInstance tone;
    ASSERT_EQ(d.CreateInstance(&tone), Result::OK);
    ASSERT_EQ(tone.Start(), Result::OK);
    ASSERT_GE(AwaitCallbacks(*system, 0, 2), 2u);

    System::CallbackCounts before, during;
    system->WhileHoldingTheLock([&] {
        before = system->GetCallbackCounts();
        AwaitCallbacks(*system, before.completed, 4);
        during = system->GetCallbackCounts();
    });
    EXPECT_GE(during.completed - before.completed, 4u);
    EXPECT_EQ(during.onOwnState - before.onOwnState, during.completed - before.completed);

    // What the mixer played meanwhile reaches the main thread's view once the lock is free.
    int position = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (position == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        tone.GetTimelinePosition(&position);
    }
    EXPECT_GT(position, 0);
    // Stopped and released on the main thread, the instance is gone at once.
    tone.Stop(StopMode::IMMEDIATE);
    tone.Release();
    EXPECT_FALSE(tone.IsValid());
    EXPECT_EQ(system->GetLiveInstanceCount(), 0);
    system->Release();
}

// A bank that adds buses while a sound plays hands the mixer a new bus tree; the playing
// sound keeps its bus and its volume, and the new bus mixes too.
TEST_F(StudioTest, ABankLoadedWhileSoundPlaysKeepsTheBusesAndTheirVolumes)
{
    folder.Wav("tone.wav", Constant(0.5, 16384));
    ASSERT_EQ(Load(toneBank), Result::OK) << system->GetLastError();
    Bus sounds;
    ASSERT_EQ(system->GetBus("bus:/sounds", &sounds), Result::OK);
    sounds.SetVolume(0.5f);
    Play("event:/tone");
    EXPECT_NEAR(Peak(480).first, 0.25f, 0.001f);

    ASSERT_EQ(Load(BankText(R"("buses": [{"path": "bus:/music/low"}],
        "events": [{"path": "event:/low", "bus": "bus:/music/low", "tracks": [{"sample": "tone.wav", "loop": true}]}])")),
              Result::OK)
        << system->GetLastError();
    EXPECT_NEAR(Peak(480).first, 0.25f, 0.001f);
    Bus low;
    ASSERT_EQ(system->GetBus("bus:/music/low", &low), Result::OK);
    low.SetVolume(0.25f);
    Play("event:/low");
    EXPECT_NEAR(Peak(480).first, 0.375f, 0.001f);
    float volume = 0;
    sounds.GetVolume(&volume);
    EXPECT_EQ(volume, 0.5f);
}

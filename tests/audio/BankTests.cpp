/*
 * Checks how banks are read from manifest text and how their samples load. The fixture tests feed
 * small manifests to a pull-mode system and look at result codes, error messages and loading
 * states. The WAV reader is tested directly on byte vectors, without a system. The device test
 * creates its own system, because the fixture's pull mode would bypass the output device, and runs
 * once with a device and once with opening refused.
 */
#include "AudioFixture.h"

using namespace Audio;
using namespace AudioTesting;

namespace {

class Banks : public StudioTest {
protected:
    void SetUp() override
    {
        StudioTest::SetUp();
        // A valid sample is in place for each test, so a manifest that names a.wav is refused for
        // the property under test and not for a missing file.
        folder.Wav("a.wav", Constant(0.05, 1000));
    }
};

TEST_F(Banks, RefusedManifestsNameTheFileTheObjectAndTheProperty)
{
    struct Case {
        std::string manifest;
        Result result;
        std::string message;
    };
    // Each message is a fragment to be found in the last error, not the whole text. Sample names
    // that climb out of the folder, are absolute or carry a drive prefix are format errors, while
    // a plain name with no file behind it gives ERR_FILE_NOTFOUND. The automation row fails
    // because its event declares no parameter "p".
    const std::vector<Case> cases{
        {"{", Result::ERR_FORMAT, "Bank \"Audio/Test.bank\": "},
        {R"({"format": "Other", "version": 1})", Result::ERR_FORMAT, "property \"format\""},
        {R"({"format": "VorluneBank", "version": 2})", Result::ERR_FORMAT, "property \"version\""},
        {BankText(R"("events": [{"path": "event:/x", "bus": "bus:/nowhere", "tracks": [{"sample": "a.wav"}]}])"),
         Result::ERR_FORMAT, "event \"event:/x\": property \"bus\": no bus \"bus:/nowhere\""},
        {BankText(R"("events": [{"path": "event:/x", "tracks": [{"sample": "../a.wav"}]}])"), Result::ERR_FORMAT,
         "event \"event:/x\": track 0: property \"sample\": \"../a.wav\""},
        {BankText(R"("events": [{"path": "event:/x", "tracks": [{"sample": "/etc/passwd"}]}])"), Result::ERR_FORMAT,
         "property \"sample\""},
        {BankText(R"("events": [{"path": "event:/x", "tracks": [{"sample": "C:a.wav"}]}])"), Result::ERR_FORMAT,
         "property \"sample\""},
        {BankText(R"("events": [{"path": "event:/x", "tracks": [{"sample": "none.wav"}]}])"),
         Result::ERR_FILE_NOTFOUND, "sample \"none.wav\""},
        {BankText(R"("events": [{"path": "event:/x", "minDistance": 5, "maxDistance": 2}])"), Result::ERR_FORMAT,
         "property \"maxDistance\""},
        {BankText(R"("events": [{"path": "event:/x", "tracks": [{"sample": "a.wav"}],
             "automation": [{"parameter": "p", "target": "gain", "points": [{"value": 0, "level": 1}]}]}])"),
         Result::ERR_FORMAT, "automation of \"p\": property \"parameter\""},
        {BankText(R"("events": [{"path": "event:/x"}, {"path": "event:/x"}])"), Result::ERR_FORMAT, "defined twice"},
        {BankText(R"("events": [{"path": "x"}])"), Result::ERR_FORMAT, "property \"path\""},
    };
    for (const Case& c : cases) {
        Bank bank;
        // No LoadSampleData call follows, so even the missing file has to be noticed while the
        // manifest is being loaded.
        EXPECT_EQ(system->LoadBankMemory(c.manifest, "Audio/Test.bank", folder.Path(), LoadBankFlags::NORMAL, &bank),
                  c.result)
            << c.manifest;
        EXPECT_NE(system->GetLastError().find(c.message), std::string::npos)
            << system->GetLastError() << " lacks " << c.message;
        EXPECT_FALSE(bank.IsValid());
    }
    // Nothing of a refused bank was kept.
    EventDescription d;
    // In the "defined twice" row the first event:/x is acceptable by itself. Finding it here would
    // mean that events are registered before the whole manifest has been checked.
    EXPECT_EQ(system->GetEvent("event:/x", &d), Result::ERR_EVENT_NOTFOUND);
}

TEST_F(Banks, BusesFollowTheirPathsAcrossBanks)
{
    ASSERT_EQ(Load(BankText(R"("buses": [{"path": "bus:/a/b"}])")), Result::OK);
    Bus bus;
    EXPECT_EQ(system->GetBus("bus:/a", &bus), Result::OK); // made as b's parent
    // The root bus is found although no manifest lists it.
    EXPECT_EQ(system->GetBus("bus:/", &bus), Result::OK);
    EXPECT_EQ(system->GetBus("bus:/c", &bus), Result::ERR_EVENT_NOTFOUND);
    // This manifest declares no buses; bus:/a/b resolves only because the earlier bank defined it.
    // The order matters, since an unknown bus makes a bank fail with ERR_FORMAT.
    ASSERT_EQ(Load(BankText(R"("events": [{"path": "event:/y", "bus": "bus:/a/b", "tracks": [{"sample": "a.wav"}]}])")),
              Result::OK)
        << system->GetLastError();
    EventDescription d;
    EXPECT_EQ(system->GetEvent("event:/y", &d), Result::OK);
    std::string path;
    d.GetPath(&path);
    EXPECT_EQ(path, "event:/y");
}

TEST_F(Banks, SampleLoadingReportsItsStates)
{
    Bank first, held;
    // Load waits for the samples, so the state can be checked at once.
    ASSERT_EQ(Load(BankText(R"("events": [{"path": "event:/one", "tracks": [{"sample": "a.wav"}]}])"), &first), Result::OK);
    LoadingState state;
    EXPECT_EQ(first.GetSampleLoadingState(&state), Result::OK);
    EXPECT_EQ(state, LoadingState::LOADED);

    // The hold must be set before the load. The wait inside Load returns while loading is held,
    // which lets the test observe LOADING instead of blocking.
    system->HoldSampleLoading(true);
    ASSERT_EQ(Load(BankText(R"("events": [{"path": "event:/two", "tracks": [{"sample": "a.wav"}]}])"), &held), Result::OK);
    held.GetSampleLoadingState(&state);
    EXPECT_EQ(state, LoadingState::LOADING);
    // The hold has to be lifted before waiting, or the state would still be LOADING.
    system->HoldSampleLoading(false);
    system->WaitForSampleLoading();
    held.GetSampleLoadingState(&state);
    EXPECT_EQ(state, LoadingState::LOADED);
}

TEST_F(Banks, BrokenSampleFailsItsBankAlone)
{
    // 0.01 s makes 480 samples, or 960 data bytes. Cutting 10 leaves 950 while the chunk header
    // still announces 960.
    auto truncated = WriteWav16(1, 48000, Constant(0.01, 5));
    truncated.resize(truncated.size() - 10);
    folder.Bytes("cut.wav", truncated);
    Bank bank;
    // The manifest itself is good and the file exists, so loading the bank succeeds; the damage is
    // reported only by the sample loading state.
    ASSERT_EQ(Load(BankText(R"("events": [{"path": "event:/cut", "tracks": [{"sample": "cut.wav"}]}])"), &bank),
              Result::OK);
    LoadingState state;
    // The call returns the loading error and still fills in state.
    EXPECT_EQ(bank.GetSampleLoadingState(&state), Result::ERR_FORMAT);
    EXPECT_EQ(state, LoadingState::ERROR);
    EXPECT_NE(bank.GetLoadingError().find("sample \"cut.wav\": chunk \"data\""), std::string::npos)
        << bank.GetLoadingError();
    // The system goes on: another bank loads and plays.
    ASSERT_EQ(Load(BankText(R"("events": [{"path": "event:/fine", "tracks": [{"sample": "a.wav"}]}])")), Result::OK);
    // The returned handle is dropped, yet the instance goes on playing; a handle does not own the
    // sound.
    Play("event:/fine");
    EXPECT_GT(Peak(480).first, 0.0f);
}

TEST(WavReader, RefusesWhatItCannotPlay)
{
    SampleData out;
    // Four interleaved samples over two channels make two frames, so pcm16[3] is the right sample
    // of the second frame.
    auto good = WriteWav16(2, 44100, std::vector<int16_t>{1, 2, 3, 4});
    // An empty string means success; otherwise the reader returns the message.
    EXPECT_EQ(ReadWav(good, false, out), "");
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.frames, 2);
    EXPECT_EQ(out.pcm16[3], 4);
    // The flag selects float output, where a sample is divided by 32768.
    EXPECT_EQ(ReadWav(good, true, out), "");
    EXPECT_FLOAT_EQ(out.pcmFloat[3], 4.0f / 32768.0f);

    // Works on a copy, so each case damages one field of an otherwise good file. The bytes must
    // fit inside it, as std::copy does not grow the vector.
    auto patch = [&](std::size_t at, std::vector<uint8_t> bytes) {
        auto copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
        return copy;
    };
    // Offsets follow the 44-byte WAV header: format chunk size at 16, format tag at 20, channels
    // at 22, rate at 24, bits at 34, data id at 36 and data size at 40. Numbers are little-endian,
    // so {0x10, 0, 0, 0} is rate 16. The huge sizes also catch wrapping arithmetic: 20 +
    // 0xFFFFFFFF in 32 bits would give 19 and seem to fit.
    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases{
        {{}, "not a RIFF WAVE file"},
        {patch(22, {3, 0}), "3 channels"},
        {patch(24, {0x10, 0, 0, 0}), "sample rate 16"},
        {patch(20, {2, 0}), "sample format 2"},
        {patch(34, {8, 0}), "with 8 bits"},
        {patch(40, {0xFF, 0xFF, 0xFF, 0x7F}), "runs past the end"},
        {patch(16, {0xFF, 0xFF, 0xFF, 0xFF}), "runs past the end"},
        {patch(36, {'j', 'u', 'n', 'k'}), "no data chunk"},
        {std::vector<uint8_t>(good.begin(), good.begin() + 30), "runs past the end"}, // cut inside "fmt "
    };
    for (const auto& [bytes, message] : cases)
        EXPECT_NE(ReadWav(bytes, false, out).find(message), std::string::npos) << message;
}

TEST(StudioDevice, OpensUnderTheDummyDriverAndRunsSilentWithout)
{
    for (const bool refuse : {false, true}) {
        System* system = nullptr;
        ASSERT_EQ(System::Create(&system), Result::OK);
        // The refusal has to be set before Initialize, which opens the device.
        system->ForceDeviceOpenFailure(refuse);
        CoreSystem* core = nullptr;
        system->GetCoreSystem(&core);
        EXPECT_EQ(core->SetSoftwareFormat(0, SpeakerMode::STEREO, 0), Result::OK);
        // Initialize succeeds in both rounds; a device that cannot be opened is reported through
        // HasDevice and GetDeviceError instead.
        ASSERT_EQ(system->Initialize(1024, StudioInitFlags::NORMAL, InitFlags::NORMAL, nullptr), Result::OK);
        EXPECT_EQ(system->HasDevice(), !refuse);
        EXPECT_EQ(system->GetDeviceError().empty(), !refuse);

        AudioFolder folder;
        folder.Wav("blip.wav", Constant(0.02, 1000));
        const std::string manifest = BankText(R"("events": [{"path": "event:/blip", "tracks": [{"sample": "blip.wav"}]}])");
        Bank bank;
        ASSERT_EQ(system->LoadBankMemory(manifest, "b", folder.Path(), LoadBankFlags::NORMAL, &bank), Result::OK);
        bank.LoadSampleData();
        system->WaitForSampleLoading();
        EventDescription d;
        system->GetEvent("event:/blip", &d);
        EventInstance i;
        d.CreateInstance(&i);
        i.Start();
        // Releasing a playing instance only marks it to be freed when it ends, so the handle's
        // validity shows below when the sound has finished.
        i.Release();
        // The event ends by the device's clock or, with none, by Update's.
        for (int n = 0; n < 400 && i.IsValid(); ++n) {
            // At most 400 rounds of 5 ms, about 2 s, for a sound of 20 ms; the limit keeps a stuck
            // event from hanging the test.
            SDL_Delay(5);
            EXPECT_EQ(system->Update(), Result::OK);
        }
        EXPECT_FALSE(i.IsValid());
        EXPECT_EQ(system->GetLiveInstanceCount(), 0);
        // The injected failure is used up by one Update; the next one works again.
        system->FailNextUpdate(Result::ERR_INVALID_HANDLE);
        EXPECT_EQ(system->Update(), Result::ERR_INVALID_HANDLE);
        EXPECT_EQ(system->Update(), Result::OK);
        system->Release();
    }
}

} // namespace

/*
 * Renders known signals through the mixer and compares the output with levels worked out by hand.
 * The fixture writes the samples and loads one bank; a test then starts events, changes volumes,
 * positions or parameters, and measures the next frames it renders. Render calls are the only
 * clock, at 48 frames per millisecond, so their order and lengths are part of each test. Changing
 * a fade, a sample length or a level in the bank changes the numbers expected further down.
 */
#include "AudioFixture.h"

using namespace Audio;
using namespace AudioTesting;

namespace {

// Figures the tests rely on: the fade of event:/fading is 0.5 s or 24000 frames, the snapshot's
// fade-out is 0.1 s or 4800 frames, and the automation runs in a line from gain 1 to 0.25.
// bus:/sounds/game lies below bus:/sounds.
const std::string sineBank = BankText(R"(
  "buses": [{"path": "bus:/sounds"}, {"path": "bus:/sounds/game"}],
  "vcas": [{"path": "vca:/all", "buses": ["bus:/sounds"]}],
  "snapshots": [{"path": "snapshot:/Under", "fadeIn": 0, "fadeOut": 0.1,
                 "overrides": [{"bus": "bus:/sounds/game", "volume": 0.5, "lowpass": 500}]}],
  "events": [
    {"path": "event:/sine", "bus": "bus:/sounds", "tracks": [{"sample": "sine.wav"}]},
    {"path": "event:/bright", "bus": "bus:/sounds/game", "tracks": [{"sample": "bright.wav"}]},
    {"path": "event:/point", "bus": "bus:/sounds", "is3D": true, "minDistance": 1, "maxDistance": 10,
     "tracks": [{"sample": "sine.wav"}]},
    {"path": "event:/fading", "bus": "bus:/sounds", "fadeOut": 0.5, "tracks": [{"sample": "dc.wav", "loop": true}]},
    {"path": "event:/short", "tracks": [{"sample": "short.wav"}], "loop": true},
    {"path": "event:/ramp", "tracks": [{"sample": "ramp.wav"}]},
    {"path": "event:/muffled", "parameters": [{"name": "occlusion", "minimum": 0, "maximum": 1, "default": 0}],
     "tracks": [{"sample": "dc.wav", "loop": true}],
     "automation": [{"parameter": "occlusion", "target": "gain", "track": 0,
                     "points": [{"value": 0, "level": 1}, {"value": 1, "level": 0.25}]}]}
  ])");

class Mixer : public StudioTest {
protected:
    void SetUp() override
    {
        StudioTest::SetUp();
        folder.Wav("sine.wav", Sine(1000, 1.0));
        folder.Wav("bright.wav", Sine(8000, 1.0));
        // 16384 is 0.5 of full scale. A constant signal makes every change of level in the output
        // the work of the mixer.
        folder.Wav("dc.wav", Constant(0.1, 16384));
        folder.Wav("short.wav", Constant(0.01, 8192));
        // Each value tells its position in the file, so a rendered sample shows where playback
        // stands. Halving the index keeps the last value at 23999, as 47999 would not fit int16_t.
        std::vector<int16_t> ramp(48000);
        for (std::size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<int16_t>(i / 2);
        folder.Wav("ramp.wav", ramp);
        // Comes after the files are written, since a bank naming a missing sample is refused.
        ASSERT_EQ(Load(sineBank), Result::OK) << system->GetLastError();
    }
};

TEST_F(Mixer, InstanceAndBusVolumesMultiply)
{
    EventInstance i = Play("event:/sine");
    i.SetVolume(0.5f);
    Bus bus;
    ASSERT_EQ(system->GetBus("bus:/sounds", &bus), Result::OK);
    bus.SetVolume(0.5f);
    // 4800 frames hold 100 periods of the tone, so its crest is certain to be met. 0.5 for the
    // sample times 0.5 for the instance times 0.5 for the bus is 0.125.
    const auto [l, r] = Peak(4800);
    EXPECT_NEAR(l, 0.125f, 0.002f); // the sample peaks at 0.5
    EXPECT_NEAR(r, 0.125f, 0.002f);

    VCA vca;
    ASSERT_EQ(system->GetVCA("vca:/all", &vca), Result::OK);
    // The VCA acts on top of the bus volume. The peak must be exactly zero from the first frame,
    // so the change cannot be ramped.
    vca.SetVolume(0.0f);
    EXPECT_EQ(Peak(480).first, 0.0f);
}

TEST_F(Mixer, ThreeDimensionalEventsPanAndFadeWithDistance)
{
    Attributes3D listener;
    listener.position = {0, 0, 5};
    system->SetListenerAttributes(0, listener);
    EventInstance i = Play("event:/point");
    Attributes3D at;
    // The distance to the listener is sqrt(4² + 5²), about 6.4, between the event's limits of 1
    // and 10. The sound lies to the right, so the left channel must be clearly weaker.
    at.position = {4, 0, 0};
    i.Set3DAttributes(at);
    const auto [l, r] = Peak(4800);
    EXPECT_GT(r, 0.1f);
    EXPECT_LT(l, r * 0.5f);

    // Now about 20.6 away, beyond the maximum of 10, where the level is exactly zero.
    at.position = {20, 0, 0};
    i.Set3DAttributes(at);
    EXPECT_EQ(Peak(4800).second, 0.0f);
    // Overrides the bank's maximum for this instance while it plays, which brings the same
    // position back into range.
    i.SetProperty(EventProperty::MAXIMUM_DISTANCE, 100.0f);
    EXPECT_GT(Peak(4800).second, 0.0f);
}

TEST_F(Mixer, StopWithFadeOutRampsToSilence)
{
    EventInstance i = Play("event:/fading");
    Peak(480);
    ASSERT_EQ(i.Stop(StopMode::ALLOWFADEOUT), Result::OK);
    PlaybackState state;
    i.GetPlaybackState(&state);
    EXPECT_EQ(state, PlaybackState::STOPPING);
    const auto quarter = Peak(6000); // the first eighth of the half-second fade
    EXPECT_GT(quarter.first, 0.4f);
    // After this 6000 + 12000 = 18000 of the 24000 fade frames have passed, so the state is still
    // STOPPING. The comparison takes the left sample of the first and the last frame.
    const auto later = RenderFrames(12000);
    EXPECT_LT(std::abs(later[later.size() - 2]), std::abs(later[0]));
    i.GetPlaybackState(&state);
    EXPECT_EQ(state, PlaybackState::STOPPING);
    // Brings the total to 24100 frames, just past the end of the fade.
    Peak(6100);
    i.GetPlaybackState(&state);
    EXPECT_EQ(state, PlaybackState::STOPPED);
    EXPECT_EQ(Peak(480).first, 0.0f);

    EventInstance j = Play("event:/fading");
    // An immediate stop takes effect without any frame being rendered.
    j.Stop(StopMode::IMMEDIATE);
    j.GetPlaybackState(&state);
    EXPECT_EQ(state, PlaybackState::STOPPED);
}

TEST_F(Mixer, TimelineFollowsFramesPausesAndStartsWhereSet)
{
    EventInstance i = Play("event:/ramp");
    RenderFrames(4800);
    int ms = 0;
    i.GetTimelinePosition(&ms);
    EXPECT_EQ(ms, 100);
    i.SetPaused(true);
    // A paused instance is silent and its timeline stands still, although frames go on being
    // rendered.
    EXPECT_EQ(Peak(4800).first, 0.0f);
    i.GetTimelinePosition(&ms);
    EXPECT_EQ(ms, 100);
    i.SetPaused(false);

    EventDescription d;
    system->GetEvent("event:/ramp", &d);
    EventInstance k;
    d.CreateInstance(&k);
    // Set before Start, the position is where playback begins: 500 ms is sample 24000, whose value
    // is 24000 / 2 = 12000.
    k.SetTimelinePosition(500);
    k.Start();
    // Stopped so that the next frame holds the second instance alone.
    i.Stop(StopMode::IMMEDIATE);
    const auto out = RenderFrames(1);
    EXPECT_NEAR(out[0], 12000.0f / 32768.0f, 1e-3f); // sample 24000 of the ramp
    int length = 0;
    d.GetLength(&length);
    EXPECT_EQ(length, 1000);
}

TEST_F(Mixer, LoopingEventKeepsPlaying)
{
    EventInstance i = Play("event:/short");
    // The sample has 480 frames, so this passes its end 100 times.
    RenderFrames(48000);
    PlaybackState state;
    i.GetPlaybackState(&state);
    EXPECT_EQ(state, PlaybackState::PLAYING);
    EXPECT_GT(Peak(480).first, 0.2f);

    EventInstance once = Play("event:/ramp");
    i.Stop(StopMode::IMMEDIATE);
    // The ramp lasts exactly 48000 frames; the ten extra ones carry the event past its end.
    RenderFrames(48000 + 10);
    once.GetPlaybackState(&state);
    EXPECT_EQ(state, PlaybackState::STOPPED);
}

TEST_F(Mixer, ParameterAutomationScalesTrackGain)
{
    EventInstance i = Play("event:/muffled");
    EXPECT_NEAR(Peak(480).first, 0.5f, 1e-3f);
    i.SetParameterValue("occlusion", 1.0f);
    EXPECT_NEAR(Peak(480).first, 0.125f, 1e-3f);
    ParameterInstance p;
    ASSERT_EQ(i.GetParameter("occlusion", &p), Result::OK);
    ParameterDescription pd;
    p.GetDescription(&pd);
    EXPECT_EQ(pd.index, 0);
    // Halfway between the two points the gain is 1 + (0.25 - 1) * 0.5 = 0.625, giving a peak of
    // 0.3125.
    p.SetValue(0.5f);
    EXPECT_NEAR(Peak(480).first, 0.5f * 0.625f, 1e-3f);
    EXPECT_EQ(i.SetParameterValue("missing", 1.0f), Result::ERR_EVENT_NOTFOUND);
    // The event has one parameter, so index 3 is out of range; a bad index and an unknown name
    // give different errors.
    EXPECT_EQ(i.SetParameterValueByIndex(3, 1.0f), Result::ERR_INVALID_PARAM);
}

TEST_F(Mixer, SnapshotLowersAndFiltersItsBus)
{
    // Sums the squares of the left channel. Each call also moves playback on by 0.1 s, so the
    // calls must stay in order and within the one-second sample.
    auto energy = [&](bool highOnly) {
        const auto out = RenderFrames(4800);
        double sum = 0;
        for (std::size_t f = 2; f < out.size(); f += 2) {
            const double v = highOnly ? out[f] - out[f - 2] : out[f];
            sum += v * v;
        }
        return sum;
    };
    EventInstance i = Play("event:/bright");
    const double plain = energy(false);
    EventInstance snap = Play("snapshot:/Under");
    const double under = energy(false);
    // Half the volume alone would leave a quarter of the energy. Falling below that needs the 500
    // Hz lowpass to weaken the 8 kHz tone too.
    EXPECT_LT(under, plain * 0.25);
    snap.Stop(StopMode::ALLOWFADEOUT);
    // Lets the snapshot's 0.1 s fade-out finish before measuring again.
    RenderFrames(4800);
    EXPECT_NEAR(energy(false), plain, plain * 0.05);
    i.Stop(StopMode::IMMEDIATE);
}

TEST_F(Mixer, FreedInstancesRefuseEveryCall)
{
    const int before = system->GetLiveInstanceCount();
    EventInstance i = Play("event:/ramp");
    EXPECT_EQ(system->GetLiveInstanceCount(), before + 1);
    i.Release();
    EXPECT_TRUE(i.IsValid()); // freed once it stops
    // Runs past the end of the one-second ramp, which is when the released instance is freed.
    RenderFrames(48000 + 1024);
    EXPECT_FALSE(i.IsValid());
    EXPECT_EQ(system->GetLiveInstanceCount(), before);
    PlaybackState state;
    EXPECT_EQ(i.GetPlaybackState(&state), Result::ERR_INVALID_HANDLE);
    EXPECT_EQ(i.SetVolume(1.0f), Result::ERR_INVALID_HANDLE);
    EXPECT_EQ(i.Start(), Result::ERR_INVALID_HANDLE);

    // The slot is reused under a new generation; the old handle stays dead.
    EventInstance again = Play("event:/ramp");
    // A handle must not come back to life because its slot has a new occupant.
    EXPECT_FALSE(i.IsValid());
    EXPECT_TRUE(again.IsValid());
    again.Stop(StopMode::IMMEDIATE);
    again.Release();
    EXPECT_FALSE(again.IsValid());
}

TEST_F(Mixer, DecompressedAndSixteenBitSamplesMixAlike)
{
    const std::string other = BankText(R"("events": [{"path": "event:/sine2", "tracks": [{"sample": "sine.wav"}]}])");
    // The last argument asks for decompressed samples, so the same file is now mixed from the
    // other representation.
    ASSERT_EQ(Load(other, nullptr, true), Result::OK);
    EventInstance a = Play("event:/sine");
    const auto first = RenderFrames(480);
    // Both renders must hold one sound, each from its first frame, or the comparison would not
    // line up.
    a.Stop(StopMode::IMMEDIATE);
    Play("event:/sine2");
    const auto second = RenderFrames(480);
    for (std::size_t n = 0; n < first.size(); ++n)
        ASSERT_NEAR(first[n], second[n], 1e-6f);
}

TEST_F(Mixer, SamplesAtAnotherRateAreResampled)
{
    folder.Wav("slow.wav", Sine(1000, 1.0, 24000), 1, 24000);
    ASSERT_EQ(Load(BankText(R"("events": [{"path": "event:/slow", "tracks": [{"sample": "slow.wav"}]}])")), Result::OK);
    Play("event:/slow");
    const auto out = RenderFrames(4800);
    int crossings = 0;
    // Adds one whenever the left channel changes sign between neighbouring frames. 100 periods
    // cross zero 200 times; played without resampling, the tone would be 2 kHz and give about 400.
    for (std::size_t f = 2; f < out.size(); f += 2)
        crossings += (out[f - 2] < 0) != (out[f] < 0);
    EXPECT_NEAR(crossings, 200, 2); // still 1 kHz over 0.1 s
    EventDescription d;
    system->GetEvent("event:/slow", &d);
    int ms = 0;
    d.GetLength(&ms);
    // The length follows the file's own rate: 24000 frames at 24000 Hz are one second.
    EXPECT_EQ(ms, 1000);
}

} // namespace

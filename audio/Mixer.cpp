/*
 * Renders voices into interleaved stereo, block by block. Mix cuts a request into blocks of at
 * most maxBlock frames; for each, MixBlock works out bus volumes and cutoffs, lets snapshot voices
 * bend them, adds the sounding voices to their buses and folds the bus tree into the output. A
 * voice is first mixed into the shared scratch buffer, then filtered, panned and faded on its way
 * to its bus. Initialize must come before Mix, since it sizes the scratch buffer and supplies the
 * graph.
 */
#include "Mixer.h"

#include <algorithm>
#include <cmath>

namespace Audio {

namespace {

// Coefficient of a one-pole lowpass, 1 - e^(-2 pi cutoff / rate): the share of the gap to the
// input that the filter closes per frame. 1000 Hz at 48000 gives about 0.123; a higher cutoff
// comes nearer to 1.
float OnePole(float cutoff, int rate) { return 1.0f - std::exp(-6.2831853f * cutoff / static_cast<float>(rate)); }

// Adds count frames of a sample from srcPos (in source frames, advancing by step per output
// frame) into interleaved stereo, scaled; a sample at the output rate is copied without
// interpolation.
template <class S, int C>
void MixTrack(const S* data, int64_t frames, bool loop, double srcPos, double step, float scale, float* out, int count)
{
    // With equal rates and a whole start position, every read falls exactly on a source frame.
    if (step == 1.0 && srcPos == std::floor(srcPos)) {
        int64_t i = static_cast<int64_t>(srcPos);
        for (int f = 0; f < count; ++f, ++i) {
            if (i >= frames) {
                if (!loop)
                    return;
                i -= frames;
            }
            out[2 * f] += static_cast<float>(data[i * C]) * scale;
            // For mono, C - 1 is 0, so both sides read the same value.
            out[2 * f + 1] += static_cast<float>(data[i * C + C - 1]) * scale;
        }
        return;
    }
    const double end = static_cast<double>(frames);
    for (int f = 0; f < count; ++f, srcPos += step) {
        if (srcPos >= end) {
            if (!loop)
                return;
            srcPos -= end;
        }
        const int64_t i0 = static_cast<int64_t>(srcPos);
        int64_t i1 = i0 + 1;
        // The last frame has no successor: a loop blends towards frame 0, a one-shot holds its
        // last value.
        if (i1 >= frames)
            i1 = loop ? 0 : i0;
        const float w = static_cast<float>(srcPos - static_cast<double>(i0));
        for (int c = 0; c < 2; ++c) {
            const int sc = C == 2 ? c : 0;
            const float a = static_cast<float>(data[i0 * C + sc]);
            const float b = static_cast<float>(data[i1 * C + sc]);
            out[2 * f + c] += (a + (b - a) * w) * scale;
        }
    }
}

} // namespace

void Mixer::Initialize(int outputRate, int voiceCount, std::unique_ptr<MixGraph> firstGraph)
{
    rate = outputRate;
    voices.assign(static_cast<std::size_t>(voiceCount), Voice{});
    graph = std::move(firstGraph);
    scratch.assign(2 * maxBlock, 0.0f);
}

std::unique_ptr<MixGraph> Mixer::Replace(std::unique_ptr<MixGraph> next)
{
    // Carries the filter memory over, so a running lowpass continues from its last value instead
    // of jumping. Matching by index relies on both graphs listing the same buses first.
    for (std::size_t b = 0; b < graph->buses.size() && b < next->buses.size(); ++b)
        std::copy(std::begin(graph->buses[b].lowpassState), std::end(graph->buses[b].lowpassState),
                  std::begin(next->buses[b].lowpassState));
    graph.swap(next);
    return next;
}

void Mixer::MixVoice(Voice& voice, int frames)
{
    const EventDef& def = *voice.def;
    float gain = voice.volume;
    float left = 1, right = 1;
    if (def.is3D) {
        const float dx = voice.attributes.position.x - listener.position.x;
        const float dy = voice.attributes.position.y - listener.position.y;
        const float dz = voice.attributes.position.z - listener.position.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Gain falls linearly between the two distances: with 1 and 20, a distance of 10.5 gives
        // 9.5 / 19 = 0.5.
        if (distance >= voice.maxDistance)
            gain = 0;
        else if (distance > voice.minDistance)
            gain *= (voice.maxDistance - distance) / std::max(voice.maxDistance - voice.minDistance, 1e-6f);
        // An offset of (3, 0, 4) has distance 5 and pan 0.6, so left drops to 0.4 and right stays
        // at 1. At the listener's own position pan is 0, which avoids a division by zero.
        const float pan = distance > 1e-6f ? std::clamp(dx / distance, -1.0f, 1.0f) : 0.0f;
        left = pan > 0 ? 1 - pan : 1;
        right = pan < 0 ? 1 + pan : 1;
    }
    const int64_t length = def.LengthFrames(rate);
    // A length of 0 counts as not looping, because the position is taken modulo the length below.
    const bool loops = def.loop && length > 0;
    const bool stopping = voice.state == PlaybackState::STOPPING;
    // fadeOut is in seconds: 0.5 at 48000 lowers the fade by 1/24000 per frame. Without a fade-out
    // the step is 1, which silences the voice from the first frame.
    const float fadeStep = stopping ? (def.fadeOut > 0 ? 1.0f / (def.fadeOut * rate) : 1.0f) : 0.0f;

    float* mix = scratch.data();
    std::fill(mix, mix + 2 * frames, 0.0f);
    // A voice with no gain skips the track work, but its position and fade still advance below.
    if (gain > 0) {
        for (std::size_t t = 0; t < def.tracks.size(); ++t) {
            const TrackDef& track = def.tracks[t];
            // The acquire pairs with the loader's release store, so a true flag means the data is
            // complete. Until then the track is silent while the timeline runs on.
            if (!track.sample || !track.sample->ready.load(std::memory_order_acquire))
                continue;
            float trackGain = gain * track.gain;
            for (const auto& a : def.automation)
                if (a.track == static_cast<int>(t))
                    trackGain *= a.Evaluate(voice.parameters[a.parameter]);
            if (trackGain == 0)
                continue;
            const SampleData& s = track.sample->data;
            // Source frames per output frame: 44100 Hz material at 48000 advances by 0.91875.
            const double step = static_cast<double>(s.sampleRate) / rate;
            const int64_t trackStart = static_cast<int64_t>(track.startMs * rate / 1000.0);
            const bool isFloat = !s.pcmFloat.empty();
            const float scale = isFloat ? trackGain : trackGain * (1.0f / 32768.0f);
            // The block in stretches of continuous timeline: a looping event wraps at its length.
            int f = 0;
            while (f < frames) {
                int64_t timeline = voice.position + f;
                int stretch = frames - f;
                if (loops) {
                    // With length 48000 and position 47900, a block of 256 frames splits into
                    // stretches of 100 and 156.
                    timeline %= length;
                    stretch = static_cast<int>(std::min<int64_t>(stretch, length - timeline));
                }
                int first = f;
                int64_t local = timeline - trackStart;
                if (local < 0) {
                    // Frames before the track's start stay silent; if it starts beyond this
                    // stretch, nothing is mixed.
                    first += static_cast<int>(std::min<int64_t>(-local, stretch));
                    local = 0;
                }
                if (first < f + stretch) {
                    double srcPos = static_cast<double>(local) * step;
                    // MixTrack wraps by at most one length per frame, so the start must already
                    // lie inside the sample.
                    if (track.loop)
                        srcPos = std::fmod(srcPos, static_cast<double>(s.frames));
                    float* target = mix + 2 * first;
                    const int count = f + stretch - first;
                    if (isFloat)
                        s.channels == 2 ? MixTrack<float, 2>(s.pcmFloat.data(), s.frames, track.loop, srcPos, step, scale, target, count)
                                        : MixTrack<float, 1>(s.pcmFloat.data(), s.frames, track.loop, srcPos, step, scale, target, count);
                    else
                        s.channels == 2 ? MixTrack<int16_t, 2>(s.pcm16.data(), s.frames, track.loop, srcPos, step, scale, target, count)
                                        : MixTrack<int16_t, 1>(s.pcm16.data(), s.frames, track.loop, srcPos, step, scale, target, count);
                }
                f += stretch;
            }
        }
    }
    if (def.hasLowpass) {
        float cutoff = openCutoff;
        // Automation with a negative track drives the event's own cutoff, and the lowest value
        // wins.
        for (const auto& a : def.automation)
            if (a.track < 0)
                cutoff = std::min(cutoff, a.Evaluate(voice.parameters[a.parameter]));
        if (cutoff < openCutoff) {
            const float k = OnePole(std::max(cutoff, 10.0f), rate);
            for (int f = 0; f < frames; ++f)
                for (int c = 0; c < 2; ++c) {
                    voice.lowpassState[c] += k * (mix[2 * f + c] - voice.lowpassState[c]);
                    mix[2 * f + c] = voice.lowpassState[c];
                }
        }
    }
    float* out = graph->buses[static_cast<std::size_t>(def.bus)].buffer.data();
    float fade = voice.fade;
    for (int f = 0; f < frames; ++f) {
        if (stopping)
            fade = std::max(0.0f, fade - fadeStep);
        out[2 * f] += mix[2 * f] * left * fade;
        out[2 * f + 1] += mix[2 * f + 1] * right * fade;
    }
    voice.fade = fade;
    voice.position += frames;
    if (loops)
        voice.position %= length;
    // An event that loops, or has a looping track, doesn't end by its length here, only by a
    // completed stop.
    if ((stopping && fade <= 0) || (!loops && !def.HasLoopingTrack() && voice.position >= length)) {
        voice.state = PlaybackState::STOPPED;
        voice.position = 0;
    }
}

// Moves the fade once per block: 480 frames at 48000 are 0.01 s, so a fadeIn of 0.5 s adds 0.02.
void Mixer::AdvanceSnapshot(Voice& voice, int frames)
{
    const EventDef& def = *voice.def;
    const float seconds = static_cast<float>(frames) / rate;
    if (voice.state == PlaybackState::STOPPING) {
        voice.fade = def.fadeOut > 0 ? voice.fade - seconds / def.fadeOut : 0.0f;
        if (voice.fade <= 0) {
            voice.fade = 0;
            voice.state = PlaybackState::STOPPED;
        }
    } else {
        voice.fade = def.fadeIn > 0 ? std::min(1.0f, voice.fade + seconds / def.fadeIn) : 1.0f;
    }
}

void Mixer::MixBlock(float* out, int frames)
{
    std::vector<MixBus>& buses = graph->buses;
    // Volume and cutoff are rebuilt from the base values for each block, so the snapshots' factors
    // don't pile up.
    for (auto& bus : buses) {
        std::fill(bus.buffer.begin(), bus.buffer.begin() + 2 * frames, 0.0f);
        bus.effectiveVolume = bus.volume;
        for (int v : bus.vcas)
            bus.effectiveVolume *= graph->vcaVolumes[static_cast<std::size_t>(v)];
        bus.cutoff = openCutoff;
    }
    for (auto& voice : voices) {
        if (!voice.used || !voice.def->snapshot)
            continue;
        if (voice.state == PlaybackState::PLAYING || voice.state == PlaybackState::STOPPING) {
            if (!voice.paused)
                AdvanceSnapshot(voice, frames);
            // A paused snapshot keeps applying its current fade. One that has just stopped has
            // fade 0, which makes the overrides neutral.
            for (const auto& o : voice.def->overrides) {
                MixBus& bus = buses[static_cast<std::size_t>(o.bus)];
                // The fade blends the override in: volume 0.25 at fade 0.5 gives 1 - 0.75 * 0.5 =
                // 0.625. Several snapshots on one bus multiply.
                bus.effectiveVolume *= 1 + (o.volume - 1) * voice.fade;
                if (o.lowpass > 0)
                    bus.cutoff = std::min(bus.cutoff, openCutoff + (o.lowpass - openCutoff) * voice.fade);
            }
        }
    }
    for (auto& voice : voices) {
        if (!voice.used || voice.def->snapshot)
            continue;
        if ((voice.state == PlaybackState::PLAYING || voice.state == PlaybackState::STOPPING) && !voice.paused)
            MixVoice(voice, frames);
    }
    // Children come after their parents in the list, so the walk backwards folds each
    // bus into its parent after its own children have been added.
    for (std::size_t b = buses.size(); b-- > 0;) {
        MixBus& bus = buses[b];
        float* data = bus.buffer.data();
        if (bus.cutoff < openCutoff) {
            const float k = OnePole(std::max(bus.cutoff, 10.0f), rate);
            for (int f = 0; f < frames; ++f)
                for (int c = 0; c < 2; ++c) {
                    bus.lowpassState[c] += k * (data[2 * f + c] - bus.lowpassState[c]);
                    data[2 * f + c] = bus.lowpassState[c];
                }
        }
        float* target = bus.parent >= 0 ? buses[static_cast<std::size_t>(bus.parent)].buffer.data() : out;
        const float v = bus.effectiveVolume;
        for (int i = 0; i < 2 * frames; ++i)
            target[i] += data[i] * v;
    }
}

void Mixer::Mix(float* out, int frames)
{
    while (frames > 0) {
        const int n = std::min(frames, maxBlock);
        // MixBlock only adds to out, so the block is zeroed first.
        std::fill(out, out + 2 * n, 0.0f);
        MixBlock(out, n);
        out += 2 * n;
        frames -= n;
    }
}

} // namespace Audio

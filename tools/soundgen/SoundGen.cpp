/*
 * Mixes each recipe's voices into one buffer of doubles, then turns the sum into 16-bit mono
 * samples. Render runs oscillator, low-pass, envelope and tremolo in that order for each sample,
 * with Level as the envelope, and RenderWav wraps the result as a WAV. The noise state gets the
 * same seed in each Render call and runs on across its voices, so reordering noise voices changes
 * their samples.
 */
#include "SoundGen.h"

#include "Wav.h"

#include <algorithm>
#include <cmath>

namespace SoundGen {

namespace {

constexpr double twoPi = 6.283185307179586;

// The release scales whatever the earlier stages gave: with duration 0.1 and release 0.01, t =
// 0.095 halves the level. A zero attack or decay skips its branch, so neither divides by zero.
float Level(const Envelope& e, double t, double duration)
{
    double level = 1.0;
    if (t < e.attack)
        level = t / e.attack;
    else if (t < e.attack + e.decay)
        level = 1.0 - (1.0 - e.sustain) * (t - e.attack) / e.decay;
    else
        level = e.sustain;
    const double untilEnd = duration - t;
    if (e.release > 0 && untilEnd < e.release)
        level *= std::max(0.0, untilEnd / e.release);
    return static_cast<float>(level);
}

} // namespace

float Note(int midi) { return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0)); }

std::vector<int16_t> Render(const Recipe& recipe)
{
    const std::size_t frames = static_cast<std::size_t>(std::lround(recipe.seconds * sampleRate));
    std::vector<double> mix(frames, 0.0);
    uint32_t noise = 0x9E3779B9u;
    for (const Voice& v : recipe.voices) {
        const std::size_t first = static_cast<std::size_t>(std::lround(v.start * sampleRate));
        const std::size_t count = static_cast<std::size_t>(std::lround(v.duration * sampleRate));
        double phase = 0.0;
        double low = 0.0;
        const double k = v.lowpassHz > 0 ? 1.0 - std::exp(-twoPi * v.lowpassHz / sampleRate) : 1.0;
        for (std::size_t i = 0; i < count && first + i < frames; ++i) {
            const double t = static_cast<double>(i) / sampleRate;
            const double along = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
            // Equal times give equal pitch ratios: 440 to 880 Hz passes about 622 Hz halfway. Both
            // ends must be above zero.
            const double hz = v.startHz * std::pow(static_cast<double>(v.endHz) / v.startHz, along);
            double s = 0.0;
            switch (v.wave) {
            case Wave::Sine: s = std::sin(twoPi * phase); break;
            case Wave::Square: s = phase < 0.5 ? 1.0 : -1.0; break;
            case Wave::Saw: s = 2.0 * phase - 1.0; break;
            case Wave::Noise:
                noise = noise * 1664525u + 1013904223u;
                s = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
                break;
            }
            // Phase counts turns and wraps at 1; adding it up per sample keeps the wave unbroken
            // while the pitch moves.
            phase += hz / sampleRate;
            phase -= std::floor(phase);
            low += k * (s - low);
            double level = v.gain * Level(v.envelope, t, v.duration);
            if (v.tremoloDepth > 0)
                level *= 1.0 - v.tremoloDepth * 0.5 * (1.0 - std::cos(twoPi * v.tremoloHz * t));
            mix[first + i] += low * level;
        }
    }
    std::vector<int16_t> out(frames);
    // Voices can add up beyond 1, so the sum is clamped before it is narrowed to int16_t.
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.0, 1.0) * 32767.0));
    return out;
}

std::vector<uint8_t> RenderWav(const Recipe& recipe) { return Audio::WriteWav16(1, sampleRate, Render(recipe)); }

} // namespace SoundGen

#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Renders the game's sounds from recipes into 48-kHz 16-bit mono WAV files. The same recipe
// gives the same bytes on every run.
namespace SoundGen {

inline constexpr int sampleRate = 48000;

enum class Wave { Sine, Square, Saw, Noise };

struct Envelope {
    float attack = 0.005f;  // seconds to full level
    float decay = 0.0f;     // seconds from full level down to sustain
    float sustain = 1.0f;   // level held until the release
    float release = 0.01f;  // seconds to silence at the voice's end
};

// One oscillator: its pitch moves from startHz to endHz over the voice (exponentially).
struct Voice {
    Wave wave = Wave::Sine;
    float startHz = 440.0f;
    float endHz = 440.0f;
    float gain = 0.5f;
    float start = 0.0f;    // seconds into the sound
    float duration = 0.1f; // seconds
    Envelope envelope;
    float lowpassHz = 0.0f;  // one-pole low-pass; 0 leaves it open
    float tremoloHz = 0.0f;  // amplitude wobble
    float tremoloDepth = 0.0f;
};

struct Recipe {
    std::string file; // name inside Audio/Samples
    float seconds = 1.0f;
    std::vector<Voice> voices;
};

// A note of the equal-tempered scale: 69 is A4 (440 Hz).
float Note(int midi);

std::vector<int16_t> Render(const Recipe& recipe);
std::vector<uint8_t> RenderWav(const Recipe& recipe);

// Every sound of Content/Audio/Samples.
std::vector<Recipe> GameRecipes();

} // namespace SoundGen

// The recipes of the game's own sounds. Looping sounds use whole cycles of every pitch and of
// every wobble over their length, so their ends meet without a click.
#include "SoundGen.h"

namespace SoundGen {

namespace {

Voice Blip(Wave wave, float from, float to, float seconds, float gain, float lowpass = 0.0f)
{
    Voice v;
    v.wave = wave;
    v.startHz = from;
    v.endHz = to;
    v.duration = seconds;
    v.gain = gain;
    v.envelope = {0.003f, seconds * 0.3f, 0.6f, seconds * 0.5f};
    v.lowpassHz = lowpass;
    return v;
}

Voice Held(Wave wave, float hz, float seconds, float gain, float lowpass = 0.0f)
{
    Voice v;
    v.wave = wave;
    v.startHz = v.endHz = hz;
    v.duration = seconds;
    v.gain = gain;
    v.envelope = {0.0f, 0.0f, 1.0f, 0.0f};
    v.lowpassHz = lowpass;
    return v;
}

} // namespace

std::vector<Recipe> GameRecipes()
{
    std::vector<Recipe> recipes;

    // Interface sounds: short, bright, not too loud.
    recipes.push_back({"menu_activate_item.wav", 0.12f,
                       {Blip(Wave::Square, 660, 990, 0.10f, 0.18f, 3500), Blip(Wave::Sine, 1320, 1320, 0.06f, 0.15f)}});
    recipes.push_back({"menu_select_item.wav", 0.06f, {Blip(Wave::Sine, 880, 880, 0.05f, 0.3f)}});
    recipes.push_back({"menu_settings_up.wav", 0.08f, {Blip(Wave::Sine, 600, 900, 0.07f, 0.3f)}});
    recipes.push_back({"menu_settings_down.wav", 0.08f, {Blip(Wave::Sine, 900, 600, 0.07f, 0.3f)}});

    // The area title's stinger: a rising arpeggio over a held low chord.
    Recipe stinger{"level_stinger.wav", 2.2f, {}};
    const int arpeggio[] = {48, 55, 60, 64, 67, 72};
    for (int i = 0; i < 6; ++i) {
        Voice note = Blip(Wave::Saw, Note(arpeggio[i]), Note(arpeggio[i]), 1.4f - 0.1f * i, 0.08f, 1800);
        note.start = 0.12f * i;
        note.envelope = {0.01f, 0.3f, 0.4f, 0.6f};
        stinger.voices.push_back(note);
    }
    for (int root : {36, 43}) {
        Voice pad = Blip(Wave::Sine, Note(root), Note(root), 2.2f, 0.18f);
        pad.envelope = {0.2f, 0.0f, 1.0f, 1.0f};
        stinger.voices.push_back(pad);
    }
    recipes.push_back(stinger);

    // The cells transition: a soft swell rising over about a second.
    Recipe swell{"sequence_entrance_fading.wav", 1.1f, {}};
    Voice air = Blip(Wave::Noise, 1, 1, 1.1f, 0.25f, 900);
    air.envelope = {0.85f, 0.0f, 1.0f, 0.25f};
    swell.voices.push_back(air);
    Voice rise = Blip(Wave::Sine, 180, 360, 1.1f, 0.2f);
    rise.envelope = {0.9f, 0.0f, 1.0f, 0.2f};
    swell.voices.push_back(rise);
    recipes.push_back(swell);

    // Under water: a low, slowly breathing hum (a 2-second loop).
    Recipe hum{"underwater.wav", 2.0f, {Held(Wave::Sine, 55, 2.0f, 0.25f), Held(Wave::Sine, 110, 2.0f, 0.12f),
                                         Held(Wave::Saw, 82.5f, 2.0f, 0.05f, 300)}};
    for (Voice& v : hum.voices) {
        v.tremoloHz = 0.5f;
        v.tremoloDepth = 0.4f;
    }
    recipes.push_back(hum);

    // A machine hum for the ambient-sound tests (a 1-second loop).
    recipes.push_back({"ambient_machine_hum.wav", 1.0f,
                       {Held(Wave::Sine, 120, 1.0f, 0.3f), Held(Wave::Square, 60, 1.0f, 0.08f, 600),
                        Held(Wave::Sine, 240, 1.0f, 0.08f)}});
    return recipes;
}

} // namespace SoundGen

// The recipes of the game's own sounds. Looping sounds use whole cycles of every pitch and of
// every wobble over their length, so their ends meet without a click.
#include "SoundGen.h"

#include <array>
#include <initializer_list>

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

// A loop of chords, one every secondsPerChord; each note fades out before the next chord so
// the loop's ends meet in silence.
Recipe ChordLoop(const char* file, std::initializer_list<std::array<int, 3>> chords, float secondsPerChord, Wave wave,
                 float gain, float lowpass)
{
    Recipe r{file, secondsPerChord * static_cast<float>(chords.size()), {}};
    float at = 0.0f;
    for (const auto& chord : chords) {
        for (int note : chord) {
            Voice v = Held(wave, Note(note), secondsPerChord, gain, lowpass);
            v.start = at;
            v.envelope = {0.03f, secondsPerChord * 0.4f, 0.7f, secondsPerChord * 0.3f};
            r.voices.push_back(v);
        }
        Voice bass = Held(Wave::Sine, Note(chord[0] - 12), secondsPerChord, gain * 1.5f);
        bass.start = at;
        bass.envelope = {0.02f, 0.0f, 1.0f, secondsPerChord * 0.3f};
        r.voices.push_back(bass);
        at += secondsPerChord;
    }
    return r;
}

// Kick on every beat, a noise snare on every second beat, hats between.
Recipe Drums(const char* file, float seconds, float beat)
{
    Recipe r{file, seconds, {}};
    int i = 0;
    for (float at = 0.0f; at + beat <= seconds + 1e-4f; at += beat, ++i) {
        Voice kick = Blip(Wave::Sine, 130, 45, 0.18f, 0.5f);
        kick.start = at;
        kick.envelope = {0.002f, 0.08f, 0.3f, 0.08f};
        r.voices.push_back(kick);
        if (i % 2 == 1) {
            Voice snare = Blip(Wave::Noise, 1, 1, 0.14f, 0.25f, 5000);
            snare.start = at;
            snare.envelope = {0.002f, 0.05f, 0.3f, 0.07f};
            r.voices.push_back(snare);
        }
        Voice hat = Blip(Wave::Noise, 1, 1, 0.04f, 0.08f);
        hat.start = at + beat * 0.5f;
        hat.envelope = {0.001f, 0.01f, 0.3f, 0.02f};
        r.voices.push_back(hat);
    }
    return r;
}

// A short rising figure at the start of each half of the loop.
Recipe Phrase(const char* file, float seconds, std::initializer_list<int> notes)
{
    Recipe r{file, seconds, {}};
    for (float half : {0.0f, seconds * 0.5f}) {
        float at = half;
        for (int note : notes) {
            Voice v = Blip(Wave::Square, Note(note), Note(note), 0.14f, 0.12f, 3000);
            v.start = at;
            r.voices.push_back(v);
            at += 0.12f;
        }
    }
    return r;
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
    // Game over: a falling low tone under a short noise thud.
    recipes.push_back({"interface_you_are_killed.wav", 1.2f,
                       {Blip(Wave::Saw, 220, 55, 1.1f, 0.3f, 900), Blip(Wave::Noise, 1, 1, 0.25f, 0.2f, 600)}});
    // The pause menu: a soft rising pair when it opens, the same falling when it closes.
    recipes.push_back({"interface_menu_show.wav", 0.18f,
                       {Blip(Wave::Sine, 440, 660, 0.12f, 0.25f), Blip(Wave::Sine, 880, 990, 0.08f, 0.12f)}});
    recipes.push_back({"interface_menu_hide.wav", 0.18f,
                       {Blip(Wave::Sine, 660, 440, 0.12f, 0.25f), Blip(Wave::Sine, 990, 880, 0.08f, 0.12f)}});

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

    // The energy shield's field: a bright electric hum that beats slowly (a 1-second loop);
    // its event fades it in and out with "action".
    Recipe field{"weapons_shield_field.wav", 1.0f,
                 {Held(Wave::Sine, 220, 1.0f, 0.2f), Held(Wave::Saw, 330, 1.0f, 0.05f, 1500),
                  Held(Wave::Sine, 441, 1.0f, 0.06f)}};
    for (Voice& v : field.voices) {
        v.tremoloHz = 4.0f;
        v.tremoloDepth = 0.3f;
    }
    recipes.push_back(field);

    // Wind through a shaft for the demo's ambient sounds: soft noise that swells twice a loop.
    Recipe wind{"ambient_wind.wav", 2.0f, {Held(Wave::Noise, 0, 2.0f, 0.12f, 450), Held(Wave::Sine, 70, 2.0f, 0.04f)}};
    for (Voice& v : wind.voices) {
        v.tremoloHz = 1.0f;
        v.tremoloDepth = 0.5f;
    }
    recipes.push_back(wind);

    // Music: each track is a chord loop; the music events lay a percussion loop (raised by
    // "alert") and a short phrase (raised by "kill") over it.
    recipes.push_back(ChordLoop("music_menu.wav", {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}}, 2.0f,
                                Wave::Sine, 0.1f, 0.0f));
    recipes.push_back(ChordLoop("music_demo.wav", {{50, 53, 57}, {46, 50, 53}, {53, 57, 60}, {48, 52, 55}}, 2.0f,
                                Wave::Saw, 0.06f, 1200));
    recipes.push_back(ChordLoop("music_action.wav", {{52, 55, 59}, {48, 52, 55}, {50, 54, 57}, {47, 51, 54}}, 1.0f,
                                Wave::Saw, 0.07f, 2200));
    recipes.push_back(ChordLoop("music_mech.wav", {{40, 43, 47}, {40, 43, 47}, {41, 44, 48}, {38, 41, 45}}, 1.0f,
                                Wave::Square, 0.06f, 900));
    recipes.push_back(ChordLoop("music_missile_tank.wav", {{45, 48, 52}, {44, 48, 51}, {43, 46, 50}, {44, 48, 51}},
                                1.0f, Wave::Saw, 0.07f, 1500));
    recipes.push_back(ChordLoop("music_drone.wav", {{64, 67, 71}, {62, 65, 69}, {64, 67, 71}, {65, 69, 72}}, 1.0f,
                                Wave::Square, 0.04f, 4000));
    recipes.push_back(ChordLoop("music_epilogue.wav", {{60, 64, 67}, {65, 69, 72}, {57, 60, 64}, {67, 71, 74}}, 2.0f,
                                Wave::Sine, 0.06f, 0.0f));
    recipes.push_back(Drums("music_drums_slow.wav", 4.0f, 0.5f));
    recipes.push_back(Drums("music_drums_fast.wav", 4.0f, 0.25f));
    recipes.push_back(Phrase("music_kill_phrase.wav", 4.0f, {76, 79, 83, 88}));

    // Particle effects: a soft roar of a flame tongue, the hiss of fire meeting water, and the
    // tinkles of a brass casing and a shotgun shell on the floor.
    Voice roar = Blip(Wave::Noise, 1, 1, 0.35f, 0.3f, 700);
    roar.envelope = {0.04f, 0.1f, 0.6f, 0.2f};
    recipes.push_back({"weapons_single_flame.wav", 0.35f, {roar, Blip(Wave::Sine, 90, 60, 0.3f, 0.15f)}});
    Voice hiss = Blip(Wave::Noise, 1, 1, 0.6f, 0.25f, 6000);
    hiss.envelope = {0.01f, 0.1f, 0.5f, 0.4f};
    recipes.push_back({"water_fire_water_contact.wav", 0.6f, {hiss, Blip(Wave::Noise, 1, 1, 0.3f, 0.1f, 1200)}});
    recipes.push_back({"particles_brass_case.wav", 0.12f,
                       {Blip(Wave::Sine, 3200, 3000, 0.1f, 0.2f), Blip(Wave::Sine, 4700, 4500, 0.07f, 0.1f)}});
    recipes.push_back({"particles_12gauge.wav", 0.16f,
                       {Blip(Wave::Sine, 1300, 1150, 0.14f, 0.22f), Blip(Wave::Square, 650, 600, 0.05f, 0.06f, 2500)}});

    // Surfaces: footsteps and bullet impacts, one short sample per kind of surface sound.
    const auto burst = [](float seconds, float gain, float lowpass) {
        Voice v = Blip(Wave::Noise, 1, 1, seconds, gain, lowpass);
        v.envelope = {0.002f, seconds * 0.3f, 0.3f, seconds * 0.6f};
        return v;
    };
    recipes.push_back(
        {"materials_step_hard.wav", 0.1f, {burst(0.08f, 0.25f, 1800), Blip(Wave::Sine, 110, 70, 0.06f, 0.2f)}});
    recipes.push_back({"materials_step_soft.wav", 0.12f, {burst(0.1f, 0.2f, 700)}});
    recipes.push_back(
        {"materials_step_metal.wav", 0.14f, {burst(0.05f, 0.15f, 4000), Blip(Wave::Sine, 1900, 1850, 0.12f, 0.1f)}});
    recipes.push_back(
        {"materials_step_wet.wav", 0.14f, {burst(0.12f, 0.2f, 2500), Blip(Wave::Sine, 400, 900, 0.06f, 0.06f)}});
    recipes.push_back({"materials_impact_hard.wav",
                       0.2f,
                       {burst(0.15f, 0.35f, 5000), Blip(Wave::Square, 180, 90, 0.05f, 0.1f, 1500)}});
    recipes.push_back({"materials_impact_soft.wav", 0.18f, {burst(0.15f, 0.3f, 1200)}});
    recipes.push_back({"materials_impact_metal.wav",
                       0.3f,
                       {burst(0.04f, 0.2f, 7000), Blip(Wave::Sine, 2600, 2400, 0.28f, 0.15f),
                        Blip(Wave::Sine, 3900, 3700, 0.2f, 0.07f)}});
    recipes.push_back(
        {"materials_impact_wet.wav", 0.2f, {burst(0.16f, 0.3f, 3000), Blip(Wave::Sine, 300, 1200, 0.08f, 0.08f)}});
    // The creature: wet thuds, squeals and whips; the dark flavour is lower and noisier.
    recipes.push_back({"weapons_electric_shock.wav", 0.35f,
                       {Blip(Wave::Noise, 1, 1, 0.35f, 0.25f, 7000), Blip(Wave::Square, 120, 90, 0.3f, 0.1f, 2500)}});
    recipes.push_back({"water_swim.wav", 0.4f, {Blip(Wave::Noise, 1, 1, 0.4f, 0.2f, 700)}});
    recipes.push_back({"monster_biomass_bounce.wav", 0.15f,
                       {Blip(Wave::Sine, 140, 60, 0.15f, 0.45f), Blip(Wave::Noise, 1, 1, 0.08f, 0.12f, 900)}});
    recipes.push_back({"dark_biomass_bounce.wav", 0.15f,
                       {Blip(Wave::Sine, 100, 45, 0.15f, 0.45f), Blip(Wave::Noise, 1, 1, 0.1f, 0.18f, 600)}});
    recipes.push_back({"monster_hurt.wav", 0.3f, {Blip(Wave::Saw, 520, 260, 0.3f, 0.18f, 2500)}});
    recipes.push_back({"monster_dashing.wav", 0.35f,
                       {Blip(Wave::Noise, 1, 1, 0.35f, 0.25f, 3000), Blip(Wave::Sine, 200, 400, 0.3f, 0.2f)}});
    recipes.push_back({"monster_dashing_fail.wav", 0.2f, {Blip(Wave::Square, 220, 150, 0.2f, 0.12f, 1500)}});
    recipes.push_back({"dark_biomass_hurt.wav", 0.3f, {Blip(Wave::Saw, 300, 150, 0.3f, 0.18f, 1800)}});
    recipes.push_back({"dark_biomass_dashing.wav", 0.35f,
                       {Blip(Wave::Noise, 1, 1, 0.35f, 0.25f, 2000), Blip(Wave::Sine, 140, 280, 0.3f, 0.2f)}});
    recipes.push_back({"dark_biomass_dashing_fail.wav", 0.2f, {Blip(Wave::Square, 160, 110, 0.2f, 0.12f, 1200)}});
    recipes.push_back({"monster_tendril_grab.wav", 0.1f,
                       {Blip(Wave::Noise, 1, 1, 0.06f, 0.2f, 2500), Blip(Wave::Sine, 300, 180, 0.08f, 0.2f)}});
    recipes.push_back({"monster_tendril_throw.wav", 0.15f, {Blip(Wave::Noise, 1, 1, 0.15f, 0.15f, 4000)}});
    recipes.push_back({"monster_tendril_throw_small.wav", 0.12f, {Blip(Wave::Noise, 1, 1, 0.12f, 0.12f, 6000)}});
    recipes.push_back({"monster_tendril_throw_big.wav", 0.2f,
                       {Blip(Wave::Noise, 1, 1, 0.2f, 0.18f, 2500), Blip(Wave::Sine, 90, 70, 0.2f, 0.15f)}});
    // The combat skills: the spike armor's rise, shedding and stab, and the vortex's launch.
    recipes.push_back({"skills_spike_armor_on.wav", 0.3f,
                       {Blip(Wave::Noise, 1, 1, 0.25f, 0.18f, 3500), Blip(Wave::Saw, 160, 420, 0.25f, 0.12f, 2500)}});
    recipes.push_back({"skills_spike_armor_off.wav", 0.3f,
                       {Blip(Wave::Noise, 1, 1, 0.3f, 0.18f, 2500), Blip(Wave::Saw, 420, 150, 0.25f, 0.12f, 2000)}});
    recipes.push_back({"skills_spike_armor_impalement.wav", 0.25f,
                       {Blip(Wave::Noise, 1, 1, 0.12f, 0.3f, 1800), Blip(Wave::Square, 240, 90, 0.2f, 0.15f, 1200)}});
    recipes.push_back({"monster_tentacle_vortex.wav", 0.8f,
                       {Blip(Wave::Noise, 1, 1, 0.8f, 0.2f, 1500), Blip(Wave::Saw, 90, 260, 0.7f, 0.12f, 1800),
                        Blip(Wave::Sine, 60, 45, 0.8f, 0.2f)}});
    // The net, the roar and its answers, and the held skills' switches.
    recipes.push_back({"monster_cobweb.wav", 0.25f,
                       {Blip(Wave::Noise, 1, 1, 0.2f, 0.2f, 6000), Blip(Wave::Sine, 600, 900, 0.12f, 0.12f)}});
    recipes.push_back({"humans_cobweb_catch.wav", 0.3f,
                       {Blip(Wave::Noise, 1, 1, 0.25f, 0.22f, 2500), Blip(Wave::Saw, 260, 200, 0.2f, 0.12f, 1500)}});
    recipes.push_back({"humans_cobweb_armor_catch.wav", 0.3f,
                       {Blip(Wave::Square, 900, 700, 0.15f, 0.15f, 4000), Blip(Wave::Noise, 1, 1, 0.25f, 0.15f, 2000)}});
    recipes.push_back({"monster_taunt.wav", 0.9f,
                       {Blip(Wave::Saw, 110, 70, 0.9f, 0.25f, 900), Blip(Wave::Noise, 1, 1, 0.8f, 0.15f, 700)}});
    recipes.push_back({"dark_biomass_roar.wav", 1.0f,
                       {Blip(Wave::Saw, 75, 45, 1.0f, 0.28f, 600), Blip(Wave::Noise, 1, 1, 0.9f, 0.18f, 450)}});
    recipes.push_back({"monster_taunt_pipes.wav", 0.7f,
                       {Blip(Wave::Saw, 110, 80, 0.7f, 0.18f, 400), Blip(Wave::Sine, 220, 160, 0.6f, 0.1f)}});
    recipes.push_back({"hive_taunt_muffled.wav", 0.6f, {Blip(Wave::Sine, 90, 70, 0.6f, 0.3f, 300)}});
    recipes.push_back({"hive_taunt.wav", 0.6f,
                       {Blip(Wave::Saw, 140, 100, 0.6f, 0.22f, 1200), Blip(Wave::Noise, 1, 1, 0.5f, 0.1f, 800)}});
    // The hive place: the wet squeeze in and out, the overworld entry's hatch, the growth's
    // breathing loop (2 s), the two heartbeats, the tendril's throw, and the cover's pounding.
    recipes.push_back({"hive_enter.wav", 0.7f,
                       {Blip(Wave::Noise, 1, 1, 0.6f, 0.25f, 1000), Blip(Wave::Sine, 180, 70, 0.7f, 0.3f)}});
    recipes.push_back({"hive_exit.wav", 0.7f,
                       {Blip(Wave::Noise, 1, 1, 0.6f, 0.25f, 1200), Blip(Wave::Sine, 70, 180, 0.7f, 0.3f)}});
    recipes.push_back({"hive_level_entrance_in.wav", 0.8f,
                       {Blip(Wave::Noise, 1, 1, 0.7f, 0.2f, 900), Blip(Wave::Square, 140, 60, 0.8f, 0.1f, 800)}});
    recipes.push_back({"hive_level_entrance_out.wav", 0.8f,
                       {Blip(Wave::Noise, 1, 1, 0.7f, 0.2f, 900), Blip(Wave::Square, 60, 140, 0.8f, 0.1f, 800)}});
    Recipe growth{"hive_growth.wav", 2.0f, {Held(Wave::Noise, 0, 2.0f, 0.1f, 350), Held(Wave::Sine, 50, 2.0f, 0.2f)}};
    for (Voice& v : growth.voices) {
        v.tremoloHz = 1.0f;
        v.tremoloDepth = 0.6f;
    }
    recipes.push_back(growth);
    recipes.push_back({"hive_heart_beat_a.wav", 0.2f, {Blip(Wave::Sine, 70, 40, 0.2f, 0.45f)}});
    recipes.push_back({"hive_heart_beat_b.wav", 0.2f, {Blip(Wave::Sine, 60, 35, 0.2f, 0.35f)}});
    recipes.push_back({"hive_tendril_throw.wav", 0.3f,
                       {Blip(Wave::Noise, 1, 1, 0.3f, 0.2f, 2500), Blip(Wave::Sine, 240, 120, 0.25f, 0.15f)}});
    recipes.push_back({"demolition_thru_the_wall_pound.wav", 0.4f,
                       {Blip(Wave::Sine, 90, 40, 0.3f, 0.5f), Blip(Wave::Noise, 1, 1, 0.4f, 0.3f, 1500)}});
    recipes.push_back({"demolition_thru_the_wall_pound_success.wav", 1.0f,
                       {Blip(Wave::Sine, 80, 30, 0.6f, 0.5f), Blip(Wave::Noise, 1, 1, 1.0f, 0.35f, 2500),
                        Blip(Wave::Square, 300, 120, 0.5f, 0.08f, 1500)}});
    // The obstacles' pounds and tear-offs, one set per material: vent, wood, brick, reinforced
    // (a higher body and a brighter crash for the metal panels).
    recipes.push_back({"demolition_obstacles_vent_pound_weak.wav", 0.25f,
                       {Blip(Wave::Square, 420, 210, 0.2f, 0.25f), Blip(Wave::Noise, 1, 1, 0.2f, 0.2f, 1800)}});
    recipes.push_back({"demolition_obstacles_vent_pound_strong.wav", 0.4f,
                       {Blip(Wave::Square, 420, 140, 0.35f, 0.5f), Blip(Wave::Noise, 1, 1, 0.35f, 0.35f, 1800)}});
    recipes.push_back({"demolition_obstacles_vent_tearoff_weak.wav", 0.5f,
                       {Blip(Wave::Noise, 1, 1, 0.5f, 0.3f, 1800), Blip(Wave::Square, 840, 420, 0.3f, 0.15f)}});
    recipes.push_back({"demolition_obstacles_vent_tearoff_strong.wav", 0.8f,
                       {Blip(Wave::Noise, 1, 1, 0.8f, 0.45f, 3600), Blip(Wave::Square, 420, 105, 0.6f, 0.4f)}});
    recipes.push_back({"demolition_obstacles_wood_pound_weak.wav", 0.25f,
                       {Blip(Wave::Saw, 180, 90, 0.2f, 0.25f), Blip(Wave::Noise, 1, 1, 0.2f, 0.2f, 900)}});
    recipes.push_back({"demolition_obstacles_wood_pound_strong.wav", 0.4f,
                       {Blip(Wave::Saw, 180, 60, 0.35f, 0.5f), Blip(Wave::Noise, 1, 1, 0.35f, 0.35f, 900)}});
    recipes.push_back({"demolition_obstacles_wood_tearoff_weak.wav", 0.5f,
                       {Blip(Wave::Noise, 1, 1, 0.5f, 0.3f, 900), Blip(Wave::Saw, 360, 180, 0.3f, 0.15f)}});
    recipes.push_back({"demolition_obstacles_wood_tearoff_strong.wav", 0.8f,
                       {Blip(Wave::Noise, 1, 1, 0.8f, 0.45f, 1800), Blip(Wave::Saw, 180, 45, 0.6f, 0.4f)}});
    recipes.push_back({"demolition_obstacles_brick_pound_weak.wav", 0.25f,
                       {Blip(Wave::Sine, 110, 55, 0.2f, 0.25f), Blip(Wave::Noise, 1, 1, 0.2f, 0.2f, 1200)}});
    recipes.push_back({"demolition_obstacles_brick_pound_strong.wav", 0.4f,
                       {Blip(Wave::Sine, 110, 36, 0.35f, 0.5f), Blip(Wave::Noise, 1, 1, 0.35f, 0.35f, 1200)}});
    recipes.push_back({"demolition_obstacles_brick_tearoff_weak.wav", 0.5f,
                       {Blip(Wave::Noise, 1, 1, 0.5f, 0.3f, 1200), Blip(Wave::Sine, 220, 110, 0.3f, 0.15f)}});
    recipes.push_back({"demolition_obstacles_brick_tearoff_strong.wav", 0.8f,
                       {Blip(Wave::Noise, 1, 1, 0.8f, 0.45f, 2400), Blip(Wave::Sine, 110, 27, 0.6f, 0.4f)}});
    recipes.push_back({"demolition_obstacles_reinforced_pound_weak.wav", 0.25f,
                       {Blip(Wave::Square, 260, 130, 0.2f, 0.25f), Blip(Wave::Noise, 1, 1, 0.2f, 0.2f, 3000)}});
    recipes.push_back({"demolition_obstacles_reinforced_pound_strong.wav", 0.4f,
                       {Blip(Wave::Square, 260, 86, 0.35f, 0.5f), Blip(Wave::Noise, 1, 1, 0.35f, 0.35f, 3000)}});
    recipes.push_back({"demolition_obstacles_reinforced_tearoff_weak.wav", 0.5f,
                       {Blip(Wave::Noise, 1, 1, 0.5f, 0.3f, 3000), Blip(Wave::Square, 520, 260, 0.3f, 0.15f)}});
    recipes.push_back({"demolition_obstacles_reinforced_tearoff_strong.wav", 0.8f,
                       {Blip(Wave::Noise, 1, 1, 0.8f, 0.45f, 6000), Blip(Wave::Square, 260, 65, 0.6f, 0.4f)}});
    // The upgrade jar: the hiss of its cracked glass (a 2 s loop), the crack, the burst, the
    // creature breaking out, and the wet pull of the upgrade being absorbed.
    Recipe steam{"environment_steam_flow.wav", 2.0f, {Held(Wave::Noise, 0, 2.0f, 0.25f, 3000)}};
    steam.voices[0].tremoloHz = 2.0f;
    steam.voices[0].tremoloDepth = 0.3f;
    recipes.push_back(steam);
    recipes.push_back({"demolition_glass_crack.wav", 0.2f,
                       {Blip(Wave::Noise, 1, 1, 0.15f, 0.35f, 7000), Blip(Wave::Square, 2400, 1800, 0.05f, 0.08f)}});
    recipes.push_back({"demolition_jar_explosion.wav", 1.2f,
                       {Blip(Wave::Noise, 1, 1, 1.0f, 0.4f, 5000), Blip(Wave::Sine, 70, 30, 0.8f, 0.35f),
                        Blip(Wave::Square, 1800, 900, 0.3f, 0.06f, 6000)}});
    recipes.push_back({"demolition_coming_out_of_jar.wav", 1.0f,
                       {Blip(Wave::Noise, 1, 1, 0.9f, 0.6f, 4000), Blip(Wave::Saw, 110, 60, 0.7f, 0.25f, 1200)}});
    recipes.push_back({"monster_tendril_upgrade.wav", 1.5f,
                       {Blip(Wave::Noise, 1, 1, 1.4f, 0.2f, 1500), Blip(Wave::Sine, 90, 260, 1.5f, 0.3f)}});
    recipes.push_back({"skills_keratosis_on.wav", 0.25f,
                       {Blip(Wave::Noise, 1, 1, 0.2f, 0.2f, 1200), Blip(Wave::Square, 180, 240, 0.2f, 0.12f, 1500)}});
    recipes.push_back({"skills_keratosis_off.wav", 0.3f,
                       {Blip(Wave::Noise, 1, 1, 0.3f, 0.25f, 2500), Blip(Wave::Square, 240, 150, 0.2f, 0.1f, 1500)}});
    recipes.push_back({"skills_cloak_on.wav", 0.3f, {Blip(Wave::Sine, 400, 1200, 0.3f, 0.2f)}});
    recipes.push_back({"skills_cloak_off.wav", 0.3f, {Blip(Wave::Sine, 1200, 400, 0.3f, 0.2f)}});
    // Possession: the morph's wet swell, the ultimate morph's long groan, the tadpole's crawling
    // loop and its bite.
    recipes.push_back({"monster_impersonation_spawn.wav", 0.6f,
                       {Blip(Wave::Noise, 1, 1, 0.6f, 0.25f, 1200), Blip(Wave::Sine, 80, 220, 0.5f, 0.3f)}});
    recipes.push_back({"monster_impersonation_ultimate_morph.wav", 1.2f,
                       {Blip(Wave::Saw, 70, 40, 1.2f, 0.2f, 900), Blip(Wave::Noise, 1, 1, 1.0f, 0.15f, 700)}});
    recipes.push_back({"monster_impersonation_tentacle.wav", 0.5f, {Blip(Wave::Noise, 1, 1, 0.5f, 0.08f, 3500)}});
    recipes.push_back({"monster_impersonation_catch.wav", 0.25f,
                       {Blip(Wave::Noise, 1, 1, 0.2f, 0.3f, 2000), Blip(Wave::Square, 260, 120, 0.2f, 0.12f, 1800)}});
    // The large door: its motor (a 2 s loop, a grinding hum whose level the door's "action"
    // gates) and the heavy knock of the creature hammering on a metal gate.
    Recipe motor{"doors_mech_door_both_sides_time.wav", 2.0f,
                 {Held(Wave::Saw, 55, 2.0f, 0.2f, 700), Held(Wave::Noise, 0, 2.0f, 0.08f, 900)}};
    motor.voices[0].tremoloHz = 8.0f;
    motor.voices[0].tremoloDepth = 0.4f;
    recipes.push_back(motor);
    // The grab's mouth and eating tendril; the dark flavour's versions are lower.
    const struct {
        const char* name;
        float pitch;
    } flavours[] = {{"monster", 1.0f}, {"dark_biomass", 0.7f}};
    for (const auto& f : flavours) {
        const std::string prefix = f.name;
        const float p = f.pitch;
        recipes.push_back({prefix + "_eating_human.wav", 0.45f,
                           {Blip(Wave::Noise, 1, 1, 0.45f, 0.3f, 1800 * p), Blip(Wave::Saw, 160 * p, 90 * p, 0.3f, 0.15f, 1200)}});
        recipes.push_back({prefix + "_mouth_show.wav", 0.2f,
                           {Blip(Wave::Sine, 180 * p, 320 * p, 0.2f, 0.25f), Blip(Wave::Noise, 1, 1, 0.1f, 0.08f, 2000)}});
        recipes.push_back({prefix + "_mouth_hide.wav", 0.2f,
                           {Blip(Wave::Sine, 320 * p, 160 * p, 0.2f, 0.25f), Blip(Wave::Noise, 1, 1, 0.1f, 0.08f, 1500)}});
        recipes.push_back({prefix + "_tendril_show.wav", 0.15f,
                           {Blip(Wave::Noise, 1, 1, 0.15f, 0.15f, 5000 * p), Blip(Wave::Sine, 250 * p, 500 * p, 0.12f, 0.12f)}});
        recipes.push_back({prefix + "_tendril_hide.wav", 0.15f,
                           {Blip(Wave::Noise, 1, 1, 0.15f, 0.15f, 3000 * p), Blip(Wave::Sine, 500 * p, 250 * p, 0.12f, 0.12f)}});
    }
    // The power devices: the node's rising charge hum and its shock crackle, the switch's click
    // and its two countdown ticks, and the turbine's rotor (a 1 s loop whose level follows its
    // "speed").
    recipes.push_back({"power_node_pn_charging.wav", 2.0f,
                       {Blip(Wave::Saw, 60, 240, 2.0f, 0.15f, 1500), Blip(Wave::Noise, 1, 1, 2.0f, 0.05f, 2500)}});
    recipes.push_back({"power_node_electric_shock.wav", 0.3f,
                       {Blip(Wave::Noise, 1, 1, 0.3f, 0.4f, 8000), Blip(Wave::Square, 1500, 300, 0.2f, 0.12f)}});
    recipes.push_back({"switches_switch.wav", 0.12f,
                       {Blip(Wave::Square, 1800, 900, 0.05f, 0.2f), Blip(Wave::Noise, 1, 1, 0.08f, 0.15f, 4000)}});
    recipes.push_back({"switches_switch_countdown_1.wav", 2.0f,
                       {Blip(Wave::Sine, 1200, 1200, 0.1f, 0.2f), Blip(Wave::Sine, 1200, 1200, 0.1f, 0.2f)}});
    recipes.back().voices[1].start = 1.0f;
    recipes.push_back({"switches_switch_countdown_2.wav", 2.0f,
                       {Blip(Wave::Sine, 900, 900, 0.1f, 0.2f), Blip(Wave::Sine, 900, 900, 0.1f, 0.2f)}});
    recipes.back().voices[1].start = 1.0f;
    Recipe rotor{"turbine_rotor.wav", 1.0f,
                 {Held(Wave::Noise, 0, 1.0f, 0.18f, 1200), Held(Wave::Saw, 48, 1.0f, 0.1f, 500)}};
    rotor.voices[0].tremoloHz = 12.0f;
    rotor.voices[0].tremoloDepth = 0.5f;
    recipes.push_back(rotor);
    // The guards' weapons: three shots from a light crack to a heavy boom, a metallic cock for
    // each, the flamethrower's roaring loop (its "action" gates it) and igniter, and the click
    // of an empty gun.
    const auto shot = [](const std::string& file, float seconds, float thumpHz, float lowpass, float gain) {
        Voice crack = Blip(Wave::Noise, 1, 1, seconds, gain, lowpass);
        crack.envelope = {0.001f, seconds * 0.2f, 0.25f, seconds * 0.7f};
        return Recipe{file, seconds, {crack, Blip(Wave::Sine, thumpHz, thumpHz * 0.4f, seconds * 0.6f, gain * 0.8f)}};
    };
    const auto cock = [](const std::string& file, float hz) {
        return Recipe{file, 0.25f,
                      {Blip(Wave::Square, hz, hz * 0.9f, 0.04f, 0.12f, 4000),
                       [&] {
                           Voice second = Blip(Wave::Square, hz * 0.8f, hz * 0.7f, 0.05f, 0.14f, 3000);
                           second.start = 0.15f;
                           return second;
                       }()}};
    };
    recipes.push_back(shot("weapons_pistol.wav", 0.25f, 180, 6000, 0.4f));
    recipes.push_back(cock("weapons_pistol_cock.wav", 2400));
    recipes.push_back(shot("weapons_assault_rifle.wav", 0.2f, 140, 5000, 0.4f));
    recipes.push_back(cock("weapons_assault_rifle_cock.wav", 1800));
    recipes.push_back(shot("weapons_shotgun.wav", 0.5f, 90, 2500, 0.5f));
    recipes.push_back(cock("weapons_shotgun_cock.wav", 1200));
    Recipe flame{"weapons_flamethrower.wav", 1.0f,
                 {Held(Wave::Noise, 0, 1.0f, 0.3f, 900), Held(Wave::Sine, 70, 1.0f, 0.1f)}};
    flame.voices[0].tremoloHz = 6.0f;
    flame.voices[0].tremoloDepth = 0.3f;
    recipes.push_back(flame);
    recipes.push_back({"weapons_flamethrower_cock.wav", 0.3f,
                       {Blip(Wave::Noise, 1, 1, 0.3f, 0.2f, 5000), Blip(Wave::Square, 900, 600, 0.1f, 0.08f, 3000)}});
    recipes.push_back({"weapons_no_ammo.wav", 0.06f, {Blip(Wave::Square, 3000, 2800, 0.03f, 0.12f, 6000)}});
    // The plain doors: a creak, a soft close, a slam and a lock click for each kind (heavier
    // kinds lower), the block door's blocks appearing and dissolving, the flood gate's hydraulics
    // and the glass wall shattering.
    const struct {
        const char* name;
        float pitch;
        Wave wave;
    } doorKinds[] = {{"grating", 1.0f, Wave::Square}, {"wooden", 0.6f, Wave::Saw}, {"bars", 0.85f, Wave::Square},
                     {"steel", 0.5f, Wave::Square}};
    for (const auto& k : doorKinds) {
        const std::string kind = k.name;
        const float p = k.pitch;
        Recipe creak{"doors_door_creak_" + kind + ".wav", 0.5f, {Held(Wave::Saw, 260 * p, 0.5f, 0.12f, 1400 * p)}};
        creak.voices[0].tremoloHz = 23.0f;
        creak.voices[0].tremoloDepth = 0.7f;
        recipes.push_back(creak);
        recipes.push_back({"doors_door_close_" + kind + ".wav", 0.2f,
                           {Blip(k.wave, 300 * p, 150 * p, 0.15f, 0.2f, 1600), Blip(Wave::Noise, 1, 1, 0.1f, 0.1f, 1500)}});
        recipes.push_back({"doors_door_shut_" + kind + ".wav", 0.45f,
                           {Blip(k.wave, 220 * p, 70 * p, 0.4f, 0.45f, 1200), Blip(Wave::Noise, 1, 1, 0.3f, 0.35f, 2200)}});
        recipes.push_back({"doors_door_lock_" + kind + ".wav", 0.15f,
                           {Blip(Wave::Square, 1400 * p, 900 * p, 0.05f, 0.2f), Blip(Wave::Square, 1100 * p, 700 * p, 0.06f, 0.2f)}});
    }
    recipes.push_back({"doors_block_door_activate.wav", 0.3f,
                       {Blip(Wave::Sine, 300, 900, 0.3f, 0.3f), Blip(Wave::Noise, 1, 1, 0.2f, 0.08f, 4000)}});
    recipes.push_back({"doors_block_door_deactivate.wav", 0.3f,
                       {Blip(Wave::Sine, 900, 300, 0.3f, 0.3f), Blip(Wave::Noise, 1, 1, 0.2f, 0.08f, 4000)}});
    recipes.push_back({"doors_large_door_open.wav", 1.5f,
                       {Blip(Wave::Noise, 1, 1, 1.0f, 0.3f, 5000), Held(Wave::Saw, 60, 1.5f, 0.15f, 600)}});
    recipes.push_back({"doors_large_door_close.wav", 1.2f,
                       {Held(Wave::Saw, 50, 1.0f, 0.18f, 600), Blip(Wave::Square, 120, 40, 0.4f, 0.4f, 900)}});
    recipes.push_back({"demolition_breaking_window.wav", 0.7f,
                       {Blip(Wave::Noise, 1, 1, 0.7f, 0.4f, 9000), Blip(Wave::Sine, 3200, 1800, 0.4f, 0.12f)}});
    // The level goal: the wings bursting open, the seal's wet shudder at each activation; a
    // lamp's bulb breaking; the lift's motor (a 2 s loop that its "action" gates).
    recipes.push_back({"doors_level_end_door.wav", 1.2f,
                       {Blip(Wave::Noise, 1, 1, 1.0f, 0.45f, 2500), Blip(Wave::Square, 160, 50, 1.0f, 0.3f, 900),
                        Blip(Wave::Sine, 60, 30, 1.2f, 0.4f)}});
    recipes.push_back({"doors_level_end_door_seal.wav", 0.6f,
                       {Blip(Wave::Saw, 90, 60, 0.6f, 0.25f, 700), Blip(Wave::Noise, 1, 1, 0.4f, 0.15f, 1200)}});
    recipes.push_back({"demolition_lamp_hit.wav", 0.35f,
                       {Blip(Wave::Noise, 1, 1, 0.3f, 0.4f, 7000), Blip(Wave::Square, 2200, 900, 0.1f, 0.1f, 5000)}});
    Recipe lift{"environment_lift_1.wav", 2.0f,
                {Held(Wave::Saw, 70, 2.0f, 0.15f, 600), Held(Wave::Noise, 0, 2.0f, 0.06f, 700)}};
    lift.voices[0].tremoloHz = 5.0f;
    lift.voices[0].tremoloDepth = 0.3f;
    recipes.push_back(lift);
    // The humans' voices: eight short cries per voice, pitched by the voice; the armoured
    // voice is muffled by its helmet.
    const struct {
        const char* name;
        float hz;
        float lowpass;
    } humanVoices[] = {{"male0", 120, 0},  {"male1", 105, 0},  {"male2", 135, 0},  {"male3", 95, 0},
                       {"male4", 145, 0},  {"male5", 115, 0},  {"male6", 125, 0},  {"male7", 100, 0},
                       {"fem1", 220, 0},   {"fem2", 250, 0},   {"armor_male", 110, 1400}};
    for (const auto& v : humanVoices) {
        const std::string prefix = std::string("humans_") + v.name + "_";
        const float f = v.hz, lp = v.lowpass;
        recipes.push_back({prefix + "panic_breath.wav", 0.4f,
                           {Blip(Wave::Noise, 1, 1, 0.35f, 0.12f, lp > 0 ? lp : 1800), Blip(Wave::Saw, f, f * 0.9f, 0.3f, 0.05f, 900)}});
        recipes.push_back({prefix + "scream.wav", 0.45f, {Blip(Wave::Saw, f * 2.0f, f * 2.6f, 0.4f, 0.25f, lp)}});
        Voice hysterical = Blip(Wave::Square, f * 2.2f, f * 2.4f, 0.4f, 0.15f, lp > 0 ? lp : 2500);
        hysterical.tremoloHz = 10.0f;
        hysterical.tremoloDepth = 0.6f;
        recipes.push_back({prefix + "hysterical.wav", 0.45f, {hysterical}});
        recipes.push_back({prefix + "normal_to_corpse_scream.wav", 0.45f, {Blip(Wave::Saw, f * 2.5f, f * 0.8f, 0.4f, 0.25f, lp)}});
        recipes.push_back({prefix + "drowning_death.wav", 0.45f,
                           {Blip(Wave::Sine, f, f * 0.5f, 0.4f, 0.25f), Blip(Wave::Noise, 1, 1, 0.4f, 0.1f, 600)}});
        recipes.push_back({prefix + "fling_scream.wav", 0.35f, {Blip(Wave::Saw, f * 3.0f, f * 3.5f, 0.3f, 0.22f, lp)}});
        recipes.push_back({prefix + "corpse_death_scream.wav", 0.4f, {Blip(Wave::Saw, f * 1.5f, f * 0.6f, 0.35f, 0.22f, lp)}});
        Voice living = Blip(Wave::Saw, f, f * 1.2f, 0.4f, 0.2f, lp > 0 ? lp : 1500);
        living.tremoloHz = 6.0f;
        living.tremoloDepth = 0.5f;
        recipes.push_back({prefix + "living_corpse_scream.wav", 0.45f, {living}});
    }
    // A body and a head hitting the floor, and the same in armour.
    recipes.push_back({"humans_body_hit.wav", 0.2f, {Blip(Wave::Sine, 90, 45, 0.18f, 0.4f), Blip(Wave::Noise, 1, 1, 0.1f, 0.15f, 800)}});
    recipes.push_back({"humans_head_hit.wav", 0.15f, {Blip(Wave::Sine, 160, 80, 0.12f, 0.35f), Blip(Wave::Noise, 1, 1, 0.08f, 0.12f, 1200)}});
    recipes.push_back({"humans_body_hit_armor.wav", 0.25f,
                       {Blip(Wave::Square, 180, 90, 0.2f, 0.2f, 2000), Blip(Wave::Noise, 1, 1, 0.15f, 0.2f, 3000)}});
    recipes.push_back({"humans_head_helmet_hit.wav", 0.2f,
                       {Blip(Wave::Square, 420, 300, 0.15f, 0.2f, 4000), Blip(Wave::Sine, 900, 700, 0.1f, 0.1f)}});
    // The props' loops (1 s): keys clicking, a low strain, a game's blips.
    Recipe typing{"environment_pc_typing.wav", 1.0f, {}};
    for (int i = 0; i < 8; ++i) {
        Voice key = Blip(Wave::Noise, 1, 1, 0.03f, 0.12f, 4000);
        key.start = 0.125f * static_cast<float>(i) + (i % 3 == 0 ? 0.02f : 0.0f);
        typing.voices.push_back(key);
    }
    recipes.push_back(typing);
    Recipe strain{"environment_shitting.wav", 1.0f, {Held(Wave::Saw, 60, 1.0f, 0.06f, 400)}};
    strain.voices[0].tremoloHz = 2.0f;
    strain.voices[0].tremoloDepth = 0.5f;
    recipes.push_back(strain);
    Recipe gaming{"environment_pc_gaming.wav", 1.0f, {}};
    const int gameNotes[] = {72, 76, 79, 76};
    for (int i = 0; i < 4; ++i) {
        Voice blip = Blip(Wave::Square, Note(gameNotes[i]), Note(gameNotes[i]), 0.1f, 0.06f, 3000);
        blip.start = 0.25f * static_cast<float>(i);
        gaming.voices.push_back(blip);
    }
    recipes.push_back(gaming);
    // The instant-kill grid's shared loop: a 100 Hz mains buzz with a crackle riding on it.
    Recipe grid{"instakill_grid_grid_active.wav", 1.0f,
                {Held(Wave::Square, 100, 1.0f, 0.08f, 900), Held(Wave::Noise, 0, 1.0f, 0.08f, 5000)}};
    grid.voices[1].tremoloHz = 20.0f;
    grid.voices[1].tremoloDepth = 0.6f;
    recipes.push_back(grid);
    // A heavy chain striking a wall: a low metal clank with a short rattle after it.
    recipes.push_back({"verlet_objects_large_chain.wav", 0.35f,
                       {Blip(Wave::Square, 310, 190, 0.12f, 0.35f, 2400), Blip(Wave::Noise, 1, 1, 0.3f, 0.18f, 4200)}});
    // The destructible props: porcelain and a set's crash, a lamp's glassy knock, the
    // televisions' 1 s loops (a ticker's blips, a voice's murmur, code's clicks, the noise) and
    // the three radio stations' loops of 4, 5 and 6 s.
    recipes.push_back({"demolition_destructibles_restroom_hardware.wav", 0.6f,
                       {Blip(Wave::Noise, 1, 1, 0.6f, 0.4f, 5000), Blip(Wave::Sine, 900, 300, 0.4f, 0.2f)}});
    recipes.push_back({"demolition_destructibles_tv.wav", 0.6f,
                       {Blip(Wave::Noise, 1, 1, 0.6f, 0.4f, 7000), Blip(Wave::Square, 2400, 200, 0.3f, 0.12f, 3000)}});
    recipes.push_back({"demolition_lamp_bounce.wav", 0.2f,
                       {Blip(Wave::Sine, 1800, 1500, 0.2f, 0.25f), Blip(Wave::Noise, 1, 1, 0.08f, 0.1f, 6000)}});
    const struct {
        const char* file;
        float hz;
        Wave wave;
        float lowpass;
    } channels[] = {{"environment_tv_stock.wav", 660, Wave::Square, 2500},
                    {"environment_tv_news.wav", 180, Wave::Saw, 900},
                    {"environment_tv_code.wav", 1200, Wave::Square, 4000},
                    {"environment_tv.wav", 240, Wave::Saw, 1500}};
    for (const auto& c : channels) {
        Recipe loop{c.file, 1.0f, {Held(Wave::Noise, 0, 1.0f, 0.03f, 6000)}};
        for (int i = 0; i < 4; ++i) {
            Voice v = Blip(c.wave, c.hz, c.hz * 0.9f, 0.15f, 0.05f, c.lowpass);
            v.start = 0.25f * static_cast<float>(i);
            loop.voices.push_back(v);
        }
        recipes.push_back(loop);
    }
    recipes.push_back({"environment_tv_noise.wav", 1.0f, {Held(Wave::Noise, 0, 1.0f, 0.08f, 8000)}});
    recipes.push_back(ChordLoop("diegetic_radio_0.wav", {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}, 1.0f,
                                Wave::Sine, 0.04f, 2000));
    recipes.push_back(ChordLoop("diegetic_radio_1.wav",
                                {{62, 66, 69}, {59, 62, 66}, {55, 59, 62}, {57, 61, 64}, {62, 66, 69}}, 1.0f,
                                Wave::Square, 0.025f, 1500));
    recipes.push_back(ChordLoop("diegetic_radio_2.wav",
                                {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}, {57, 60, 64}, {52, 55, 59}},
                                1.0f, Wave::Saw, 0.02f, 1200));
    // The jammer: its case bouncing and striking hard, and its death crackle; the C4's arming
    // beeps, the click of its wire, and the blast.
    recipes.push_back({"sentry_drone_sentry_drone_bounce.wav", 0.2f,
                       {Blip(Wave::Square, 520, 300, 0.12f, 0.2f, 2500), Blip(Wave::Noise, 1, 1, 0.08f, 0.1f, 3000)}});
    recipes.push_back({"sentry_drone_sentry_drone_impact.wav", 0.35f,
                       {Blip(Wave::Square, 300, 120, 0.25f, 0.3f, 1800), Blip(Wave::Noise, 1, 1, 0.2f, 0.25f, 2500)}});
    recipes.push_back({"sentry_drone_death.wav", 0.8f,
                       {Blip(Wave::Noise, 1, 1, 0.7f, 0.35f, 6000), Blip(Wave::Saw, 900, 80, 0.6f, 0.2f, 2000)}});
    Recipe arming{"environment_c4_arming.wav", 0.6f, {}};
    for (int i = 0; i < 3; ++i) {
        Voice beep = Blip(Wave::Square, 1800, 1800, 0.08f, 0.15f, 4000);
        beep.start = 0.18f * static_cast<float>(i);
        arming.voices.push_back(beep);
    }
    recipes.push_back(arming);
    recipes.push_back({"environment_c4_mount.wav", 0.15f,
                       {Blip(Wave::Noise, 1, 1, 0.05f, 0.3f, 5000), Blip(Wave::Square, 700, 500, 0.06f, 0.15f, 3000)}});
    recipes.push_back({"demolition_explosion.wav", 2.0f,
                       {Blip(Wave::Noise, 1, 1, 2.0f, 0.4f, 1500), Blip(Wave::Sine, 70, 25, 1.5f, 0.35f),
                        Blip(Wave::Noise, 1, 1, 0.4f, 0.2f, 8000)}});
    // The palm lock: a falling buzz for a rejected hand, two rising chimes for an accepted one,
    // a warbling scan, and the crate lid's scrape for the demo spot.
    recipes.push_back({"palm_scanner_negative.wav", 0.5f,
                       {Blip(Wave::Square, 220, 140, 0.45f, 0.12f, 1800), Blip(Wave::Square, 223, 142, 0.45f, 0.08f, 1800)}});
    Recipe positive{"palm_scanner_positive.wav", 0.5f, {}};
    for (int i = 0; i < 2; ++i) {
        Voice chime = Blip(Wave::Sine, Note(76 + 7 * i), Note(76 + 7 * i), 0.22f, 0.2f);
        chime.start = 0.18f * static_cast<float>(i);
        positive.voices.push_back(chime);
    }
    recipes.push_back(positive);
    Recipe processing{"palm_scanner_processing.wav", 3.0f, {Held(Wave::Sine, 660, 3.0f, 0.08f)}};
    processing.voices[0].tremoloHz = 8.0f;
    processing.voices[0].tremoloDepth = 0.7f;
    recipes.push_back(processing);
    recipes.push_back({"interaction_crate_lid.wav", 0.4f,
                       {Blip(Wave::Noise, 1, 1, 0.35f, 0.15f, 900), Blip(Wave::Saw, 80, 60, 0.3f, 0.06f, 500)}});
    // The sequence entrance: a short terminal hum (its repeats are heard), the shell's grinding
    // close and the crack of its destruction.
    recipes.push_back({"sequence_entrance_idle.wav", 0.6f,
                       {Held(Wave::Square, 110, 0.6f, 0.08f, 700), Held(Wave::Sine, 220, 0.6f, 0.06f)}});
    recipes.push_back({"sequence_entrance_closing.wav", 7.2f,
                       {Held(Wave::Saw, 55, 7.2f, 0.18f, 500), Held(Wave::Noise, 0, 7.2f, 0.08f, 1200)}});
    recipes.push_back({"sequence_entrance_destruction.wav", 1.4f,
                       {Blip(Wave::Noise, 1, 1, 1.2f, 0.45f, 2500), Blip(Wave::Saw, 90, 30, 1.4f, 0.3f, 800)}});
    // A spine snapping (a dry crack over a wet tear) and blood gushing from a wound in pulses.
    recipes.push_back({"humans_spine.wav", 0.4f,
                       {Blip(Wave::Noise, 1, 1, 0.05f, 0.35f, 6000), Blip(Wave::Saw, 140, 60, 0.3f, 0.2f, 900)}});
    Recipe gushing{"humans_gushing_blood.wav", 0.9f, {Held(Wave::Noise, 0, 0.9f, 0.15f, 700)}};
    gushing.voices[0].tremoloHz = 3.0f;
    gushing.voices[0].tremoloDepth = 0.8f;
    recipes.push_back(gushing);
    // The wall turret: its hard machine-gun crack, the servo's hum while the head turns (its
    // "angular_speed" bends it), the clunk where a sweep turns back and the lock-on chirp.
    recipes.push_back(shot("weapons_turret.wav", 0.22f, 120, 4500, 0.45f));
    Recipe servo{"weapons_sentry_rotate.wav", 1.0f, {Held(Wave::Saw, 110, 1.0f, 0.05f, 700)}};
    servo.voices[0].tremoloHz = 20.0f;
    servo.voices[0].tremoloDepth = 0.3f;
    recipes.push_back(servo);
    recipes.push_back({"weapons_sentry_rotate_revolution.wav", 0.15f,
                       {Blip(Wave::Square, 260, 180, 0.1f, 0.15f, 2000), Blip(Wave::Noise, 1, 1, 0.05f, 0.1f, 3000)}});
    Recipe acquired{"weapons_sentry_target_acquired.wav", 0.4f, {}};
    for (int i = 0; i < 2; ++i) {
        Voice chirp = Blip(Wave::Square, 1400 + 500 * i, 1500 + 500 * i, 0.12f, 0.12f, 5000);
        chirp.start = 0.15f * static_cast<float>(i);
        acquired.voices.push_back(chirp);
    }
    recipes.push_back(acquired);
    // The taser: its snap, the cord's whirring wind-up, the click as it is cocked again, the
    // electrode's spark and the cord burning up.
    recipes.push_back({"weapons_taser.wav", 0.3f,
                       {Blip(Wave::Noise, 1, 1, 0.12f, 0.3f, 7000), Blip(Wave::Square, 2200, 900, 0.25f, 0.1f, 5000)}});
    Recipe windUp{"weapons_taser_wind_up_cord.wav", 0.3f, {Held(Wave::Saw, 300, 0.3f, 0.06f, 1500)}};
    windUp.voices[0].tremoloHz = 30.0f;
    windUp.voices[0].tremoloDepth = 0.5f;
    recipes.push_back(windUp);
    recipes.push_back(cock("weapons_taser_cock.wav", 2000));
    recipes.push_back({"weapons_taser_spark.wav", 0.25f,
                       {Blip(Wave::Noise, 1, 1, 0.2f, 0.35f, 8000), Blip(Wave::Square, 3000, 1200, 0.15f, 0.08f, 6000)}});
    recipes.push_back({"weapons_taser_burn.wav", 0.8f,
                       {Blip(Wave::Noise, 1, 1, 0.75f, 0.3f, 3000), Blip(Wave::Saw, 120, 60, 0.7f, 0.12f, 1200)}});
    // The menu's jaws: a low wet rumble that breathes slowly (a 2-second loop); the tongue: a
    // softer squelch that wobbles quickly (a 1-second loop); the winter menu's music.
    Recipe jaws{"menu_jaws.wav", 2.0f, {Held(Wave::Noise, 0, 2.0f, 0.1f, 300), Held(Wave::Sine, 55, 2.0f, 0.12f)}};
    for (Voice& v : jaws.voices) {
        v.tremoloHz = 0.5f;
        v.tremoloDepth = 0.6f;
    }
    recipes.push_back(jaws);
    Recipe tongue{"menu_tongue.wav", 1.0f, {Held(Wave::Noise, 0, 1.0f, 0.06f, 900), Held(Wave::Sine, 150, 1.0f, 0.05f)}};
    for (Voice& v : tongue.voices) {
        v.tremoloHz = 6.0f;
        v.tremoloDepth = 0.7f;
    }
    recipes.push_back(tongue);
    recipes.push_back(ChordLoop("music_xmas_menu.wav", {{60, 64, 67}, {57, 60, 64}, {62, 65, 69}, {55, 59, 62}}, 2.0f,
                                Wave::Sine, 0.09f, 0.0f));
    // A lamp's cable torn from its hook: a rising creak, then a snap.
    recipes.push_back({"demolition_cable_pull.wav", 0.35f,
                       {Blip(Wave::Saw, 140, 260, 0.3f, 0.2f, 1400), Blip(Wave::Noise, 1, 1, 0.12f, 0.35f, 5000)}});
    // The scout drone: its engine loop (a low hum, a rotor whine and an alarm beep as three
    // tracks the event mixes), the saw's grind, its small blast, the camera's shutter and the
    // knock of its hull on a wall.
    Recipe droneHum{"scout_drone_scout_drone_hum.wav", 1.0f, {Held(Wave::Saw, 140, 1.0f, 0.08f, 900)}};
    droneHum.voices[0].tremoloHz = 12.0f;
    droneHum.voices[0].tremoloDepth = 0.3f;
    recipes.push_back(droneHum);
    Recipe whine{"scout_drone_scout_drone_whine.wav", 1.0f, {Held(Wave::Square, 420, 1.0f, 0.04f, 2500)}};
    whine.voices[0].tremoloHz = 30.0f;
    whine.voices[0].tremoloDepth = 0.4f;
    recipes.push_back(whine);
    Recipe beep{"scout_drone_scout_drone_alarm.wav", 0.2f, {}};
    Voice pip = Blip(Wave::Square, 1800, 1800, 0.08f, 0.1f, 6000);
    beep.voices.push_back(pip);
    recipes.push_back(beep);
    recipes.push_back({"scout_drone_scout_drone_saw_damage.wav", 0.35f,
                       {Blip(Wave::Saw, 900, 700, 0.3f, 0.2f, 5000), Blip(Wave::Noise, 1, 1, 0.3f, 0.15f, 6000)}});
    recipes.push_back({"scout_drone_scout_drone_explosion.wav", 0.9f,
                       {Blip(Wave::Noise, 1, 1, 0.8f, 0.45f, 3000), Blip(Wave::Sine, 90, 35, 0.6f, 0.4f)}});
    recipes.push_back({"scout_drone_scout_photoshot.wav", 0.2f,
                       {Blip(Wave::Noise, 1, 1, 0.05f, 0.2f, 8000), Blip(Wave::Square, 2500, 2500, 0.03f, 0.08f, 7000)}});
    recipes.push_back({"scout_drone_scout_drone_bounce.wav", 0.25f,
                       {Blip(Wave::Sine, 300, 120, 0.2f, 0.3f), Blip(Wave::Noise, 1, 1, 0.05f, 0.1f, 2500)}});
    // The sentry drone: its gun's short rattle, a bullet striking its hull, the hum of its
    // rotors and of its turning eye (both loops), the rising beep of a detection, its short
    // circuit's crackle and its soft bounce while it flies.
    recipes.push_back({"weapons_drone_turret.wav", 0.12f,
                       {Blip(Wave::Noise, 1, 1, 0.08f, 0.4f, 5000), Blip(Wave::Square, 420, 180, 0.06f, 0.15f, 2500)}});
    recipes.push_back({"demolition_bullet_impact.wav", 0.1f,
                       {Blip(Wave::Noise, 1, 1, 0.06f, 0.3f, 7000), Blip(Wave::Square, 2400, 1600, 0.04f, 0.08f, 6000)}});
    recipes.push_back({"sentry_drone_sentry_drone_engine.wav", 1.0f,
                       {Held(Wave::Saw, 110, 1.0f, 0.08f, 900), Held(Wave::Noise, 1, 1.0f, 0.04f, 1500)}});
    recipes.push_back({"sentry_drone_aim.wav", 1.0f, {Held(Wave::Sine, 880, 1.0f, 0.06f)}});
    recipes.push_back({"sentry_drone_detect.wav", 0.35f,
                       {Blip(Wave::Square, 900, 1800, 0.15f, 0.2f, 5000), Blip(Wave::Square, 1800, 1800, 0.15f, 0.2f, 5000)}});
    recipes.push_back({"sentry_drone_shortcircuit.wav", 0.6f,
                       {Blip(Wave::Noise, 1, 1, 0.55f, 0.35f, 9000), Blip(Wave::Square, 2600, 400, 0.5f, 0.1f, 5000)}});
    recipes.push_back({"sentry_drone_sentry_drone_bounce_alive.wav", 0.15f,
                       {Blip(Wave::Square, 700, 500, 0.1f, 0.15f, 3000)}});
    // Water pools: a body slipping in, a splash and a heavy one, a body climbing out, the
    // rushing loop of a filling pool (its "action" gates it); and a thunder clap's long rumble.
    recipes.push_back({"water_water_in.wav", 0.3f,
                       {Blip(Wave::Noise, 1, 1, 0.25f, 0.2f, 1200), Blip(Wave::Sine, 500, 900, 0.12f, 0.08f)}});
    recipes.push_back({"water_water_splash.wav", 0.5f,
                       {Blip(Wave::Noise, 1, 1, 0.45f, 0.3f, 3000), Blip(Wave::Sine, 350, 1100, 0.15f, 0.1f)}});
    recipes.push_back({"water_water_splash_strong.wav", 0.8f,
                       {Blip(Wave::Noise, 1, 1, 0.75f, 0.4f, 4500), Blip(Wave::Sine, 120, 60, 0.4f, 0.3f)}});
    recipes.push_back({"water_water_out.wav", 0.35f,
                       {Blip(Wave::Noise, 1, 1, 0.3f, 0.15f, 2000), Blip(Wave::Sine, 900, 400, 0.2f, 0.06f)}});
    Recipe filling{"water_water_fill_in.wav", 2.0f, {Held(Wave::Noise, 0, 2.0f, 0.15f, 900)}};
    filling.voices[0].tremoloHz = 4.0f;
    filling.voices[0].tremoloDepth = 0.3f;
    recipes.push_back(filling);
    recipes.push_back({"weather_thunder.wav", 3.0f,
                       {Blip(Wave::Noise, 1, 1, 0.3f, 0.5f, 5000), Blip(Wave::Noise, 1, 1, 3.0f, 0.45f, 400),
                        Blip(Wave::Sine, 50, 30, 2.5f, 0.3f)}});
    return recipes;
}

} // namespace SoundGen

#pragma once
#include "Reflection.h"

#include <string>
#include <vector>

// The bank manifest as it is written in "Audio/<Name>.bank" (see docs/audio-banks.md).
namespace Audio::Manifest {

struct Bus {
    std::string path;
    static void Describe(Reflection::TypeBuilder<Bus>& type);
};

struct Vca {
    std::string path;
    std::vector<std::string> buses;
    static void Describe(Reflection::TypeBuilder<Vca>& type);
};

struct BusOverride {
    std::string bus;
    float volume = 1.0f;
    float lowpass = 0.0f; // cutoff in Hz; 0 leaves the bus unfiltered
    static void Describe(Reflection::TypeBuilder<BusOverride>& type);
};

struct Snapshot {
    std::string path;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    std::vector<BusOverride> overrides;
    static void Describe(Reflection::TypeBuilder<Snapshot>& type);
};

struct Parameter {
    std::string name;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    static void Describe(Reflection::TypeBuilder<Parameter>& type);
};

struct Track {
    std::string sample;
    float start = 0.0f; // milliseconds on the event's timeline
    float gain = 1.0f;
    bool loop = false;
    static void Describe(Reflection::TypeBuilder<Track>& type);
};

struct Point {
    float value = 0.0f;
    float level = 0.0f;
    static void Describe(Reflection::TypeBuilder<Point>& type);
};

struct Automation {
    std::string parameter;
    std::string target; // "gain" (of track `track`) or "lowpass" (of the event, Hz)
    int32_t track = 0;
    std::vector<Point> points;
    static void Describe(Reflection::TypeBuilder<Automation>& type);
};

struct Event {
    std::string path;
    std::string bus = "bus:/";
    bool is3D = false;
    float minDistance = 1.0f;
    float maxDistance = 20.0f;
    float fadeOut = 0.0f;
    bool loop = false;
    std::vector<Parameter> parameters;
    std::vector<Track> tracks;
    std::vector<Automation> automation;
    static void Describe(Reflection::TypeBuilder<Event>& type);
};

struct Bank {
    std::string format;
    int32_t version = 0;
    std::vector<Bus> buses;
    std::vector<Vca> vcas;
    std::vector<Snapshot> snapshots;
    std::vector<Event> events;
    std::vector<std::string> strings;
    static void Describe(Reflection::TypeBuilder<Bank>& type);
};

inline constexpr const char* formatName = "VorluneBank";
inline constexpr int32_t formatVersion = 1;

// Parses a manifest's text; on failure returns false with what is wrong in error.
bool Parse(std::string_view text, Bank& out, std::string& error);

} // namespace Audio::Manifest

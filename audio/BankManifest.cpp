/*
 * Turns a bank's JSON text into a Bank and rejects text of another format. The Describe functions
 * register a type name and pair member pointers with the names used in the data; Parse hands the
 * text to the serializer with Bank as the root type, and the nested records follow from its
 * vectors. Format and version are checked only after the whole text has been deserialized.
 */
#include "BankManifest.h"

#include "JsonException.h"
#include "JsonSerializer.h"
#include "Module.h"

namespace Audio::Manifest {

namespace {
inline constexpr Reflection::Module audioModule{"Audio", "1.0.0.0"};
}

// The strings given to Field belong to the file format: a member can be renamed freely, but
// changing its string changes what a bank must contain.
void Bus::Describe(Reflection::TypeBuilder<Bus>& type)
{
    type.Name("Audio.Manifest.Bus", audioModule);
    type.Field("path", &Bus::path);
}

void Vca::Describe(Reflection::TypeBuilder<Vca>& type)
{
    type.Name("Audio.Manifest.Vca", audioModule);
    type.Field("path", &Vca::path);
    type.Field("buses", &Vca::buses);
}

void BusOverride::Describe(Reflection::TypeBuilder<BusOverride>& type)
{
    type.Name("Audio.Manifest.BusOverride", audioModule);
    type.Field("bus", &BusOverride::bus);
    type.Field("volume", &BusOverride::volume);
    type.Field("lowpass", &BusOverride::lowpass);
}

void Snapshot::Describe(Reflection::TypeBuilder<Snapshot>& type)
{
    type.Name("Audio.Manifest.Snapshot", audioModule);
    type.Field("path", &Snapshot::path);
    type.Field("fadeIn", &Snapshot::fadeIn);
    type.Field("fadeOut", &Snapshot::fadeOut);
    type.Field("overrides", &Snapshot::overrides);
}

void Parameter::Describe(Reflection::TypeBuilder<Parameter>& type)
{
    type.Name("Audio.Manifest.Parameter", audioModule);
    type.Field("name", &Parameter::name);
    type.Field("minimum", &Parameter::minimum);
    type.Field("maximum", &Parameter::maximum);
    // The name in the data is a reserved word in C++, so the member is called something else.
    type.Field("default", &Parameter::defaultValue);
}

void Track::Describe(Reflection::TypeBuilder<Track>& type)
{
    type.Name("Audio.Manifest.Track", audioModule);
    type.Field("sample", &Track::sample);
    type.Field("start", &Track::start);
    type.Field("gain", &Track::gain);
    type.Field("loop", &Track::loop);
}

void Point::Describe(Reflection::TypeBuilder<Point>& type)
{
    type.Name("Audio.Manifest.Point", audioModule);
    type.Field("value", &Point::value);
    type.Field("level", &Point::level);
}

void Automation::Describe(Reflection::TypeBuilder<Automation>& type)
{
    type.Name("Audio.Manifest.Automation", audioModule);
    type.Field("parameter", &Automation::parameter);
    type.Field("target", &Automation::target);
    type.Field("track", &Automation::track);
    type.Field("points", &Automation::points);
}

void Event::Describe(Reflection::TypeBuilder<Event>& type)
{
    type.Name("Audio.Manifest.Event", audioModule);
    type.Field("path", &Event::path);
    type.Field("bus", &Event::bus);
    type.Field("is3D", &Event::is3D);
    type.Field("minDistance", &Event::minDistance);
    type.Field("maxDistance", &Event::maxDistance);
    type.Field("fadeOut", &Event::fadeOut);
    type.Field("loop", &Event::loop);
    type.Field("parameters", &Event::parameters);
    type.Field("tracks", &Event::tracks);
    type.Field("automation", &Event::automation);
}

void Bank::Describe(Reflection::TypeBuilder<Bank>& type)
{
    type.Name("Audio.Manifest.Bank", audioModule);
    type.Field("format", &Bank::format);
    type.Field("version", &Bank::version);
    type.Field("buses", &Bank::buses);
    type.Field("vcas", &Bank::vcas);
    type.Field("snapshots", &Bank::snapshots);
    type.Field("events", &Bank::events);
    type.Field("strings", &Bank::strings);
}

// An exception while deserializing leaves out as it was, but a wrong format or version returns
// false with out already overwritten. Use out only after true.
bool Parse(std::string_view text, Bank& out, std::string& error)
{
    // A UTF-8 byte order mark, the bytes EF BB BF, is cut off because it is not part of the JSON.
    // The size test comes first so that shorter text is not indexed past its end.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
        text.remove_prefix(3);
    // Each thread builds its serializer on its first call and reuses it later, so threads don't
    // share one.
    static thread_local VorluneJson::JsonSerializer serializer;
    try {
        out = serializer.Deserialize<Bank>(text);
    } catch (const VorluneJson::JsonException& e) {
        error = e.Message();
        return false;
    } catch (const std::exception& e) {
        // Other standard exceptions, such as a failed allocation, also become a false return.
        error = e.what();
        return false;
    }
    if (out.format != formatName) {
        // Quoting at most 64 characters bounds the message when the value is long.
        error = "property \"format\": \"" + out.format.substr(0, 64) + "\" is not \"" + formatName + "\"";
        return false;
    }
    // The match is exact: version 2 fails with "2 is not 1", and no other version is converted.
    if (out.version != formatVersion) {
        error = "property \"version\": " + std::to_string(out.version) + " is not " + std::to_string(formatVersion);
        return false;
    }
    return true;
}

} // namespace Audio::Manifest

/*
 * Writes and reads the settings as one flat JSON object of text members. Both directions describe
 * a member's type through the same reflection cache. Reading follows the reader's strict order:
 * start, object begin, members, object end, end of text.
 */
#include "SettingsJson.h"

#include "JsonReader.h"
#include "JsonWriter.h"
#include "Reflection.h"
#include "ReflectionCache.h"
#include "StringSink.h"

namespace Zividuz::Engine {

namespace {

// Built at the first call and then kept, so later calls reuse it.
VorluneJson::ReflectionCache& Cache()
{
    static VorluneJson::ReflectionCache cache;
    return cache;
}

} // namespace

std::string SettingsJson::Serialize(const std::vector<std::pair<std::string, std::string>>& members)
{
    VorluneJson::StringSink sink;
    VorluneJson::JsonWriter writer(sink);
    writer.BeginObject(false, true);
    for (std::size_t i = 0; i < members.size(); ++i) {
        writer.WriteKey(members[i].first, true);
        // The third argument is true for all but the last member, as JSON allows no comma after
        // that one.
        writer.WriteValue(Reflection::Value::TextView(members[i].second), Cache().stringType, i + 1 < members.size(),
                          false);
        writer.WriteLine();
    }
    writer.EndObject(false, true);
    writer.Flush();
    return sink.TakeText();
}

SettingsJson::Members SettingsJson::Deserialize(std::string_view text)
{
    Members members;
    VorluneJson::JsonReader reader(text);
    reader.Start();
    // A text that is just null gives an empty list.
    if (reader.NullCheckBeginObject())
        return members;
    if (!reader.TryEndObject()) {
        // The object is known not to be empty here, so a member is read before asking for the
        // next.
        do {
            std::string name = reader.ReadMemberName();
            Reflection::Value value = reader.ReadValue(Cache().stringType, Cache());
            if (value.HasValue())
                members.emplace_back(std::move(name), std::string(value.TextValue()));
            else
                members.emplace_back(std::move(name), std::nullopt);
        } while (reader.NextObjectValue());
        reader.EndObject();
    } else {
        reader.Proceed();
    }
    reader.End();
    return members;
}

} // namespace Zividuz::Engine

// Text JSON reader: any input either reads or fails with the library's own exception.
#include "JsonException.h"
#include "JsonReader.h"
#include "Reflection.h"
#include "ReflectionCache.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace VorluneJson;

namespace {

ReflectionCache& Cache()
{
    static ReflectionCache cache;
    return cache;
}

const CachedType* Kind(int which)
{
    switch (which % 6) {
    case 0: return Cache().FindType(Reflection::TypeOf<int32_t>());
    case 1: return Cache().FindType(Reflection::TypeOf<uint8_t>());
    case 2: return Cache().FindType(Reflection::TypeOf<double>());
    case 3: return Cache().FindType(Reflection::TypeOf<bool>());
    case 4: return Cache().FindType(Reflection::TypeOf<char16_t>());
    default: return Cache().FindType(Reflection::TypeOf<std::string>());
    }
}

// Walks a value the way the object generator does: records member by member (every third
// member skipped), arrays element by element, anything else as a primitive.
void Walk(JsonReader& reader, int salt)
{
    ObjectTypeRecord record;
    switch (salt % 3) {
    case 0:
        if (reader.NullCheckBeginObject())
            return;
        if (!reader.TryEndObject()) {
            reader.ReadObjectsType(record);
            int member = 0;
            do {
                if (member++ > 0)
                    reader.ReadMemberName();
                if (member % 3 == 0)
                    reader.SkipEntity();
                else
                    Walk(reader, salt + member);
            } while (reader.NextObjectValue());
        }
        reader.EndObject();
        return;
    case 1: {
        int32_t count = 0;
        if (reader.NullCheckBeginArray(count))
            return;
        if (reader.TryEndArray()) {
            reader.Proceed();
            return;
        }
        int element = 0;
        do
            Walk(reader, salt + ++element);
        while (reader.NextArrayValue());
        reader.EndArray();
        return;
    }
    default: reader.ReadValue(Kind(salt / 3), Cache()); return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int salt = 0; salt < 3; ++salt) {
        try {
            JsonReader reader(text);
            reader.Start();
            Walk(reader, salt);
            reader.End();
        } catch (const JsonException& error) {
            (void)error.Message();
        }
        try {
            JsonReader reader(text);
            reader.Start();
            reader.SkipEntity();
            reader.End();
        } catch (const JsonException&) {
        }
    }
    return 0;
}

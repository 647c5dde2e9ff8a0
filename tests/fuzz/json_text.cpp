// Text JSON reading into typed objects: any input either reads or fails with the library's
// own exception. Also drives the text reader directly, the way a skip over unknown data does.
#include "JsonException.h"
#include "json_fuzz_types.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (VorluneJson::JsonOptions options : {VorluneJson::JsonOptions::NONE, VorluneJson::JsonOptions::TYPE_NAME_LOOKUP}) {
        try {
            JsonFuzz::Serializer(options).Deserialize<std::unique_ptr<JsonFuzz::Node>>(text);
        } catch (const VorluneJson::JsonException& error) {
            (void)error.Message();
        }
    }
    try {
        JsonFuzz::Serializer(VorluneJson::JsonOptions::NONE).Deserialize<std::vector<int32_t>>(text);
    } catch (const VorluneJson::JsonException&) {
    }
    try {
        VorluneJson::JsonReader reader(text);
        reader.Start();
        reader.SkipEntity();
        reader.End();
    } catch (const VorluneJson::JsonException&) {
    }
    return 0;
}

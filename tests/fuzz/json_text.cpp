// Text JSON reading into typed objects: any input either reads or fails with the library's
// own exception. Also drives the text reader directly, the way a skip over unknown data does.
#include "JsonException.h"
#include "json_fuzz_types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Messages go to the console and the log: no control character may reach them.
void CheckMessage(const VorluneJson::JsonException& error)
{
    const std::string& message = error.Message();
    if (std::any_of(message.begin(), message.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (VorluneJson::JsonOptions options : {VorluneJson::JsonOptions::NONE, VorluneJson::JsonOptions::TYPE_NAME_LOOKUP}) {
        try {
            JsonFuzz::Serializer(options).Deserialize<std::unique_ptr<JsonFuzz::Node>>(text);
        } catch (const VorluneJson::JsonException& error) {
            CheckMessage(error);
        }
    }
    try {
        JsonFuzz::Serializer(VorluneJson::JsonOptions::NONE).Deserialize<std::vector<int32_t>>(text);
    } catch (const VorluneJson::JsonException& error) {
        CheckMessage(error);
    }
    try {
        VorluneJson::JsonReader reader(text);
        reader.Start();
        reader.SkipEntity();
        reader.End();
    } catch (const VorluneJson::JsonException& error) {
        CheckMessage(error);
    }
    return 0;
}

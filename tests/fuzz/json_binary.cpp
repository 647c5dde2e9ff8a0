// Binary form reading into typed objects: any input either reads or fails with the library's
// own exception. The first byte picks the serializer's options.
#include "JsonException.h"
#include "json_fuzz_types.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const uint8_t> payload(data + 1, size - 1);
    try {
        JsonFuzz::Serializer(JsonFuzz::OptionsOf(data[0])).DeserializeFromBinary<std::unique_ptr<JsonFuzz::Node>>(payload);
    } catch (const VorluneJson::JsonException& error) {
        (void)error.Message();
    }
    return 0;
}

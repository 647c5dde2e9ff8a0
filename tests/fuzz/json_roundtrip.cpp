// Text and binary round trips: whatever a reader accepts, writing it, reading that back and
// writing again gives the same output (the readers accept non-canonical input, so the first
// output is compared with the second, not with the input), and the binary output reads back as
// the graph the text output describes. The first byte picks the options and whether the input
// is text or binary.
#include "JsonException.h"
#include "json_fuzz_types.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <typeinfo>

namespace {

using Graph = std::unique_ptr<JsonFuzz::Node>;

void Check(bool same)
{
    if (!same)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    VorluneJson::JsonSerializer& serializer = JsonFuzz::Serializer(JsonFuzz::OptionsOf(data[0]));
    Graph graph;
    try {
        if (data[0] & 0x80)
            graph = serializer.DeserializeFromBinary<Graph>(std::span<const uint8_t>(data + 1, size - 1));
        else
            graph = serializer.Deserialize<Graph>(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    } catch (const VorluneJson::JsonException&) {
        return 0;
    }
    // The root is written without a type record (its type is the caller's), so a derived root
    // reads back as the declared type: only a root of that type can round-trip.
    if (!graph || typeid(*graph) != typeid(JsonFuzz::Node))
        return 0;
    // Whatever was read must write, read back and write again the same in both forms, and the
    // binary form must carry the graph the text form does; any failure from here on traps.
    const std::string text = serializer.Serialize(graph);
    Check(serializer.Serialize(serializer.Deserialize<Graph>(text)) == text);
    const std::vector<uint8_t> binary = serializer.SerializeToBinary(graph);
    const Graph fromBinary = serializer.DeserializeFromBinary<Graph>(binary);
    Check(serializer.SerializeToBinary(fromBinary) == binary);
    Check(serializer.Serialize(fromBinary) == text);
    return 0;
}

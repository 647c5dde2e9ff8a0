// Reading and writing a Tiled-like level document (four 400×200 tile layers and an object
// layer of 3000 objects with properties) in both forms, beside RapidJSON parsing the same text.
#include "JsonSerializer.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <random>

namespace BenchTypes {

inline constexpr Reflection::Module module{"JsonBench", "1.0.0.0"};

struct Property {
    std::string name;
    std::string type;
    std::string value;
    static void Describe(Reflection::TypeBuilder<Property>& t)
    {
        t.Name("BenchTypes.Property", module);
        t.Field("name", &Property::name);
        t.Field("type", &Property::type);
        t.Field("value", &Property::value);
    }
};

struct MapObject {
    int32_t id = 0;
    std::string name;
    std::string type;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    float rotation = 0;
    bool visible = true;
    std::vector<Property> properties;
    static void Describe(Reflection::TypeBuilder<MapObject>& t)
    {
        t.Name("BenchTypes.MapObject", module);
        t.Field("id", &MapObject::id);
        t.Field("name", &MapObject::name);
        t.Field("type", &MapObject::type);
        t.Field("x", &MapObject::x);
        t.Field("y", &MapObject::y);
        t.Field("width", &MapObject::width);
        t.Field("height", &MapObject::height);
        t.Field("rotation", &MapObject::rotation);
        t.Field("visible", &MapObject::visible);
        t.Field("properties", &MapObject::properties);
    }
};

struct Layer {
    std::string name;
    std::string type;
    int32_t width = 0;
    int32_t height = 0;
    float opacity = 1;
    bool visible = true;
    Reflection::Array<uint32_t> data;
    std::vector<MapObject> objects;
    static void Describe(Reflection::TypeBuilder<Layer>& t)
    {
        t.Name("BenchTypes.Layer", module);
        t.Field("name", &Layer::name);
        t.Field("type", &Layer::type);
        t.Field("width", &Layer::width);
        t.Field("height", &Layer::height);
        t.Field("opacity", &Layer::opacity);
        t.Field("visible", &Layer::visible);
        t.Field("data", &Layer::data);
        t.Field("objects", &Layer::objects);
    }
};

struct Map {
    int32_t width = 0;
    int32_t height = 0;
    int32_t tilewidth = 16;
    int32_t tileheight = 16;
    std::string orientation = "orthogonal";
    std::vector<Layer> layers;
    static void Describe(Reflection::TypeBuilder<Map>& t)
    {
        t.Name("BenchTypes.Map", module);
        t.Field("width", &Map::width);
        t.Field("height", &Map::height);
        t.Field("tilewidth", &Map::tilewidth);
        t.Field("tileheight", &Map::tileheight);
        t.Field("orientation", &Map::orientation);
        t.Field("layers", &Map::layers);
    }
};

Map MakeMap()
{
    std::mt19937 random(7);
    Map map;
    map.width = 400;
    map.height = 200;
    for (int l = 0; l < 4; ++l) {
        Layer layer;
        layer.name = "tiles" + std::to_string(l);
        layer.type = "tilelayer";
        layer.width = 400;
        layer.height = 200;
        layer.data = Reflection::Array<uint32_t>(400 * 200);
        for (uint32_t& tile : layer.data) {
            const uint32_t r = random() % 100;
            tile = r < 40 ? 0 : r < 95 ? 1 + random() % 300 : (0x80000000u | (1 + random() % 300));
        }
        map.layers.push_back(std::move(layer));
    }
    Layer objects;
    objects.name = "objects";
    objects.type = "objectgroup";
    for (int i = 0; i < 3000; ++i) {
        MapObject object;
        object.id = i + 1;
        object.name = "object" + std::to_string(i);
        object.type = i % 3 == 0 ? "Human" : i % 3 == 1 ? "Turret" : "Door";
        object.x = (random() % 640000) / 100.0;
        object.y = (random() % 320000) / 100.0;
        object.width = 16;
        object.height = 32;
        object.rotation = static_cast<float>(random() % 360);
        object.properties = {{"health", "int", std::to_string(random() % 100)},
                             {"faction", "string", "guards"},
                             {"patrol", "bool", i % 2 ? "true" : "false"}};
        objects.objects.push_back(std::move(object));
    }
    map.layers.push_back(std::move(objects));
    return map;
}

struct Fixture {
    Fixture() : map(MakeMap())
    {
        text = serializer.Serialize(map);
        binary = serializer.SerializeToBinary(map);
    }
    VorluneJson::JsonSerializer serializer{VorluneJson::JsonOptions::NONE};
    Map map;
    std::string text;
    std::vector<uint8_t> binary;
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

} // namespace BenchTypes

using BenchTypes::Data;

static void ReferenceRapidJsonParseText(benchmark::State& state)
{
    const std::string& text = Data().text;
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.HasParseError());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReferenceRapidJsonParseText)->Unit(benchmark::kMillisecond);

static void ReadTextIntoObjects(benchmark::State& state)
{
    auto& data = Data();
    for (auto _ : state) {
        BenchTypes::Map map = data.serializer.Deserialize<BenchTypes::Map>(data.text);
        benchmark::DoNotOptimize(map.layers.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.text.size()));
}
BENCHMARK(ReadTextIntoObjects)->Unit(benchmark::kMillisecond);

static void ReadBinaryIntoObjects(benchmark::State& state)
{
    auto& data = Data();
    for (auto _ : state) {
        BenchTypes::Map map = data.serializer.DeserializeFromBinary<BenchTypes::Map>(data.binary);
        benchmark::DoNotOptimize(map.layers.size());
    }
    // Counted in the text's bytes, so the rates of the forms compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.text.size()));
}
BENCHMARK(ReadBinaryIntoObjects)->Unit(benchmark::kMillisecond);

static void WriteText(benchmark::State& state)
{
    auto& data = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(data.serializer.Serialize(data.map).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.text.size()));
}
BENCHMARK(WriteText)->Unit(benchmark::kMillisecond);

static void WriteBinary(benchmark::State& state)
{
    auto& data = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(data.serializer.SerializeToBinary(data.map).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.text.size()));
}
BENCHMARK(WriteBinary)->Unit(benchmark::kMillisecond);

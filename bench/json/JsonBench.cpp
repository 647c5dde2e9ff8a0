// Reading and writing two documents in both forms, beside RapidJSON on the same bytes: a
// level-shaped one (four 400 × 200 tile layers and an object layer of 3,000 objects) and a
// save-shaped one (thousands of small objects with number, text, enumeration and vector members,
// lists of small records and dictionaries), each indented and minified. Reads compare with
// RapidJSON's DOM parse, writes with its Writer (PrettyWriter for indented text) over the same
// document. Both sides run with one allocator behaviour for the whole process: freed memory is
// kept, not handed back to the system, so neither side pays page faults the other does not.
// Each figure carries its minor page faults per iteration; a table of ratios closes the run.
#include "FrameworkTypes.h"
#include "JsonSerializer.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace BenchTypes {

// The one module that the types below name in their descriptions.
inline constexpr Reflection::Module module{"JsonBench", "1.0.0.0"};

// ---- The level-shaped document ----

struct Property {
    std::string name;
    std::string type;
    // Kept as text whatever type says: MakeMap stores a health of 42 as type "int" with the value
    // "42".
    std::string value;
    // Pairs each JSON name with a pointer to its member. The serializer learns the members from
    // these calls, so a new member needs a line here too. The other types below follow the same
    // pattern.
    static void Describe(Reflection::TypeBuilder<Property>& t)
    {
        t.Name("BenchTypes.Property", module);
        t.Field("name", &Property::name);
        t.Field("type", &Property::type);
        t.Field("value", &Property::value);
    }
};

// Mixes integers, doubles, a float, a flag, texts and a nested list, so reading an object
// exercises several kinds of value.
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

// One type serves both kinds of layer. Tile layers fill data and leave objects empty; the object
// layer does the reverse and keeps its width and height at 0.
struct Layer {
    std::string name;
    std::string type;
    int32_t width = 0;
    int32_t height = 0;
    float opacity = 1;
    bool visible = true;
    // The bulk of the level: 80,000 numbers in each tile layer.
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

// Builds the same level on each run. The seed is fixed and values come from the generator by
// remainder, not through a standard distribution, whose results differ between libraries. A draw
// added in the middle shifts the values after it.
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
        // Sized once up front and then filled in place, 400 times 200 entries.
        layer.data = Reflection::Array<uint32_t>(400 * 200);
        for (uint32_t& tile : layer.data) {
            const uint32_t r = random() % 100;
            // About 40% of the tiles are 0, 55% are small numbers from 1 to 300, and 5% also have
            // the top bit set. Those come out as ten digits, for instance 2147483653 for tile 5,
            // so the text holds both short and long numbers, and the values need an unsigned type.
            tile = r < 40 ? 0 : r < 95 ? 1 + random() % 300 : (0x80000000u | (1 + random() % 300));
        }
        // Moved, so the 80,000 tiles are not copied again.
        map.layers.push_back(std::move(layer));
    }
    Layer objects;
    objects.name = "objects";
    objects.type = "objectgroup";
    for (int i = 0; i < 3000; ++i) {
        MapObject object;
        object.id = i + 1;
        object.name = "object" + std::to_string(i);
        // Repeats in threes: objects 0, 1 and 2 are Human, Turret and Door, and object 3 is Human
        // again.
        object.type = i % 3 == 0 ? "Human" : i % 3 == 1 ? "Turret" : "Door";
        // Gives 0.00 to 6399.99 across and 0.00 to 3199.99 down, which stays within 400 by 200
        // tiles of 16. Dividing by 100 yields fractions with up to two decimals, so the number
        // parsing meets more than whole values.
        object.x = (random() % 640000) / 100.0;
        object.y = (random() % 320000) / 100.0;
        object.width = 16;
        object.height = 32;
        object.rotation = static_cast<float>(random() % 360);
        // Three properties for each object, so 9,000 small records in the whole level.
        object.properties = {{"health", "int", std::to_string(random() % 100)},
                             {"faction", "string", "guards"},
                             {"patrol", "bool", i % 2 ? "true" : "false"}};
        objects.objects.push_back(std::move(object));
    }
    // The object layer goes in last, as the fifth, after the four tile layers.
    map.layers.push_back(std::move(objects));
    return map;
}


// ---- The save-shaped document ----

enum class Faction : int32_t { NEUTRAL = 0, GUARDS = 1, REBELS = 2, BEASTS = 3 };
// An enumeration cannot hold a static Describe member, so its description is a free function that
// lists each value with its name.
inline void DescribeType(Reflection::TypeBuilder<Faction>& type)
{
    type.Name("BenchTypes.Faction", module);
    type.Enumerator("NEUTRAL", Faction::NEUTRAL);
    type.Enumerator("GUARDS", Faction::GUARDS);
    type.Enumerator("REBELS", Faction::REBELS);
    type.Enumerator("BEASTS", Faction::BEASTS);
}

struct InventoryItem {
    std::string item;
    int32_t count = 0;
    float condition = 1;
    static void Describe(Reflection::TypeBuilder<InventoryItem>& t)
    {
        t.Name("BenchTypes.InventoryItem", module);
        t.Field("item", &InventoryItem::item);
        t.Field("count", &InventoryItem::count);
        t.Field("condition", &InventoryItem::condition);
    }
};

struct StatusEffect {
    std::string effect;
    float remaining = 0;
    int32_t stacks = 1;
    static void Describe(Reflection::TypeBuilder<StatusEffect>& t)
    {
        t.Name("BenchTypes.StatusEffect", module);
        t.Field("effect", &StatusEffect::effect);
        t.Field("remaining", &StatusEffect::remaining);
        t.Field("stacks", &StatusEffect::stacks);
    }
};

// Brings together the member kinds the save is meant to exercise: numbers of several widths, an
// enumeration, vectors, texts, lists of records and a dictionary.
struct SavedObject {
    int32_t id = 0;
    std::string kind;
    std::string name;
    Faction faction = Faction::NEUTRAL;
    Framework::Vector2 position;
    Framework::Vector2 velocity;
    float rotation = 0;
    double health = 100;
    int32_t ammo = 0;
    uint32_t flags = 0;
    bool alive = true;
    std::string script;
    std::vector<InventoryItem> inventory;
    std::vector<StatusEffect> effects;
    // A std::map iterates in key order, so "alerts" comes before "kills" although MakeSave names
    // them the other way round.
    std::map<std::string, int32_t> counters;
    static void Describe(Reflection::TypeBuilder<SavedObject>& t)
    {
        t.Name("BenchTypes.SavedObject", module);
        t.Field("id", &SavedObject::id);
        t.Field("kind", &SavedObject::kind);
        t.Field("name", &SavedObject::name);
        t.Field("faction", &SavedObject::faction);
        t.Field("position", &SavedObject::position);
        t.Field("velocity", &SavedObject::velocity);
        t.Field("rotation", &SavedObject::rotation);
        t.Field("health", &SavedObject::health);
        t.Field("ammo", &SavedObject::ammo);
        t.Field("flags", &SavedObject::flags);
        t.Field("alive", &SavedObject::alive);
        t.Field("script", &SavedObject::script);
        t.Field("inventory", &SavedObject::inventory);
        t.Field("effects", &SavedObject::effects);
        t.Field("counters", &SavedObject::counters);
    }
};

struct SaveGame {
    std::string level;
    int32_t version = 3;
    double playTime = 0;
    std::vector<SavedObject> objects;
    // Also in text order, which puts quest_10 ahead of quest_2.
    std::map<std::string, std::string> storyFlags;
    std::vector<std::string> visited;
    static void Describe(Reflection::TypeBuilder<SaveGame>& t)
    {
        t.Name("BenchTypes.SaveGame", module);
        t.Field("level", &SaveGame::level);
        t.Field("version", &SaveGame::version);
        t.Field("playTime", &SaveGame::playTime);
        t.Field("objects", &SaveGame::objects);
        t.Field("storyFlags", &SaveGame::storyFlags);
        t.Field("visited", &SaveGame::visited);
    }
};

// Repeatable like MakeMap, from its own fixed seed. How many numbers an object draws depends on
// its earlier draws, so any change to the order alters the objects that follow.
SaveGame MakeSave()
{
    static const char* const kinds[] = {"Human", "Turret", "Door", "Crate", "Drone", "Terminal"};
    static const char* const items[] = {"pistol", "rifle_ammo", "medkit", "keycard_red", "grenade", "battery"};
    static const char* const effects[] = {"burning", "stunned", "poisoned", "shielded"};
    std::mt19937 random(11);
    SaveGame save;
    save.level = "harbour_district";
    save.playTime = 12345.678;
    for (int i = 0; i < 6000; ++i) {
        SavedObject object;
        object.id = 1000 + i;
        object.kind = kinds[random() % 6];
        object.name = object.kind + "_" + std::to_string(i);
        object.faction = static_cast<Faction>(random() % 4);
        object.position = {static_cast<float>(random() % 640000) / 100.0f, static_cast<float>(random() % 320000) / 100.0f};
        // The remainder becomes an int before 1000 is taken off. In unsigned arithmetic a small
        // draw would wrap to a huge value instead of going negative. The range is -4 to 3.996; a
        // draw of 250 gives -750 / 250 = -3.
        object.velocity = {static_cast<float>(static_cast<int>(random() % 2000) - 1000) / 250.0f,
                           static_cast<float>(static_cast<int>(random() % 2000) - 1000) / 250.0f};
        object.rotation = static_cast<float>(random() % 36000) / 100.0f;
        object.health = static_cast<double>(random() % 10000) / 100.0;
        object.ammo = static_cast<int32_t>(random() % 300);
        object.flags = random() % 65536;
        // False for one remainder in eight, so roughly seven objects in eight are alive.
        object.alive = random() % 8 != 0;
        // Every fourth object gets a script name and the rest an empty text. Object 40 gets
        // scripts/patrol_3.lua, since 40 % 37 is 3.
        object.script = i % 4 == 0 ? "scripts/patrol_" + std::to_string(i % 37) + ".lua" : "";
        // The count is drawn once, when the loop starts, and gives 0 to 4 items, so some lists
        // stay empty.
        for (uint32_t n = random() % 5; n > 0; --n)
            object.inventory.push_back({items[random() % 6], static_cast<int32_t>(1 + random() % 20),
                                        static_cast<float>(random() % 100) / 100.0f});
        // Draws 0 to 2 effects in the same way.
        for (uint32_t n = random() % 3; n > 0; --n)
            object.effects.push_back({effects[random() % 4], static_cast<float>(random() % 1000) / 10.0f,
                                      static_cast<int32_t>(1 + random() % 3)});
        // The braces fix the order of the two draws: kills takes the first and alerts the second.
        object.counters = {{"kills", static_cast<int32_t>(random() % 50)}, {"alerts", static_cast<int32_t>(random() % 9)}};
        save.objects.push_back(std::move(object));
    }
    // 400 entries whose values rotate through three words.
    for (int i = 0; i < 400; ++i)
        save.storyFlags["quest_" + std::to_string(i)] = i % 3 == 0 ? "done" : i % 3 == 1 ? "started" : "hidden";
    // Runs from room_0 to room_1393 in steps of 7.
    for (int i = 0; i < 200; ++i)
        save.visited.push_back("room_" + std::to_string(i * 7));
    return save;
}

} // namespace BenchTypes

namespace {

using VorluneJson::JsonOptions;
using VorluneJson::JsonSerializer;

// glibc hands freed memory back to the system (trimming the heap, unmapping large blocks); a
// document freed every iteration is then faulted back in by the next. Both sides keep it instead.
const bool keepFreedMemory = [] {
    // This runs as a namespace-scope initializer, so the limits are requested before main builds
    // the documents. Both are 1 << 30 bytes, or 1 GiB. The bool holds no information; it only
    // gives the lambda a place to run.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

// CPU time used by the calling thread, so time spent waiting or displaced by other processes does
// not count. Only differences between two readings mean anything. 2 s and 500,000,000 ns give 2.5.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A running total for the whole process since it started, so callers subtract an earlier reading.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Runs the loop and records its minor page faults per iteration and the bytes of the text.
template <class Body>
void Measure(benchmark::State& state, std::size_t textBytes, Body&& body)
{
    // Both fault readings stand outside the loop, so the system call is not part of the measured
    // time.
    const long faultsBefore = MinorFaults();
    for (auto _ : state)
        body();
    const long faults = MinorFaults() - faultsBefore;
    // The iteration count is final only after the loop. 300 faults over 100 iterations are
    // reported as 3.
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faults) / static_cast<double>(state.iterations()));
    // The rate uses the size passed in, which the callers set to the text's size even when the
    // body handles the binary form.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * textBytes));
}

// One document in one text layout, with its binary form and RapidJSON's DOM of the text.
template <class T>
struct Document {
    // Prepares both forms and the DOM before any benchmark runs, so none of that work is timed.
    // The value itself is kept by reference and must outlive the document.
    Document(const T& value, JsonOptions options) : serializer(options), value(value)
    {
        text = serializer.Serialize(value);
        binary = serializer.SerializeToBinary(value);
        // RapidJSON parses the serializer's own text, so both sides work on identical bytes. A
        // text it rejects would make the comparison meaningless, so the process stops here.
        reference.Parse(text.data(), text.size());
        if (reference.HasParseError()) {
            std::fprintf(stderr, "RapidJSON cannot read the bench document\n");
            std::abort();
        }
        // Remembered so that RapidJsonWrite can choose the writer that matches the text's layout.
        minified = HasOption(options, JsonOptions::MINIFIED);
    }
    JsonSerializer serializer;
    // A reference, not a copy; main passes static objects, which last as long as the benchmarks.
    const T& value;
    std::string text;
    std::vector<uint8_t> binary;
    rapidjson::Document reference;
    bool minified = false;
};

template <class T>
void Register(const std::string& prefix, const T& value, JsonOptions options)
{
    // The lambdas below copy this pointer and run only after Register has returned, when a local
    // document would be gone.
    auto* document = new Document<T>(value, options); // lives as long as the process
    // Joins the names, for example "Level/Minified" and "ReadText" into "Level/Minified/ReadText".
    // PrintRatios looks results up by these exact names, so a renamed benchmark has to be renamed
    // there as well.
    const auto add = [&](const std::string& what, std::function<void(benchmark::State&)> run) {
        benchmark::RegisterBenchmark((prefix + "/" + what).c_str(), std::move(run))->Unit(benchmark::kMillisecond);
    };
    add("RapidJsonParse", [document](benchmark::State& state) {
        Measure(state, document->text.size(), [&] {
            // Created inside the timed body, so building and destroying the DOM count, just as
            // they do for the value in ReadText.
            rapidjson::Document parsed;
            parsed.Parse(document->text.data(), document->text.size());
            benchmark::DoNotOptimize(parsed.HasParseError());
        });
    });
    add("ReadText", [document](benchmark::State& state) {
        Measure(state, document->text.size(), [&] {
            // The result is destroyed at the end of the body, within the measured time.
            T read = document->serializer.template Deserialize<T>(document->text);
            benchmark::DoNotOptimize(&read);
        });
    });
    // Counted in the text's bytes, so the rates of the forms compare directly.
    add("ReadBinary", [document](benchmark::State& state) {
        Measure(state, document->text.size(), [&] {
            T read = document->serializer.template DeserializeFromBinary<T>(document->binary);
            benchmark::DoNotOptimize(&read);
        });
    });
    add("RapidJsonWrite", [document](benchmark::State& state) {
        Measure(state, document->text.size(), [&] {
            rapidjson::StringBuffer buffer;
            // The two writers are different types, hence the two branches. Both walk the DOM
            // parsed in the constructor, so no parsing enters the write time, and both start from
            // an empty buffer as Serialize returns a new text.
            if (document->minified) {
                rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
                document->reference.Accept(writer);
            } else {
                rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
                document->reference.Accept(writer);
            }
            benchmark::DoNotOptimize(buffer.GetSize());
        });
    });
    // Passing on the size keeps the result in use, so the compiler cannot drop the serialization.
    add("WriteText", [document](benchmark::State& state) {
        Measure(state, document->text.size(),
                [&] { benchmark::DoNotOptimize(document->serializer.Serialize(document->value).size()); });
    });
    add("WriteBinary", [document](benchmark::State& state) {
        Measure(state, document->text.size(),
                [&] { benchmark::DoNotOptimize(document->serializer.SerializeToBinary(document->value).size()); });
    });
    // The same reads in pairs, one right after the other in every iteration, so a change of the
    // machine's load meets both sides of a ratio alike. Timed in the thread's CPU time; the
    // ratio counter is the first side's total over the second's.
    const auto paired = [&](const std::string& what, auto first, auto second) {
        // The two callables are captured by value, because the parameters of paired are gone by
        // the time the benchmark runs.
        add(what, [document, first, second](benchmark::State& state) {
            double firstTotal = 0, secondTotal = 0;
            for (auto _ : state) {
                const double t0 = ThreadSeconds();
                first(*document);
                // This reading ends the first side and starts the second, so no work falls between
                // the two.
                const double t1 = ThreadSeconds();
                second(*document);
                const double t2 = ThreadSeconds();
                firstTotal += t1 - t0;
                secondTotal += t2 - t1;
            }
            // Above 1 means the second side was faster: totals of 3.0 s and 1.5 s give 2. If the
            // second total is 0, the ratio is reported as 0 instead of dividing by it.
            state.counters["ratio"] = secondTotal > 0 ? firstTotal / secondTotal : 0;
        });
    };
    // The three helpers below destroy their result before they return, so the paired times include
    // that cost.
    const auto rapidJson = [](const Document<T>& d) {
        rapidjson::Document parsed;
        parsed.Parse(d.text.data(), d.text.size());
        benchmark::DoNotOptimize(parsed.HasParseError());
    };
    const auto readText = [](Document<T>& d) {
        T read = d.serializer.template Deserialize<T>(d.text);
        benchmark::DoNotOptimize(&read);
    };
    const auto readBinary = [](Document<T>& d) {
        T read = d.serializer.template DeserializeFromBinary<T>(d.binary);
        benchmark::DoNotOptimize(&read);
    };
    // The order decides what the ratio says. Here RapidJSON's time is divided by the text read's;
    // in the next line the text read's is divided by the binary read's.
    paired("PairedReadTextVsRapidJson", rapidJson, readText);
    paired("PairedReadBinaryVsText", readText, readBinary);
    // The same two reads with each result destroyed after the timing, to show how much of the
    // ratio above goes to destroying the result, which both sides pay alike.
    add("PairedReadAloneBinaryVsText", [document](benchmark::State& state) {
        double textTotal = 0, binaryTotal = 0;
        for (auto _ : state) {
            // Declared ahead of the first clock reading so that both results outlive the last one.
            // Their destructors run when the iteration's scope ends. Moving each result into its
            // optional is still timed, on both sides.
            std::optional<T> text, binary;
            const double t0 = ThreadSeconds();
            text.emplace(document->serializer.template Deserialize<T>(document->text));
            const double t1 = ThreadSeconds();
            binary.emplace(document->serializer.template DeserializeFromBinary<T>(document->binary));
            const double t2 = ThreadSeconds();
            benchmark::DoNotOptimize(&*text);
            benchmark::DoNotOptimize(&*binary);
            textTotal += t1 - t0;
            binaryTotal += t2 - t1;
        }
        state.counters["ratio"] = binaryTotal > 0 ? textTotal / binaryTotal : 0;
    });
    // Printed at registration, so the sizes appear before any results. A megabyte is a million
    // bytes here.
    std::printf("%-14s %6.2f MB text, %6.2f MB binary\n", prefix.c_str(), document->text.size() / 1e6,
                document->binary.size() / 1e6);
}

// The console report, then each figure as a speed ratio: RapidJSON's CPU time over ours (above 1
// is faster than RapidJSON), and the binary read over the text read.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The usual console output comes first; the rest only collects figures for the tables.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Means, medians and other aggregates are left out, since they would mix with the
            // single repetitions they were computed from. Failed runs have no usable time.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // Paired benchmarks are told apart by their ratio counter. They are stored by ratio
            // only, because their own time covers both sides together.
            if (auto ratio = run.counters.find("ratio"); ratio != run.counters.end()) {
                // For a name already present, emplace changes nothing and returns the existing
                // entry, so later repetitions append to the same list.
                auto [it, added] = ratios.emplace(run.run_name.function_name, std::vector<double>{});
                it->second.push_back(ratio->second.value);
                continue;
            }
            // The fastest repetition: the least disturbed by other work on the machine.
            const double time = run.GetAdjustedCPUTime();
            // The first repetition inserts its time and later ones can only lower it: 5.1 followed
            // by 4.8 leaves 4.8.
            auto [it, added] = times.emplace(run.run_name.function_name, time);
            if (!added)
                it->second = std::min(it->second, time);
        }
    }

    // Prints two tables from the collected figures, so it has to be called after the benchmarks
    // have run. The first uses the fastest separate times, the second the paired ratios.
    void PrintRatios() const
    {
        std::printf("\n%-15s %10s %10s %10s %11s %13s\n", "document", "read text", "read bin", "write text",
                    "write bin", "bin/text read");
        for (const char* document : {"Level/Indented", "Level/Minified", "Save/Indented", "Save/Minified"}) {
            // Gives 0 for a benchmark that did not run, for example one excluded by a filter.
            const auto at = [&](const char* what) {
                auto it = times.find(std::string(document) + "/" + what);
                return it == times.end() ? 0.0 : it->second;
            };
            // The reference's time is on top, so a larger figure means we are faster: 12 against 8
            // gives 1.50x. A missing time gives 0 rather than a division by zero.
            const auto ratio = [](double reference, double time) { return time > 0 ? reference / time : 0.0; };
            // A document gets its row when at least one of its two text figures was measured;
            // other missing figures show as 0.00x.
            if (at("ReadText") == 0 && at("WriteText") == 0)
                continue;
            std::printf("%-15s %9.2fx %9.2fx %9.2fx %10.2fx %12.2fx\n", document,
                        ratio(at("RapidJsonParse"), at("ReadText")), ratio(at("RapidJsonParse"), at("ReadBinary")),
                        ratio(at("RapidJsonWrite"), at("WriteText")), ratio(at("RapidJsonWrite"), at("WriteBinary")),
                        ratio(at("ReadText"), at("ReadBinary")));
        }
        std::printf("\nPaired in each iteration (median of the repetitions):\n%-15s %16s %16s %16s\n", "document",
                    "read text", "bin/text read", "results kept");
        for (const char* document : {"Level/Indented", "Level/Minified", "Save/Indented", "Save/Minified"}) {
            const auto median = [&](const char* what) {
                auto it = ratios.find(std::string(document) + "/" + what);
                if (it == ratios.end() || it->second.empty())
                    return 0.0;
                // Sorts a copy, since this method is const. With an even count the upper of the
                // two middle values is taken: of 1, 2, 3 and 4 it is 3.
                std::vector<double> values = it->second;
                std::sort(values.begin(), values.end());
                return values[values.size() / 2];
            };
            // The comparison with RapidJSON decides whether the document gets a row.
            if (median("PairedReadTextVsRapidJson") == 0)
                continue;
            std::printf("%-15s %15.2fx %15.2fx %15.2fx\n", document, median("PairedReadTextVsRapidJson"),
                        median("PairedReadBinaryVsText"), median("PairedReadAloneBinaryVsText"));
        }
    }

private:
    // The lowest CPU time seen for each benchmark, keyed by its full name.
    std::map<std::string, double> times;
    // The ratios of each paired benchmark, one entry for each repetition, kept in full because the
    // median needs them.
    std::map<std::string, std::vector<double>> ratios;
};

} // namespace

int main(int argc, char** argv)
{
    // Removes the flags the library knows from argv, so whatever remains in the next check is a
    // mistake in the command line.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Static because each Document keeps a reference to its value. Both layouts of a document
    // share one object.
    static const BenchTypes::Map map = BenchTypes::MakeMap();
    static const BenchTypes::SaveGame save = BenchTypes::MakeSave();
    // These four prefixes are repeated in the lists of PrintRatios; a document missing there would
    // run but not appear in the tables.
    Register("Level/Indented", map, JsonOptions::NONE);
    Register("Level/Minified", map, JsonOptions::MINIFIED);
    Register("Save/Indented", save, JsonOptions::NONE);
    Register("Save/Minified", save, JsonOptions::MINIFIED);
    RatioReporter reporter;
    // Registration has already built the documents, so only the benchmarks themselves run here.
    // The results reach the reporter as they finish.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

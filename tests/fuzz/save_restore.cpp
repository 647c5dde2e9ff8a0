// An edited save payload read (first byte even: binary form, odd: text) through the save
// serializer with its allow-list and formatters, then restored object by object, tile layers
// included: any input either restores or fails with an exception, never a crash.
#include "saves/CopiedDataFormatters.h"
#include "saves/DataInstances.h"
#include "saves/SaveAllowList.h"
#include "scene/TileLayerCodec.h"

#include "engine/objects/GameObject.h"

#include "JsonSerializer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using namespace Zividuz;
using namespace Zividuz::Saves;

namespace SaveFuzz {

// Restores a small object graph of rooms and walkers from an edited save payload. One static setup
// holds the record cache, the allow-list and a serializer for each form. An input is deserialized
// into a Root, its instance table is given the cache and prepared for reading, and then the first
// reference and every numbered record are loaded. MakeSeed goes the other way, saving a hand-built
// graph into the same Root shape, so its output without the leading selector byte is what the
// target parses.
class Clock : public Engine::IEngineTime {
public:
    double Time() const override { return 100; }
    int64_t ScaledDeltaTimeTicks() const override { return 0; }
};

// One clock serves the rest tracker of every Walker. Its time stays at 100 and its delta at 0, so
// a restore does not depend on when it runs.
Clock& TheClock()
{
    static Clock clock;
    return clock;
}

// The layers are left out of the type description: they travel as the packed buffers of Data,
// while size is bound by name.
class Room : public Engine::GameObject {
public:
    Framework::Rectangle size;
    std::vector<std::vector<uint32_t>> layers;
    struct Data : DataModel<Room> {
        Framework::Rectangle size;
        std::vector<Reflection::Array<uint8_t>> buffers;
        void OnSave(DataInstances& instances, Room& room) override
        {
            // Handles the bound members; the layers follow by hand, one buffer each, in layer
            // order.
            SaveData(&instances, &room);
            for (const auto& layer : room.layers) {
                const auto bytes = Scene::TileLayerCodec::PreCompress(layer);
                Reflection::Array<uint8_t> buffer(bytes.size());
                std::copy(bytes.begin(), bytes.end(), buffer.begin());
                buffers.push_back(std::move(buffer));
            }
        }
        void OnLoad(DataInstances& instances, World* world, Room& room) override
        {
            // Has to come first, because the expected tile count below is computed from the room's
            // restored size. The seed's 8 by 4 room, for example, goes with layers of 32 tiles.
            LoadData(&instances, world, &room);
            const std::size_t expected = Scene::TileLayerCodec::ExpectedTiles(room.size);
            for (const auto& buffer : buffers)
                room.layers.push_back(
                    Scene::TileLayerCodec::PostDecompress(std::span(buffer.data(), buffer.size()), expected));
        }
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("SaveFuzz.Room+Data", vorluneModule).Base<DataModel<>>();
            // Only size goes through BoundMembers, since Room has a member of that name; buffers
            // has no counterpart there and is a plain field.
            BoundMembers<Data>(type).Field("size", &Data::size);
            type.Field("buffers", &Data::buffers);
        }
    };
    static void Describe(Reflection::TypeBuilder<Room>& type)
    {
        type.Name("SaveFuzz.Room", vorluneModule).Base<Engine::GameObject>();
        type.Field("size", &Room::size);
    }
};

class Walker : public Engine::GameObject {
public:
    int32_t steps = 0;
    std::string name;
    Room* room = nullptr;
    Walker* leader = nullptr;
    std::vector<Walker*> followers;
    // The only walker this one owns; leader and followers are plain pointers and may form cycles
    // or point back to the walker itself.
    std::unique_ptr<Walker> child;
    Engine::Handle<Room> seen;
    Engine::TimeTracker rest{TheClock(), 1.0f};
    std::vector<Framework::Vector2> path;

    // Pointers, the handle and the owned child are all held as references into the instance table,
    // so shared and cyclic links need no nesting. The field names match those of Walker, and a new
    // saved member needs an entry in both descriptions.
    struct Data : DataModel<Walker> {
        int32_t steps = 0;
        std::string name;
        Ref room, leader;
        RefList followers;
        Ref child;
        Ref seen;
        CopiedData::TimeTracker rest;
        std::vector<Framework::Vector2> path;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("SaveFuzz.Walker+Data", vorluneModule).Base<DataModel<>>();
            BoundMembers<Data> bound(type);
            bound.Field("steps", &Data::steps);
            bound.Field("name", &Data::name);
            bound.Field("room", &Data::room);
            bound.Field("leader", &Data::leader);
            bound.Field("followers", &Data::followers);
            bound.Field("child", &Data::child, BindData().PostInit());
            bound.Field("seen", &Data::seen);
            bound.Field("rest", &Data::rest);
            bound.Field("path", &Data::path);
        }
    };
    static void Describe(Reflection::TypeBuilder<Walker>& type)
    {
        type.Name("SaveFuzz.Walker", vorluneModule).Base<Engine::GameObject>();
        type.Field("steps", &Walker::steps);
        type.Field("name", &Walker::name);
        type.Field("room", &Walker::room);
        type.Field("leader", &Walker::leader);
        type.Field("followers", &Walker::followers);
        type.Field("child", &Walker::child);
        type.Field("seen", &Walker::seen);
        type.Field("rest", &Walker::rest);
        type.Field("path", &Walker::path);
    }
};

// The whole payload: the table of saved records and the reference from which the restore starts.
struct Root {
    DataInstances instances;
    Ref first;
    static void Describe(Reflection::TypeBuilder<Root>& type)
    {
        type.Name("SaveFuzz.Root", vorluneModule);
        type.Field("instances", &Root::instances);
        type.Field("first", &Root::first);
    }
};

struct Setup {
    // The comma expression fills the cache before the allow-list is constructed from it.
    Setup() : allowList((Initialize(), cache))
    {
        allowList.AllowRoot(Reflection::TypeOf<Root>());
        for (int binary = 0; binary < 2; ++binary) {
            // Index 0 is the text serializer, which also minifies, and index 1 the binary one;
            // both get the same formatters and allow-list.
            serializers[binary] = std::make_unique<VorluneJson::JsonSerializer>(
                binary ? VorluneJson::JsonOptions::TYPE_NAME_LOOKUP
                       : VorluneJson::JsonOptions::TYPE_NAME_LOOKUP | VorluneJson::JsonOptions::MINIFIED);
            CopiedData::AddSaveFormatters(*serializers[binary]);
            allowList.Install(*serializers[binary]);
        }
    }
    void Initialize()
    {
        // Holds the Data record of each saved class here; a further class would need its record
        // added.
        const Reflection::Type* records[] = {Reflection::TypeOf<Room::Data>(), Reflection::TypeOf<Walker::Data>()};
        cache.Initialize(records);
    }
    // Must stay declared above allowList: members are initialized in declaration order, and the
    // allow-list's initializer fills and uses this cache.
    DataModelCache cache;
    SaveAllowList allowList;
    std::unique_ptr<VorluneJson::JsonSerializer> serializers[2];
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

// The seed: a room with two layers, a leader with a follower and an owned child, a cycle.
std::vector<uint8_t> MakeSeed(bool binary)
{
    Setup& setup = TheSetup();
    Room room;
    room.size = {0, 0, 8, 4};
    // Each layer has 32 tiles to match the 8 by 4 size. The value 300 does not fit in one byte,
    // and the zero set next breaks the run of 3s in the first layer.
    room.layers = {std::vector<uint32_t>(32, 3), std::vector<uint32_t>(32, 300)};
    room.layers[0][5] = 0;
    Walker leader, follower;
    auto child = std::make_unique<Walker>();
    leader.steps = 4;
    leader.name = "leader";
    leader.room = &room;
    // The leader is in its own follower list, and follower.leader points back to it, which gives
    // one direct and one two-step cycle.
    leader.followers = {&follower, &leader};
    leader.seen = Engine::Handle<Room>(&room);
    leader.path = {{1, 2}, {3, 4}};
    follower.leader = &leader;
    // Set before the move below, after which the local pointer is null.
    child->leader = &leader;
    leader.child = std::move(child);
    Root root{DataInstances(&setup.cache), {}};
    // Only the leader is saved by name here; the room, the follower and the child hang off its
    // members.
    root.first = root.instances.SaveRef(&leader);
    if (binary)
        return setup.serializers[1]->SerializeToBinary(root);
    const std::string text = setup.serializers[0]->Serialize(root);
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace SaveFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SaveFuzz::Setup& setup = SaveFuzz::TheSetup();
    const bool binary = (data[0] & 1) == 0;
    const std::span<const uint8_t> payload(data + 1, size - 1);
    try {
        SaveFuzz::Root root =
            binary ? setup.serializers[1]->DeserializeFromBinary<SaveFuzz::Root>(payload)
                   : setup.serializers[0]->Deserialize<SaveFuzz::Root>(
                         std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
        // The table read from the payload is given the cache here, where MakeSeed passes it to the
        // constructor; this and InitializeRead come before any load.
        root.instances.UseCache(setup.cache);
        root.instances.InitializeRead(nullptr);
        root.instances.Load<Engine::GameObject>(root.first);
        // Record numbers run from 1 to Count inclusive, so a table of three is loaded as 1, 2 and
        // 3. This also reaches records that the first reference does not lead to.
        for (int32_t i = 1; i <= root.instances.Count(); ++i)
            root.instances.LoadLowLevel(i);
    } catch (const std::exception& error) {
        (void)error.what();
    }
    return 0;
}

/*
 * Checks how live objects and their save records are bound together, with a handful of small types
 * made for the purpose. Saving gives an object one record in a DataInstances table, and references
 * between objects become indices into it, starting at 1; loading makes the objects again and turns
 * the indices back into pointers. The DataModelCache says which member goes with which and in
 * which pass, so it is initialized before a table uses it. A table is read in a fixed order: its
 * cache, InitializeRead, then Load. The last tests check the list of saved types itself.
 */
#include "saves/AutoDataFieldProcessor.h"
#include "saves/DataInstances.h"
#include "saves/SaveTraits.h"
#include "saves/SaveAllowList.h"
#include "saves/SavedTypes.h"
#include "saves/Utils.h"

#include "engine/errors/EngineException.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Handle.h"
#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"

#include "JsonSerializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace Zividuz;
using namespace Zividuz::Saves;

namespace SaveTest {

// Gathers console output for as long as it lives. Constructor and destructor attach and detach it,
// so it has to exist before the call whose output is wanted and must not outlive the test's scope.
class Lines : public Engine::IConsoleDisplay {
public:
    Lines() { Engine::Out::AttachConsoleDisplay(this); }
    ~Lines() override { Engine::Out::DetachConsoleDisplay(this); }
    void Parse(std::string_view text, bool) override { all += std::string(text) + "\n"; }
    std::string all;
};

// The CloneableOf mark is what lets a record hold its own copy of a palette; Opaque below lacks it
// and is refused.
struct Palette {
    std::vector<int32_t> shades;
    static void Describe(Reflection::TypeBuilder<Palette>& type)
    {
        type.Name("SaveTest.Palette", vorluneModule).Mark(CloneableOf<Palette>());
        type.Field("shades", &Palette::shades);
    }
};

// A value held in place that the registry cannot copy by itself (it holds text).
struct Tag {
    std::string text;
    int32_t n = 0;
    static void Describe(Reflection::TypeBuilder<Tag>& type)
    {
        type.Name("SaveTest.Tag", vorluneModule).Mark(CloneableOf<Tag>());
        type.Field("text", &Tag::text);
        type.Field("n", &Tag::n);
    }
};

struct Opaque {
    int32_t x = 0;
    virtual ~Opaque() = default;
    static void Describe(Reflection::TypeBuilder<Opaque>& type) { type.Name("SaveTest.Opaque", vorluneModule); }
};

// What gears watch through a handle.
class Cog : public Engine::GameObject {
public:
    int32_t size = 0;
    struct Data : DataModel<Cog> {
        int32_t size = 0;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("SaveTest.Cog+Data", vorluneModule).Base<DataModel<>>();
            BoundMembers<Data>(type).Field("size", &Data::size);
        }
    };
    static void Describe(Reflection::TypeBuilder<Cog>& type)
    {
        type.Name("SaveTest.Cog", vorluneModule).Base<Engine::GameObject>();
        type.Field("size", &Cog::size);
    }
};

// Has members of many kinds for the binding to carry: number, text, plain pointer, pointer list,
// handle, number list, owned object, value in place and optional value. steps isn't described or
// saved; it is a trace of the restore.
class Gear : public Engine::GameObject {
public:
    int32_t teeth = 0;
    std::string label;
    Gear* partner = nullptr;
    std::vector<Gear*> chain;
    Engine::Handle<Cog> watched;
    std::vector<int32_t> marks;
    std::unique_ptr<Palette> palette;
    Tag tag;
    std::optional<Tag> maybe;
    // What the restore saw: the order of steps on this gear.
    std::vector<std::string> steps;
    int32_t late = 0;

    // Writes down teeth and late as they are at this moment, which shows which of them the first
    // pass had already restored.
    void InitializeForLoad(Engine::GameSystem*) { steps.push_back("init teeth=" + std::to_string(teeth) + " late=" + std::to_string(late)); }

    // Members pair up with Gear's by name. Pointers and handles become Ref or RefList, while
    // numbers, text and values are held in the record itself.
    struct Data : DataModel<Gear> {
        int32_t teeth = 0;
        std::string label;
        Ref partner;
        RefList chain;
        Ref watched;
        std::vector<int32_t> marks;
        int32_t late = 0;
        std::unique_ptr<Palette> palette;
        Tag tag;
        std::optional<Tag> maybe;

        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("SaveTest.Gear+Data", vorluneModule).Base<DataModel<>>();
            BoundMembers<Data> bound(type);
            bound.Field("teeth", &Data::teeth);
            // A SAVE_PROGRESS save leaves this member out, and it stays empty in the record.
            bound.Field("label", &Data::label, BindData().SaveMode(LevelObjectSaveMode::SAVE_ALL));
            bound.Field("partner", &Data::partner);
            bound.Field("chain", &Data::chain);
            bound.Field("watched", &Data::watched);
            bound.Field("marks", &Data::marks);
            // PostInit puts late into the second pass, after InitializeForLoad, so its setter
            // finds the object already initialized.
            bound.Field("late", &Data::late, BindData().PostInit());
            bound.Field("palette", &Data::palette, BindData().Clone());
            bound.Field("tag", &Data::tag);
            bound.Field("maybe", &Data::maybe);
        }
    };

    static void Describe(Reflection::TypeBuilder<Gear>& type)
    {
        type.Name("SaveTest.Gear", vorluneModule).Base<Engine::GameObject>();
        type.Field("teeth", &Gear::teeth).Private();
        type.Field("label", &Gear::label);
        type.Field("partner", &Gear::partner);
        type.Field("chain", &Gear::chain);
        type.Field("watched", &Gear::watched);
        type.Field("marks", &Gear::marks);
        // late is a property, not a field, so restoring it runs the setter and leaves an entry in
        // steps.
        type.Property("late", [](const Gear& g) { return g.late; }, [](Gear& g, int32_t v) { g.late = v; g.steps.push_back("late"); });
        type.Field("palette", &Gear::palette);
        type.Field("tag", &Gear::tag);
        type.Field("maybe", &Gear::maybe);
    }
};

// A subclass without a record of its own.
class SmallGear : public Gear {
public:
    static void Describe(Reflection::TypeBuilder<SmallGear>& type)
    {
        type.Name("SaveTest.SmallGear", vorluneModule).Base<Gear>();
    }
};

// A record whose members go wrong in the ways the binding reports.
class Faulty : public Engine::GameObject {
public:
    int32_t count = 0;
    std::vector<int32_t> items;
    std::unique_ptr<Opaque> opaque = std::make_unique<Opaque>();
    Gear* gear = nullptr;

    // Each member but gear has its own fault: count is float against int32_t, items gets lists
    // that are already filled, opaque can't be cloned and ghost aims at a member that Faulty
    // doesn't describe. The order matters, as the failure test picks the pairs by index.
    struct Data : DataModel<Faulty> {
        float count = 0;
        std::vector<int32_t> items;
        std::unique_ptr<Opaque> opaque;
        Ref gear;
        int32_t ghost = 0;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("SaveTest.Faulty+Data", vorluneModule).Base<DataModel<>>();
            BoundMembers<Data> bound(type);
            bound.Field("count", &Data::count);
            bound.Field("items", &Data::items);
            bound.Field("opaque", &Data::opaque);
            bound.Field("gear", &Data::gear);
            bound.Field("ghost", &Data::ghost, BindData().Target("missing"));
        }
    };
    static void Describe(Reflection::TypeBuilder<Faulty>& type)
    {
        type.Name("SaveTest.Faulty", vorluneModule).Base<Engine::GameObject>();
        type.Field("count", &Faulty::count);
        type.Field("items", &Faulty::items);
        type.Field("opaque", &Faulty::opaque);
        type.Field("gear", &Faulty::gear);
    }
};

// Holds a gear by plain pointer.
class Holder : public Engine::GameObject {
public:
    Gear* gear = nullptr;
    struct Data : DataModel<Holder> {
        Ref gear;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("SaveTest.Holder+Data", vorluneModule).Base<DataModel<>>();
            BoundMembers<Data>(type).Field("gear", &Data::gear);
        }
    };
    static void Describe(Reflection::TypeBuilder<Holder>& type)
    {
        type.Name("SaveTest.Holder", vorluneModule).Base<Engine::GameObject>();
        type.Field("gear", &Holder::gear);
    }
};

// Owns a gear.
class Owner : public Engine::GameObject {
public:
    std::unique_ptr<Gear> gear;
    struct Data : DataModel<Owner> {
        // The record looks just like Holder's. That loading has to hand over ownership follows
        // from the live member being a unique_ptr.
        Ref gear;
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("SaveTest.Owner+Data", vorluneModule).Base<DataModel<>>();
            BoundMembers<Data>(type).Field("gear", &Data::gear);
        }
    };
    static void Describe(Reflection::TypeBuilder<Owner>& type)
    {
        type.Name("SaveTest.Owner", vorluneModule).Base<Engine::GameObject>();
        type.Field("gear", &Owner::gear);
    }
};

// A save's root for these tests: the table and the first object's reference.
struct Root {
    DataInstances instances;
    Ref first;
    static void Describe(Reflection::TypeBuilder<Root>& type)
    {
        type.Name("SaveTest.Root", vorluneModule);
        type.Field("instances", &Root::instances);
        type.Field("first", &Root::first);
    }
};

struct Fixture : ::testing::Test {
    Fixture()
    {
        // SmallGear has no record that would bring it in, so it is registered by hand.
        Reflection::Register<SmallGear>();
        const Reflection::Type* records[] = {Reflection::TypeOf<Gear::Data>(), Reflection::TypeOf<Faulty::Data>(),
                                             Reflection::TypeOf<Cog::Data>(), Reflection::TypeOf<Holder::Data>(),
                                             Reflection::TypeOf<Owner::Data>()};
        cache.Initialize(records);
    }
    // Records copied without an instance table use the game's cache.
    DataModelCache& cache = DataModelCache::Game();
};

using Binding = Fixture;

TEST_F(Binding, CacheWarnsOnceForAMissingTargetAndSortsByDeclaration)
{
    Lines lines;
    // A cache of its own, because the fixture's was initialized before lines existed and its
    // warning is already past.
    DataModelCache fresh;
    const Reflection::Type* records[] = {Reflection::TypeOf<Faulty::Data>()};
    fresh.Initialize(records);
    EXPECT_NE(lines.all.find("Warning: field/property is not bound to save data: Faulty.missing"), std::string::npos)
        << lines.all;

    const auto* pre = cache.GetDataMap(Reflection::TypeOf<Gear::Data>(), DataBindMode::PRE_INIT);
    const auto* post = cache.GetDataMap(Reflection::TypeOf<Gear::Data>(), DataBindMode::POST_INIT);
    ASSERT_TRUE(pre && post);
    std::vector<std::string> names;
    for (const auto& pair : *pre)
        names.emplace_back(pair.data->Name());
    // Nine of the ten bound members, in the order Describe binds them; late is missing since it is
    // the one in the second pass.
    EXPECT_EQ(names, (std::vector<std::string>{"teeth", "label", "partner", "chain", "watched", "marks", "palette", "tag",
                                               "maybe"}));
    ASSERT_EQ(post->size(), 1u);
    EXPECT_EQ(cache.GetDataModelOf(Reflection::TypeOf<Gear>()), Reflection::TypeOf<Gear::Data>());
    // A record isn't inherited: a subclass without its own has none, and saving it fails.
    EXPECT_EQ(cache.GetDataModelOf(Reflection::TypeOf<SmallGear>()), nullptr);
    // Five members are bound, and ghost falls out for want of a target, which leaves 4.
    EXPECT_EQ(fresh.GetDataMap(Reflection::TypeOf<Faulty::Data>(), DataBindMode::PRE_INIT)->size(), 4u);
}

TEST_F(Binding, ASecondRecordForOneClassFails)
{
    DataModelCache twice;
    const Reflection::Type* records[] = {Reflection::TypeOf<Gear::Data>(), Reflection::TypeOf<Gear::Data>()};
    EXPECT_THROW(twice.Initialize(records), Engine::EngineException);
}

// Saves first and what it reaches. The text form goes to text, which must then not be null, and
// the returned bytes are empty; the binary form returns the bytes and leaves text alone.
std::vector<uint8_t> SaveGears(DataModelCache& cache, Gear& first, LevelObjectSaveMode mode, bool binary, std::string* text)
{
    Root root{DataInstances(&cache), {}};
    // The mode is set before SaveRef, because the members are picked while the objects are being
    // saved.
    root.instances.saveMode = mode;
    root.first = root.instances.SaveRef(&first);
    VorluneJson::JsonSerializer serializer(VorluneJson::JsonOptions::TYPE_NAME_LOOKUP);
    if (!binary) {
        *text = serializer.Serialize(root);
        return {};
    }
    return serializer.SerializeToBinary(root);
}

Root LoadGears(DataModelCache& cache, const std::vector<uint8_t>& bytes, const std::string& text, bool binary)
{
    VorluneJson::JsonSerializer serializer(VorluneJson::JsonOptions::TYPE_NAME_LOOKUP);
    SaveAllowList allowed(cache);
    // The allow list goes in before reading, since the data names the types of its records and
    // they are made while it is read.
    allowed.Install(serializer);
    Root root = binary ? serializer.DeserializeFromBinary<Root>(bytes) : serializer.Deserialize<Root>(text);
    // The cache isn't part of the save, so the table just read is given it before InitializeRead.
    root.instances.UseCache(cache);
    root.instances.InitializeRead(nullptr);
    return root;
}

TEST_F(Binding, ACycleSavesOneRecordEachAndComesBackThroughBothForms)
{
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Gear a, b;
        Cog cog;
        cog.size = 4;
        a.teeth = 12;
        a.label = "main";
        a.partner = &b;
        // The list holds the gear itself, its partner and a null, so cycle, sharing and gap all
        // pass through one member.
        a.chain = {&a, &b, nullptr};
        a.watched = Engine::Handle<Cog>(&cog);
        a.marks = {3, 1};
        a.late = 7;
        a.palette = std::make_unique<Palette>(Palette{{9, 8}});
        a.tag = Tag{"worn", 2};
        a.maybe = Tag{"spare", 3};
        b.teeth = 5;
        b.partner = &a;
        std::string text;
        const auto bytes = SaveGears(cache, a, LevelObjectSaveMode::SAVE_ALL, binary, &text);

        Root root = LoadGears(cache, bytes, text, binary);
        // Three records for a, b and cog: the null adds none, the repeated gears keep their first
        // record, and the palette lies inside the gear's record.
        EXPECT_EQ(root.instances.Count(), 3);
        Gear* la = root.instances.Load<Gear>(root.first);
        ASSERT_NE(la, nullptr);
        EXPECT_EQ(la->teeth, 12);
        EXPECT_EQ(la->label, "main");
        ASSERT_NE(la->partner, nullptr);
        EXPECT_EQ(la->partner->teeth, 5);
        // Comparing addresses shows that the cycle closes on the same object and not on a copy.
        EXPECT_EQ(la->partner->partner, la);
        ASSERT_EQ(la->chain.size(), 3u);
        EXPECT_EQ(la->chain[0], la);
        EXPECT_EQ(la->chain[1], la->partner);
        EXPECT_EQ(la->chain[2], nullptr);
        ASSERT_NE(la->watched.Value(), nullptr);
        EXPECT_EQ(la->watched.Value()->size, 4);
        EXPECT_EQ(la->marks, (std::vector<int32_t>{3, 1}));
        ASSERT_TRUE(la->palette);
        EXPECT_NE(la->palette.get(), a.palette.get());
        EXPECT_EQ(la->palette->shades, (std::vector<int32_t>{9, 8}));
        EXPECT_EQ(la->tag.text, "worn");
        ASSERT_TRUE(la->maybe.has_value());
        EXPECT_EQ(la->maybe->text, "spare");
        EXPECT_EQ(la->partner->maybe, std::nullopt);
        // The second pass runs after the object's own restore step.
        ASSERT_GE(la->steps.size(), 2u);
        EXPECT_EQ(la->steps[0], "init teeth=12 late=0");
        EXPECT_EQ(la->steps[1], "late");
        EXPECT_EQ(la->late, 7);
        // A record is restored once.
        root.instances.Load<Gear>(root.first);
        EXPECT_EQ(la->steps.size(), 2u);
    }
}

TEST_F(Binding, SaveModesAndAbsentTable)
{
    Gear g;
    g.label = "kept only in full saves";
    DataInstances progress(&cache);
    progress.saveMode = LevelObjectSaveMode::SAVE_PROGRESS;
    progress.Save(&g);
    // data counts from 0 while references count from 1, so data[0] is the record of the gear just
    // saved.
    EXPECT_EQ(static_cast<Gear::Data&>(*progress.data[0]).label, "");

    Gear::Data record;
    // With no table there is no mode to ask, and the member meant for full saves is written.
    record.SaveBoundData(nullptr, &g, DataBindMode::PRE_INIT);
    EXPECT_EQ(record.label, "kept only in full saves");
}

TEST_F(Binding, IndicesOutOfRangeGiveNoObject)
{
    Gear g;
    DataInstances table(&cache);
    // Null gives -1 and takes no record; the gear gets 1 and keeps it when saved again.
    EXPECT_EQ(table.Save<Gear>(nullptr), -1);
    EXPECT_EQ(table.Save(&g), 1);
    EXPECT_EQ(table.Save(&g), 1);
    table.InitializeRead(nullptr);
    // One record is in the table, so 1 is the only index that may give an object: 0 and -1 lie
    // below it and 2 is the first one past the end.
    for (int32_t index : {0, -1, 2, 1000})
        EXPECT_EQ(table.Load<Gear>(index), nullptr) << index;
    EXPECT_NE(table.Load<Gear>(1), nullptr);
}

TEST_F(Binding, FailuresNameTheRecordMemberOrClass)
{
    // Runs the action and returns the exception's text, or "no failure", so that an action that
    // passes shows up in the comparison.
    auto message = [&](auto&& action) -> std::string {
        try {
            action();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no failure";
    };
    SmallGear small;
    DataInstances table(&cache);
    EXPECT_EQ(message([&] { table.Save(&small); }), "SaveTest.SmallGear can't be saved: no data model defined.");

    Faulty faulty;
    Faulty::Data record;
    // In declaration order: 0 is count, 1 items, 2 opaque, 3 gear.
    const auto& pairs = *cache.GetDataMap(Reflection::TypeOf<Faulty::Data>(), DataBindMode::PRE_INIT);
    EXPECT_EQ(message([&] { AutoDataFieldProcessor::SaveDataField(&record, nullptr, pairs[0], &faulty); }),
              "SaveTest.Faulty+Data.count is bound to a different type: Single vs. Int32");
    // Both lists start with one element, so it isn't their lengths that differ at the outset: the
    // side to be filled already holds something, and the copy is refused in both directions.
    record.items = {1};
    faulty.items = {2};
    EXPECT_EQ(message([&] { AutoDataFieldProcessor::SaveDataField(&record, nullptr, pairs[1], &faulty); }),
              "SaveTest.Faulty+Data.items - inconsistent collection sizes.");
    EXPECT_EQ(message([&] { AutoDataFieldProcessor::LoadDataField(&record, nullptr, pairs[1], &faulty); }),
              "SaveTest.Faulty+Data.items - inconsistent collection sizes.");
    EXPECT_EQ(message([&] { AutoDataFieldProcessor::SaveDataField(&record, nullptr, pairs[2], &faulty); }),
              "SaveTest.Faulty+Data.opaque is not a value or string type and its data model doesn't allow for cloning it.");

    // Through the table, the record's typed step writes an error line and passes the failure on.
    Lines lines;
    DataInstances faultyTable(&cache);
    EXPECT_EQ(message([&] { faultyTable.Save(&faulty); }), "SaveTest.Faulty+Data.count is bound to a different type: Single vs. Int32");
    EXPECT_NE(lines.all.find("Type SaveTest.Faulty raised an exception 'SaveTest.Faulty+Data.count is bound to a "
                             "different type: Single vs. Int32' while saving."),
              std::string::npos)
        << lines.all;

    // A reference restored as an object of another class (an edited save).
    DataInstances saved(&cache);
    auto edited = std::make_unique<Holder::Data>();
    // Ref 1 points at this holder's own record, the first in the table, so a Holder turns up where
    // a Gear is expected.
    edited->gear = Ref{1};
    saved.data.push_back(std::move(edited));
    saved.InitializeRead(nullptr);
    EXPECT_EQ(message([&] { saved.Load<Holder>(1); }),
              "Corrupted save: SaveTest.Holder+Data.gear expects SaveTest.Gear but found SaveTest.Holder.");
    EXPECT_EQ(message([&] { saved.Load<Gear>(1); }),
              "Corrupted save: DataInstances.Load expects SaveTest.Gear but found SaveTest.Holder.");
}

TEST_F(Binding, AnOwningMemberTakesTheObjectOnce)
{
    Owner first, second;
    first.gear = std::make_unique<Gear>();
    first.gear->teeth = 9;
    DataInstances table(&cache);
    table.Save(&first);
    table.InitializeRead(nullptr);
    Owner* loaded = table.Load<Owner>(1);
    ASSERT_TRUE(loaded && loaded->gear);
    EXPECT_EQ(loaded->gear->teeth, 9);
    // The table still hands the object out by reference, but not its ownership again.
    EXPECT_EQ(table.Load<Gear>(2), loaded->gear.get());

    DataInstances edited(&cache);
    edited.Save(&first);
    edited.Save(&second);
    // Saving numbers the first owner 1, its gear 2 and the second owner 3. data[2] is therefore
    // the second owner's record, and the edit makes it claim the gear that the first one owns.
    static_cast<Owner::Data&>(*edited.data[2]).gear = Ref{2};
    edited.InitializeRead(nullptr);
    edited.Load<Owner>(1);
    try {
        // Two unique_ptr members holding one gear would delete it twice, so the second claim has
        // to throw.
        edited.Load<Owner>(3);
        FAIL();
    } catch (const Engine::EngineException& e) {
        EXPECT_STREQ(e.what(), "Corrupted save: SaveTest.Owner+Data.gear takes object 2, which another member already owns.");
    }
}

TEST_F(Binding, UtilsKeepListsAsIndices)
{
    Gear a, b;
    std::vector<int32_t> indices;
    DataInstances table(&cache);
    // The null keeps its place as -1, and the second a repeats index 1 and gets no record of its
    // own.
    CopiedData::Utils::Save(table, indices, std::vector<Gear*>{&a, nullptr, &b, &a});
    EXPECT_EQ(indices, (std::vector<int32_t>{1, -1, 2, 1}));

    table.InitializeRead(nullptr);
    std::vector<Gear*> list;
    CopiedData::Utils::Load(table, indices, list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1], nullptr);
    EXPECT_EQ(list[0], list[3]);
    std::vector<std::pair<int32_t, Gear*>> set;
    CopiedData::Utils::Load<Gear>(table, indices, [&](int32_t i, Gear* g) { set.emplace_back(i, g); });
    EXPECT_EQ(set[2], std::make_pair(2, list[2]));
    Engine::ObjectPool<Gear> pool(2);
    CopiedData::Utils::Load(table, std::vector<int32_t>{1, 2}, pool);
    EXPECT_EQ(pool.GetStateForSavegame(), (std::vector<Gear*>{list[0], list[2]}));
    // The pool of two already holds two gears, and loading a further list into it is refused.
    EXPECT_THROW(CopiedData::Utils::Load(table, std::vector<int32_t>{1}, pool), Engine::EngineException);
}

TEST_F(Binding, ARecordWithoutTargetFailsTheRead)
{
    // The base names no target class. The overrides do nothing, so the missing target is what
    // fails, and already in InitializeRead, before a Load is tried.
    struct Untargeted : DataModel<> {
        void OnSaveObject(DataInstances&, void*) override {}
        void OnLoadObject(DataInstances&, World*, void*) override {}
        void InitializeTargetForLoad(World*, void*) override {}
    };
    DataInstances table(&cache);
    table.data.push_back(std::make_unique<Untargeted>());
    try {
        table.InitializeRead(nullptr);
        FAIL();
    } catch (const Engine::EngineException& e) {
        EXPECT_STREQ(e.what(), "Data model doesn't have a DataTarget attribute.");
    }
}

TEST_F(Binding, AChainDeeperThanTheBoundIsRefusedAtSaveAsTooDeepToSave)
{
    std::vector<std::unique_ptr<Gear>> gears;
    // The message puts the bound at 1000, so this chain has 1005 gears, each the partner of the
    // one before. partner is a plain pointer, so the vector has to own them while the save walks
    // the chain.
    for (int i = 0; i < DataInstances::maxDepth + 5; ++i) {
        gears.push_back(std::make_unique<Gear>());
        if (i > 0)
            gears[static_cast<size_t>(i - 1)]->partner = gears.back().get();
    }
    DataInstances table(&cache);
    try {
        table.Save(gears.front().get());
        FAIL() << "saved";
    } catch (const Engine::EngineException& e) {
        EXPECT_STREQ(e.what(), "The game can't be saved: its objects nest deeper than 1000 levels.");
    }
}

TEST_F(Binding, TypeRecordsNameOnlyAllowedTypes)
{
    Gear gear;
    Cog cog;
    gear.watched = Engine::Handle<Cog>(&cog);
    std::string text;
    SaveGears(cache, gear, LevelObjectSaveMode::SAVE_ALL, false, &text);
    DataInstances holders(&cache);
    Holder holder;
    holders.Save(&holder);
    VorluneJson::JsonSerializer writer(VorluneJson::JsonOptions::TYPE_NAME_LOOKUP);
    const std::string holderText = writer.Serialize(holders);

    // Knows the records of Gear and Cog but not Holder's, so Holder::Data is registered and still
    // not allowed.
    DataModelCache gearsOnly;
    const Reflection::Type* records[] = {Reflection::TypeOf<Gear::Data>(), Reflection::TypeOf<Cog::Data>()};
    gearsOnly.Initialize(records);
    SaveAllowList allowed(gearsOnly);
    auto load = [&](const std::string& data) -> std::string {
        VorluneJson::JsonSerializer serializer(VorluneJson::JsonOptions::TYPE_NAME_LOOKUP);
        allowed.Install(serializer);
        try {
            serializer.Deserialize<DataInstances>(data);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "loaded";
    };
    const std::string rootText = text.substr(text.find('['));
    // Cuts the table's list out of the saved Root, from the first opening bracket to the last
    // closing one, and wraps it as a bare DataInstances, since load reads a table and not a Root.
    std::string tableText = "{\"data\":" + rootText.substr(0, rootText.rfind(']') + 1) + "}";
    // The untouched text loads, so the refusal of the edited copy further down comes from the
    // changed type name alone.
    EXPECT_EQ(load(tableText), "loaded");
    // A registered record outside the cache, and a registered live class that would fit.
    EXPECT_NE(load(holderText).find("Type not allowed here"), std::string::npos) << load(holderText);
    std::string live = tableText;
    // 17 is the length of SaveTest.Cog+Data, so just the record's name is replaced and the rest of
    // the text stays well formed.
    live.replace(live.find("SaveTest.Cog+Data"), 17, "SaveTest.Gear");
    EXPECT_NE(load(live).find("Type not allowed here"), std::string::npos) << load(live);
}

// Whether a value of the type can hold a text-to-text dictionary, whose entry under the empty
// key would read like a type record in a skipped value of the text form.
bool HoldsTextDictionary(const Reflection::Type* type, std::vector<const Reflection::Type*>& seen)
{
    // Types may contain themselves, through a list of their own kind for example, and this stops
    // the walk from going round for ever. Answering false loses nothing within one walk, as the
    // first visit reports its own find.
    if (std::find(seen.begin(), seen.end(), type) != seen.end())
        return false;
    seen.push_back(type);
    const Reflection::Type* text = Reflection::TypeOf<std::string>();
    if (type->IsDictionary() && type->GenericArguments().size() == 2 && type->GenericArguments()[0] == text &&
        (type->GenericArguments()[1] == text || type->GenericArguments()[1]->IsGeneralObject()))
        return true;
    // Looks inside containers as well: a map from number to a text dictionary isn't a match by
    // itself, but its second argument is.
    for (const Reflection::Type* argument : type->GenericArguments())
        if (HoldsTextDictionary(argument, seen))
            return true;
    if (type->ElementType() && HoldsTextDictionary(type->ElementType(), seen))
        return true;
    for (const Reflection::Member* field : type->Fields())
        if (HoldsTextDictionary(field->DeclaredType(), seen))
            return true;
    return false;
}

TEST(SavedTypes, NoRecordHoldsATextDictionary)
{
    std::vector<const Reflection::Type*> seen;
    const Reflection::Type* probe = Reflection::TypeOf<std::map<std::string, std::string>>();
    // A known match comes first, to show that the walk can find one; otherwise the false answers
    // below would prove little.
    EXPECT_TRUE(HoldsTextDictionary(probe, seen));
    for (const Reflection::Type* record : SavedTypes::Types()) {
        // Left uncleared, a type met under one record would count as seen and be skipped for the
        // next.
        seen.clear();
        EXPECT_FALSE(HoldsTextDictionary(record, seen)) << record->FullName();
    }
}

TEST(SavedTypes, TableHoldsTheRecordNamesOnce)
{
    const auto& names = SavedTypes::Names();
    EXPECT_EQ(names.front(), "LevelGeneratorConfig");
    EXPECT_EQ(names.back(), "VerletLampStrip");
    std::vector<std::string_view> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // A record of a class the table does not name comes after the table's; a name keeps its record.
    SavedTypes::Add("SaveTest.Gear", Reflection::TypeOf<Gear::Data>());
    // Adding the same pair again is accepted, while another record under the same name throws.
    SavedTypes::Add("SaveTest.Gear", Reflection::TypeOf<Gear::Data>());
    EXPECT_THROW(SavedTypes::Add("SaveTest.Gear", Reflection::TypeOf<Cog::Data>()), Engine::EngineException);
    // Whatever is registered builds one cache: no class has two records.
    DataModelCache cache;
    const auto types = SavedTypes::Types();
    EXPECT_NO_THROW(cache.Initialize(types));
    // Types has the names with a record and Pending those still without one; together they make
    // the table's count plus SaveTest.Gear, added above.
    EXPECT_EQ(types.size() + SavedTypes::Pending().size(), SavedTypes::count + 1);
    EXPECT_EQ(types.back(), Reflection::TypeOf<Gear::Data>());
}

} // namespace SaveTest

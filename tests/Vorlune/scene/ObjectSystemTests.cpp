#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectSystemContainer.h"

#include "engine/output/ConColor.h"

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

using namespace Zividuz::Scene;
using Zividuz::Engine::GameObject;
using Zividuz::Engine::GameSystem;

namespace {

// A system of objects of type T at a given order, joining the given passes.
template <class T>
class TestSystem : public ObjectSystemOf<T> {
public:
    // The counter pointer may be null; only tests that count disposals pass one.
    TestSystem(ObjectTypeOrder order, uint32_t subtype, std::vector<ObjectLayers> layers, int* disposals)
        : ObjectSystemOf<T>(order, subtype), disposals(disposals)
    {
        // The base class depends on T, so SetLayer is found only through this->. No order is given
        // here, which makes the main order apply in each joined pass.
        for (ObjectLayers layer : layers)
            this->SetLayer(layer);
    }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(objects.size()); }
    void Add(T& object) override { objects.push_back(&object); }
    void InitializeForLoad(GameSystem&) override {}
    // Non-owning: the added objects must outlive their use through this list.
    std::vector<T*> objects;

protected:
    void DisposeManaged() override
    {
        if (disposals)
            ++*disposals;
    }

private:
    int* disposals;
};

// An object whose type offers a system at a chosen order (or none).
template <int Tag>
struct Thing : GameObject {
    ObjectTypeOrder order;
    std::vector<ObjectLayers> layers;
    bool offersSystem = true;
    int* disposals = nullptr;
    explicit Thing(ObjectTypeOrder order, std::vector<ObjectLayers> layers = {ObjectLayers::UPDATE, ObjectLayers::BG1})
        : order(order), layers(std::move(layers))
    {
    }
    // Returns a new system that the caller must own, or null when none is offered. Inside the
    // template, Thing means Thing<Tag>, so a subclass that inherits this method still gets a
    // system for the base type.
    ObjectSystem* CreateParentObjectSystem(GameSystem*, uint32_t subtype) override
    {
        return offersSystem ? new TestSystem<Thing>(order, subtype, layers, disposals) : nullptr;
    }
};

struct DerivedThing : Thing<0> {
    using Thing<0>::Thing;
};

// Reduces a pass to its main orders, in running order, so that expectations can compare plain
// lists.
std::vector<ObjectTypeOrder> Orders(const ObjectSystemContainer& container, ObjectLayers layer)
{
    std::vector<ObjectTypeOrder> orders;
    for (const ObjectSystem* s : container.Pass(layer))
        orders.push_back(s->mainOrder);
    return orders;
}

} // namespace

TEST(ObjectSystems, PassesRunInTheGlobalTypeOrderWhateverTheCreationOrder)
{
    // With insertion 1 the passes are expected to be in order straight after adding; with 0 the
    // test sorts them itself. Both routes must give the same result.
    for (const int32_t insertion : {0, 1}) {
        ObjectSystemContainer container;
        Thing<1> turret(ObjectTypeOrder::TURRET);
        Thing<2> door(ObjectTypeOrder::DOOR);
        Thing<3> lamp(ObjectTypeOrder::LAMP, {ObjectLayers::BG1});
        container.AddObject(turret, insertion, 0);
        container.AddObject(door, insertion, 0);
        container.AddObject(lamp, insertion, 0);
        if (insertion != 1)
            container.SortSystems();
        EXPECT_EQ(Orders(container, ObjectLayers::BG1),
                  (std::vector{ObjectTypeOrder::LAMP, ObjectTypeOrder::DOOR, ObjectTypeOrder::TURRET}));
        // Joined without an order: in both passes at the main order.
        EXPECT_EQ(Orders(container, ObjectLayers::UPDATE), (std::vector{ObjectTypeOrder::DOOR, ObjectTypeOrder::TURRET}));
        // Index 1 is the turret, since the door comes first. Its order in this pass, 49, is its
        // main order.
        EXPECT_EQ(container.Pass(ObjectLayers::UPDATE)[1]->LayerOrder(ObjectLayers::UPDATE), 49);
        EXPECT_TRUE(container.Pass(ObjectLayers::FG1).empty());
        // The objects are declared after the container and so are destroyed first; disposing here
        // happens while the systems' pointers are still valid.
        container.Dispose();
    }
}

TEST(ObjectSystems, OneSystemPerExactTypeAndSubtype)
{
    ObjectSystemContainer container;
    Thing<1> a(ObjectTypeOrder::DOOR), b(ObjectTypeOrder::DOOR), c(ObjectTypeOrder::DOOR);
    ObjectSystem& first = container.AddObject(a, 1, 0);
    EXPECT_EQ(&container.AddObject(b, 1, 0), &first);
    EXPECT_NE(&container.AddObject(c, 1, 7), &first);
    EXPECT_EQ(container.AllSystems().size(), 2u);
    // Objects a and b share this system, while c went to the one for subtype 7.
    EXPECT_EQ(static_cast<TestSystem<Thing<1>>&>(first).EntitiesCount(), 2);

    // A system ignores objects of a subclass of its type.
    DerivedThing derived(ObjectTypeOrder::DOOR);
    TestSystem<Thing<0>> system(ObjectTypeOrder::DOOR, 0, {}, nullptr);
    // The cast selects the base class's Add, which checks the exact type. Calling
    // system.Add(derived) would bind to Add(T&) and store the object.
    static_cast<ObjectSystem&>(system).Add(derived);
    EXPECT_EQ(system.EntitiesCount(), 0);
    container.Dispose();
}

TEST(ObjectSystems, AnObjectWithoutASystemLeavesTheContainerUnchanged)
{
    ObjectSystemContainer container;
    Thing<1> orphan(ObjectTypeOrder::DOOR);
    orphan.offersSystem = false;
    try {
        container.AddObject(orphan, 1, 0);
        // Reached only if nothing was thrown.
        FAIL();
    } catch (const LevelException& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("No suitable object system for type ")) << e.what();
        EXPECT_TRUE(std::string(e.what()).ends_with(".")) << e.what();
    }
    EXPECT_TRUE(container.AllSystems().empty());
    EXPECT_TRUE(container.Pass(ObjectLayers::UPDATE).empty());
}

TEST(ObjectSystems, AssignAllSystemsRebuildsFromTheListAloneAndDisposalRunsOncePerSystem)
{
    int disposals = 0;
    ObjectSystemContainer container;
    Thing<1> door(ObjectTypeOrder::DOOR);
    Thing<2> turret(ObjectTypeOrder::TURRET);
    Thing<3> lamp(ObjectTypeOrder::LAMP);
    door.disposals = turret.disposals = lamp.disposals = &disposals;
    container.AddObject(turret, 1, 0);
    container.AddObject(door, 1, 0);
    // A restore replaces the list: the old systems go, the map and passes hold only the new ones.
    auto& all = container.AllSystems();
    // The list is in creation order, so the first entry is the turret's system, although the door
    // sorts ahead of it.
    all.erase(all.begin());
    all.push_back(Zividuz::Engine::Owned<ObjectSystem>(lamp.CreateParentObjectSystem(nullptr, 0)));
    container.AssignAllSystems();
    EXPECT_EQ(Orders(container, ObjectLayers::BG1), (std::vector{ObjectTypeOrder::LAMP, ObjectTypeOrder::DOOR}));
    EXPECT_EQ(container.Find({typeid(Thing<2>), 0}), nullptr);
    EXPECT_EQ(container.Find({typeid(Thing<3>), 0})->mainOrder, ObjectTypeOrder::LAMP);
    container.Dispose();
    container.Dispose();
    // The door's and lamp's systems account for the two. Erasing the turret's system from the list
    // added nothing, nor did the second Dispose.
    EXPECT_EQ(disposals, 2);

    // SetLayers copies orders without joining passes.
    TestSystem<Thing<4>> system(ObjectTypeOrder::DOOR, 0, {ObjectLayers::UPDATE}, nullptr);
    std::array<int32_t, objectLayerCount> orders{};
    orders[static_cast<std::size_t>(ObjectLayers::FG2)] = 5;
    system.SetLayers(orders);
    EXPECT_EQ(system.LayerOrder(ObjectLayers::FG2), 5);
    EXPECT_EQ(system.usedLayers, std::vector{ObjectLayers::UPDATE});
}

TEST(ObjectSystems, EqualOrdersKeepTheirCreationOrderOnEverySort)
{
    ObjectSystemContainer container;
    Thing<1> a(ObjectTypeOrder::DOOR);
    Thing<2> b(ObjectTypeOrder::DOOR);
    Thing<3> c(ObjectTypeOrder::DOOR);
    container.AddObject(a, 0, 0);
    container.AddObject(b, 0, 0);
    container.AddObject(c, 0, 0);
    // Compares the systems themselves, because all three share the order DOOR and a list of orders
    // would not reveal a swap.
    const auto before = container.Pass(ObjectLayers::BG1);
    container.SortSystems();
    container.AssignAllSystems();
    EXPECT_EQ(container.Pass(ObjectLayers::BG1), before);
    container.Dispose();
}

TEST(ObjectSystems, ProgressRules)
{
    const std::vector<int> notSaved = {1, 2, 8, 9, 10, 11, 28, 57, 58, 59, 66, 67, 69};
    for (int v = 0; v < objectTypeOrderCount; ++v) {
        // Every value below the count is tried, and those absent from the list must be saved as
        // progress.
        const bool expected = std::find(notSaved.begin(), notSaved.end(), v) == notSaved.end();
        EXPECT_EQ(ObjectTypeOrderTools::IsSavedAsProgress(static_cast<ObjectTypeOrder>(v)), expected) << v;
    }
    EXPECT_FALSE(ObjectTypeOrderTools::IsObjectLoadedExternally(LevelObjectSaveMode::SAVE_ALL, ObjectTypeOrder::DOOR));
    EXPECT_TRUE(ObjectTypeOrderTools::IsObjectLoadedExternally(LevelObjectSaveMode::SAVE_PROGRESS, ObjectTypeOrder::DOOR));
    EXPECT_FALSE(ObjectTypeOrderTools::IsObjectLoadedExternally(LevelObjectSaveMode::SAVE_PROGRESS, ObjectTypeOrder::TREE));
    EXPECT_EQ(ObjectTypeOrderTools::Name(ObjectTypeOrder::VERLET_LAMP_STRIP), "VERLET_LAMP_STRIP");
    EXPECT_EQ(ObjectTypeOrderTools::FromName("PLAIN_DOOR"), ObjectTypeOrder::PLAIN_DOOR);
}

namespace {

struct Lines : Zividuz::Engine::IConsoleDisplay {
    std::vector<std::string> lines;
    // Copies the text, as the view need not stay valid after the call.
    void Parse(std::string_view text, bool) override { lines.emplace_back(text); }
};

} // namespace

TEST(ObjectSystems, DebugPrintListsEachUsedPassWithItsSystems)
{
    Lines display;
    Zividuz::Engine::Out::AttachConsoleDisplay(&display);
    GlobalObjectSystems container;
    Thing<1> door(ObjectTypeOrder::DOOR, {ObjectLayers::FG1}), other(ObjectTypeOrder::DOOR, {ObjectLayers::FG1});
    container.AddObject(door, 1, 0);
    container.AddObject(other, 1, 0);
    container.DebugPrint();
    // Detached before any assertion, because a failing ASSERT_EQ returns at once and would leave a
    // pointer to a destroyed display.
    Zividuz::Engine::Out::DetachConsoleDisplay(&display);
    container.Dispose();

    using Zividuz::Engine::ConColor;
    // Header, the single used pass, its one system and a closing blank line. Both objects share a
    // type and subtype, hence one system with a count of 2.
    ASSERT_EQ(display.lines.size(), 4u);
    EXPECT_EQ(display.lines[0], ConColor::FromCode(0xA0) + "Zividuz::Scene::GlobalObjectSystems:");
    EXPECT_EQ(display.lines[1], "  " + ConColor::FromCode(0xD0) + "FG1:");
    const ObjectSystem& system = *container.AllSystems()[0];
    // Eight hexadecimal digits plus the terminating null.
    char hash[9];
    std::snprintf(hash, sizeof hash, "%08X", system.IdentityHash());
    EXPECT_EQ(display.lines[2], "    @46 " + ConColor::FromCode(0xE0) + system.TypeName() + " " + ConColor::FromCode(0xB0) +
                                    hash + ConColor::FromCode(0x70) + ", objects: " + ConColor::FromCode(0xC0) + "2");
    EXPECT_EQ(display.lines[3], "");
}

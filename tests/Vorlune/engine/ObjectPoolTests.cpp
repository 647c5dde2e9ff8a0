/*
 * Checks a pool that keeps live objects first, free ones behind them and empty slots last in one
 * array, and the starting capacities of a set of shared lists. The cases fill a small pool, run an
 * operation and look at which object sits where, often through a text picture of the array. Add
 * extends the live part and AddDead the free part, while ReturnToPool and GetFree move an object
 * across the border between the two. The handle case shows the step a caller takes on return so
 * that handles from the previous use stop resolving.
 */
#include "engine/objects/CommonBuffers.h"
#include "engine/errors/EngineException.h"
#include "engine/objects/Handle.h"
#include "engine/objects/ObjectPool.h"

#include <gtest/gtest.h>

using namespace Zividuz::Engine;

namespace {

struct Item {
    int id;
    explicit Item(int id) : id(id) {}
    // Virtual so that an OtherItem owned through an Item pointer is destroyed as its own type and
    // keeps a run-time type to test.
    virtual ~Item() = default;
};
struct OtherItem : Item {
    using Item::Item;
};

// The backing array as "live|free|empty": ids, and "-" for each empty slot.
std::string Layout(const ObjectPool<Item>& pool)
{
    std::string s;
    for (int i = 0; i < pool.Capacity(); ++i) {
        // Both borders can fall on the same slot; one live object, no free one and one empty slot
        // give "1||-".
        if (i == pool.Count())
            s += "|";
        if (i == pool.TotalCount())
            s += "|";
        s += pool[i] ? std::to_string(pool[i]->id) : "-";
    }
    // The loop stops before an index equal to the capacity, so a border at the very end is written
    // here: capacity 2 with one live and one free object gives "1|2|".
    if (pool.Count() == pool.Capacity())
        s += "|";
    if (pool.TotalCount() == pool.Capacity())
        s += "|";
    return s;
}

} // namespace

TEST(ObjectPool, ReturnSwapsTheLastLiveObjectIntoTheFreedSlot)
{
    ObjectPool<Item> pool(4);
    for (int id = 1; id <= 3; ++id)
        pool.Add(MakeOwned<Item>(id));
    EXPECT_TRUE(pool.IsPoolOccupied());

    Item* takingPlace = nullptr;
    // Object 2 sits at index 1. Object 3, the last live one, takes that slot, 2 goes to slot 2 and
    // the live count drops from 3 to 2, so the caller must update any index it keeps for 3.
    ASSERT_TRUE(pool.ReturnToPool(1, takingPlace));
    EXPECT_EQ(takingPlace->id, 3);
    EXPECT_EQ(Layout(pool), "13|2|-");
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_EQ(pool.TotalCount(), 3);
    EXPECT_EQ(pool.IndexOf(takingPlace), 1);
    EXPECT_EQ(pool.IndexOf(pool[2]), -1); // free objects are not among the live ones

    Item* free = nullptr;
    int index = -1;
    // Only the live border moves, from 2 to 3, so object 2 is handed out at the slot where it
    // already lay.
    ASSERT_TRUE(pool.GetFree(free, index));
    EXPECT_EQ(free->id, 2);
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(pool.GetFree(free, index)); // full: the index a new object would get
    EXPECT_EQ(free, nullptr);
    EXPECT_EQ(index, 3);
}

TEST(ObjectPool, ReturnOutsideTheLiveRangeChangesNothing)
{
    ObjectPool<Item> pool(2);
    pool.Add(MakeOwned<Item>(1));
    pool.AddDead(MakeOwned<Item>(2));
    // One index below the range, one on the free object and one past the array.
    for (int index : {-1, 1, 2}) {
        // Starts non-null to show that a refused return clears it.
        Item* takingPlace = pool[0];
        EXPECT_FALSE(pool.ReturnToPool(index, takingPlace)) << index;
        EXPECT_EQ(takingPlace, nullptr);
    }
    EXPECT_EQ(Layout(pool), "1|2|");
    EXPECT_THROW(pool[2], std::out_of_range);
}

TEST(ObjectPool, PoolOfCapacityZeroGrows)
{
    // Doubling alone would leave zero at zero, so the first Add must reach 1. Three objects then
    // end in a capacity of 4, seen as the single dash.
    ObjectPool<Item> pool(0);
    pool.Add(MakeOwned<Item>(1));
    EXPECT_EQ(pool.Capacity(), 1);
    pool.AddDead(MakeOwned<Item>(2));
    pool.AddDead(MakeOwned<Item>(3));
    EXPECT_EQ(Layout(pool), "1|23|-");
}

TEST(ObjectPool, NewLiveObjectsStayAheadOfFreeOnes)
{
    ObjectPool<Item> pool(1);
    pool.AddDead(MakeOwned<Item>(1));
    pool.AddDead(MakeOwned<Item>(2));
    std::vector<Owned<Item>> loaded;
    loaded.push_back(MakeOwned<Item>(7));
    loaded.push_back(MakeOwned<Item>(8));
    // Free objects alone do not count as use, so the state is accepted: 7 and 8 go in front, and 1
    // and 2 end up behind them.
    pool.SetStateFromSavegame(std::move(loaded));
    EXPECT_EQ(Layout(pool), "78|12|");
    const std::vector<Item*> state = pool.GetStateForSavegame();
    ASSERT_EQ(state.size(), 2u);
    EXPECT_EQ(state[0]->id, 7);
    EXPECT_EQ(state[1]->id, 8);
}

TEST(ObjectPool, SavegameStateRefusedOnceInUse)
{
    ObjectPool<Item> pool(2);
    pool.Add(MakeOwned<Item>(1));
    std::vector<Owned<Item>> loaded;
    loaded.push_back(MakeOwned<Item>(7));
    // Caught by hand because the message text is compared as well as the type.
    try {
        pool.SetStateFromSavegame(std::move(loaded));
        FAIL() << "accepted";
    } catch (const EngineException& e) {
        EXPECT_STREQ(e.what(), "Can't set ObjectPool's state if it's been already used.");
    }
    EXPECT_EQ(Layout(pool), "1||-");

    ObjectPool<Item> empty(2);
    std::vector<Owned<Item>> withNull;
    withNull.push_back(MakeOwned<Item>(7));
    // The null comes second, so the zero count below shows that the valid 7 ahead of it was not
    // left in the pool either.
    withNull.push_back(nullptr);
    EXPECT_THROW(empty.SetStateFromSavegame(std::move(withNull)), EngineException);
    EXPECT_EQ(empty.TotalCount(), 0);
}

TEST(ObjectPool, SortsOnlyTheLiveObjectsAndAddsOnlyItsType)
{
    ObjectPool<OtherItem> pool(4);
    for (int id : {3, 1, 2})
        pool.Add(MakeOwned<OtherItem>(id));
    pool.AddDead(MakeOwned<OtherItem>(0));
    // Both owners are declared as Item, so the choice rests on the object's actual type. A refused
    // object stays with the caller.
    Owned<Item> wrongType = MakeOwned<Item>(9);
    EXPECT_FALSE(pool.AddIfType(wrongType));
    EXPECT_NE(wrongType, nullptr);
    Owned<Item> rightType = MakeOwned<OtherItem>(4);
    EXPECT_TRUE(pool.AddIfType(rightType));
    pool.Sort([](const OtherItem* a, const OtherItem* b) { return a->id > b->id; });
    std::string ids;
    for (int i = 0; i < pool.TotalCount(); ++i)
        ids += std::to_string(pool[i]->id);
    EXPECT_EQ(ids, "43210");
}

TEST(ObjectPool, RecycledObjectInvalidatesHandlesTakenBefore)
{
    struct Tadpole : GameObject {
        int poolIndex = -1;
        int unmanaged = 0;
        void DisposeUnmanaged() override { ++unmanaged; }
    };
    ObjectPool<Tadpole> pool(2);
    Tadpole* t = pool.Add(MakeOwned<Tadpole>());
    t->poolIndex = 0;
    const Handle<Tadpole> before(t);

    Tadpole* takingPlace = nullptr;
    ASSERT_TRUE(pool.ReturnToPool(t->poolIndex, takingPlace));
    // The object is not destroyed on return, so its address cannot tell the old use from the new
    // one. The raised generation ends the handle taken before, while the one taken afterwards
    // resolves to the same address.
    t->IncrementGeneration();
    t->poolIndex = -1;

    Tadpole* reused = nullptr;
    int index = -1;
    ASSERT_TRUE(pool.GetFree(reused, index));
    EXPECT_EQ(reused, t);
    const Handle<Tadpole> after(reused);
    EXPECT_FALSE(before.IsValid());
    EXPECT_EQ(after.Value(), t);
}

TEST(CommonBuffers, ListsStartWithTheirCapacities)
{
    CommonBuffers<int, void*, void*, int> buffers;
    EXPECT_EQ(buffers.maxTmpEdges, 8192);
    // A list may reserve more than it was asked for, so only the lower bound is checked.
    EXPECT_GE(buffers.raycastResults.capacity(), 1024u);
    EXPECT_GE(buffers.bodies.capacity(), 8192u);
    EXPECT_GE(buffers.wallColliders.capacity(), 8192u);
    EXPECT_GE(buffers.tmpEdges.capacity(), 8192u);
    EXPECT_GE(buffers.tmpEdges2.capacity(), 8192u);
}

/*
 * Checks that a handle gives back its object only while that object is alive and has the required
 * capabilities, and reads as none otherwise. Handles can be typed or untyped, and a typed one
 * converts to the untyped form. The last test destroys an object and lets a new one take its slot,
 * where an old handle could most easily be mistaken for a valid one.
 */
#include "engine/objects/Handle.h"
#include "engine/objects/Owned.h"

#include <gtest/gtest.h>

using namespace Zividuz::Engine;

namespace {

struct Human : GameObject {
    Human() : GameObject(Interface::HURTABLE | Interface::CHARACTER) {}
    // Disposes while the Human part still exists, because a base destructor could no longer reach
    // overrides made here.
    ~Human() override { Dispose(); }
};

} // namespace

TEST(Handle, NullAndMissingCapabilityReadAsNone)
{
    const Handle<> fromNull(nullptr);
    EXPECT_FALSE(fromNull.IsValid());
    EXPECT_EQ(fromNull, Handle<>::Null());
    EXPECT_EQ(fromNull.BaseValue(), nullptr);

    Human h;
    // Both capabilities are required and Human has only one, so the result equals the null handle
    // instead of throwing.
    const Handle<> lacking(&h, Interface::HURTABLE | Interface::HOLDABLE);
    EXPECT_FALSE(lacking.IsValid());
    EXPECT_EQ(lacking, Handle<>::Null());
    const Handle<> having(&h, Interface::HURTABLE | Interface::CHARACTER);
    EXPECT_EQ(having.Value(), &h);
}

TEST(Handle, TypedHandleGivesItsTypeAndWidensToTheUntypedOne)
{
    Human h;
    const Handle<Human> typed(&h);
    Human* value = typed.Value();
    EXPECT_EQ(value, &h);
    EXPECT_EQ(typed.ValueType(), std::type_index(typeid(Human)));
    const Handle<> untyped = typed;
    EXPECT_EQ(untyped, Handle<>(&h));
    // Reports the handle's static type, so widening changes the answer from Human to GameObject
    // although the object is the same.
    EXPECT_EQ(untyped.ValueType(), std::type_index(typeid(GameObject)));
    const IHandle& any = typed;
    EXPECT_EQ(any.BaseValue(), &h);
}

TEST(Handle, DestroyedObjectReadsAsNoneAlsoWhenItsSlotIsReused)
{
    auto first = MakeOwned<Human>();
    const Handle<Human> stale(first.get());
    // Read before the reset, since the object is gone afterwards.
    const auto firstSlot = first->Slot().index;
    first.reset();
    // Under AddressSanitizer this also proves the check reads no freed memory.
    EXPECT_FALSE(stale.IsValid());
    EXPECT_EQ(stale.Value(), nullptr);

    auto second = MakeOwned<Human>(); // takes the freed slot, at generation 0 again
    // An assertion that ends the test, because the checks below prove nothing unless the slot is
    // really reused.
    ASSERT_EQ(second->Slot().index, firstSlot);
    EXPECT_FALSE(stale.IsValid());
    EXPECT_FALSE(stale == Handle<Human>(second.get()));
    EXPECT_TRUE(Handle<Human>(second.get()).IsValid());
}

/*
 * Checks the base object that game things derive from: its capability flags, the defaults of its
 * virtual members, its disposal and its generation counter. Disposal runs as a typed suite over
 * three base classes, so they must all keep the same contract. A small wrapper counts the managed
 * and unmanaged steps in a record outside the object, which lets the tests look at the counts
 * after the object is gone. The last test ties the generation counter to the handles that point at
 * an object.
 */
#include "engine/objects/DisposableResource.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Handle.h"
#include "engine/objects/InternalDisposableResource.h"
#include "engine/errors/NotImplementedException.h"
#include "engine/objects/Owned.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Zividuz::Engine;
using Framework::Vector2;

namespace {

struct Steps {
    int managed = 0;
    int unmanaged = 0;
};

// Counts its disposal steps into a record that outlives it.
template <class Base>
struct Counting : Base {
    // A reference, because the counts are read after the object has been destroyed. The record
    // must therefore be declared in an outer scope.
    Steps& steps;
    explicit Counting(Steps& steps) : steps(steps) {}
    void DisposeManaged() override { ++steps.managed; }
    void DisposeUnmanaged() override { ++steps.unmanaged; }
};

struct Followable : GameObject {
    Followable() : GameObject(Interface::FOLLOWABLE) {}
    // The two coordinates differ, so a swapped or constant result would show: 0.5 gives (0.5, 1).
    Vector2 _Followable_Position(float lerp) override { return {lerp, 2 * lerp}; }
};

} // namespace

TEST(GameObject, FlagSetRequiresEveryBit)
{
    GameObject none;
    // Asking for a combination succeeds only if both bits are present, so HOLDABLE with CHARACTER
    // fails although HOLDABLE alone is set.
    GameObject holdableHurtable(Interface::HOLDABLE | Interface::HURTABLE);
    EXPECT_EQ(none.interfaces, 0u);
    EXPECT_FALSE(none.Is(Interface::HOLDABLE));
    EXPECT_FALSE(none.Is(Interface::CORPSE_PART));
    EXPECT_TRUE(holdableHurtable.Is(Interface::HURTABLE));
    EXPECT_TRUE(holdableHurtable.Is(Interface::HOLDABLE | Interface::HURTABLE));
    EXPECT_FALSE(holdableHurtable.Is(Interface::HOLDABLE | Interface::CHARACTER));
    none.Dispose();
    holdableHurtable.Dispose();
}

TEST(GameObject, BaseMembersGiveTheirDefaultsOrRaiseNotImplemented)
{
    Followable o;
    // These members answer without being overridden: zero or false for plain values, the object
    // itself as bomb target, null for a parent system and nothing at all for the recognition
    // callback.
    EXPECT_EQ(o.get_Affiliation(), 0u);
    EXPECT_FALSE(o.get__Camouflage_IsInvisible());
    EXPECT_EQ(static_cast<int32_t>(o.get__Material_GetMaterial()), 0);
    EXPECT_EQ(static_cast<int32_t>(o.get__ImpersonationInteractive_Animation()), 0);
    EXPECT_EQ(o.get__BombTarget_TargetObject(), &o);
    EXPECT_EQ(o.CreateParentObjectSystem(nullptr, 0), nullptr);
    EXPECT_NO_THROW(o._ImpersonationInteractive_OnRecognizeInteraction());
    // Only the position is overridden; the jammer aims at the same point.
    EXPECT_EQ(o._Followable_JammerPosition(0.5f), Vector2(0.5f, 1.0f));

    // Passed where a member takes a bool by reference. The lambdas that use it capture it by
    // reference, so it must outlive the table.
    bool flag = false;
    // One entry for each base member that must throw. The calls need placeholder arguments only,
    // since the exception is expected before any of them matters. A member that gains a real
    // default has to leave this table and be checked with the defaults above.
    const std::function<void(GameObject&)> throwing[] = {
        [](GameObject& g) { g.get__BombTarget_IsTeleporting(); },
        [](GameObject& g) { g.get__BombTarget_BlastShield(); },
        [](GameObject& g) { g._BombTarget_StickToBomb(); },
        [](GameObject& g) { g._BombTarget_GetNewPart(&g, {}); },
        [](GameObject& g) { g._BombTarget_ReceiveFullBlast(); },
        [](GameObject& g) { g._Camouflage_BypassInvisibility(true); },
        [](GameObject& g) { g.get__Character_HasCorpse(); },
        [](GameObject& g) { g._Character_FallDown(HurtType::FLAME, {}); },
        [](GameObject& g) { g.get__Character_Corpse(); },
        [](GameObject& g) { g.get__Character_IsCorpseSpawned(); },
        [](GameObject& g) { g.get__Character_IsVariant(); },
        [](GameObject& g) { g.get__Character_VariantTexture(); },
        [](GameObject& g) { g.get__Character_Variant(); },
        [](GameObject& g) { g._Character_GetInVehicle(nullptr); },
        [](GameObject& g) { g._Character_GetOutOfVehicle(); },
        [](GameObject& g) { g.get_CircuitNode(); },
        [](GameObject& g) { g._Droppable_BeforeStore(); },
        [](GameObject& g) { g._Droppable_BeforeDrop({}); },
        [](GameObject& g) { g.get__Followable_AABB(); },
        [](GameObject& g) { g._Followable_Position(0); },
        [](GameObject& g) { g._Followable_JammerPosition(0); }, // falls through to the position
        [](GameObject& g) { g.get__Followable_ChamberPosition(); },
        [](GameObject& g) { g.get__Followable_Velocity(); },
        [](GameObject& g) { g.get__HasBody_OwnBody(); },
        [](GameObject& g) { g.get__HasBrain_AI(); },
        [](GameObject& g) { g.get__HasBrain_Brain(); },
        [](GameObject& g) { g.get__HasPassengers_PassengerCount(); },
        [](GameObject& g) { g._Hearing_HearSound({}, 1, Zividuz::Sounds::AISoundType{0}); },
        [](GameObject& g) { g._Holdable_Hold(nullptr, &g, {}, {}, HoldType::GRAB, 1); },
        [](GameObject& g) { g.get__Holdable_DisablesCloak(); },
        [](GameObject& g) { g._Hurtable_ForceVulnerability(); },
        [](GameObject& g) { g._Hurtable_AbsorbsDamage(HurtType::DEFAULT, nullptr); },
        [](GameObject& g) { g._Hurtable_Hurt(HurtType::MELEE, &g, 1, {}, {}, nullptr); },
        [](GameObject& g) { g.get__Hurtable_IsStunned(); },
        [](GameObject& g) { g.get__Hurtable_IsDead(); },
        [](GameObject& g) { g.get__Impaleable_UsesTheWholeArmor(); },
        [&](GameObject& g) { g._Impaleable_IsBodyPartImpalable(nullptr, flag); },
        [](GameObject& g) { g._Impaleable_GetClosestPart({}); },
        [](GameObject& g) { g._Impaleable_GetImpalementPosition(0, nullptr); },
        [](GameObject& g) { g._Impaleable_GetImpalementNormal(nullptr); },
        [](GameObject& g) { g.get__ImpersonationInteractive_CanDisplayPrompt(); },
        [](GameObject& g) { g._ImpersonationInteractive_OnImpersonationInteraction(&g, {}); },
        [](GameObject& g) { g._Interactive_OnStartInteraction(nullptr, nullptr); },
        [&](GameObject& g) { g._Interactive_OnContinueInteraction(nullptr, nullptr, {}, flag); },
        [](GameObject& g) { g._Interactive_OnStopInteraction(nullptr, nullptr); },
        [](GameObject& g) { g.get__Interactive_DisablesCloak(); },
        [](GameObject& g) { g.get__Interactive_CanInteract(); },
        [](GameObject& g) { g.get__Interactive_CanInteractWithCobweb(); },
    };
    // A plain object and not the Followable above, whose override would keep the two position
    // entries from throwing.
    GameObject plain;
    // The lambdas carry no names, so a failure reports the entry's position in the table, counted
    // from 0.
    for (size_t i = 0; i < std::size(throwing); ++i)
        EXPECT_THROW(throwing[i](plain), NotImplementedException) << "member " << i;
    plain.Dispose();
    o.Dispose();
}

template <class T>
struct Disposal : testing::Test {};
using DisposableKinds = testing::Types<GameObject, DisposableResource, InternalDisposableResource>;
// Instantiates the test below once per listed class. A further disposable base joins by being
// added to the list, provided it has a default constructor and both virtual steps.
TYPED_TEST_SUITE(Disposal, DisposableKinds);

TYPED_TEST(Disposal, RunsEachStepOnceAndFinalisesWhatIsDroppedUndisposed)
{
    using Object = Counting<TypeParam>;
    // The second Dispose must find the object already disposed and do nothing. The counts are read
    // after the scope ends, so a step repeated by the destructor would show up as 2.
    Steps twice;
    {
        Object o(twice);
        o.Dispose();
        o.Dispose();
        EXPECT_TRUE(o.IsDisposed());
    }
    EXPECT_EQ(twice.managed, 1);
    EXPECT_EQ(twice.unmanaged, 1);

    // Dispose(false) skips the managed step for good: it still marks the object as disposed, so
    // the later calls, even with true, cannot make up for it.
    Steps unmanagedOnly;
    {
        Object o(unmanagedOnly);
        o.Dispose(false);
        o.Dispose();
        o.Dispose(true);
    }
    EXPECT_EQ(unmanagedOnly.managed, 0);
    EXPECT_EQ(unmanagedOnly.unmanaged, 1);

    // Dropped without Dispose: the owner's deleter reaches the derived unmanaged step, once.
    Steps dropped;
    {
        // Held through the base type on purpose. Once a base destructor runs, virtual calls no
        // longer reach the derived class, so the unmanaged step has to be started before
        // destruction begins.
        Owned<TypeParam> o = MakeOwned<Object>(dropped);
    }
    EXPECT_EQ(dropped.managed, 0);
    EXPECT_EQ(dropped.unmanaged, 1);

    // An explicit Dispose followed by the owner's deleter must not run the unmanaged step a second
    // time.
    Steps disposedThenDropped;
    {
        auto o = MakeOwned<Object>(disposedThenDropped);
        o->Dispose();
    }
    EXPECT_EQ(disposedThenDropped.managed, 1);
    EXPECT_EQ(disposedThenDropped.unmanaged, 1);
}

TEST(GameObject, RecyclingInvalidatesEarlierHandles)
{
    GameObject o;
    EXPECT_EQ(o.Generation(), 0u);
    // A handle remembers the generation it was made at. This one keeps 0 while the object moves on
    // to 1, so it reads as none although the object is still alive at the same address.
    const Handle<> before(&o);
    o.IncrementGeneration();
    const Handle<> after(&o);
    EXPECT_EQ(o.Generation(), 1u);
    EXPECT_FALSE(before.IsValid());
    EXPECT_EQ(before.Value(), nullptr);
    EXPECT_TRUE(after.IsValid());
    EXPECT_EQ(after.Value(), &o);
    // Equality takes the generation into account, not just the address.
    EXPECT_FALSE(before == after);
    o.Dispose();
}

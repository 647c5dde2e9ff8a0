/*
 * Moves one member's value between a live object and its save record, in either direction, as the
 * flags of a DataMemberPairCache direct. SaveDataField and LoadDataField skip pairs outside the
 * current save mode, then handle a single value, a list copied whole, or a collection taken item
 * by item. SaveElement and LoadElement convert one item each: a data copy, a handle, a reference
 * or a plain value. References to objects are stored as indices into the DataInstances table.
 * Mismatched types and sizes throw an EngineException that begins with the pair's location.
 */
#include "saves/AutoDataFieldProcessor.h"

#include "saves/Copy.h"
#include "saves/DataInstances.h"
#include "saves/SaveTraits.h"

#include "engine/errors/EngineException.h"

namespace Zividuz::Saves {

namespace {

using Reflection::Holding;
using Reflection::Type;
using Reflection::Value;

[[noreturn]] void Fail(const DataMemberPairCache& pair, std::string_view text)
{
    throw Engine::EngineException(pair.where + std::string(text));
}


// A reference lent to the record's setter, which copies it: no allocation per reference.
Value RefValue(int32_t index)
{
    // One scratch per thread, overwritten by the next call, so a returned value has to be stored
    // before another is made. The saving loop does this by setting each element before converting
    // the next.
    thread_local Ref scratch;
    scratch.i = index;
    return Value::Borrow(Reflection::TypeOf<Ref>(), &scratch);
}

int32_t RefIndex(const DataMemberPairCache& pair, const Value& value)
{
    // An empty value counts as a null reference, the same index that saving writes for one.
    if (!value)
        return Ref::invalidIndex;
    if (value.GetType() != Reflection::TypeOf<Ref>())
        Fail(pair, " is bound to a different type: " + value.Describe() + " vs. Ref");
    return value.As<Ref>().i;
}

Value CloneOf(const DataMemberPairCache& pair, const Value& value)
{
    if (!value)
        return {};
    // Cloning needs both the pair's permission and a Cloneable marker on the value's own type;
    // each has its own message.
    if (!pair.canClone)
        Fail(pair, " is not a value or string type and its data model doesn't allow for cloning it.");
    const auto* cloneable = value.GetType()->Markers().Find<Cloneable>();
    if (cloneable == nullptr)
        Fail(pair, " is allowed to be cloned, but doesn't implement ICloneable interface.");
    return cloneable->clone(value.Object());
}

// Numbers, text and values held in place are copied; objects held through pointers only by
// cloning, so the record never shares a mutable object with the game.
Value PlainValue(const DataMemberPairCache& pair, const Value& value)
{
    if (!value || !value.IsObject())
        return value.View();
    // Tested before CanCopy, so an object held by pointer has to be clonable even when its type
    // could be copied.
    if (pair.byPointer)
        return CloneOf(pair, value);
    if (value.GetType()->CanCopy())
        return value.View();
    // An object held in place that can't be copied may still be cloned, here without asking for
    // pair.canClone.
    if (const auto* cloneable = value.GetType()->Markers().Find<Cloneable>())
        return cloneable->clone(value.Object());
    Fail(pair, " holds a value of type " + std::string(value.GetType()->FullName()) + " that can't be copied.");
}

// One element from the live side into the record.
Value SaveElement(DataInstances* instances, const DataMemberPairCache& pair, const Value& live)
{
    if (pair.isDataCopy) {
        if (!live)
            return {};
        Value copy = pair.dataElementType->Create();
        // UpcastTo gives the address of the Copy base inside the new object. A void pointer can
        // only be cast to the type it really points at, so the cast needs this step.
        auto* typed = static_cast<CopiedData::Copy*>(copy.GetType()->UpcastTo(copy.Object(), Reflection::TypeOf<CopiedData::Copy>()));
        // The types must be identical: a live object of a derived class is refused.
        if (typed->LiveType() != live.GetType())
            Fail(pair, " is bound to a different type: " + std::string(typed->LiveType()->FullName()) + " vs. " +
                           live.Describe());
        typed->CopyFromObject(live.Object());
        return copy;
    }
    if (pair.isHandle) {
        if (!live)
            return RefValue(Ref::invalidIndex);
        const Engine::IHandle* handle = live.GetType()->Markers().Find<HandleMaker>()->asHandle(live.Object());
        // The handle's own type is compared only when the pair isn't also marked as a reference;
        // marked pairs go straight to the table.
        if (!pair.isDataRef && !pair.isDataRefList && handle->ValueType() != pair.dataElementType->CppType())
            Fail(pair, " is bound to a different type: " + std::string(pair.dataElementType->FullName()) + " vs. " +
                           live.Describe());
        Engine::GameObject* object = handle->BaseValue();
        if (object == nullptr)
            return RefValue(Ref::invalidIndex);
        // Asked for only now, so an empty handle can be saved without a table.
        if (instances == nullptr)
            Fail(pair, " refers to objects and needs an instance table");
        return RefValue(instances->SaveLowLevel(Value::Ref(*object)));
    }
    if (pair.isDataRef || pair.isDataRefList) {
        if (!live)
            return RefValue(Ref::invalidIndex);
        if (instances == nullptr)
            Fail(pair, " refers to objects and needs an instance table");
        return RefValue(instances->SaveLowLevel(live));
    }
    // What is left is a plain value, which has no conversion, so both sides must have the same
    // type.
    if (pair.dataElementType != pair.memberElementType)
        Fail(pair, " is bound to a different type: " + std::string(pair.dataElementType->FullName()) + " vs. " +
                       std::string(pair.memberElementType->FullName()));
    return PlainValue(pair, live);
}

// One element from the record onto the live side; `current` is the live value now in place.
Value LoadElement(DataInstances* instances, const DataMemberPairCache& pair, const Value& stored, const Value& current,
                  Holding holding, bool& unchanged)
{
    unchanged = false;
    if (pair.isDataCopy) {
        // Nothing stored means the live object stays as it is instead of being replaced by null.
        if (!stored) {
            unchanged = true;
            return {};
        }
        if (!current || !current.IsObject())
            Fail(pair, ": no live object to copy into");
        const auto* typed = static_cast<const CopiedData::Copy*>(
            stored.GetType()->UpcastTo(stored.Object(), Reflection::TypeOf<CopiedData::Copy>()));
        if (typed->LiveType() != current.GetType())
            Fail(pair, " is bound to a different type: " + std::string(typed->LiveType()->FullName()) + " vs. " +
                           current.Describe());
        typed->CopyToObject(current.Object());
        // Written in place; only a property's temporary goes back through its setter.
        unchanged = !current.IsOwned();
        // The temporary arrives as a const reference, so it is cloned to give the caller a value
        // of its own.
        return current.IsOwned() ? current.Clone() : Value();
    }
    if (pair.isHandle) {
        const auto* maker = pair.memberElementType->Markers().Find<HandleMaker>();
        // Unlike saving, loading needs the table even when the stored reference is null.
        if (instances == nullptr)
            Fail(pair, " refers to objects and needs an instance table");
        Value object = instances->LoadLowLevel(RefIndex(pair, stored));
        Engine::GameObject* gameObject = nullptr;
        if (object) {
            const Type* expected = Reflection::Registry::Instance().Find(maker->valueType);
            if (expected == nullptr)
                Fail(pair, " holds a handle of an unregistered class");
            // The result is dropped: this call only checks the object against the handle's class.
            // The next cast gives the GameObject pointer that the handle is made from.
            DataInstances::CheckedCast(object, expected, pair.where);
            gameObject = static_cast<Engine::GameObject*>(
                DataInstances::CheckedCast(object, Reflection::TypeOf<Engine::GameObject>(), pair.where));
        }
        return maker->make(gameObject);
    }
    if (pair.isDataRef || pair.isDataRefList) {
        if (instances == nullptr)
            Fail(pair, " refers to objects and needs an instance table");
        const int32_t index = RefIndex(pair, stored);
        Value object = instances->LoadLowLevel(index);
        if (!object)
            return {};
        // Called for its check alone; the object itself is passed on below.
        DataInstances::CheckedCast(object, pair.memberElementType, pair.where);
        // A value held in place that can't be copied is moved out of the table's object.
        const bool takes = holding == Holding::Owner ||
                           (holding == Holding::InPlace && object.GetType() == pair.memberElementType &&
                            !pair.memberElementType->CanCopy());
        // An owning holder takes the object out of the table, while other holders get the value as
        // the table returned it.
        return takes ? instances->TakeOwnership(index, pair.where) : std::move(object);
    }
    if (pair.dataElementType != pair.memberElementType)
        Fail(pair, " is bound to a different type: " + std::string(pair.dataElementType->FullName()) + " vs. " +
                       std::string(pair.memberElementType->FullName()));
    return PlainValue(pair, stored);
}

bool Skipped(const DataInstances* instances, const DataMemberPairCache& pair)
{
    // Without a table there is no save mode to compare, so nothing is skipped.
    return instances != nullptr && !Scene::SharesSaveMode(pair.saveMode, instances->saveMode);
}

void CheckArrays(const DataMemberPairCache& pair)
{
    if (pair.isDataArray != pair.isMemberArray)
        Fail(pair, " is a List<> bound to an Array or vice-versa.");
}

[[noreturn]] void InconsistentSizes(const DataMemberPairCache& pair) { Fail(pair, " - inconsistent collection sizes."); }

// Lists or arrays of the same plain values on both sides: copied as a whole.
bool CopiesWholeList(const DataMemberPairCache& pair)
{
    // The types must match, no element may need converting, and pointers are excluded because a
    // whole copy would leave both sides sharing the same objects.
    return pair.dataType == pair.memberType && !pair.isMemberPool && !pair.isDataCopy && !pair.isHandle &&
           !pair.isDataRef && !pair.isDataRefList && pair.dataType->CanCopy() && !pair.byPointer;
}

} // namespace

void AutoDataFieldProcessor::SaveDataField(void* record, DataInstances* instances, const DataMemberPairCache& pair,
                                           const void* target)
{
    if (Skipped(instances, pair))
        return;
    CheckArrays(pair);
    // When only one side is a collection, the pair is still treated as a single value.
    if (!(pair.IsDataCollection() && pair.IsMemberCollection())) {
        Value live = pair.member->Get(target);
        pair.data->Set(record, SaveElement(instances, pair, live));
        return;
    }
    Value liveList = pair.member->Get(target);
    if (CopiesWholeList(pair)) {
        Value recordList = pair.data->Get(record);
        const size_t d = pair.dataType->Sequence()->Count(recordList.Object());
        const size_t m = liveList ? pair.memberType->Sequence()->Count(liveList.Object()) : 0;
        // An array in the record must be empty or as long as the live one: 0 against 5 passes, 3
        // against 5 throws. A list must be empty, so 3 against 3 throws as well.
        if (pair.isMemberArray ? d != m && d != 0 : d != 0)
            InconsistentSizes(pair);
        pair.data->Set(record, std::move(liveList));
        return;
    }
    std::vector<Value> liveItems;
    if (liveList) {
        if (pair.isMemberPool) {
            // Empty slots become empty values, so each object keeps its position. The objects are
            // borrowed and stay the pool's.
            for (void* object : liveList.GetType()->Markers().Find<PoolAccess>()->getState(liveList.Object()))
                liveItems.push_back(object ? Value::Borrow(pair.memberElementType, object) : Value());
        } else {
            const Reflection::SequenceAdapter* items = pair.memberType->Sequence();
            const size_t count = items->Count(liveList.Object());
            liveItems.reserve(count);
            for (size_t i = 0; i < count; ++i)
                liveItems.push_back(items->Get(liveList.Object(), i));
        }
    }
    // Filled in place with no Set afterwards, so Get has to give access to the record's own list
    // and not to a copy.
    Value recordList = pair.data->Get(record);
    const Reflection::SequenceAdapter* records = pair.dataType->Sequence();
    void* list = recordList.Object();
    const size_t d = records->Count(list);
    const size_t m = liveItems.size();
    // An empty array is first resized to the live length and then overwritten. A list must start
    // empty and grows by Add.
    if (pair.isDataArray && d == 0 && m > 0)
        records->Resize(list, m);
    else if (pair.isMemberArray ? d != m : d != 0)
        InconsistentSizes(pair);
    for (size_t i = 0; i < m; ++i) {
        Value element = SaveElement(instances, pair, liveItems[i]);
        // The count is read on each pass because Add changes it: for an empty list and 3 items,
        // each pass finds i equal to the count and appends.
        if (i < records->Count(list))
            records->Set(list, i, std::move(element));
        else
            records->Add(list, std::move(element));
    }
}

void AutoDataFieldProcessor::LoadDataField(const void* record, DataInstances* instances, const DataMemberPairCache& pair,
                                           void* target)
{
    if (Skipped(instances, pair))
        return;
    CheckArrays(pair);
    if (!(pair.IsDataCollection() && pair.IsMemberCollection())) {
        Value stored = pair.data->Get(record);
        // Only a data copy writes into the existing object, so the live value is fetched for that
        // case alone.
        Value current = pair.isDataCopy ? pair.member->Get(target) : Value();
        bool unchanged = false;
        Value loaded = LoadElement(instances, pair, stored, current, pair.member->GetHolding(), unchanged);
        if (!unchanged)
            pair.member->Set(target, std::move(loaded));
        return;
    }
    Value recordList = pair.data->Get(record);
    const Reflection::SequenceAdapter* records = pair.dataType->Sequence();
    const size_t d = records->Count(recordList.Object());

    if (CopiesWholeList(pair)) {
        Value liveList = pair.member->Get(target);
        const size_t m = liveList ? pair.memberType->Sequence()->Count(liveList.Object()) : 0;
        // The mirror of the saving rule: here the live side has to be empty, or an array of the
        // same length.
        if (pair.isMemberArray ? d != m && m != 0 : m != 0)
            InconsistentSizes(pair);
        pair.member->Set(target, std::move(recordList));
        return;
    }

    if (pair.isMemberPool) {
        Value pool = pair.member->Get(target);
        if (!pool)
            Fail(pair, ": no live object to copy into");
        // A data copy needs a live object to write into, and the loop below passes none.
        if (pair.isDataCopy)
            InconsistentSizes(pair);
        // Holds released objects until the pool takes them all in one call, so a failure part-way
        // never reaches the pool.
        std::vector<void*> owned;
        try {
            for (size_t i = 0; i < d; ++i) {
                bool unchanged = false;
                // Asking as an owner makes LoadElement take referenced objects out of the table,
                // which the ownership check below relies on.
                Value loaded = LoadElement(instances, pair, records->Get(recordList.Object(), i), Value(),
                                           Holding::Owner, unchanged);
                if (loaded && !loaded.IsOwned())
                    Fail(pair, " - a pool takes only objects it can own");
                // A null is kept as an entry, so later objects don't move to other slots.
                owned.push_back(loaded ? loaded.Release() : nullptr);
            }
            pool.GetType()->Markers().Find<PoolAccess>()->setState(pool.Object(), owned);
        } catch (...) {
            // Destroys what was released so far, also when setState itself throws, so setState
            // must not have kept objects by then.
            for (void* object : owned)
                if (object)
                    pair.memberElementType->Destroy(object);
            throw;
        }
        return;
    }

    const Reflection::SequenceAdapter* items = pair.memberType->Sequence();
    // A property hands out a copy: fill that and give it back through the setter.
    const bool viaSetter = !pair.member->IsField();
    // A property starts from a new list, while a field's own list is filled in place.
    Value liveList = viaSetter ? pair.memberType->Create() : pair.member->Get(target);
    // A data copy needs the existing elements, so it starts from the property's current list
    // instead of the new one.
    if (viaSetter && pair.isDataCopy) {
        Value current = pair.member->Get(target);
        if (current)
            liveList = current.IsOwned() ? std::move(current) : current.Clone();
    }
    void* list = liveList.Object();
    const size_t m = items->Count(list);
    // An empty array grows to the stored length. Otherwise arrays and data copies need equal
    // sizes, so 2 live items against 3 stored throw, and other lists must be empty.
    if (pair.isMemberArray && m == 0 && d > 0)
        items->Resize(list, d);
    else if (pair.isMemberArray || pair.isDataCopy ? m != d : m != 0)
        InconsistentSizes(pair);
    const Holding holding = items->ElementHolding();
    for (size_t i = 0; i < d; ++i) {
        Value current = pair.isDataCopy && i < items->Count(list) ? items->Get(list, i) : Value();
        bool unchanged = false;
        Value loaded = LoadElement(instances, pair, records->Get(recordList.Object(), i), current, holding, unchanged);
        // The element was written in place or had nothing stored; setting it now would put an
        // empty value over the live one.
        if (unchanged)
            continue;
        // Existing positions are overwritten; a list that began empty is past its end on each pass
        // and appends.
        if (i < items->Count(list))
            items->Set(list, i, std::move(loaded));
        else
            items->Add(list, std::move(loaded));
    }
    if (viaSetter)
        pair.member->Set(target, std::move(liveList));
}

} // namespace Zividuz::Saves

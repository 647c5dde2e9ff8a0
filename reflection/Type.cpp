/*
 * Answers questions about a described type: its members, what it can be assigned from, and how to
 * make, copy or destroy its objects. The member lists are built on first use by Flatten, which
 * puts the base type's entries, wrapped to convert the object pointer, ahead of the type's own.
 * The look-ups by name search those lists, and Sequence and Dictionary fall back on wrapped
 * adapters in the same way. IsAssignableFrom and UpcastTo follow the same base and interface
 * links, the first to test a relation and the second to adjust a pointer along it.
 */
#include "Type.h"

#include "DictionaryAdapter.h"
#include "EnumInfo.h"
#include "Member.h"
#include "Method.h"
#include "Registry.h"
#include "SequenceAdapter.h"
#include "Value.h"

#include <mutex>

namespace Reflection {

namespace {

// The first of `items` (fields, properties or methods) with the given name, or nullptr.
template <class T>
const T* FindNamed(const std::vector<const T*>& items, std::string_view name)
{
    for (const T* item : items)
        if (item->Name() == name)
            return item;
    return nullptr;
}

// A member of a base type, seen from a derived type: adjusts the object pointer first.
class InheritedMember final : public Member {
public:
    // Copying the inner record keeps its name, access, markers and declaring type, so the wrapper
    // still reports the base type as the declarer. The wrapper refers to the inner member, which
    // the base type must keep alive.
    InheritedMember(const Member& inner, void* (*upcast)(void*)) : Member(inner), inner(inner), upcast(upcast) {}
    // The cast only lets the pointer pass through upcast, which takes void*; the inner Get
    // receives it as const again.
    Value Get(const void* object) const override { return inner.Get(upcast(const_cast<void*>(object))); }
    void Set(void* object, Value&& value) const override { inner.Set(upcast(object), std::move(value)); }
    void* ResetForRead(void* object) const override { return inner.ResetForRead(upcast(object)); }
    void* DirectField(void* object) const override { return inner.DirectField(upcast(object)); }

private:
    const Member& inner;
    void* (*upcast)(void*);
};

// Over several levels the wrappers nest: with C derived from B and B from A, a method of A seen
// from C converts C to B, then B to A.
class InheritedMethod final : public Method {
public:
    InheritedMethod(const Method& inner, void* (*upcast)(void*)) : Method(inner), inner(inner), upcast(upcast) {}
    Value Invoke(void* object, std::span<Value> arguments) const override
    {
        // A static method may be called without an object, so null is passed on without being
        // converted.
        return inner.Invoke(object ? upcast(object) : nullptr, arguments);
    }

private:
    const Method& inner;
    void* (*upcast)(void*);
};

// Gives a type the list operations of its base. Every operation on a sequence converts the pointer
// first, because the inner adapter expects the address of the base part.
class InheritedSequence final : public SequenceAdapter {
public:
    InheritedSequence(const SequenceAdapter& inner, void* (*upcast)(void*)) : inner(inner), upcast(upcast) {}
    const Type* ElementType() const override { return inner.ElementType(); }
    Holding ElementHolding() const override { return inner.ElementHolding(); }
    std::size_t Count(const void* s) const override { return inner.Count(Up(s)); }
    Value Get(const void* s, std::size_t i) const override { return inner.Get(Up(s), i); }
    void Set(void* s, std::size_t i, Value&& v) const override { inner.Set(upcast(s), i, std::move(v)); }
    void Add(void* s, Value&& v) const override { inner.Add(upcast(s), std::move(v)); }
    void Resize(void* s, std::size_t n) const override { inner.Resize(upcast(s), n); }
    const void* Data(const void* s) const override { return inner.Data(Up(s)); }
    void* MutableData(void* s) const override { return inner.MutableData(upcast(s)); }
    void* Emplace(void* s) const override { return inner.Emplace(upcast(s)); }
    void Reserve(void* s, std::size_t n) const override { inner.Reserve(upcast(s), n); }

private:
    void* Up(const void* s) const { return upcast(const_cast<void*>(s)); }
    const SequenceAdapter& inner;
    void* (*upcast)(void*);
};

class InheritedDictionary final : public DictionaryAdapter {
public:
    InheritedDictionary(const DictionaryAdapter& inner, void* (*upcast)(void*)) : inner(inner), upcast(upcast) {}
    const Type* KeyType() const override { return inner.KeyType(); }
    const Type* ValueType() const override { return inner.ValueType(); }
    std::size_t Count(const void* d) const override { return inner.Count(upcast(const_cast<void*>(d))); }
    void ForEach(const void* d, const std::function<void(Value&&, Value&&)>& visit) const override
    {
        inner.ForEach(upcast(const_cast<void*>(d)), visit);
    }
    bool Add(void* d, Value&& k, Value&& v) const override { return inner.Add(upcast(d), std::move(k), std::move(v)); }

private:
    const DictionaryAdapter& inner;
    void* (*upcast)(void*);
};

// Shared by all types and not recursive, so Flatten must not build another type's lists while
// holding it.
std::mutex flattenMutex;

} // namespace

Type::Type(std::type_index cppType) : cppType(cppType) {}

Type::~Type() = default;

std::string Type::QualifiedName() const
{
    std::string text = fullName;
    text += ", ";
    text += module.name;
    text += ", Version=";
    text += module.version;
    text += ", Culture=neutral, PublicKeyToken=null";
    return text;
}

// Here this is the target and runtime the type of the value at hand. A null runtime type is
// refused even by the general object type.
bool Type::IsAssignableFrom(const Type* runtime) const
{
    if (runtime == nullptr)
        return false;
    if (runtime == this || generalObject)
        return true;
    // A nullable type accepts itself, tested above, and exactly the type it holds, but not types
    // derived from that one.
    if (nullableOf != nullptr)
        return nullableOf == runtime;
    for (const Type* t = runtime; t != nullptr; t = t->base.type) {
        if (t == this)
            return true;
        for (const BaseLink& link : t->interfaces)
            if (IsAssignableFrom(link.type))
                return true;
    }
    return false;
}

// Searches depth first, the base before the interfaces, and applies one link's conversion per
// step, since a base part may lie at another address than the whole object. If an interface part
// sits 8 bytes in, the result is object + 8. Null means there was no object or no path to the
// target.
void* Type::UpcastTo(void* object, const Type* target) const
{
    if (target == this)
        return object;
    if (object == nullptr)
        return nullptr;
    if (base.type != nullptr)
        if (void* found = base.type->UpcastTo(base.upcast(object), target))
            return found;
    for (const BaseLink& link : interfaces)
        if (void* found = link.type->UpcastTo(link.upcast(object), target))
            return found;
    return nullptr;
}

// Builds the lists once, using double-checked locking: the first load avoids the mutex when the
// work is done, and the second catches a thread that finished while this one waited.
void Type::Flatten() const
{
    if (flattened.load(std::memory_order_acquire))
        return;
    // Must come before the lock. Inside it, the calls to the base's Fields, Properties and Methods
    // run Flatten again, and they return at the first test only because the base is already done.
    if (base.type != nullptr)
        base.type->Flatten();
    std::lock_guard lock(flattenMutex);
    if (flattened.load(std::memory_order_relaxed))
        return;
    if (base.type != nullptr) {
        // inheritedMembers owns the wrappers and allFields only points to them. Growth of the
        // owning vector moves the unique_ptrs, not the records, so these pointers stay valid.
        for (const Member* member : base.type->Fields())
            allFields.push_back(inheritedMembers.emplace_back(std::make_unique<InheritedMember>(*member, base.upcast)).get());
        for (const Member* member : base.type->Properties())
            allProperties.push_back(
                inheritedMembers.emplace_back(std::make_unique<InheritedMember>(*member, base.upcast)).get());
        for (const Method* method : base.type->Methods()) {
            auto wrapped = std::make_unique<InheritedMethod>(*method, base.upcast);
            allMethods.push_back(wrapped.get());
            inheritedMethods.push_back(std::move(wrapped));
        }
        // A type's own adapter takes precedence, so the base's is wrapped only when there is none.
        if (sequence == nullptr && base.type->Sequence() != nullptr)
            inheritedSequence = std::make_unique<InheritedSequence>(*base.type->Sequence(), base.upcast);
        if (dictionary == nullptr && base.type->Dictionary() != nullptr)
            inheritedDictionary = std::make_unique<InheritedDictionary>(*base.type->Dictionary(), base.upcast);
    }
    for (const auto& member : declaredFields)
        allFields.push_back(member.get());
    for (const auto& member : declaredProperties)
        allProperties.push_back(member.get());
    for (const auto& method : declaredMethods)
        allMethods.push_back(method.get());
    // Stored after all lists are filled, and paired with the acquire load at the top. Readers then
    // use the lists without a lock, so they must not change after this.
    flattened.store(true, std::memory_order_release);
}

const std::vector<const Member*>& Type::Fields() const
{
    Flatten();
    return allFields;
}

const std::vector<const Member*>& Type::Properties() const
{
    Flatten();
    return allProperties;
}

const std::vector<const Method*>& Type::Methods() const
{
    Flatten();
    return allMethods;
}

// Base entries come first in the list, so if a base and a derived type both declare a field x,
// this returns the base's.
const Member* Type::FindField(std::string_view fieldName) const
{
    return FindNamed(Fields(), fieldName);
}

const Member* Type::FindProperty(std::string_view propertyName) const
{
    return FindNamed(Properties(), propertyName);
}

// Returns the first of several overloads; MethodCount tells whether a name is ambiguous, and
// FindMethods returns all of them.
const Method* Type::FindMethod(std::string_view methodName) const
{
    return FindNamed(Methods(), methodName);
}

std::size_t Type::MethodCount(std::string_view methodName) const
{
    std::size_t count = 0;
    // Inherited methods count as well: one F in the base and one in the derived type give 2.
    for (const Method* method : Methods())
        if (method->Name() == methodName)
            ++count;
    return count;
}

std::vector<const Method*> Type::FindMethods(std::string_view methodName) const
{
    std::vector<const Method*> found;
    for (const Method* method : Methods())
        if (method->Name() == methodName)
            found.push_back(method);
    return found;
}

std::string Type::Text(const void* object) const
{
    if (text == nullptr)
        throw ReflectionError("Type " + fullName + " has no text form");
    return text(object);
}

const SequenceAdapter* Type::Sequence() const
{
    // The type's own adapter needs no flattening; only an inherited one requires Flatten to have
    // run.
    if (sequence != nullptr)
        return sequence.get();
    if (base.type == nullptr)
        return nullptr;
    Flatten();
    return inheritedSequence.get();
}

const DictionaryAdapter* Type::Dictionary() const
{
    if (dictionary != nullptr)
        return dictionary.get();
    if (base.type == nullptr)
        return nullptr;
    Flatten();
    return inheritedDictionary.get();
}

Value Type::Create() const
{
    // Enumerations, primitives and text get their zero or empty value directly. Other types need a
    // create function, and the returned value owns the new object.
    if (enumInfo != nullptr)
        return enumInfo->FromBits(0);
    if (primitive && code != TypeCode::String)
        return Value::Zero(this);
    if (code == TypeCode::String)
        return Value::Text({});
    if (create == nullptr)
        throw ReflectionError("No parameterless constructor defined for type " + fullName);
    return Value::Own(this, create());
}

Value Type::Copy(const void* object) const
{
    if (copy == nullptr)
        throw ReflectionError("Type " + fullName + " cannot be copied");
    return Value::Own(this, copy(object));
}

void Type::Destroy(void* object) const
{
    // A type without a destroy function makes this a no-op, whereas Create and Copy throw when
    // theirs is needed but absent.
    if (destroy != nullptr)
        destroy(object);
}

} // namespace Reflection

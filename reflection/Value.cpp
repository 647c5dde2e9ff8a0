/*
 * Implements Value's factories, conversions and clean-up. Each factory sets the type, a storage
 * tag and the one payload member that belongs to that tag; the other methods go by the tag to tell
 * what the payload means and who frees it. Text and Owned are the two tags that need
 * ReleaseStorage, which the header's destructor and Reset call.
 */
#include "Value.h"

#include "Reflection.h"

namespace Reflection {

Value Value::Text(std::string value)
{
    Value v;
    v.type = TypeOf<std::string>();
    v.storage = Storage::Text;
    v.text = std::move(value);
    return v;
}

Value Value::TextView(std::string_view value)
{
    Value v;
    v.type = TypeOf<std::string>();
    v.storage = Storage::TextView;
    v.scalar.view = {value.data(), value.size()};
    return v;
}

Value Value::Zero(const Type* type)
{
    Value v;
    v.type = type;
    v.storage = Storage::Scalar;
    // Clearing the 64-bit member also clears the bits that the smaller number members read.
    v.scalar.u = 0;
    return v;
}

Value Value::Borrow(const Type* type, const void* object)
{
    Value v;
    // A null object gives the empty value even though a type was passed.
    if (object == nullptr)
        return v;
    v.type = type;
    v.storage = Storage::Borrowed;
    v.scalar.p = const_cast<void*>(object);
    return v;
}

Value Value::Own(const Type* type, void* object)
{
    Value v;
    if (object == nullptr)
        return v;
    v.type = type;
    v.storage = Storage::Owned;
    v.scalar.p = object;
    return v;
}

TypeCode Value::Code() const
{
    if (type == nullptr)
        return TypeCode::Empty;
    if (const EnumInfo* info = type->Enum())
        return info->Underlying();
    return type->Code();
}

std::string Value::TakeText()
{
    if (storage == Storage::Text)
        return std::move(text);
    return std::string(TextValue());
}

void* Value::Release()
{
    if (storage != Storage::Owned)
        throw ReflectionError("Only an owned object can be released");
    // Clearing the tag keeps the destructor from destroying the object, which now belongs to the
    // caller.
    void* object = scalar.p;
    type = nullptr;
    storage = Storage::None;
    scalar.p = nullptr;
    return object;
}

Value Value::View() const
{
    Value v;
    v.type = type;
    switch (storage) {
    case Storage::None: break;
    case Storage::Scalar: v.storage = Storage::Scalar; v.scalar = scalar; break;
    case Storage::Text:
    case Storage::TextView:
        v.storage = Storage::TextView;
        // Points into this value's text, so the view must not outlive it or a change to that text.
        v.scalar.view = {TextValue().data(), TextValue().size()};
        break;
    case Storage::Borrowed:
    case Storage::Owned: v.storage = Storage::Borrowed; v.scalar.p = scalar.p; break;
    }
    return v;
}

Value Value::Clone() const
{
    switch (storage) {
    case Storage::None: return {};
    case Storage::Scalar: return View();
    case Storage::Text:
    case Storage::TextView: {
        Value v = Text(std::string(TextValue()));
        v.type = type;
        return v;
    }
    case Storage::Borrowed:
    case Storage::Owned: return type->Copy(scalar.p);
    }
    return {};
}

std::string Value::Describe() const
{
    return type != nullptr ? std::string(type->Name()) : std::string("null");
}

// Leaves type, tag and scalar unchanged, so a second call would destroy an owned object again;
// Reset clears them right afterwards.
void Value::ReleaseStorage() noexcept
{
    if (storage == Storage::Text)
        text.clear();
    else if (storage == Storage::Owned && type != nullptr)
        type->Destroy(scalar.p);
}

void Value::CheckType(const Type* expected) const
{
    // Compares addresses and tries no upcast, so an object of a derived type fails here.
    if (type != expected)
        throw ReflectionError("Cannot use a value of type " + Describe() + " as " +
                              (expected ? std::string(expected->Name()) : std::string("null")));
}

} // namespace Reflection

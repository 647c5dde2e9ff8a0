#pragma once
#include "ReflectionError.h"
#include "TypeCode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace Reflection {

class Type;

// A value of any registered type, or no value (null). Numbers, Booleans, characters and
// enumeration values are held inline; text is owned or viewed; objects are referenced,
// either owned (destroyed with the value) or borrowed (the owner keeps them alive).
// Move-only; Clone makes an owned copy.
class Value {
public:
    Value() noexcept = default;
    Value(Value&& other) noexcept { MoveFrom(other); }
    Value& operator=(Value&& other) noexcept
    {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value()
    {
        if (storage == Storage::Owned || storage == Storage::Text)
            ReleaseStorage();
    }

    // Primitive and enumeration values (the type is looked up from T).
    template <class T>
    static Value From(T value);
    static Value Text(std::string text);
    // Text that the caller keeps alive while the value is used.
    static Value TextView(std::string_view text);
    // An enumeration or number of the given type from its integer bits. Inline: readers make
    // one for every number they read.
    static Value Integer(const Type* type, int64_t value)
    {
        Value v;
        v.type = type;
        v.storage = Storage::Scalar;
        v.scalar.i = value;
        return v;
    }
    static Value Unsigned(const Type* type, uint64_t value)
    {
        Value v;
        v.type = type;
        v.storage = Storage::Scalar;
        v.scalar.u = value;
        return v;
    }
    // The zero of a primitive type (false, 0, 0.0, the character 0).
    static Value Zero(const Type* type);
    // An object of exactly the given type (the most-derived object).
    static Value Borrow(const Type* type, const void* object);
    static Value Own(const Type* type, void* object);
    // A borrowed reference to `object`, with its run-time type when T is polymorphic.
    template <class T>
    static Value Ref(const T& object);
    // An owned heap copy of a class or struct value.
    template <class T>
    static Value Box(T object);

    bool HasValue() const { return type != nullptr; }
    explicit operator bool() const { return HasValue(); }
    const Type* GetType() const { return type; }
    // The type's code; an enumeration gives the code of its underlying integer type.
    TypeCode Code() const;

    bool IsText() const { return storage == Storage::Text || storage == Storage::TextView; }
    bool IsObject() const { return storage == Storage::Borrowed || storage == Storage::Owned; }
    bool IsOwned() const { return storage == Storage::Owned; }
    bool IsOwnedText() const { return storage == Storage::Text; }

    bool Bool() const { return scalar.b; }
    char16_t Char() const { return scalar.c; }
    // Any integer or enumeration, sign-extended or zero-extended by its code.
    int64_t Int() const { return scalar.i; }
    uint64_t UInt() const { return scalar.u; }
    float Float() const { return scalar.f; }
    double Double() const { return scalar.d; }
    std::string_view TextValue() const
    {
        return storage == Storage::Text ? std::string_view(text) : std::string_view(scalar.view.data, scalar.view.size);
    }
    // Moves owned text out (copies viewed text).
    std::string TakeText();
    void* Object() const { return scalar.p; }
    // Gives up ownership of an owned object and returns it.
    void* Release();

    // The value as T: exactly T's type for primitives, enumerations, text and objects held by
    // value; a type derived from T for objects. Throws ReflectionError otherwise.
    template <class T>
    T Get() const;
    template <class T>
    T& As() const;

    // A value that refers to this one's content without owning it.
    Value View() const;
    // An owned copy (objects through their type's copy).
    Value Clone() const;

    std::string Describe() const; // type name for messages, "null" for no value
    // Throws ReflectionError unless the value's type is exactly `expected`.
    void CheckType(const Type* expected) const;

private:
    enum class Storage : uint8_t { None, Scalar, Text, TextView, Borrowed, Owned };
    // Numbers and views need no clean-up: the common case stays inline.
    void Reset() noexcept
    {
        if (storage == Storage::Owned || storage == Storage::Text)
            ReleaseStorage();
        type = nullptr;
        storage = Storage::None;
        scalar.u = 0;
    }
    void ReleaseStorage() noexcept;
    void MoveFrom(Value& other) noexcept
    {
        type = other.type;
        storage = other.storage;
        scalar = other.scalar;
        if (storage == Storage::Text)
            text = std::move(other.text);
        other.type = nullptr;
        other.storage = Storage::None;
        other.scalar.u = 0;
    }

    const Type* type = nullptr;
    Storage storage = Storage::None;
    union Scalar {
        bool b;
        char16_t c;
        int64_t i;
        uint64_t u;
        float f;
        double d;
        void* p;
        struct {
            const char* data;
            std::size_t size;
        } view;
    } scalar{};
    std::string text;
};

} // namespace Reflection

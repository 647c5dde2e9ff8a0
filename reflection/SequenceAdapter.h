#pragma once
#include "Member.h"

#include <cstddef>

namespace Reflection {

class Type;
class Value;

// List operations of an array or list type.
class SequenceAdapter {
public:
    virtual ~SequenceAdapter() = default;
    virtual const Type* ElementType() const = 0;
    // How an element holds its value (see Member::GetHolding).
    virtual Holding ElementHolding() const = 0;
    virtual std::size_t Count(const void* sequence) const = 0;
    // The element as a value; objects are borrowed from the sequence.
    virtual Value Get(const void* sequence, std::size_t index) const = 0;
    virtual void Set(void* sequence, std::size_t index, Value&& value) const = 0;
    // Appends (lists only; an array throws ReflectionError).
    virtual void Add(void* sequence, Value&& value) const = 0;
    // New length: the first elements kept, new ones default-constructed.
    virtual void Resize(void* sequence, std::size_t count) const = 0;
    // The elements one after another in memory, or nullptr when they are not (bool lists).
    virtual const void* Data(const void* sequence) const = 0;
    virtual void* MutableData(void* sequence) const = 0;
    // Appends a default-made element and returns it, for a reader to fill in place; nullptr when
    // the sequence cannot (arrays, bool lists, elements that are not records).
    virtual void* Emplace(void*) const { return nullptr; }
    // Makes room for count elements in all, where the sequence can (lists).
    virtual void Reserve(void*, std::size_t) const {}
};

} // namespace Reflection

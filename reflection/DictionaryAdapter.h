#pragma once
#include "Member.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace Reflection {

class Type;
class Value;

// Dictionary operations of a map type.
class DictionaryAdapter {
public:
    virtual ~DictionaryAdapter() = default;
    virtual const Type* KeyType() const = 0;
    virtual const Type* ValueType() const = 0;
    virtual std::size_t Count(const void* dictionary) const = 0;
    // Visits the pairs in the dictionary's own order; keys and values are borrowed.
    virtual void ForEach(const void* dictionary, const std::function<void(Value&& key, Value&& value)>& visit) const = 0;
    // False (and nothing added) when the key is already present.
    virtual bool Add(void* dictionary, Value&& key, Value&& value) const = 0;

    // For a reader filling a dictionary keyed by text without making values for key and value:
    // whether the keys are text, and how the values are held (None: not by value, or not a
    // number, character, Boolean, enumeration or text).
    virtual bool KeyedByText() const { return false; }
    virtual DirectStorage ValueStorage() const { return DirectStorage::None; }
    // Adds a default-made value under the key and returns it to be filled; nullptr (nothing
    // added) when the key is present. Only for dictionaries keyed by text.
    virtual void* EmplaceTextKey(void*, std::string_view) const { return nullptr; }
    // Takes back a key EmplaceTextKey added, for a reader that could not fill its value.
    virtual void EraseTextKey(void*, std::string_view) const {}
};

} // namespace Reflection

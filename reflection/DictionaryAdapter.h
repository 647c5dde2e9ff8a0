#pragma once
#include <cstddef>
#include <functional>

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
};

} // namespace Reflection

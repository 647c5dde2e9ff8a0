#pragma once
#include "SequenceAdapter.h"
#include "Value.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace VorluneJson {

// Replaces the member-by-member binary form of one type by exactly Size() bytes per value.
// Derive from CustomJsonFormatterOf<T>, which implements these through SaveObject and
// ReadObject.
class CustomJsonFormatter {
public:
    virtual ~CustomJsonFormatter() = default;
    virtual int32_t Size() const = 0;
    // Writes one value into the first Size() bytes.
    virtual void SaveData(const Reflection::Value& value, uint8_t* bytes) = 0;
    // One value from the bytes; the type's zero or null when there are not exactly Size().
    virtual Reflection::Value ReadData(std::span<const uint8_t> bytes) = 0;
    // The same stored straight into a value of the type (a field holding it by value).
    virtual void ReadInto(void* target, std::span<const uint8_t> bytes) = 0;
    // Writes every element of a list or an array, Size() bytes each, one after another.
    virtual void SaveData(const Reflection::SequenceAdapter& adapter, const void* sequence, uint8_t* bytes) = 0;
    // Adds `count` elements read from the bytes to a list.
    virtual void ReadData(const Reflection::SequenceAdapter& adapter, void* list, std::size_t count,
                          std::span<const uint8_t> bytes) = 0;
    // Sets the first `count` elements of an array.
    virtual void ReadIntoArray(const Reflection::SequenceAdapter& adapter, void* array, std::size_t count,
                               std::span<const uint8_t> bytes) = 0;
};

} // namespace VorluneJson

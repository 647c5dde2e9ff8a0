#pragma once
#include "CustomJsonFormatter.h"
#include "Reflection.h"

namespace VorluneJson {

// The typed base of a formatter for T: a derived formatter gives Size, SaveObject and
// ReadObject; lists and arrays are written and read element by element through them.
template <class T>
class CustomJsonFormatterOf : public CustomJsonFormatter {
    static_assert(std::is_class_v<T>, "formatters are for records and value types");

public:
    // Writes exactly Size() bytes of the value at `destination`.
    virtual void SaveObject(const T& value, uint8_t* destination) = 0;
    // Reads a value from exactly Size() bytes at `source`.
    virtual T ReadObject(const uint8_t* source) = 0;

    void SaveData(const Reflection::Value& value, uint8_t* bytes) override { SaveObject(Of(value), bytes); }

    Reflection::Value ReadData(std::span<const uint8_t> bytes) override
    {
        if (bytes.size() != static_cast<std::size_t>(Size()))
            return Reflection::Slot<T>::Take(T{});
        return Reflection::Slot<T>::Take(ReadObject(bytes.data()));
    }

    void ReadInto(void* target, std::span<const uint8_t> bytes) override
    {
        *static_cast<T*>(target) = bytes.size() != static_cast<std::size_t>(Size()) ? T{} : ReadObject(bytes.data());
    }

    void SaveData(const Reflection::SequenceAdapter& adapter, const void* sequence, uint8_t* bytes) override
    {
        const std::size_t count = adapter.Count(sequence);
        for (std::size_t i = 0; i < count; ++i)
            SaveObject(Of(adapter.Get(sequence, i)), bytes + i * static_cast<std::size_t>(Size()));
    }

    void ReadData(const Reflection::SequenceAdapter& adapter, void* list, std::size_t count,
                  std::span<const uint8_t> bytes) override
    {
        for (std::size_t i = 0; i < count; ++i)
            adapter.Add(list, Element(bytes.data() + i * static_cast<std::size_t>(Size())));
    }

    void ReadIntoArray(const Reflection::SequenceAdapter& adapter, void* array, std::size_t count,
                       std::span<const uint8_t> bytes) override
    {
        for (std::size_t i = 0; i < count; ++i)
            adapter.Set(array, i, Element(bytes.data() + i * static_cast<std::size_t>(Size())));
    }

private:
    static const T& Of(const Reflection::Value& value) { return value.As<T>(); }

    // Copyable values are lent to the sequence, which copies them: no allocation per element.
    Reflection::Value Element(const uint8_t* source)
    {
        if constexpr (Reflection::IsCopyable<T>::value) {
            scratch = ReadObject(source);
            return Reflection::Value::Borrow(Reflection::TypeOf<T>(), &scratch);
        } else {
            return Reflection::Slot<T>::Take(ReadObject(source));
        }
    }

    T scratch{};
};

} // namespace VorluneJson

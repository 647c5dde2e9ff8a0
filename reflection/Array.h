#pragma once
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>

namespace Reflection {

// A fixed-length array: the length is chosen when it is made. Distinct from a list
// (std::vector) because the two are described and serialised differently (byte and 32-bit
// arrays take a block form in binary data, lists never do).
template <class T>
class Array {
public:
    Array() = default;
    explicit Array(std::size_t length) : items(length ? std::make_unique<T[]>(length) : nullptr), length(length) {}
    Array(std::initializer_list<T> values) : Array(values.size()) { std::copy(values.begin(), values.end(), begin()); }
    Array(const Array& other) : Array(other.length) { std::copy(other.begin(), other.end(), begin()); }
    Array(Array&& other) noexcept : items(std::move(other.items)), length(other.length) { other.length = 0; }
    Array& operator=(Array other) noexcept
    {
        items.swap(other.items);
        std::swap(length, other.length);
        return *this;
    }

    std::size_t size() const { return length; }
    bool empty() const { return length == 0; }
    T* data() { return items.get(); }
    const T* data() const { return items.get(); }
    T& operator[](std::size_t i) { return items[i]; }
    const T& operator[](std::size_t i) const { return items[i]; }
    T* begin() { return items.get(); }
    T* end() { return items.get() + length; }
    const T* begin() const { return items.get(); }
    const T* end() const { return items.get() + length; }

    friend bool operator==(const Array& a, const Array& b)
    {
        return a.length == b.length && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    std::unique_ptr<T[]> items;
    std::size_t length = 0;
};

} // namespace Reflection

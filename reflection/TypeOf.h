#pragma once
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace Reflection {

class Type;
class Value;

// The description of T, created on first use from T's description (see TypeBuilder).
// Pointer holders give the held type: TypeOf<std::unique_ptr<Node>>() is TypeOf<Node>().
template <class T>
const Type* TypeOf();

template <class T>
concept PrimitiveNumber = std::same_as<T, bool> || std::same_as<T, char16_t> || std::same_as<T, int8_t> ||
                          std::same_as<T, uint8_t> || std::same_as<T, int16_t> || std::same_as<T, uint16_t> ||
                          std::same_as<T, int32_t> || std::same_as<T, uint32_t> || std::same_as<T, int64_t> ||
                          std::same_as<T, uint64_t> || std::same_as<T, float> || std::same_as<T, double>;

template <class T>
struct HolderTraits {
    static constexpr bool isHolder = false;
    static constexpr bool owns = false;
};
template <class T, class D>
struct HolderTraits<std::unique_ptr<T, D>> {
    static constexpr bool isHolder = true;
    static constexpr bool owns = true;
    using Held = T;
};
template <class T>
struct HolderTraits<std::shared_ptr<T>> {
    static constexpr bool isHolder = true;
    static constexpr bool owns = true;
    using Held = T;
};
// A plain pointer names an object someone else owns (live objects of the game; never data).
template <class T>
struct HolderTraits<T*> {
    static constexpr bool isHolder = true;
    static constexpr bool owns = false;
    using Held = T;
};

} // namespace Reflection

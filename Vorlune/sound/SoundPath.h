#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Zividuz::Sounds {

// An event-parameter name encoded once, so per-step code hands the engine ready bytes.
class SoundPath {
public:
    explicit SoundPath(std::string_view name);
    const std::string& Str() const { return str; }
    const char* CStr() const { return str.c_str(); }
    uint32_t Hash() const { return hash; }
    friend bool operator==(const SoundPath& a, const SoundPath& b) { return a.str == b.str; }

private:
    std::string str;
    uint32_t hash;
};

} // namespace Zividuz::Sounds

template <>
struct std::hash<Zividuz::Sounds::SoundPath> {
    std::size_t operator()(const Zividuz::Sounds::SoundPath& p) const noexcept { return p.Hash(); }
};

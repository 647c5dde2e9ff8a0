#pragma once
// Names a node of a key-combination tree: a key at a position in its combination.
#include "graphics/glyphs/GameKeyCode.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Zividuz::Engine {

struct CombinationNodePath {
    GameKeyCode code = GameKeyCode::None;
    int level = 0;

    static constexpr CombinationNodePath Get(GameKeyCode code, int level) { return {code, level}; }
    constexpr int32_t GetHashCode() const
    {
        return static_cast<int32_t>(static_cast<uint32_t>(level) * 16777619u ^ ToUnderlying(code));
    }
    friend constexpr bool operator==(const CombinationNodePath&, const CombinationNodePath&) = default;
};

} // namespace Zividuz::Engine

template <>
struct std::hash<Zividuz::Engine::CombinationNodePath> {
    std::size_t operator()(const Zividuz::Engine::CombinationNodePath& p) const noexcept
    {
        return static_cast<std::size_t>(static_cast<uint32_t>(p.GetHashCode()));
    }
};

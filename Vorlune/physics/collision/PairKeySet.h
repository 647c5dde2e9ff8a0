#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace Zividuz::Physics {

// A set of 64-bit pair keys that is emptied every pass without freeing anything: open addressing
// over a power-of-two table, a slot counting as empty unless it carries the current generation.
class PairKeySet {
public:
    explicit PairKeySet(std::size_t initialCapacity = 1024) { Resize(RoundUp(initialCapacity * 2)); }

    void Clear()
    {
        count = 0;
        if (++generation == 0) { // wrapped: old stamps could pass for current ones
            std::fill(stamps.begin(), stamps.end(), 0u);
            generation = 1;
        }
    }

    std::size_t Size() const { return count; }

    bool Contains(std::uint64_t key) const
    {
        for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            if (stamps[i] != generation)
                return false;
            if (keys[i] == key)
                return true;
        }
    }

    // False when the key was there already.
    bool Insert(std::uint64_t key)
    {
        if ((count + 1) * 2 > keys.size())
            Grow();
        for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            if (stamps[i] != generation) {
                stamps[i] = generation;
                keys[i] = key;
                ++count;
                return true;
            }
            if (keys[i] == key)
                return false;
        }
    }

private:
    static std::size_t RoundUp(std::size_t n)
    {
        std::size_t size = 16;
        while (size < n)
            size *= 2;
        return size;
    }
    static std::size_t Hash(std::uint64_t key)
    {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdull;
        key ^= key >> 33;
        return static_cast<std::size_t>(key);
    }
    void Resize(std::size_t size)
    {
        keys.assign(size, 0);
        stamps.assign(size, 0);
        mask = size - 1;
        generation = 1;
        count = 0;
    }
    void Grow()
    {
        std::vector<std::uint64_t> oldKeys;
        std::vector<std::uint32_t> oldStamps;
        oldKeys.swap(keys);
        oldStamps.swap(stamps);
        const std::uint32_t current = generation;
        Resize(oldKeys.size() * 2);
        for (std::size_t i = 0; i < oldKeys.size(); ++i)
            if (oldStamps[i] == current)
                Insert(oldKeys[i]);
    }

    std::vector<std::uint64_t> keys;
    std::vector<std::uint32_t> stamps;
    std::size_t mask = 0;
    std::size_t count = 0;
    std::uint32_t generation = 1;
};

} // namespace Zividuz::Physics

#pragma once
// The engine's seedable pseudo-random generator (a subtractive lagged-Fibonacci generator).
// Level generation and decoration are seeded, so the algorithm and its constants are part of
// the game's behaviour: one seed gives one sequence everywhere. An instance is used by one
// thread at a time; only GenerateSeed may be called from any thread.
#include <array>
#include <cstdint>
#include <span>

namespace Zividuz::Engine {

class EngineRandom {
public:
    static constexpr int32_t MBIG = 2147483647;
    static constexpr int32_t MSEED = 161803398;

    explicit EngineRandom(int32_t seed);
    EngineRandom(); // seeded with GenerateSeed()
    virtual ~EngineRandom() = default;
    EngineRandom(const EngineRandom&) = default;
    EngineRandom& operator=(const EngineRandom&) = default;

    void SetSeed(int32_t seed) noexcept;
    int32_t InternalSample() noexcept;

    virtual double Sample() noexcept; // [0, 1)
    virtual int32_t Next() noexcept;
    // [minValue, maxValue); raises ArgumentOutOfRangeException when minValue > maxValue
    virtual int32_t Next(int32_t minValue, int32_t maxValue);
    // [0, maxValue); raises ArgumentOutOfRangeException when maxValue < 0
    virtual int32_t Next(int32_t maxValue);
    virtual double NextDouble() noexcept;
    virtual void NextBytes(std::span<uint8_t> buffer) noexcept;

    // Safe from any thread: each thread draws from its own source, seeded from a global one.
    static int32_t GenerateSeed();
    static int32_t GenerateGlobalSeed();
    // Seeds the global source anew, so a scripted run repeats exactly: every thread's own source
    // is made again from it at its next draw, the calling thread's at once, so its seeds do not
    // depend on which other thread draws first.
    static void SetGlobalSeed(int32_t seed);

private:
    double GetSampleForLargeRange() noexcept;

    int32_t _inext = 0;
    int32_t _inextp = 0;
    std::array<int32_t, 56> _seedArray{};
};

} // namespace Zividuz::Engine

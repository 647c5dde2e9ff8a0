/*
 * Produces repeatable pseudo-random integers, doubles and bytes, and the seeds for generators
 * created without one. SetSeed fills a table, and each InternalSample then subtracts one entry
 * from another and stores the difference back, so the number and order of draws shape all later
 * results. Seeds come from a per-thread generator that is itself seeded from one global generator
 * under a mutex. SetGlobalSeed reseeds the global one and raises a generation counter, which makes
 * other threads replace their source at their next GenerateSeed.
 */
#include "engine/math/EngineRandom.h"

#include "engine/errors/ArgumentException.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>

namespace Zividuz::Engine {

namespace {

// The seeding runs in wrapping 32-bit arithmetic: the seed array can hold a negative start
// value, and subtracting it may pass the integer range before the correction below.
int32_t WrapSub(int32_t a, int32_t b) noexcept
{
    // Unsigned subtraction wraps by definition, whereas signed overflow would be undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t WrapAdd(int32_t a, int32_t b) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

std::mutex& GlobalLock()
{
    static std::mutex lock;
    return lock;
}

// Callers hold GlobalLock, since each draw changes the shared table.
EngineRandom& GlobalRandom()
{
    static EngineRandom global(EngineRandom::GenerateGlobalSeed());
    return global;
}

// Bumped by SetGlobalSeed; a thread whose source is older makes it again.
std::atomic<uint64_t> globalGeneration{0};

struct ThreadSource {
    std::unique_ptr<EngineRandom> random;
    uint64_t generation = 0;
};

thread_local ThreadSource t_threadEngineRandom;

// Under the global lock.
void RenewThreadSource(uint64_t generation)
{
    t_threadEngineRandom.random = std::make_unique<EngineRandom>(GlobalRandom().Next());
    t_threadEngineRandom.generation = generation;
}

} // namespace

EngineRandom::EngineRandom(int32_t seed)
{
    SetSeed(seed);
}

EngineRandom::EngineRandom() : EngineRandom(GenerateSeed()) {}

void EngineRandom::SetSeed(int32_t seed) noexcept
{
    // The absolute value of INT32_MIN does not fit in 32 bits. A seed and its negative give the
    // same sequence.
    const int32_t subtraction = seed == INT32_MIN ? INT32_MAX : std::abs(seed);
    int32_t mj = MSEED - subtraction;
    _seedArray.fill(0);
    _seedArray[55] = mj;
    int32_t mk = 1;
    int32_t ii = 0;
    for (int32_t i = 1; i < 55; ++i) {
        // Steps of 21 modulo 55 reach each slot from 1 to 54 once: 21, 42, 8 and so on. Slot 0
        // stays unused.
        ii = (ii + 21) % 55;
        _seedArray[ii] = mk;
        mk = WrapSub(mj, mk);
        if (mk < 0)
            mk = WrapAdd(mk, MBIG);
        mj = _seedArray[ii];
    }
    for (int32_t k = 1; k < 5; ++k) {
        for (int32_t i = 1; i < 56; ++i) {
            _seedArray[i] = WrapSub(_seedArray[i], _seedArray[1 + (i + 30) % 55]);
            if (_seedArray[i] < 0)
                _seedArray[i] = WrapAdd(_seedArray[i], MBIG);
        }
    }
    _inext = 0;
    // Sets the distance between the two read positions: the first draw uses slots 1 and 22.
    _inextp = 21;
}

int32_t EngineRandom::InternalSample() noexcept
{
    int32_t a = _inext + 1;
    if (a >= 56)
        a = 1;
    int32_t b = _inextp + 1;
    if (b >= 56)
        b = 1;
    int32_t v = WrapSub(_seedArray[a], _seedArray[b]);
    // Keeps the result below MBIG, and so Sample below 1.
    if (v == MBIG)
        --v;
    if (v < 0)
        v = WrapAdd(v, MBIG);
    _seedArray[a] = v;
    _inext = a;
    _inextp = b;
    return v;
}

double EngineRandom::Sample() noexcept
{
    return InternalSample() * (1.0 / MBIG);
}

int32_t EngineRandom::Next() noexcept
{
    return InternalSample();
}

int32_t EngineRandom::Next(int32_t minValue, int32_t maxValue)
{
    if (minValue > maxValue)
        throw ArgumentOutOfRangeException("minValue", "'minValue' cannot be greater than maxValue.");
    const int64_t range = static_cast<int64_t>(maxValue) - minValue;
    // Both products lie in [0, range), so the truncations below always fit.
    if (range <= INT32_MAX)
        return static_cast<int32_t>(Sample() * static_cast<double>(range)) + minValue;
    // The wider range is added to minValue in 64 bits, since the scaled value alone may exceed
    // int32_t.
    return static_cast<int32_t>(static_cast<int64_t>(GetSampleForLargeRange() * static_cast<double>(range)) + minValue);
}

int32_t EngineRandom::Next(int32_t maxValue)
{
    if (maxValue < 0)
        throw ArgumentOutOfRangeException("maxValue", "'maxValue' must be greater than zero.");
    return static_cast<int32_t>(Sample() * maxValue);
}

double EngineRandom::NextDouble() noexcept
{
    return Sample();
}

void EngineRandom::NextBytes(std::span<uint8_t> buffer) noexcept
{
    for (uint8_t& b : buffer)
        b = static_cast<uint8_t>(InternalSample());
}

// Uses two draws, the second for the sign. The sum runs from 0 to 4294967292, so the quotient
// stays below 1.
double EngineRandom::GetSampleForLargeRange() noexcept
{
    int32_t r = InternalSample();
    if (InternalSample() % 2 == 0)
        r = -r;
    double d = r;
    d += 2147483646.0;
    d /= 4294967293.0;
    return d;
}

int32_t EngineRandom::GenerateSeed()
{
    const uint64_t generation = globalGeneration.load(std::memory_order_acquire);
    // The usual path takes no lock; the mutex is needed only to draw a fresh seed from the global
    // generator.
    if (!t_threadEngineRandom.random || t_threadEngineRandom.generation != generation) {
        std::lock_guard<std::mutex> guard(GlobalLock());
        RenewThreadSource(globalGeneration.load(std::memory_order_relaxed));
    }
    return t_threadEngineRandom.random->InternalSample();
}

void EngineRandom::SetGlobalSeed(int32_t seed)
{
    std::lock_guard<std::mutex> guard(GlobalLock());
    GlobalRandom().SetSeed(seed);
    const uint64_t generation = globalGeneration.load(std::memory_order_relaxed) + 1;
    // Published after the reseeding, and under the same lock, so a thread that sees the new number
    // renews from the new sequence.
    globalGeneration.store(generation, std::memory_order_release);
    RenewThreadSource(generation);
}

int32_t EngineRandom::GenerateGlobalSeed()
{
    // The leading four bytes of a random (version-4) unique identifier are all random bits;
    // the version and variant bits sit further in.
    std::random_device device;
    const uint32_t bits = device();
    return static_cast<int32_t>(bits);
}

} // namespace Zividuz::Engine

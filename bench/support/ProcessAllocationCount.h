#pragma once
// Counts the heap allocations of every thread of the process (a pass-through to malloc and
// free), for benches whose work may allocate on other threads too. Include it in one source
// file of a bench program: it replaces the global operator new and delete.
#include <atomic>
#include <cstdlib>
#include <new>

namespace BenchSupport {
inline std::atomic<long> processAllocations{0};
} // namespace BenchSupport

inline long AllocationCount() { return BenchSupport::processAllocations.load(); }

[[gnu::noinline]] void* operator new(std::size_t size)
{
    BenchSupport::processAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#pragma once
// Counts the allocations of the calling thread only (a step's physics workers pay nothing), so
// a bench shows that its loop allocates nothing once warm. Include it in one source file of a
// bench program: it replaces the global operator new and delete.
#include <cstdlib>
#include <new>

namespace BenchSupport {
inline thread_local long allocations = 0;
} // namespace BenchSupport

// Out of line, so the compiler does not pair the malloc inside with the frees below.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    ++BenchSupport::allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

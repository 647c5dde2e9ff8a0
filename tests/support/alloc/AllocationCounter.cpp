/*
 * Replaces the global allocation functions with ones built on malloc and free, and counts calls to
 * the operator new forms per thread. The count rises before memory is requested, so a failed
 * attempt counts too. Two readings must come from the same thread for their difference to mean
 * anything.
 */
#include "alloc/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local int64_t allocations = 0;

void* Allocate(std::size_t size)
{
    ++allocations;
    // malloc may return null for size 0, which would look like failure here, so one byte is
    // requested.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

int64_t TestSupport::AllocationCounter::Current()
{
    return allocations;
}

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

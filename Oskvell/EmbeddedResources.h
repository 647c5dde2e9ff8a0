#pragma once

#include <cstddef>

// The table that the build writes from the files under Resources/.
namespace Oskvell::Embedded {

struct Resource {
    const char* name; // "Oskvell." + dotted path
    const unsigned char* data;
    std::size_t size;
};

extern const Resource resources[];
extern const std::size_t resourceCount;

} // namespace Oskvell::Embedded

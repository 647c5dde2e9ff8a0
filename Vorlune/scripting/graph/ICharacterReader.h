#pragma once
#include <cstddef>
#include <span>

namespace Zividuz::Scripting {

// Where a script's text comes from (UTF-8), a block at a time.
class ICharacterReader {
public:
    virtual ~ICharacterReader() = default;
    // Fills the front of block and returns the count; 0 at the end of the text.
    virtual std::size_t Read(std::span<char> block) = 0;
};

} // namespace Zividuz::Scripting

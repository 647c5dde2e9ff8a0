#pragma once
#include "scripting/graph/ICharacterReader.h"

#include <algorithm>
#include <string_view>

namespace Zividuz::Scripting {

// Reads a text held in memory; the caller keeps it alive while it is read.
class StringCharacterReader : public ICharacterReader {
public:
    explicit StringCharacterReader(std::string_view text) : text(text) {}
    std::size_t Read(std::span<char> block) override
    {
        const std::size_t count = std::min(block.size(), text.size());
        std::copy_n(text.data(), count, block.data());
        text.remove_prefix(count);
        return count;
    }

private:
    std::string_view text;
};

} // namespace Zividuz::Scripting

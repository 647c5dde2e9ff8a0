#pragma once
#include <cstdint>
#include <string_view>

namespace Zividuz::Engine {

// Receiver of parsed console text: runs of one colour pair and line ends.
class IConsoleLineSink {
public:
    virtual ~IConsoleLineSink() = default;
    virtual void Run(uint8_t foreground, uint8_t background, std::string_view text) = 0;
    virtual void LineEnd() = 0;
};

} // namespace Zividuz::Engine

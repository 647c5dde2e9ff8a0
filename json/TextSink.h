#pragma once
#include <string>
#include <string_view>

namespace VorluneJson {

// Where the text writer's characters go. The line end is the host's line terminator.
class TextSink {
public:
    static constexpr std::string_view lineEnd = "\n";

    virtual ~TextSink() = default;
    virtual void Write(std::string_view text) = 0;
    virtual void Flush() {}
    // A sink that collects into a string may let the writer append to it directly.
    virtual std::string* DirectBuffer() { return nullptr; }
    virtual void Close() {}
};

} // namespace VorluneJson

/*
 * Gathers text in one string, through Write or through the pointer DirectBuffer hands out; both
 * append to the same string, so their order is kept.
 */
#pragma once
#include "TextSink.h"

#include <string>
#include <string_view>
#include <utility>

namespace VorluneJson {

// Collects the text in memory.
class StringSink final : public TextSink {
public:
    void Write(std::string_view text) override { text_.append(text); }
    std::string* DirectBuffer() override { return &text_; }
    void Reserve(std::size_t size) { text_.reserve(size); }
    const std::string& Text() const { return text_; }
    // Moves the string out, so call this last.
    std::string TakeText() { return std::move(text_); }

private:
    std::string text_;
};

} // namespace VorluneJson

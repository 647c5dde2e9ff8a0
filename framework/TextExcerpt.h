#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace Framework {

// What an error message quotes of data from a file: the text itself when it has at most
// `maxCharacters` UTF-8 characters, else its first `maxCharacters` characters and "(...)".
inline std::string TextExcerpt(std::string_view text, std::size_t maxCharacters = 64)
{
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            continue; // inside a character
        if (characters++ == maxCharacters)
            return std::string(text.substr(0, at)) + "(...)";
    }
    return std::string(text);
}

} // namespace Framework

#pragma once
// The settings item's text: one JSON object whose members are texts, read and written by the
// JSON library's text reader and writer.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zividuz::Engine {

class SettingsJson {
public:
    using Members = std::vector<std::pair<std::string, std::optional<std::string>>>;

    static std::string Serialize(const std::vector<std::pair<std::string, std::string>>& members);
    // Members in the text's order; a null member has no text. Malformed text raises the
    // JSON library's exception.
    static Members Deserialize(std::string_view text);
};

} // namespace Zividuz::Engine

#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Oskvell {

// The files built into the tool (font, window icon, default previews, new-project template),
// named "Oskvell." + a dotted path. Names passed in and returned leave out "Oskvell.".
class ResourceLoader {
public:
    static constexpr std::string_view prefix = "Oskvell.";

    // The names that start with a prefix, in the built-in order, found as the walk goes.
    class Names {
    public:
        class iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = std::string_view;
            using difference_type = std::ptrdiff_t;
            using pointer = const std::string_view*;
            using reference = std::string_view;

            iterator() = default;
            iterator(std::size_t index, std::string_view pattern) : index(index), pattern(pattern) { Skip(); }
            std::string_view operator*() const;
            iterator& operator++()
            {
                ++index;
                Skip();
                return *this;
            }
            iterator operator++(int)
            {
                iterator before = *this;
                ++*this;
                return before;
            }
            friend bool operator==(const iterator& a, const iterator& b) { return a.index == b.index; }

        private:
            void Skip();
            std::size_t index = 0;
            std::string_view pattern;
        };

        explicit Names(std::string pattern) : pattern(std::move(pattern)) {}
        iterator begin() const { return iterator(0, pattern); }
        iterator end() const;

    private:
        std::string pattern;
    };

    // The whole resource, or none when no resource has that name.
    static std::optional<std::vector<std::uint8_t>> ReadResource(std::string_view name);
    static std::unique_ptr<std::istream> OpenResourceStream(std::string_view name);
    static Names FindResourceFiles(std::string_view prefixPattern);
    // "Template.Templates.flow.door.json" -> "Template/Templates/flow/door.json": the last
    // name-dot-extension run is the file name, the dots before it separate folders.
    static std::string GetResourcePath(std::string_view path);
};

} // namespace Oskvell

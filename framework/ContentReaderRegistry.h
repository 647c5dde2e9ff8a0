#pragma once
// Which reader builds an asset of a given C++ type, and which file extension its assets have.
// Later layers register their own types (sprite sheets, animation suites, localization ...);
// the framework's own (textures, effects, fonts) are in Default() from the start.
#include "ContentReader.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace Framework {

class ContentReaderRegistry {
public:
    using AssetPtr = std::unique_ptr<void, void (*)(void*)>;

    struct Entry {
        std::string extension; // without the dot
        std::function<AssetPtr(ContentReader&)> read;
    };

    // Registers (or replaces) the reader of T. The extension has no dot and no separator.
    template <typename T>
    void Register(std::string extension, std::function<std::unique_ptr<T>(ContentReader&)> read)
    {
        Add(std::type_index(typeid(T)), std::move(extension),
            [read = std::move(read)](ContentReader& input) -> AssetPtr {
                std::unique_ptr<T> asset = read(input);
                if (!asset)
                    input.Fail("its reader produced nothing");
                return AssetPtr(asset.release(), [](void* p) { delete static_cast<T*>(p); });
            });
    }

    template <typename T>
    const Entry* Find() const { return Find(std::type_index(typeid(T))); }
    const Entry* Find(std::type_index type) const;

    // The process-wide registry, holding the framework's own readers.
    static ContentReaderRegistry& Default();

private:
    void Add(std::type_index type, std::string extension, std::function<AssetPtr(ContentReader&)> read);

    std::unordered_map<std::type_index, Entry> entries;
};

} // namespace Framework

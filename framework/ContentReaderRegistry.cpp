/*
 * Keeps one file extension and one type-erased read function for each C++ type, which
 * ContentManager looks up to build assets.
 */
#include "ContentReaderRegistry.h"

#include <stdexcept>

namespace Framework {

void RegisterFrameworkContentReaders(ContentReaderRegistry& registry);

void ContentReaderRegistry::Add(std::type_index type, std::string extension,
                                std::function<AssetPtr(ContentReader&)> read)
{
    // The manager adds the dot itself, so "png" is accepted and ".png" is refused.
    if (extension.empty() || extension.find_first_of("./\\") != std::string::npos)
        throw std::invalid_argument("content file extension must be a plain suffix without a dot: \"" +
                                    extension + "\"");
    entries.insert_or_assign(type, Entry{std::move(extension), std::move(read)});
}

const ContentReaderRegistry::Entry* ContentReaderRegistry::Find(std::type_index type) const
{
    auto it = entries.find(type);
    return it == entries.end() ? nullptr : &it->second;
}

ContentReaderRegistry& ContentReaderRegistry::Default()
{
    // Filled on the first call, before anyone receives a reference; later calls return the same
    // object.
    static ContentReaderRegistry registry = [] {
        ContentReaderRegistry r;
        RegisterFrameworkContentReaders(r);
        return r;
    }();
    return registry;
}

} // namespace Framework

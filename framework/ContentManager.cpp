/*
 * Turns an asset name and a C++ type into a live object. The name is checked, the type's
 * registered reader supplies the file extension, and the bytes of the resolved file go through
 * that reader. `owned` holds the objects while `cache` maps type and path to bare pointers to
 * them, so the two must be emptied together. Loading can re-enter: a reader may load other assets
 * through the same manager before its own is stored.
 */
#include "ContentManager.h"

#include <fstream>
#include <iterator>

namespace Framework {

namespace {

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& file, const std::string& assetName)
{
    // With an error code the check returns false instead of throwing a filesystem error, so an
    // unreachable path is also reported as a missing asset.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw ContentLoadException("Content asset " + Quote(assetName) + " not found: no file " +
                                   Quote(file.generic_string()));
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ContentLoadException("Content asset " + Quote(assetName) + ": cannot open " +
                                   Quote(file.generic_string()));
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw ContentLoadException("Content asset " + Quote(assetName) + ": cannot read " +
                                   Quote(file.generic_string()));
    return bytes;
}

} // namespace

ContentManager::ContentManager(std::string rootDirectory, GraphicsDevice* device, ContentReaderRegistry* readers)
    : rootDirectory(std::move(rootDirectory)),
      device(device),
      readers(readers ? readers : &ContentReaderRegistry::Default())
{
}

// Destruction announces nothing: those who listen may already be gone.
ContentManager::~ContentManager()
{
    // The cache goes first because its pointers refer to objects in `owned`. Popping from the back
    // destroys an asset before the ones its reader loaded for it, such as a font before its page
    // texture.
    cache.clear();
    while (!owned.empty())
        owned.pop_back();
}

void ContentManager::Unload()
{
    // Emptied before the loop, so no lookup can return an asset that has been destroyed.
    cache.clear();
    while (!owned.empty()) {
        AssetUnloading.Raise(owned.back().get());
        owned.pop_back();
    }
}

std::string ContentManager::NormalizeAssetName(std::string_view assetName)
{
    std::string name(assetName);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    // Returns the exception instead of throwing it, and quotes the name as the caller wrote it,
    // before the slashes were changed.
    auto bad = [&](const char* why) {
        return ContentLoadException("Invalid content asset name " + Quote(assetName) + ": " + why);
    };
    if (name.empty())
        throw bad("empty");
    if (name.find('\0') != std::string::npos)
        throw bad("contains a NUL character");
    if (name.front() == '/' || (name.size() >= 2 && name[1] == ':'))
        throw bad("absolute paths are not allowed");
    // Compares whole segments between slashes, so "Fonts/../x" fails at its second segment while
    // "a..b" passes. Going on while start equals the size also covers the empty segment after a
    // final slash.
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            throw bad("\"..\" is not allowed");
        start = end + 1;
    }
    return name;
}

const ContentReaderRegistry::Entry& ContentManager::ReaderFor(std::type_index type, const std::string& assetName) const
{
    const ContentReaderRegistry::Entry* entry = readers->Find(type);
    if (!entry)
        throw ContentLoadException("Content asset " + Quote(assetName) + ": no content reader is registered for " +
                                   type.name());
    return *entry;
}

std::filesystem::path ContentManager::ResolveAssetFile(const std::string& normalizedName,
                                                       const std::string& extension) const
{
    // The suffix is appended as text, so a name with a dot keeps it: "Map.v2" with "png" gives
    // "Map.v2.png".
    return std::filesystem::path(rootDirectory) / (normalizedName + "." + extension);
}

std::filesystem::path ContentManager::AssetFile(std::type_index type, std::string_view assetName) const
{
    const std::string name = NormalizeAssetName(assetName);
    return ResolveAssetFile(name, ReaderFor(type, name).extension);
}

void* ContentManager::ReadAsset(const ContentReaderRegistry::Entry& reader, const std::string& assetName,
                                const std::filesystem::path& file)
{
    // The reader sees these bytes through a span and they die on return, so an asset must copy
    // what it keeps.
    const std::vector<std::uint8_t> bytes = ReadWholeFile(file, assetName);
    ContentReader input(bytes, assetName, this, file);
    // AssetPtr has a function pointer as deleter and so cannot be default-constructed; this empty
    // one is replaced by the reader's result.
    ContentReaderRegistry::AssetPtr asset(nullptr, [](void*) {});
    try {
        asset = reader.read(input);
    } catch (const ContentLoadException&) {
        // Passed on unchanged, since it already names the asset that failed, which may be one
        // loaded by this reader.
        throw;
    } catch (const std::exception& e) {
        throw ContentLoadException("Content asset " + Quote(assetName) + " (" + file.generic_string() +
                                   "): " + e.what());
    }
    void* p = asset.get();
    // Stored only once the reader has returned, so assets it loaded on the way stand earlier in
    // `owned` and outlive this one. The address is taken beforehand because the move empties
    // `asset`.
    owned.push_back(std::move(asset));
    return p;
}

void* ContentManager::LoadCached(std::type_index type, const std::string& assetName, const std::filesystem::path& file)
{
    // Normalising the path lets "Fonts/./Small" and "Fonts/Small" share one entry.
    CacheKey key{type, file.lexically_normal().generic_string()};
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    // Entered in the cache only after success, so a failed load is tried again next time. The
    // lookup's iterator is not reused, as nested loads may have changed the map.
    void* asset = ReadAsset(ReaderFor(type, assetName), assetName, file);
    cache.emplace(std::move(key), asset);
    return asset;
}

void* ContentManager::LoadAsset(std::type_index type, std::string_view assetName)
{
    const std::string name = NormalizeAssetName(assetName);
    return LoadCached(type, name, ResolveAssetFile(name, ReaderFor(type, name).extension));
}

void* ContentManager::ReloadAsset(std::type_index type, std::string_view assetName)
{
    // The result joins `owned` but not the cache, so each reload adds an object that lives until
    // Unload or destruction.
    const std::string name = NormalizeAssetName(assetName);
    const auto& reader = ReaderFor(type, name);
    return ReadAsset(reader, name, ResolveAssetFile(name, reader.extension));
}

} // namespace Framework

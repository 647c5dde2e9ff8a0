#pragma once
// Loads content assets by name from a root folder ("Content"): Load<T>("Fonts/Small") reads
// Content/Fonts/Small.<extension registered for T>, once; later loads of the same name and
// type return the same object. The manager owns every asset it made until Unload.
#include "ContentLoadException.h"
#include "ContentReaderRegistry.h"
#include "FrameworkEvent.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Framework {

class GraphicsDevice;

class ContentManager {
public:
    // `readers` defaults to ContentReaderRegistry::Default(); `device` is what readers of GPU
    // resources (textures, effects) create them on.
    explicit ContentManager(std::string rootDirectory = "Content", GraphicsDevice* device = nullptr,
                            ContentReaderRegistry* readers = nullptr);
    virtual ~ContentManager();
    ContentManager(const ContentManager&) = delete;
    ContentManager& operator=(const ContentManager&) = delete;

    const std::string& RootDirectory() const { return rootDirectory; }
    // Where a file an asset names (an effect's #include) is looked for, in order.
    virtual std::vector<std::filesystem::path> IncludeRoots() const { return {rootDirectory}; }
    void SetRootDirectory(std::string root) { rootDirectory = std::move(root); }
    GraphicsDevice* Device() const { return device; }
    void SetDevice(GraphicsDevice* value) { device = value; }
    ContentReaderRegistry& Readers() const { return *readers; }

    template <typename T>
    T& Load(std::string_view assetName)
    {
        return *static_cast<T*>(LoadAsset(std::type_index(typeid(T)), assetName));
    }

    // Reads the asset anew from its file, bypassing the cache; the cache keeps the instance
    // it had. The new instance also belongs to this manager.
    template <typename T>
    T& Reload(std::string_view assetName)
    {
        return *static_cast<T*>(ReloadAsset(std::type_index(typeid(T)), assetName));
    }

    // The file an asset of type T with this name is read from.
    template <typename T>
    std::filesystem::path AssetFile(std::string_view assetName) const
    {
        return AssetFile(std::type_index(typeid(T)), assetName);
    }
    std::filesystem::path AssetFile(std::type_index type, std::string_view assetName) const;

    // Destroys every asset this manager made (newest first) and empties the cache; each asset is
    // announced on AssetUnloading just before it goes, so holders of its address can let go.
    void Unload();
    Event<const void*> AssetUnloading;
    std::size_t LoadedAssetCount() const { return owned.size(); }

    // "\" becomes "/"; empty names, absolute names and names with ".." fail.
    static std::string NormalizeAssetName(std::string_view assetName);

protected:
    virtual void* LoadAsset(std::type_index type, std::string_view assetName);
    virtual void* ReloadAsset(std::type_index type, std::string_view assetName);
    // Where a checked asset name is read from; derived managers look in other places first.
    virtual std::filesystem::path ResolveAssetFile(const std::string& normalizedName,
                                                   const std::string& extension) const;

    const ContentReaderRegistry::Entry& ReaderFor(std::type_index type, const std::string& assetName) const;
    // Reads and builds the asset from `file`; the manager keeps it (outside the cache).
    void* ReadAsset(const ContentReaderRegistry::Entry& reader, const std::string& assetName,
                    const std::filesystem::path& file);
    // Loads through the cache, keyed by type and file.
    void* LoadCached(std::type_index type, const std::string& assetName, const std::filesystem::path& file);

private:
    struct CacheKey {
        std::type_index type;
        std::string file;
        bool operator==(const CacheKey&) const = default;
    };
    struct CacheKeyHash {
        std::size_t operator()(const CacheKey& k) const
        {
            return std::hash<std::type_index>()(k.type) ^ (std::hash<std::string>()(k.file) * 31);
        }
    };

    std::string rootDirectory;
    GraphicsDevice* device;
    ContentReaderRegistry* readers;
    std::vector<ContentReaderRegistry::AssetPtr> owned;
    std::unordered_map<CacheKey, void*, CacheKeyHash> cache;
};

} // namespace Framework

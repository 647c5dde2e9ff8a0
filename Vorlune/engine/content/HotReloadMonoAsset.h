#pragma once
// An asset that may be replaced while the game runs, announcing each replacement. Disposing
// the wrapper leaves the asset to the content manager that owns it.
#include "engine/objects/DisposableResource.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zividuz::Engine {

class HotReloadManager;

template <class T>
class HotReloadMonoAsset : public DisposableResource {
public:
    using HotReloadEvent = std::function<void(HotReloadMonoAsset<T>&)>;
    using Token = uint64_t;

    // Loads the asset through the manager's content.
    HotReloadMonoAsset(HotReloadManager& manager, std::string_view assetPath);

    T& Asset() const { return *asset; }
    void SetAsset(T& value) { asset = &value; }
    const std::string& AssetPath() const { return assetPath; }
    // The file the asset is read from, with "/" as the only separator.
    const std::string& BuiltAssetFileName() const { return builtAssetFileName; }
    HotReloadManager& ParentManager() const { return *parentManager; }

    // Subscribing and unsubscribing may race with each other on any thread: each swaps in a
    // new list, retrying until no other change came in between.
    Token SubscribeOnHotReload(HotReloadEvent callback)
    {
        const Token token = nextToken.fetch_add(1) + 1;
        Change([&](List& list) { list.emplace_back(token, callback); });
        return token;
    }
    void UnsubscribeOnHotReload(Token token)
    {
        Change([&](List& list) { std::erase_if(list, [&](const auto& entry) { return entry.first == token; }); });
    }
    // Tells the subscribers that Asset now holds the new asset.
    void RaiseHotReload()
    {
        const std::shared_ptr<const List> list = callbacks.load();
        if (list)
            for (const auto& entry : *list)
                entry.second(*this);
    }

private:
    using List = std::vector<std::pair<Token, HotReloadEvent>>;

    template <class Edit>
    void Change(Edit edit)
    {
        std::shared_ptr<const List> current = callbacks.load();
        std::shared_ptr<const List> changed;
        do {
            auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
            edit(*next);
            changed = std::move(next);
        } while (!callbacks.compare_exchange_weak(current, changed));
    }

    HotReloadManager* parentManager;
    std::string assetPath;
    std::string builtAssetFileName;
    T* asset;
    std::atomic<std::shared_ptr<const List>> callbacks;
    std::atomic<Token> nextToken{0};
};

} // namespace Zividuz::Engine

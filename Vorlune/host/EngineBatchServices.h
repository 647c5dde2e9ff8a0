#pragma once
// The host as the batch manager sees it; shared by the loading step that makes it and the
// disposal that releases it.
#include "host/EngineSystem.h"

#include "Effect.h"
#include "engine/content/HotReloadManager.h"
#include "graphics/BatchHost.h"
#include "graphics/FrameworkSpriteBatch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zividuz::Engine {

namespace Detail {

// An effect of the content. Effects reload in place (the object stays the same), so the
// pointer the batches hold never goes stale and there is no replacement to announce.
class ContentEffect : public Graphics::EffectAsset {
public:
    explicit ContentEffect(Framework::Effect& effect) : effect(effect) {}
    Framework::Effect* Asset() override { return &effect; }
    void SubscribeHotReload(std::function<void(Graphics::EffectAsset&)>) override {}

private:
    Framework::Effect& effect;
};

// An effect of the reloadable content: a replacement reaches the batches' subscribers.
class WatchedEffect : public Graphics::EffectAsset {
public:
    explicit WatchedEffect(std::unique_ptr<HotReloadMonoAsset<Framework::Effect>> watched)
        : watched(std::move(watched))
    {
    }
    ~WatchedEffect() override
    {
        for (auto token : tokens)
            watched->UnsubscribeOnHotReload(token);
        watched->Dispose();
    }
    Framework::Effect* Asset() override { return &watched->Asset(); }
    HotReloadMonoAsset<Framework::Effect>& Watched() { return *watched; }
    void SubscribeHotReload(std::function<void(Graphics::EffectAsset&)> callback) override
    {
        tokens.push_back(watched->SubscribeOnHotReload(
            [this, callback = std::move(callback)](HotReloadMonoAsset<Framework::Effect>&) { callback(*this); }));
    }

private:
    std::unique_ptr<HotReloadMonoAsset<Framework::Effect>> watched;
    std::vector<HotReloadMonoAsset<Framework::Effect>::Token> tokens;
};

} // namespace Detail

// The host as the batch manager sees it: its device, effects from its content manager (the one
// in force when the batches load them) and the framework's sprite batches.
class EngineSystem::BatchServices : public Graphics::BatchHost {
public:
    BatchServices(EngineSystem& engine, Framework::GraphicsDevice& device) : engine(engine), device(device) {}

    Framework::GraphicsDevice& GraphicsDevice() override { return device; }
    Framework::Effect& LoadEffect(const std::string& assetPath) override
    {
        return engine.contentManager->Load<Framework::Effect>(assetPath);
    }
    std::unique_ptr<Graphics::EffectAsset> LoadWatchedEffect(const std::string& assetPath) override
    {
        if (engine.contentHotReload)
            return std::make_unique<Detail::WatchedEffect>(
                engine.contentHotReload->LoadWatched<Framework::Effect>(assetPath));
        return std::make_unique<Detail::ContentEffect>(LoadEffect(assetPath));
    }
    std::unique_ptr<Graphics::ISpriteBatch> CreateSpriteBatch() override
    {
        return std::make_unique<Graphics::FrameworkSpriteBatch>(device);
    }

private:
    EngineSystem& engine;
    Framework::GraphicsDevice& device;
};

} // namespace Zividuz::Engine

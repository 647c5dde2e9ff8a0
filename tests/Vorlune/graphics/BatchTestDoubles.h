#pragma once
#include "graphics/BatchRenderer.h"
#include "engine/errors/EngineException.h"
#include "graphics/sprites/TextureAsset.h"
#include <functional>
#include <string>
#include <vector>

namespace Zividuz::Graphics::Testing {

// Keeps a copy of every queue the batches hand to the device.
class RecordingRenderer : public BatchRenderer {
public:
    struct SheetDraw {
        const FastSpriteBatch::SpriteSheet* sheet;
        std::vector<FastSpriteBatch::Vertex> vertices;
        Framework::Matrix matrix;
    };
    struct LineDraw {
        const PixelBatch* batch;
        std::vector<PixelBatch::Vertex> vertices;
    };

    void DrawSheet(const FastSpriteBatch::SpriteSheet& sheet) override
    {
        auto v = sheet.QueuedVertices();
        sheetDraws.push_back({&sheet, {v.begin(), v.end()}, sheet.GetMatrix()});
    }
    void DrawLines(const PixelBatch& batch) override
    {
        auto v = batch.QueuedVertices();
        lineDraws.push_back({&batch, {v.begin(), v.end()}});
    }

    std::vector<SheetDraw> sheetDraws;
    std::vector<LineDraw> lineDraws;
};

// A texture of a given size with no device behind it; Reload swaps in another size.
class FakeTextureAsset : public TextureAsset {
public:
    FakeTextureAsset(int width, int height) : size(width, height) {}
    Framework::Texture2D* Asset() override { return texture; }
    Framework::Point Size() override { return size; }
    void SubscribeHotReload(std::function<void(TextureAsset&)> callback) override
    {
        callbacks.push_back(std::move(callback));
    }
    void Reload(int width, int height)
    {
        size = {width, height};
        for (auto& callback : callbacks)
            callback(*this);
    }

    // Only ever compared, never used: an address standing for the texture.
    Framework::Texture2D* texture = nullptr;

private:
    Framework::Point size;
    std::vector<std::function<void(TextureAsset&)>> callbacks;
};

template <class Action>
std::string ErrorOf(Action&& action)
{
    try {
        action();
    } catch (const Engine::EngineException& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace Zividuz::Graphics::Testing

/*
 * Declares the board, its save record and the system that drives the boards. The board reaches the
 * level, the sprites and the lighting through one world pointer, which Initialize or
 * InitializeForLoad must set before any update or drawing. The system calls Update, then the three
 * draw methods in their order, and hands DrawText a text sink, so the layout does not depend on a
 * particular font.
 */
#pragma once
// A glowing board that shows one campaign level's progress: its area, then either the secure
// screen (nothing done there yet) or a line per kind of objective with its percentage and the
// verdict. Green while secure, orange while partly done, red when everything is done.
#include "engine/localization/LocToken.h"
#include "engine/math/AABB.h"
#include "engine/objects/GameObject.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/ILevelWorld.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"

#include "Color.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Graphics {
// Held only through pointers here, so the full definitions are left to the source file.
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics

namespace Zividuz::Gameplay::Objects {

class IHivePlaceWorld;

class LevelSummary final : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    // The vertical step between rows; the padding for absent rows is worked out from it as well.
    static constexpr float lineHeight = 12.0f;
    static constexpr float columnWidth = 188.0f;
    static constexpr float totalWidth = 228.0f;
    static constexpr Color red{220, 64, 64, 255};
    static constexpr Color green{120, 220, 120, 255};
    static constexpr Color orange{220, 160, 64, 255};
    // Half of totalWidth and half of lineHeight: added to a cursor at a line's top left, it gives
    // the middle of that line.
    static constexpr Vector2 center{114.0f, 6.0f};

    // Where the board's texts go: measured and drawn with the language's font.
    class ITextSink {
    public:
        virtual ~ITextSink() = default;
        virtual Vector2 Measure(std::string_view text) = 0;
        virtual void Draw(std::string_view text, Vector2 position, Color color) = 0;
    };

    // The saved part of a board. Sprites, lights, bounds and the level flags are left out, because
    // they are worked out again after a restore.
    struct Data : Saves::DataModel<LevelSummary> {
        Scene::OverworldLevelInfo info;
        Vector2 position;
        std::string name;
        // The token's text without its index, which is looked up again on loading.
        std::string areaName;
        void OnSave(Saves::DataInstances& instances, LevelSummary& board) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, LevelSummary& board) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    LevelSummary();
    static void Describe(Reflection::TypeBuilder<LevelSummary>& type);

    LevelSummary& Initialize(IHivePlaceWorld& world, Vector2 position, const std::string& areaName,
                             const std::string& levelName);
    // The part shared by new and restored boards. It expects position to be set already and may
    // run again, since it rebuilds what it sets.
    void InitializeForLoad(IHivePlaceWorld& world);
    void PostLevelLoad();
    void Update();
    bool IsInView() const;
    // The background panel (first batch), the texts and marks (second), the frame (third).
    void Draw();
    void DrawText(ITextSink& text);
    void DrawOverlay(double time);
    // Draws a three-part strip at the board's position; null parts are skipped.
    void DrawSprite(const Graphics::Sprite* left, const Graphics::Sprite* centre, const Graphics::Sprite* right);

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;

    bool IsLocked() const;
    Color StateColor() const;
    // "<solved x 100 / count>%", "???%" without a count.
    static std::string Percent(uint32_t solved, uint32_t count);
    const Scene::Lighting::Light* BoardLight(int32_t i) const
    {
        // The index is not checked: i must be 0, 1 or 2. The result is null when the world had no
        // lighting.
        const auto& light = lights[static_cast<std::size_t>(i)];
        return light ? &*light : nullptr;
    }

    // Not owned through this pointer. It is null until the board is initialized, and most methods
    // use it without a test.
    IHivePlaceWorld* world = nullptr;
    // The world the game's creator made for this board (none in tests).
    std::unique_ptr<IHivePlaceWorld> ownedWorld;
    Vector2 position;
    Engine::LocToken areaName;
    std::string name;
    // What the board shows. Update replaces it; the draw methods only read it.
    Scene::OverworldLevelInfo info;
    bool isCurrentLevel = false;
    bool isOverworld = false;
    // True asks Update for one lookup, which clears it again.
    bool scheduledInfoUpdate = true;
    // Panel, margin and lights together; IsInView tests this box, not the bare panel.
    Engine::AABB totalAABB;

private:
    void DrawCentered(ITextSink& text, std::string_view line, Vector2 at, Color color);
    void DrawPercents(ITextSink& text, Vector2& cursor, const Engine::LocToken& label, uint32_t solved,
                      uint32_t count);
    void SetLightsColor(Color color);

    const Graphics::Sprite* bgSpriteL = nullptr;
    const Graphics::Sprite* bgSpriteC = nullptr;
    const Graphics::Sprite* bgSpriteR = nullptr;
    const Graphics::Sprite* spriteL = nullptr;
    const Graphics::Sprite* spriteC = nullptr;
    const Graphics::Sprite* spriteR = nullptr;
    const Graphics::Sprite* spriteU = nullptr;
    const Graphics::Sprite* spriteD = nullptr;
    const Graphics::Sprite* glitch = nullptr;
    // The whole collection, unlike the single sprites around it, because DrawText picks picture 0
    // or 1 by whether an optional is solved.
    const Graphics::SpriteCollection* lockSprite = nullptr;
    const Graphics::Sprite* facilityLogo = nullptr;
    // Coloured and submitted by DrawText; the slots stay empty without lighting.
    std::array<std::optional<Scene::Lighting::Light>, 3> lights;
};

// Keeps bare pointers to its boards in the order they were added, which is also their order of
// update and drawing, and disposes them when it is disposed itself.
class LevelSummarySystem final : public Scene::ObjectSystemOf<LevelSummary> {
public:
    struct Data : Saves::DataModel<LevelSummarySystem> {
        Saves::RefList entities;
        void OnSave(Saves::DataInstances& instances, LevelSummarySystem& system) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, LevelSummarySystem& system) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit LevelSummarySystem(Engine::GameSystem* game = nullptr, uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<LevelSummarySystem>& type);

    Engine::GameSystem* game = nullptr;
    std::vector<LevelSummary*> entities;

    using Scene::ObjectSystemOf<LevelSummary>::Add;
    void Add(LevelSummary& board) override { entities.push_back(&board); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void DisposeManaged() override;
    void Update() override;
    void DrawCustomEffectLevelBackground(Graphics::BatchManager& batches) override;
    // The record does not hold the game, so a restored system gets it here; the text pass needs it
    // to find the font.
    void InitializeForLoad(Engine::GameSystem& world) override { game = &world; }
    void PostLevelLoad() override;
};

} // namespace Zividuz::Gameplay::Objects

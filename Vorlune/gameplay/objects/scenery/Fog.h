#pragma once
// A rectangle of drifting fog, rain, cloud or snow texture from the level's fog layers. Fogs do
// nothing themselves: once the level is loaded their system bakes them into static buffers, one
// per run of one texture, and draws them in the translucent pass; the shader scrolls them.
#include "engine/math/FloatRect.h"
#include "engine/objects/GameObject.h"
#include "graphics/VBBatch.h"
#include "gameplay/objects/mechanisms/ObjectSystemData.h"
#include "saves/DataModel.h"
#include "scene/objects/LayerObjectCreators.h"
#include "scene/objects/ObjectSystem.h"

#include "Color.h"
#include "Point.h"
#include "Reflection.h"
#include "Vector2.h"

#include <memory>
#include <vector>

namespace Framework {
class Effect;
class EffectParameter;
class Texture2D;
} // namespace Framework

namespace Zividuz::Gameplay::Objects {

class ISceneryWorld;

class Fog : public Engine::GameObject {
public:
    using FogType = Scene::FogType;

    // Not saved as progress: a restored level reads its fog from the file.
    struct Data : Saves::DataModel<Fog> {
        Engine::FloatRect rect;
        Framework::Color color{0, 0, 0, 0};
        int32_t speedX = 0, speedY = 0, speedDirectionX = 0, speedDirectionY = 0;
        Framework::Vector2 direction, offset;
        int32_t type = 0;
        void OnSave(Saves::DataInstances& instances, Fog& fog) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, Fog& fog) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    Fog();
    ~Fog() override;
    static void Describe(Reflection::TypeBuilder<Fog>& type);

    // What the level's reader found, then InitializeForLoad.
    Fog& Initialize(ISceneryWorld& world, const Scene::FogArguments& arguments);
    void InitializeForLoad(ISceneryWorld& world);
    static int CompareTypes(const Fog& a, const Fog& b);
    // The texture path of a type; empty for none.
    static const char* TexturePath(FogType type);
    // clamp(direction, −1, 1) × 2^−clamp(power, 0, 6) on both axes.
    Framework::Vector2 ScrollVelocity() const;

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;

    const Engine::FloatRect& get_Rect() const { return rect; }
    Framework::Color get_Color() const { return color; }
    FogType get_Type() const { return type; }
    Framework::Vector2 get_Offset() const { return offset; }
    Framework::Vector2 get_Direction() const { return direction; }
    Framework::Point get_Speed() const { return speed; }
    Framework::Point get_SpeedDirection() const { return speedDirection; }
    Framework::Texture2D* get_Texture() const { return fog; }
    ISceneryWorld* World() const { return world; }

    std::unique_ptr<ISceneryWorld> ownedWorld;

private:
    friend struct Data;
    ISceneryWorld* world = nullptr;
    Framework::Texture2D* fog = nullptr;
    FogType type = FogType::LAYERS;
    Engine::FloatRect rect;
    Framework::Color color{0, 0, 0, 0};
    Framework::Vector2 offset, direction{1, 0};
    int32_t indexWithinBatch = -1;
    Framework::Point speed, speedDirection;
};

class FogSystem final : public Scene::ObjectSystemOf<Fog> {
public:
    struct Data : ObjectSystemData<FogSystem, Fog> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.FogSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit FogSystem(uint32_t subtype = 0);
    ~FogSystem() override;
    static void Describe(Reflection::TypeBuilder<FogSystem>& type);

    std::vector<Fog*> entities;

    using Scene::ObjectSystemOf<Fog>::Add;
    void Add(Fog& fog) override;
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void InitializeForLoad(Engine::GameSystem&) override {}
    // Loads the effect over the fogs' world (the first fog added brings it).
    void InitializeForLoad(ISceneryWorld& world);
    void PostLevelLoad() override;
    // Bakes onto the device; PostLevelLoad does it with the world's device.
    void Bake(Framework::GraphicsDevice& device);
    void DrawTranslucent(Graphics::BatchManager& batches) override;

    const std::vector<Framework::Texture2D*>& Textures() const { return textures; }
    const Graphics::VBBatchVertexPositionColorMultiTexture& Buffers() const { return vertexBuffers; }

protected:
    void DisposeManaged() override;

private:
    ISceneryWorld* world = nullptr;
    Framework::Effect* fogEffect = nullptr;
    Framework::EffectParameter *fogMatrixParam = nullptr, *fogTextureParam = nullptr, *fogTimeParam = nullptr;
    std::vector<Framework::Texture2D*> textures;
    Graphics::VBBatchVertexPositionColorMultiTexture vertexBuffers;
    bool isBaked = false;
};

} // namespace Zividuz::Gameplay::Objects

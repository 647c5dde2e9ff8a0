#include "gameplay/objects/scenery/Fog.h"

#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "gameplay/objects/scenery/ISceneryWorld.h"
#include "graphics/BatchManager.h"
#include "saves/SaveTraits.h"
#include "scene/objects/ObjectCreators.h"
#include "VorluneModule.h"

#include "BlendState.h"
#include "ContentManager.h"
#include "Effect.h"
#include "EffectParameter.h"
#include "GraphicsDevice.h"
#include "PrimitiveType.h"
#include "RasterizerState.h"
#include "SamplerState.h"
#include "Texture2D.h"
#include "VertexBuffer.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

Fog::Fog() = default;
Fog::~Fog() = default;

Fog& Fog::Initialize(ISceneryWorld& w, const Scene::FogArguments& a)
{
    rect = a.rect;
    type = a.type;
    color = a.color;
    offset = a.offset;
    direction = a.direction;
    speed = a.speed;
    speedDirection = a.speedDirection;
    InitializeForLoad(w);
    return *this;
}

const char* Fog::TexturePath(FogType type)
{
    switch (type) {
    case FogType::LAYERS:
        return "Textures/Objects/Fog";
    case FogType::UNIFORM:
        return "Textures/Objects/UniformFog";
    case FogType::RAIN:
        return "Textures/Objects/Rain";
    case FogType::CLOUDS:
        return "Textures/Objects/Clouds";
    case FogType::SNOW:
        return "Textures/Objects/Snow";
    }
    return "";
}

void Fog::InitializeForLoad(ISceneryWorld& w)
{
    world = &w;
    fog = nullptr;
    const char* path = TexturePath(type);
    if (Framework::ContentManager* content = w.Content(); content && *path)
        fog = &content->Load<Framework::Texture2D>(path);
}

int Fog::CompareTypes(const Fog& a, const Fog& b)
{
    const auto x = static_cast<int32_t>(a.type), y = static_cast<int32_t>(b.type);
    return x < y ? -1 : (x > y ? 1 : 0);
}

Framework::Vector2 Fog::ScrollVelocity() const
{
    const auto axis = [](int32_t dir, int32_t power) {
        return static_cast<float>(std::clamp(dir, -1, 1)) * std::ldexp(1.0f, -std::clamp(power, 0, 6));
    };
    return Framework::Vector2(axis(speedDirection.X, speed.X), axis(speedDirection.Y, speed.Y));
}

Scene::ObjectSystem* Fog::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new FogSystem(subtype);
}

void Fog::Describe(Reflection::TypeBuilder<Fog>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Fog", vorluneModule).Base<Engine::GameObject>();
}

FogSystem::FogSystem(uint32_t subtype) : Scene::ObjectSystemOf<Fog>(Scene::ObjectTypeOrder::FOG, subtype)
{
    SetLayer(Scene::ObjectLayers::TRANSLUCENT);
}

FogSystem::~FogSystem()
{
    if (!IsDisposed())
        Dispose();
}

void FogSystem::Add(Fog& fog)
{
    entities.push_back(&fog);
    if (!world && fog.World())
        InitializeForLoad(*fog.World());
}

void FogSystem::InitializeForLoad(ISceneryWorld& w)
{
    world = &w;
    Framework::ContentManager* content = w.Content();
    if (!content)
        return;
    fogEffect = &content->Load<Framework::Effect>("Effects/Objects/Fog");
    const Framework::EffectParameterCollection& parameters = fogEffect->Parameters();
    fogMatrixParam = parameters["MatrixTransform"];
    fogTextureParam = parameters["SpriteTexture"];
    fogTimeParam = parameters["Time"];
}

void FogSystem::PostLevelLoad()
{
    Engine::GameSystem* game = world ? world->Game() : nullptr;
    if (Framework::GraphicsDevice* device = game ? game->Engine().Device() : nullptr)
        Bake(*device);
}

void FogSystem::Bake(Framework::GraphicsDevice& device)
{
    if (isBaked)
        return;
    isBaked = true;
    // Stable, so that fogs of one kind keep the map's order.
    std::stable_sort(entities.begin(), entities.end(),
                     [](const Fog* a, const Fog* b) { return Fog::CompareTypes(*a, *b) < 0; });
    Framework::Texture2D* current = nullptr;
    bool started = false;
    const auto close = [&] {
        if (vertexBuffers.BatchDone(device))
            textures.push_back(current);
    };
    for (Fog* fog : entities) {
        if (!started || fog->get_Texture() != current) {
            if (started)
                close();
            current = fog->get_Texture();
            started = true;
        }
        vertexBuffers.AddStaticSprite(fog->get_Rect(), Framework::Vector2(0, 0), fog->get_Direction(),
                                      fog->get_Color(), fog->ScrollVelocity(), fog->get_Offset());
    }
    if (started)
        close();
}

void FogSystem::DrawTranslucent(Graphics::BatchManager& batches)
{
    if (!world || !world->IsFogEnabled() || !fogEffect || textures.empty())
        return;
    Framework::GraphicsDevice& device = batches.Device();
    device.SamplerStates()[0] = Framework::SamplerState::LinearWrap();
    device.SetBlendState(Framework::BlendState::Additive());
    const Framework::RasterizerState previous = device.RasterizerState();
    device.SetRasterizerState(Framework::RasterizerState::CullNone());
    if (fogTimeParam)
        fogTimeParam->SetValue(static_cast<float>(std::fmod(batches.time, 64.0)));
    if (fogMatrixParam)
        fogMatrixParam->SetValue(batches.Matrix());
    device.SetIndexBuffer(nullptr);
    const auto& buffers = vertexBuffers.Buffers();
    for (std::size_t i = 0; i < buffers.size() && i < textures.size(); ++i) {
        device.SetVertexBuffer(buffers[i].get());
        if (fogTextureParam && textures[i])
            fogTextureParam->SetValue(*textures[i]);
        for (Framework::EffectPass& pass : fogEffect->CurrentTechnique().Passes()) {
            pass.Apply();
            device.DrawPrimitives(Framework::PrimitiveType::TriangleList, 0, buffers[i]->VertexCount() / 3);
        }
    }
    device.SetVertexBuffer(nullptr);
    device.Textures()[0] = nullptr;
    device.SamplerStates()[0] = Framework::SamplerState::PointWrap();
    device.SetRasterizerState(previous);
    device.SetBlendState(Framework::BlendState::AlphaBlend());
}

void FogSystem::DisposeManaged()
{
    if (!vertexBuffers.IsDisposed())
        vertexBuffers.Dispose();
}

void FogSystem::Describe(Reflection::TypeBuilder<FogSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.FogSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

namespace {

const Reflection::Registration<Fog> fogRegistration;
const Reflection::Registration<FogSystem> systemRegistration;

const Scene::ObjectCreatorRegistration<Scene::FogArguments> creator(
    [](Engine::GameSystem* game, const Scene::FogArguments& a) {
        if (!game)
            throw Engine::EngineException("A fog needs a running game.");
        auto fog = Engine::MakeOwned<Fog>();
        fog->ownedWorld = MakeGameSceneryWorld(*game);
        fog->Initialize(*fog->ownedWorld, a);
        return Engine::Owned<Engine::GameObject>(std::move(fog));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects

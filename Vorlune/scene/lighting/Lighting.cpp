/*
 * Turns the lights queued for a frame into a light map and puts the final picture together from
 * sky, parallaxes and the lit scene. Lights are owned by their callers: the queue and the rebuild
 * stack hold bare pointers, filled by DrawLight and UpdateMesh and emptied by ApplyLight and
 * UpdateMeshes. ApplyLight projects the meshes through currentMatrix and batches them in
 * lightVertices. DrawPostChamberShadow reuses that matrix, so it belongs after ApplyLight. The sky
 * and the chamber shadow share helperVertices, which each refills before drawing.
 */
#include "scene/lighting/Lighting.h"

#include "engine/camera/Camera.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/display/DisplayModes.h"
#include "engine/display/LowResScreen.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "engine/services/ISettings.h"
#include "graphics/BatchManager.h"
#include "scene/Chamber.h"
#include "scene/Layer.h"
#include "scene/Level.h"

#include "BlendState.h"
#include "ContentManager.h"
#include "Effect.h"
#include "EffectParameter.h"
#include "GraphicsDevice.h"
#include "RasterizerState.h"
#include "RenderTarget2D.h"
#include "SamplerState.h"
#include "Texture2D.h"

#include <cmath>

namespace Zividuz::Scene {

using Framework::Color;
using Framework::Vector2;
using Framework::Vector3;

namespace {

enum Switch : int32_t { LIGHT_LAYER, LIGHTS, PARALLAX };

// Each chamber side i with j = (i + 1) mod 4: the outer band, then the fading one.
std::array<int32_t, 48> MakeChamberIndices()
{
    // Vertices 0 to 3 are the outer ring, 4 to 7 the inset one and 8 to 11 the end of the fade, in
    // the order DrawChamberShadow fills them. Each side takes 4 triangles, 16 in total. The last
    // side wraps round: i = 3 has j = 0 and starts with 3, 0, 7.
    std::array<int32_t, 48> indices{};
    std::size_t k = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t j = (i + 1) % 4;
        for (int32_t v : {i, j, i + 4, j, j + 4, i + 4, i + 4, j + 4, i + 8, j + 4, j + 8, i + 8})
            indices[k++] = v;
    }
    return indices;
}

// Truncates and does not clamp: 0.5 + 0.25 gives 191, while 1 + 0.5 gives 382.
int32_t Channel(float unit, float added) { return static_cast<int32_t>((unit + added) * 255.0f); }

Color Summed(Color colour, Vector3 added)
{
    const Vector3 c = colour.ToVector3();
    return Color(Channel(c.X, added.X), Channel(c.Y, added.Y), Channel(c.Z, added.Z));
}

} // namespace

const Framework::VertexDeclaration& LightBatchVertex::Declaration()
{
    using Framework::VertexElementFormat;
    using Framework::VertexElementUsage;
    // The offsets 0, 12 and 24 and the stride of 32 must follow the field order of
    // LightBatchVertex; change both together.
    static const Framework::VertexDeclaration d(32, {{0, VertexElementFormat::Vector3, VertexElementUsage::Position, 0},
                                                     {12, VertexElementFormat::Vector3, VertexElementUsage::Normal, 0},
                                                     {24, VertexElementFormat::Vector2, VertexElementUsage::TextureCoordinate, 0}});
    return d;
}

// Two triangles over corners numbered clockwise from the top left, as DrawSky sets them.
const std::array<int32_t, 6> Lighting::skyIndices{0, 1, 3, 3, 1, 2};

// A light's triangles share one depth, so where they overlap only the first one drawn passes the
// strict test and a pixel is lit once per light. Later lights lie nearer, pass over earlier ones
// and add to them.
const Framework::DepthStencilState& Lighting::ShadowDepth()
{
    static const Framework::DepthStencilState s{true, true, Framework::CompareFunction::Less};
    return s;
}

// Spreads n lights evenly between the planes at -1000 and 1000: three lights get -500, 0 and 500.
// Adding 1 to both i and n keeps the first and last off the planes.
float Lighting::LightDepth(int32_t i, int32_t n)
{
    return static_cast<float>(i + 1) / static_cast<float>(n + 1) * 2000.0f - 1000.0f;
}

// Leaves graphicsDevice null, which makes ApplyLight only drop its queue.
Lighting::Lighting(Physics::PhysicsSystem& world) : physics(&world)
{
    lights.reserve(1024);
    invalidatedMeshes.reserve(1024);
    lightVertices.resize(maxLightVertices);
    chamberIndices = MakeChamberIndices();
}

Lighting::Lighting(Engine::GameSystem& owner)
    : game(&owner), physics(owner.Physics()), graphicsDevice(owner.Engine().Device())
{
    lights.reserve(1024);
    invalidatedMeshes.reserve(1024);
    lightVertices.resize(maxLightVertices);
    chamberIndices = MakeChamberIndices();
    // Without a device the effects and their parameters stay null, so drawing code has to check
    // graphicsDevice first.
    if (!graphicsDevice)
        return;
    Framework::ContentManager& content = owner.Engine().Content();
    defaultLight = &content.Load<Framework::Texture2D>("Textures/Lighting/Light");
    shadowEffect = &content.Load<Framework::Effect>("Effects/Lighting/Shadow");
    lightPostprocessing = &content.Load<Framework::Effect>("Effects/Lighting/LightPostprocessing");
    chamberOverlayEffect = &content.Load<Framework::Effect>("Effects/Lighting/ChamberShadowEffect");
    skyEffect = &content.Load<Framework::Effect>("Effects/BasicEffect");
    if (Framework::EffectParameter* texture = shadowEffect->Parameters()["Texture"])
        texture->SetValue(defaultLight);
    shadowMatrixParam = shadowEffect->Parameters()["WorldViewProjection"];
    chamberOverlayMatrix = chamberOverlayEffect->Parameters()["WorldViewProjection"];
    skyMatrix = skyEffect->Parameters()["WorldViewProjection"];
    lightMapParam = lightPostprocessing->Parameters()["LightMap"];
}

Lighting::~Lighting() = default;

void Lighting::DisposeManaged()
{
    lights.clear();
    invalidatedMeshes.clear();
}

// Without a game the answer is no; with a game but no settings file each switch counts as on.
// Values other than the first two read the parallax switch.
bool Lighting::Setting(int32_t which) const
{
    if (!game)
        return false;
    const Engine::ISettings* settings = game->Engine().Settings();
    const Engine::ConfigurationFile* file = settings ? const_cast<Engine::ISettings*>(settings)->File() : nullptr;
    if (!file)
        return true;
    switch (which) {
    case LIGHT_LAYER:
        return file->debugLightLayerEnabled.Value();
    case LIGHTS:
        return file->debugLightsEnabled.Value();
    default:
        return file->debugParallaxEnabled.Value();
    }
}

void Lighting::SetPixelResolution(int32_t w, int32_t h)
{
    // The size feeds the projection, the chamber shadow's outer ring and the sky's clipping. It
    // starts at 0, so it has to be set before the first ApplyLight.
    width = w;
    height = h;
    if (lightMapParam)
        if (const Engine::DisplayModes* display = game ? game->Engine().Display() : nullptr)
            lightMapParam->SetValue(display->LightMap());
}

Lighting::Light Lighting::CreateLight(Vector2 position, float radius, Color color, int32_t maxVertices)
{
    return CreateLight(position, radius, 32, color, true, 1.0f, maxVertices);
}

Lighting::Light Lighting::CreateLight(Vector2 position, float radius, float bleeding, Color color, float intensity,
                                      int32_t maxVertices)
{
    return CreateLight(position, radius, bleeding, color, true, intensity, maxVertices);
}

Lighting::Light Lighting::CreateLight(Vector2 position, float radius, float bleeding, Color color, bool castShadows,
                                      float intensity, int32_t maxVertices)
{
    // Built without its mesh: a light pushed onto the stack by address must be the caller's
    // own copy, so the caller's copy is rebuilt here once it exists.
    Light light(game, this, position, radius, bleeding, color, castShadows, intensity, maxVertices,
                LightCreateMode::DONT_UPDATE_MESH_ON_INIT);
    // Rebuilt at once instead of scheduled, so the stack keeps no address of this local light.
    light.UpdateMesh();
    return light;
}

// Duplicates are not filtered: a light queued twice gets two depths and adds its brightness twice.
void Lighting::DrawLight(Light& light) { lights.push_back(&light); }

void Lighting::UpdateMeshes()
{
    while (!invalidatedMeshes.empty()) {
        Light* light = invalidatedMeshes.back();
        invalidatedMeshes.pop_back();
        light->UpdateMesh();
    }
}

Color Lighting::GetFinalAmbientColor(const Chamber* chamber) const
{
    // The chamber's added colour counts only together with its override; otherwise the level's
    // ambient colour is used as it is.
    if (chamber && chamber->overrideAmbientColor)
        return Summed(chamber->ambientColor, chamber->addedAmbientColor);
    return ambientColor;
}

void Lighting::ApplyLight(const Engine::Camera& camera)
{
    Trace(1);
    // The early returns clear the queue too, because its pointers are good for this frame only. A
    // device implies a game, since only the constructor taking a game sets one, so game is used
    // unchecked below.
    if (!graphicsDevice || !Setting(LIGHT_LAYER)) {
        lights.clear();
        return;
    }
    Engine::IEngine& engine = game->Engine();
    Engine::LowResScreen* screen = engine.LowRes();
    const Engine::DisplayModes* display = engine.Display();
    Framework::RenderTarget2D* lightMap = display ? display->LightMap() : nullptr;
    if (!screen || !lightMap) {
        lights.clear();
        return;
    }
    Framework::GraphicsDevice& device = *graphicsDevice;

    Trace(2);
    // Fetched before the switch to the light map, while the scene is still the current buffer;
    // step 11 draws it through the light map.
    Framework::RenderTarget2D* scene = screen->CurrentBuffer();
    Chamber* chamber = dynamic_cast<Chamber*>(camera.CurrentChamber());
    const Color ambient = GetFinalAmbientColor(chamber);

    Trace(3);
    screen->SwitchToExternalBuffer(*lightMap);
    // The ambient colour is the base the lights add to, and depth 1 is the far plane, so the first
    // light at a pixel passes the strict depth test.
    device.Clear(Framework::ClearOptions::Target | Framework::ClearOptions::DepthBuffer, ambient.ToVector4(), 1.0f, 0);

    Trace(4);
    device.SetScissorRectangle(camera.Viewport());

    Trace(5);
    const Framework::Point d = camera.DisplayPosition();
    const float left = static_cast<float>(d.X), top = static_cast<float>(d.Y);
    // Maps world units to the screen from the camera's display position, with y running down. The
    // planes at -1000 and 1000 have to match the range of LightDepth.
    currentMatrix = Framework::Matrix::CreateOrthographicOffCenter(left, left + static_cast<float>(width),
                                                                   top + static_cast<float>(height), top, -1000, 1000);
    if (shadowMatrixParam)
        shadowMatrixParam->SetValue(currentMatrix);

    Trace(6);
    if (Setting(LIGHTS)) {
        BeginLightBatch();
        const int32_t n = static_cast<int32_t>(lights.size());
        const Framework::Rectangle& bounds = camera.BoundsWithinChamber();
        for (int32_t i = 0; i < n; ++i) {
            const Light& light = *lights[static_cast<std::size_t>(i)];
            // A light out of view is skipped but keeps its place in the depth order, as depths
            // follow the queue index.
            if (light.aabb.Overlaps(bounds))
                DrawLight(light, LightDepth(i, n));
        }
        if (currentVertex > 0)
            EndLightBatch();
    }

    Trace(7);
    if (Level* level = game->Level()) {
        if (Layer* foreground = level->Foreground())
            foreground->DrawLightMask(camera, ambient);
        if (Graphics::BatchManager* levelBatches = engine.Batches())
            level->DrawLightMask(*levelBatches);
    }

    Trace(8);
    // A render target cannot be sampled while it is bound, so the light map has to be left before
    // step 11 reads it.
    screen->SwitchBuffer();

    Trace(9);
    const Color sky = chamber && chamber->overrideSkyColor ? Summed(chamber->skyColor, chamber->addedSkyColor) : skyColor;
    device.Clear(Color::Black());
    DrawSky(camera, currentMatrix, sky);

    Trace(10);
    Graphics::BatchManager* batches = engine.Batches();
    // Worked out once for both parallax passes, and it covers the null checks on chamber and
    // batches that they need.
    const bool parallax = chamber && batches && Setting(PARALLAX);
    if (parallax)
        chamber->DrawBackgroundParallax(*batches);

    Trace(11);
    if (lightMapParam)
        lightMapParam->SetValue(lightMap);
    // Alpha blending lets the sky and background parallax drawn before it show where the scene is
    // transparent.
    if (scene)
        screen->DrawInactiveBuffer(*scene, Framework::Point(0, 0), Color::White(), lightPostprocessing,
                                   Framework::BlendState::AlphaBlend(), std::nullopt);
    Trace(12);
    if (parallax)
        chamber->DrawForegroundParallax(*batches);

    Trace(13);
    if (chamber) {
        // A one-time request to rebuild the queued lights whose square touches the given box.
        // Growing the box by the radius tests this by position alone: for a box from 0 to 100 and
        // radius 50, x may run from -50 to 150.
        if (chamber->forceUpdateAllShadowcasters) {
            for (Light* light : lights) {
                const Engine::AABB& box = chamber->forceUpdateAABB;
                const Vector2 p = light->Position();
                const float r = light->radius;
                if (p.X >= box.minX - r && p.X <= box.maxX + r && p.Y >= box.minY - r && p.Y <= box.maxY + r)
                    invalidatedMeshes.push_back(light);
            }
            chamber->forceUpdateAllShadowcasters = false;
        }
        // The added colours last one frame: they are cleared only after the ambient and sky
        // colours have used them, and must be added again for the next.
        chamber->addedSkyColor = Vector3(0, 0, 0);
        chamber->addedAmbientColor = Vector3(0, 0, 0);
    }

    Trace(14);
    lights.clear();
}

// Copies a mesh into the batch, with the colour scaled by intensity and vertex alpha. Full red at
// intensity 1 gives 1.0, and alpha 0 gives black, which adds nothing under additive blending.
void Lighting::DrawLight(const Light& light, float depth)
{
    const float scale = light.intensity * (1.0f / 255.0f);
    const Vector3 rgb(light.color.R * scale, light.color.G * scale, light.color.B * scale);
    const std::vector<LightVertex>& vertices = light.LightVertices();
    for (int32_t v = 0; v < light.LightVertexCount(); ++v) {
        // A full batch is drawn in the middle of a light. This splits no triangle, because 1536 is
        // a multiple of 3 and so are mesh sizes: 6 for a plain square, 9 per wedge.
        if (currentVertex > maxLightVertices - 1)
            EndLightBatch();
        const LightVertex& in = vertices[static_cast<std::size_t>(v)];
        LightBatchVertex& out = lightVertices[static_cast<std::size_t>(currentVertex++)];
        out.Position = Vector3(in.position.X, in.position.Y, depth);
        out.Normal = rgb * in.alpha;
        out.TextureCoordinate = in.texture;
    }
}

// Draws the filled part of the batch and starts it again. Depth is not cleared between batches, so
// a light split over two still lights a pixel once. Clamped sampling gives the fading band, whose
// coordinates can leave 0 to 1, the texture's border values.
void Lighting::EndLightBatch()
{
    Framework::GraphicsDevice& device = *graphicsDevice;
    device.SetRasterizerState(Graphics::BatchManager::CullNoneRasterizerState());
    device.SetBlendState(Framework::BlendState::Additive());
    device.SamplerStates()[0] = Framework::SamplerState::LinearClamp();
    device.SetDepthStencilState(ShadowDepth());
    const std::span<const LightBatchVertex> vertices(lightVertices.data(), static_cast<std::size_t>(currentVertex));
    for (Framework::EffectPass& pass : shadowEffect->CurrentTechnique().Passes()) {
        pass.Apply();
        device.DrawUserPrimitives(Framework::PrimitiveType::TriangleList, vertices, 0, currentVertex / 3,
                                  LightBatchVertex::Declaration());
    }
    currentVertex = 0;
}

// Relies on the matrix left by the last ApplyLight. The check for a current chamber keeps
// unbounded chamber bounds out of the vertices.
void Lighting::DrawPostChamberShadow(const Engine::Camera& camera)
{
    if (Setting(LIGHT_LAYER) && camera.CurrentChamber() && graphicsDevice)
        DrawChamberShadow(camera, currentMatrix, 8);
}

void Lighting::SetHelperVertex(int32_t index, float x, float y, float alpha)
{
    // Black with the given alpha. Depth testing is off for this drawing, so z only has to lie
    // between the projection's planes.
    helperVertices[static_cast<std::size_t>(index)] = {Vector3(x, y, -0.9f),
                                                       Color(0, 0, 0, static_cast<int32_t>(alpha * 255.0f))};
}

void Lighting::SetHelperVertex(int32_t index, float x, float y, Color color)
{
    helperVertices[static_cast<std::size_t>(index)] = {Vector3(x, y, 0), color};
}

void Lighting::DrawChamberShadow(const Engine::Camera& camera, const Framework::Matrix& matrix, int32_t inset)
{
    Framework::GraphicsDevice& device = *graphicsDevice;
    device.SetRasterizerState(Framework::RasterizerState::CullNone());
    device.SetBlendState(Framework::BlendState::NonPremultiplied());
    device.SamplerStates()[0] = Framework::SamplerState::LinearClamp();
    device.SetDepthStencilState(Framework::DepthStencilState::None());
    const Framework::Point d = camera.DisplayPosition();
    const float x0 = static_cast<float>(d.X), y0 = static_cast<float>(d.Y);
    const Engine::AABB box = camera.ChamberBounds();
    // Fills four corners clockwise from the top left, the order MakeChamberIndices counts on.
    const auto ring = [this](int32_t first, float l, float t, float r, float b, float alpha) {
        SetHelperVertex(first, l, t, alpha);
        SetHelperVertex(first + 1, r, t, alpha);
        SetHelperVertex(first + 2, r, b, alpha);
        SetHelperVertex(first + 3, l, b, alpha);
    };
    const float in = static_cast<float>(inset), fade = static_cast<float>(inset + chamberShadowFade);
    // Black is solid from the screen's edge to the inset and then fades to nothing over 64 units:
    // with an inset of 8 and a chamber starting at x = 0, it is solid up to 8 and gone at 72.
    ring(0, x0, y0, x0 + static_cast<float>(width), y0 + static_cast<float>(height), 1);
    ring(4, box.minX + in, box.minY + in, box.maxX - in, box.maxY - in, 1);
    ring(8, box.minX + fade, box.minY + fade, box.maxX - fade, box.maxY - fade, 0);
    if (chamberOverlayMatrix)
        chamberOverlayMatrix->SetValue(matrix);
    for (Framework::EffectPass& pass : chamberOverlayEffect->CurrentTechnique().Passes()) {
        pass.Apply();
        device.DrawUserIndexedPrimitives(Framework::PrimitiveType::TriangleList,
                                         std::span<const Framework::VertexPositionColor>(helperVertices), 0, 12,
                                         std::span<const int32_t>(chamberIndices), 0, chamberTriangles);
    }
    // Puts the blend state back to alpha blending for whatever is drawn next.
    device.SetBlendState(Framework::BlendState::AlphaBlend());
}

void Lighting::DrawSky(const Engine::Camera& camera, const Framework::Matrix& matrix, Color color)
{
    Framework::GraphicsDevice& device = *graphicsDevice;
    device.SetRasterizerState(Framework::RasterizerState::CullNone());
    device.SetBlendState(Framework::BlendState::AlphaBlend());
    device.SamplerStates()[0] = Framework::SamplerState::LinearClamp();
    device.SetDepthStencilState(Framework::DepthStencilState::None());
    // The unbounded box of "no chamber" is infinite: clipped to the screen, it draws the same
    // picture with finite corners.
    const Framework::Point d = camera.DisplayPosition();
    const Engine::AABB screen(static_cast<float>(d.X), static_cast<float>(d.Y), static_cast<float>(d.X + width),
                              static_cast<float>(d.Y + height));
    const Engine::AABB box = camera.ChamberBounds().GetIntersection(screen);
    SetHelperVertex(0, box.minX, box.minY, color);
    SetHelperVertex(1, box.maxX, box.minY, color);
    SetHelperVertex(2, box.maxX, box.maxY, color);
    SetHelperVertex(3, box.minX, box.maxY, color);
    if (skyMatrix)
        skyMatrix->SetValue(matrix);
    for (Framework::EffectPass& pass : skyEffect->CurrentTechnique().Passes()) {
        pass.Apply();
        // Only the first 4 helper vertices are passed; the others may still hold the last chamber
        // shadow.
        device.DrawUserIndexedPrimitives(Framework::PrimitiveType::TriangleList,
                                         std::span<const Framework::VertexPositionColor>(helperVertices.data(), 4), 0,
                                         4, std::span<const int32_t>(skyIndices), 0, skyTriangles);
    }
}

} // namespace Zividuz::Scene

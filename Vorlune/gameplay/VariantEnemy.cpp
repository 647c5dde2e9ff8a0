/*
 * Loads the multichannel shader through the hot-reload manager and caches pointers to its
 * parameters. The constructor and each reload notice both go through ReloadMultichannelEffect, and
 * DisposeManaged ends the subscription and clears the pointers.
 */
#include "gameplay/VariantEnemy.h"

#include "engine/content/HotReloadManager.h"
#include "engine/errors/EngineException.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"

#include "Effect.h"
#include "EffectParameter.h"

namespace Zividuz::Gameplay {

namespace {

Engine::HotReloadManager& HotReloadOf(Engine::GameSystem& world)
{
    // Checked before the delegated constructor runs, so a host without a manager fails with a
    // clear message.
    Engine::HotReloadManager* manager = world.Engine().HotReload();
    if (manager == nullptr)
        throw Engine::EngineException(std::string("Can't load ") + VariantEnemy::effectPath +
                                      ": the host has no reloadable content.");
    return *manager;
}

} // namespace

VariantEnemy::VariantEnemy(Engine::GameSystem& world) : VariantEnemy(HotReloadOf(world)) {}

VariantEnemy::VariantEnemy(Engine::HotReloadManager& hotReload)
    : multichannelEffectWrapper(hotReload.LoadWatched<Framework::Effect>(effectPath))
{
    // The callback keeps this, so it must be removed before the object goes away; the token is
    // what removes it.
    reloadToken =
        multichannelEffectWrapper->SubscribeOnHotReload([this](EffectAsset& asset) { ReloadMultichannelEffect(asset); });
    // Reads the parameters of the shader already loaded, without waiting for a reload.
    ReloadMultichannelEffect(*multichannelEffectWrapper);
}

Framework::Effect& VariantEnemy::MultichannelEffect() const
{
    if (!multichannelEffectWrapper)
        throw Engine::EngineException(std::string("The shader ") + effectPath + " was released.");
    return multichannelEffectWrapper->Asset();
}

void VariantEnemy::SetupEffect(const Framework::Texture2D* variantTexture)
{
    if (multichannelVariantTextureParameter != nullptr)
        multichannelVariantTextureParameter->SetValue(variantTexture);
}

void VariantEnemy::ReloadMultichannelEffect(EffectAsset& asset)
{
    auto& parameters = asset.Asset().Parameters();
    multichannelMatrixParameter = parameters["WorldViewProjection"];
    multichannelTextureParameter = parameters["Texture"];
    multichannelVariantTextureParameter = parameters["Variant"];
}

void VariantEnemy::DisposeManaged()
{
    // Makes a second call harmless.
    if (!multichannelEffectWrapper)
        return;
    multichannelEffectWrapper->UnsubscribeOnHotReload(reloadToken);
    multichannelEffectWrapper->Dispose();
    multichannelEffectWrapper.reset();
    // The parameters belong to the effect, so they are cleared with it; SetupEffect then does
    // nothing, while MultichannelEffect throws.
    multichannelMatrixParameter = nullptr;
    multichannelTextureParameter = nullptr;
    multichannelVariantTextureParameter = nullptr;
}

} // namespace Zividuz::Gameplay

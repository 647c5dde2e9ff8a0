#pragma once
// The shader that draws variant-coloured characters: the page's colour channels coloured from
// a variant texture. It follows the shader's reloads; each parameter is null while the
// shader in force lacks it.
#include "engine/content/HotReloadMonoAsset.h"
#include "engine/objects/DisposableResource.h"

#include <memory>

namespace Framework {
class Effect;
class EffectParameter;
class Texture2D;
} // namespace Framework
namespace Zividuz::Engine {
class GameSystem;
class HotReloadManager;
} // namespace Zividuz::Engine

namespace Zividuz::Gameplay {

class VariantEnemy : public Engine::DisposableResource {
public:
    using EffectAsset = Engine::HotReloadMonoAsset<Framework::Effect>;
    static constexpr const char* effectPath = "Effects/Enemies/MultichannelVariant";

    // Through the host's hot-reload manager.
    explicit VariantEnemy(Engine::GameSystem& world);
    explicit VariantEnemy(Engine::HotReloadManager& hotReload);

    Framework::Effect& MultichannelEffect() const;
    Framework::EffectParameter* MultichannelMatrixParameter() const { return multichannelMatrixParameter; }
    Framework::EffectParameter* MultichannelTextureParameter() const { return multichannelTextureParameter; }
    Framework::EffectParameter* MultichannelVariantTextureParameter() const
    {
        return multichannelVariantTextureParameter;
    }
    EffectAsset& MultichannelEffectWrapper() const { return *multichannelEffectWrapper; }

    // Sets "Variant"; nothing when the shader lacks it (the enemies then draw without variant).
    void SetupEffect(const Framework::Texture2D* variantTexture);
    // Reads the three parameters from the shader the wrapper now holds.
    void ReloadMultichannelEffect(EffectAsset& asset);

protected:
    // Releases the wrapper; the shader stays with the content manager.
    void DisposeManaged() override;

private:
    std::unique_ptr<EffectAsset> multichannelEffectWrapper;
    EffectAsset::Token reloadToken = 0;
    Framework::EffectParameter* multichannelMatrixParameter = nullptr;
    Framework::EffectParameter* multichannelTextureParameter = nullptr;
    Framework::EffectParameter* multichannelVariantTextureParameter = nullptr;
};

} // namespace Zividuz::Gameplay

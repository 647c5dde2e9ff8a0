/*
 * Looks up the logo's four sprites once and draws them with brightness driven by pulse and alpha.
 * The sprites are held by reference, so their container must outlive the logo.
 */
#include "gameplay/GameLogo.h"

#include "engine/errors/EngineException.h"
#include "engine/services/IEngine.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/SpritesheetContainer.h"

namespace Zividuz::Gameplay {

namespace {

const Graphics::SpritesheetContainer& SpritesOf(Engine::IEngine& engine)
{
    // Runs before the delegated constructor looks anything up, so unloaded sprites raise this
    // message instead of a null dereference.
    if (engine.Sprites() == nullptr)
        throw Engine::EngineException("Can't make the game logo: the sprites are not loaded.");
    return *engine.Sprites();
}

} // namespace

GameLogo::GameLogo(Engine::IEngine& engine) : GameLogo(SpritesOf(engine)) {}

GameLogo::GameLogo(const Graphics::SpritesheetContainer& sprites)
    : logo(sprites["Menu/logo"][0]), staticFlare(sprites["Menu/static_flare"][0]),
      staticFlareTail(sprites["Menu/static_flare_tail"][0]), staticFlareCore(sprites["Menu/static_flare_core"][0])
{
}

void GameLogo::Draw(Graphics::FastSpriteBatch& batches, Framework::Vector2 position, float pulse, float alpha) const
{
    batches.AssertActive();
    const Framework::Color white = Framework::Color::White();
    // Pulse 1 gives full brightness and pulse −1 gives 0.94; the flares below go from 1.0 down to
    // 0.6.
    logo.Draw(position, white * ((pulse * 0.03f + 0.97f) * alpha));
    const Framework::Color flare = white * ((pulse * 0.2f + 0.8f) * alpha);
    staticFlare.Draw(position, flare);
    staticFlareTail.Draw(position, flare);
    staticFlareCore.Draw(position, white * alpha);
}

} // namespace Zividuz::Gameplay
